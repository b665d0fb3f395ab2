// SPDX-License-Identifier: MIT
// Shows the add-character window on the X display and saves screenshots of it, title bar
// included, into the folder given as argument: empty, a photo chosen, generating (the fifth
// of the 17 drawings under way) and an error. The image endpoint is a stand-in on 127.0.0.1.
//   source scripts/xsession.sh; xsession_start
//   build/bench/characters/addcharactergallery docs/add-character; xsession_stop
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "charactermaking/addcharacterview.h"
#include "characters/characters.h"
#include "imagerequest.h"
#include "platform/fake/fakeimagefilechooser.h"
#include "platform/fake/memorysettings.h"
#include "platform/timerscheduler.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Something that looks like a portrait photo.
QImage portrait() {
    QImage photo(900, 1200, QImage::Format_RGB32);
    QPainter p(&photo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 1200);
    sky.setColorAt(0, QColor(150, 190, 220));
    sky.setColorAt(1, QColor(60, 100, 70));
    p.fillRect(photo.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 70, 120));
    p.drawEllipse(QPointF(450, 1250), 420, 380);
    p.setBrush(QColor(225, 180, 150));
    p.drawEllipse(QPointF(450, 560), 210, 270);
    p.setBrush(QColor(70, 45, 35));
    p.drawChord(QRectF(230, 270, 440, 330), 0, 180 * 16);
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QPointF(375, 560), 22, 16);
    p.drawEllipse(QPointF(525, 560), 22, 16);
    p.setBrush(QColor(190, 90, 90));
    p.drawChord(QRectF(390, 660, 120, 60), 180 * 16, 180 * 16);
    return photo;
}

void settle(int ms) {
    QTest::qWait(ms);
}

void shoot(QWidget& window, const QString& path) {
    settle(400);
    const QRect frame = window.frameGeometry();
    QScreen* screen = window.screen();
    const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    shot.save(path);
    std::printf("%s %dx%d\n", qPrintable(path), shot.width(), shot.height());
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString out = QCoreApplication::arguments().value(1, QStringLiteral("."));
    QDir().mkpath(out);
    QTemporaryDir tmp;
    qputenv("XDG_DATA_HOME", tmp.filePath(QStringLiteral("data")).toUtf8());

    TestBackend server;
    bool failing = false;
    server.setHandler([&](const TestBackend::Request& request) {
        TestBackend::Response response = ImageRequest::mascotAnswer(request);
        if (failing) {
            response.status = 500;
            response.body =
                R"({"error":"Image generation is busy right now, try again in a minute"})";
        } else if (server.requests().size() == 4) {
            response.delay = 3600; // the fifth drawing stays under way
        }
        return response;
    });
    const BackendSettingsHolder backendSettings(BackendSettings(
        server.baseUrl(), QStringLiteral("k.e.y"), QStringLiteral("0123456789abcdef")));
    TimerScheduler clientScheduler;
    BackendClient client(backendSettings, clientScheduler);
    MemorySettings settings;
    Characters characters(settings);
    TimerScheduler scheduler;
    FakeImageFileChooser chooser;
    chooser.nextPath = tmp.filePath(QStringLiteral("me.jpg"));
    portrait().save(chooser.nextPath);

    const auto makeWindow = [&] {
        auto gen = std::make_unique<CharacterGenerator>(
            characters, client, [&](const QString& id) { characters.forgetDir(id); });
        auto view = std::make_unique<AddCharacterView>(std::move(gen), chooser, scheduler, nullptr,
                                                       nullptr);
        view->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint);
        view->show();
        view->move(view->screen()->availableGeometry().center() - view->rect().center());
        return view;
    };

    auto window = makeWindow();
    shoot(*window, out + QStringLiteral("/empty.png"));

    QCoro::waitFor(window->pickPhoto());
    window->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Mom"));
    shoot(*window, out + QStringLiteral("/photo-chosen.png"));

    window->start();
    while (window->gen().stepsDone() < 4)
        settle(50);
    shoot(*window, out + QStringLiteral("/generating.png"));
    window->hide();

    failing = true;
    auto failed = makeWindow();
    QCoro::waitFor(failed->pickPhoto());
    failed->findChild<QLineEdit*>(QStringLiteral("name"))->setText(QStringLiteral("Dad"));
    failed->start();
    while (failed->gen().busy())
        settle(50);
    shoot(*failed, out + QStringLiteral("/error.png"));
    // The held drawing never ends: leave without waiting for it.
    std::fflush(stdout);
    std::_Exit(0);
}
