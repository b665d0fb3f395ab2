// SPDX-License-Identifier: MIT
// A stand-in for the image endpoint on 127.0.0.1, for trying the add-character window by hand
// and for bench_chargen: every request gets a 1024 x 1024 PNG of a chibi mascot drawn for
// the prompt's pose. Prints its base URL on the first line of standard output.
//   imagebackend [--delay SECONDS]
//   TAMSEL_BACKEND_URL=<url> TAMSEL_BACKEND_KEY=k TAMSEL_BACKEND_SECRET=s QUIB_ADDCHAR=1 tamsel
#include "imagerequest.h"
#include "testbackend.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const double delay = args.value(args.indexOf(QStringLiteral("--delay")) + 1).toDouble();

    TestBackend server;
    if (!server.isListening())
        return 1;
    server.setHandler([delay](const TestBackend::Request& request) {
        TestBackend::Response response = ImageRequest::mascotAnswer(request);
        response.delay = delay;
        return response;
    });
    std::printf("%s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    return QGuiApplication::exec();
}
