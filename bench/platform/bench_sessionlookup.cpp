// SPDX-License-Identifier: MIT
// Times the browser-address lookup on session files of realistic size and shape: every tab
// with a history of several entries, each carrying the principal, referrer and state blobs
// the browsers store. Usage: bench_sessionlookup [megabytes] (default 5).
#include "platform/browsers/chromiumsession.h"
#include "platform/browsers/firefoxsession.h"
#include "platform/browsers/sessionbrowsertabs.h"
#include "sessionfixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

constexpr int entriesPerTab = 8;
const QString frontTitle = QStringLiteral("Front page of tab 7");

// Base64-like filler that compresses about as badly as the real blobs.
QString blob(int size, int seed) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    quint32 state = quint32(seed) * 2654435761u + 1;
    QString s;
    s.reserve(size);
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        s += QLatin1Char(alphabet[state >> 26]);
    }
    return s;
}

QByteArray firefoxJson(qsizetype targetBytes) {
    QJsonArray tabs;
    qsizetype bytes = 0;
    for (int t = 0; bytes < targetBytes; ++t) {
        QJsonArray entries;
        for (int e = 0; e < entriesPerTab; ++e) {
            const QString url = QStringLiteral("https://site%1.example/path/%2?q=%3")
                                    .arg(t)
                                    .arg(e)
                                    .arg(blob(40, t));
            const QString title = e == entriesPerTab - 1 && t == 7
                                      ? frontTitle
                                      : QStringLiteral("Page %1 of tab %2").arg(e).arg(t);
            entries.append(QJsonObject{{"url", url},
                                       {"title", title},
                                       {"cacheKey", 0},
                                       {"ID", t * 100 + e},
                                       {"docshellUUID", QStringLiteral("{%1}").arg(blob(36, e))},
                                       {"triggeringPrincipal_base64", blob(180, t + e)},
                                       {"principalToInherit_base64", blob(180, t)},
                                       {"csp", blob(200, e)},
                                       {"referrerInfo", blob(120, t)},
                                       {"hasUserInteraction", true},
                                       {"persist", true}});
            bytes += 1000 + url.size();
        }
        tabs.append(
            QJsonObject{{"entries", entries},
                        {"index", entriesPerTab},
                        {"lastAccessed", 1700000000000.0 + t},
                        {"image", QStringLiteral("data:image/png;base64,%1").arg(blob(400, t))},
                        {"userContextId", 0}});
        bytes += 450;
    }
    return fixtures::firefoxSession({{tabs, 1}}, 1);
}

QByteArray chromiumFile(qsizetype targetBytes) {
    fixtures::Snss s(3);
    for (int t = 0; s.data.size() < targetBytes; ++t) {
        s.tabWindow(1, t).tabIndex(t, t);
        for (int e = 0; e < entriesPerTab; ++e) {
            const QString title = e == entriesPerTab - 1 && t == 7
                                      ? frontTitle
                                      : QStringLiteral("Page %1 of tab %2").arg(e).arg(t);
            const QByteArray url = QStringLiteral("https://site%1.example/path/%2?q=%3")
                                       .arg(t)
                                       .arg(e)
                                       .arg(blob(40, t))
                                       .toUtf8();
            // The record goes on with the page state: a pickled blob of about a kilobyte.
            fixtures::Snss nav;
            nav.navigation(t, e, url, title);
            QByteArray record = nav.data.mid(8 + 3);
            record += fixtures::Snss::pickled(blob(1000, e).toLatin1(), 1);
            qToLittleEndian(qint32(record.size() - 4), record.data());
            s.command(6, record);
        }
        s.selectedNavigation(t, entriesPerTab - 1);
    }
    s.selectedTab(1, 7).activeWindow(1);
    return s.data;
}

double medianMs(const std::function<void()>& run, int times = 9) {
    QList<double> ms;
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms << timer.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 5;
    QTextStream out(stdout);

    const QByteArray json = firefoxJson(megabytes * 1024 * 1024);
    const QByteArray firefoxFile = fixtures::mozLz4(json);
    const QString profile = home.filePath(QStringLiteral(".mozilla/firefox/p.default"));
    QDir().mkpath(profile + QStringLiteral("/sessionstore-backups"));
    const QString firefoxPath = profile + QStringLiteral("/sessionstore-backups/recovery.jsonlz4");
    fixtures::writeFile(firefoxPath, firefoxFile);
    QFile::link(QStringLiteral("127.0.0.1:+4242"), profile + QStringLiteral("/lock"));

    const QByteArray snss = chromiumFile(megabytes * 1024 * 1024);
    const QString userData = home.filePath(QStringLiteral(".config/chromium"));
    QDir().mkpath(userData + QStringLiteral("/Default/Sessions"));
    const QString chromiumPath = userData + QStringLiteral("/Default/Sessions/Session_1");
    fixtures::writeFile(chromiumPath, snss);
    QFile::link(QStringLiteral("host-4343"), userData + QStringLiteral("/SingletonLock"));

    out << "Firefox: " << json.size() / 1024 << " KiB JSON, " << firefoxFile.size() / 1024
        << " KiB mozLz40; Chromium: " << snss.size() / 1024 << " KiB SNSS\n";
    out << "read + parse, median of 9 (ms): Firefox "
        << medianMs([&] { FirefoxSession::read(firefoxPath); }) << ", of which LZ4 "
        << medianMs([&] { FirefoxSession::decompress(firefoxFile); }) << "; Chromium "
        << medianMs([&] { ChromiumSession::read(chromiumPath); }) << "\n";

    const struct {
        QString id;
        QString title;
        qint64 pid;
    } browsers[] = {
        {QStringLiteral("firefox"), frontTitle + QStringLiteral(" \u2014 Mozilla Firefox"), 4242},
        {QStringLiteral("chromium"), frontTitle + QStringLiteral(" - Chromium"), 4343}};
    for (const auto& b : browsers) {
        SessionBrowserTabs tabs([&] { return std::optional(FrontWindow{b.id, b.title, b.pid}); });
        const FrontWindow window{b.id, b.title, b.pid};
        QElapsedTimer timer;
        timer.start();
        const bool found = tabs.lookUp(window).has_value();
        const double first = timer.nsecsElapsed() / 1e6;
        const double cached = medianMs([&] { tabs.lookUp(window); });
        out << "lookup " << b.id << ": first " << first << " ms (" << (found ? "found" : "none")
            << "), file unchanged " << cached << " ms\n";
    }
    return 0;
}
