// SPDX-License-Identifier: MIT
// Times the Chromium front-tab lookup through the profile's History database: a database of
// 100 000 visits (or the count given) over a third as many pages, shaped like the browser's.
// Usage: bench_historylookup [visits] (default 100000).
#include "historyfixtures.h"
#include "platform/browsers/chromiumhistory.h"
#include "platform/browsers/sessionbrowsertabs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include <time.h>

namespace {

constexpr qint64 start = 13'400'000'000'000'000;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Median wall and CPU milliseconds of `run`, each time after an untimed `prepare`: on a
// shared machine the CPU time is the steadier figure.
QString median(const std::function<void()>& run, const std::function<void()>& prepare = {},
               int times = 21) {
    QList<double> wall, cpu;
    for (int i = 0; i < times; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        const double before = threadCpuMs();
        run();
        cpu << threadCpuMs() - before;
        wall << timer.nsecsElapsed() / 1e6;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return QStringLiteral("%1 ms (CPU %2 ms)")
        .arg(wall[times / 2], 0, 'f', 3)
        .arg(cpu[times / 2], 0, 'f', 3);
}

QString title(int page) {
    return QStringLiteral("Page %1 about things - Site %2").arg(page).arg(page % 997);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    QCoreApplication app(argc, argv);
    const int visits = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int pages = std::max(1, visits / 3);
    QTextStream out(stdout);

    const QString profile = home.filePath(QStringLiteral(".config/chromium/Default"));
    QDir().mkpath(profile);
    QFile::link(QStringLiteral("host-4343"),
                home.filePath(QStringLiteral(".config/chromium/SingletonLock")));
    const QString path = profile + QStringLiteral("/History");
    {
        fixtures::History history(path);
        history.exec("BEGIN");
        QRandomGenerator random(7);
        qint64 t = start;
        // The oldest page is visited first and never again.
        for (int v = 0; v < visits; ++v) {
            const int page = v == 0 ? 0 : 1 + int(random.bounded(pages - 1));
            t += 1'000'000 + random.bounded(60'000'000);
            history.visit(QStringLiteral("https://site%1.example.com/some/path/%2?q=%3")
                              .arg(page % 997)
                              .arg(page)
                              .arg(QString(int(random.bounded(60)), QLatin1Char('x'))),
                          title(page), t);
        }
        history.exec("COMMIT");
    }
    out << "History: " << visits << " visits, " << pages << " pages, "
        << QFileInfo(path).size() / 1024 << " KiB\n";

    // The page of the newest visit.
    fixtures::History(path).visit(QStringLiteral("https://front.example/"),
                                  QStringLiteral("Front page"), start * 2);
    const struct {
        const char* what;
        QString window;
    } cases[] = {
        {"just loaded (newest visits)", QStringLiteral("Front page - Chromium")},
        {"loaded long ago (filed titles)", title(0) + QStringLiteral(" - Chromium")},
        {"never recorded (incognito)", QStringLiteral("Secret page - Chromium")},
    };
    // The first read of a database files every page's title; each later one only what changed.
    bool found = false;
    const auto read = [&](ChromiumHistory& history, const QString& window) {
        const auto p = history.pages(path, window);
        found = p && ChromiumHistory::address(window, *p);
    };
    const auto result = [&] { return found ? " (found)\n" : " (none)\n"; };
    out << "first read, loaded long ago (files every title): " << median([&] {
        ChromiumHistory fresh;
        read(fresh, cases[1].window);
    }) << result();
    ChromiumHistory history;
    read(history, cases[1].window);
    // The browser records one more page before each read, as it does while the user browses.
    qint64 recorded = start * 2;
    const auto browse = [&] {
        recorded += 10'000'000;
        fixtures::History(path).visit(QStringLiteral("https://browsed.example/%1").arg(recorded),
                                      QStringLiteral("Browsed %1").arg(recorded), recorded);
    };
    for (const auto& c : cases)
        out << "read after a change, " << c.what << ": "
            << median([&] { read(history, c.window); }, browse) << result();
    for (const auto& c : cases)
        out << "read, database unchanged, " << c.what << ": "
            << median([&] { read(history, c.window); }) << result();
    history.lookUp(path, cases[2].window);
    out << "database unchanged, same window: "
        << median([&] { history.lookUp(path, cases[2].window); }) << "\n";

    // Through the browser-tab service, as the pet asks: what the calling thread spends before
    // the lookup suspends, and when the answer arrives.
    const FrontWindow window{QStringLiteral("chromium"), cases[0].window, 4343};
    QList<double> calling, answered;
    for (int i = 0; i < 21; ++i) {
        SessionBrowserTabs tabs([&] { return std::optional(window); });
        QElapsedTimer timer;
        timer.start();
        auto lookup = tabs.frontTabAddress(window.appId);
        calling << timer.nsecsElapsed() / 1e6;
        const bool answer = QCoro::waitFor(lookup).has_value();
        answered << timer.nsecsElapsed() / 1e6;
        if (!answer)
            out << "lookup found nothing\n";
    }
    std::sort(calling.begin(), calling.end());
    std::sort(answered.begin(), answered.end());
    out << "frontTabAddress: calling thread " << calling[10] << " ms (max " << calling.last()
        << "), answer after " << answered[10] << " ms (median of 21, first lookup each)\n";
    return 0;
}
