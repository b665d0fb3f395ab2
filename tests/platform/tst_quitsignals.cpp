// SPDX-License-Identifier: MIT
#include "platform/linux/quitsignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class TestQuitSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachSignalArrivesOnTheEventLoop_data() {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void eachSignalArrivesOnTheEventLoop() {
        QFETCH(int, signalNumber);
        QuitSignals watcher;
        QVERIFY(watcher.isWatching());
        QSignalSpy received(&watcher, &QuitSignals::received);
        QCOMPARE(::raise(signalNumber), 0);
        // Still alive, and told on the event loop rather than inside the handler.
        QCOMPARE(received.size(), 0);
        QVERIFY(received.wait(2000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().at(0).toInt(), signalNumber);
    }

    void theDefaultActionsAreBackAfterwards() {
        {
            QuitSignals watcher;
            QVERIFY(watcher.isWatching());
            // One watcher at a time: a second one leaves the first in charge.
            QuitSignals second;
            QVERIFY(!second.isWatching());
        }
        struct sigaction action = {};
        QCOMPARE(sigaction(SIGTERM, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_DFL);
        QuitSignals again;
        QVERIFY(again.isWatching());
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quitsignals.moc"
