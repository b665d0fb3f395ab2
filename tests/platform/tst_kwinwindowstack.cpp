// SPDX-License-Identifier: MIT
#include "platform/linux/kwinwindowstack.h"
#include "privatebus.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QList<StackedWindow>>)

// The lists our KWin script sends: read into windows, and taken only from KWin.
class TestKWinWindowStack : public QObject {
    Q_OBJECT

    static StackedWindow window(QRect frame, const QString& appId, const QString& name, qint64 pid,
                                const QString& title, bool active) {
        return StackedWindow{frame, RunningApplication{appId, name, pid}, title, active};
    }

private Q_SLOTS:
    void decode_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<QList<StackedWindow>>>("expected");
        QTest::newRow("an X11 window and a native one, bottom to top")
            << QByteArray(R"([{"x":10,"y":20,"width":400,"height":300,"instance":"keepassxc",
                 "wmClass":"KeePassXC","title":"Passwords.kdbx","pid":42,"active":false},
                {"x":0,"y":0,"width":1920,"height":1080,"instance":"",
                 "wmClass":"org.example.code","title":"main.cpp","pid":7,"active":true}])")
            << std::optional(QList<StackedWindow>{
                   window(QRect(10, 20, 400, 300), QStringLiteral("keepassxc"),
                          QStringLiteral("KeePassXC"), 42, QStringLiteral("Passwords.kdbx"), false),
                   window(QRect(0, 0, 1920, 1080), QStringLiteral("org.example.code"),
                          QStringLiteral("org.example.code"), 7, QStringLiteral("main.cpp"),
                          true)});
        // KWin places a window of a fractionally scaled output at fractions of a pixel.
        QTest::newRow("a fractional frame covers every pixel it touches")
            << QByteArray(R"([{"x":10.5,"y":20.25,"width":100,"height":50.5,"instance":"a",
                 "wmClass":"A","title":"","pid":0,"active":false}])")
            << std::optional(
                   QList<StackedWindow>{window(QRect(10, 20, 101, 51), QStringLiteral("a"),
                                               QStringLiteral("A"), 0, QString(), false)});
        QTest::newRow("nothing shown") << QByteArray("[]") << std::optional(QList<StackedWindow>{});
        QTest::newRow("an empty window shows nothing")
            << QByteArray(R"([{"x":5,"y":5,"width":0,"height":30,"instance":"a","wmClass":"A"}])")
            << std::optional(QList<StackedWindow>{});
        QTest::newRow("a window without a place: no list")
            << QByteArray(R"([{"x":5,"y":5,"width":100,"instance":"a","wmClass":"A"}])")
            << std::optional<QList<StackedWindow>>();
        QTest::newRow("not a list")
            << QByteArray(R"({"x":5})") << std::optional<QList<StackedWindow>>();
        QTest::newRow("not JSON") << QByteArray("[{") << std::optional<QList<StackedWindow>>();
    }

    void decode() {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<QList<StackedWindow>>, expected);
        QTemporaryDir noEntries;
        WindowApplications entries({noEntries.path()});
        QCOMPARE(KWinWindowStack::decode(json, entries), expected);
    }

    void takesListsOnlyFromKWin() {
        PrivateBus daemon;
        if (daemon.address().isEmpty())
            QSKIP(qPrintable(daemon.whyNot()));
        QDBusConnection app =
            QDBusConnection::connectToBus(daemon.address(), QStringLiteral("app"));
        QDBusConnection kwin =
            QDBusConnection::connectToBus(daemon.address(), QStringLiteral("kwin"));
        QDBusConnection stranger =
            QDBusConnection::connectToBus(daemon.address(), QStringLiteral("stranger"));
        KWinWindowStack stack(app, kwin.baseService());
        const auto send = [&](QDBusConnection& from, const QString& json) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                app.baseService(), QString::fromLatin1(KWinWindowStack::path),
                QStringLiteral("org.tamsel.Windows"), QStringLiteral("Windows"));
            call << json;
            QDBusPendingCall pending = from.asyncCall(call);
            QVERIFY(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
            QVERIFY(!pending.isError());
        };
        QCOMPARE(QCoro::waitFor(stack.windows()), std::nullopt);

        // A stranger's list, which could hide a private window's place, is not taken.
        send(stranger, QStringLiteral("[]"));
        QCOMPARE(QCoro::waitFor(stack.windows()), std::nullopt);

        send(kwin, QStringLiteral(R"([{"x":1,"y":2,"width":3,"height":4,"instance":"keepassxc",
                                      "wmClass":"KeePassXC","title":"t","pid":5,"active":true}])"));
        const auto listed = QCoro::waitFor(stack.windows());
        QVERIFY(listed && listed->size() == 1);
        QCOMPARE(listed->first().frame, QRect(1, 2, 3, 4));
        send(stranger, QStringLiteral("[]"));
        const auto kept = QCoro::waitFor(stack.windows());
        QCOMPARE(kept, listed);

        // A list that does not read drops the last one: it no longer says where windows are.
        send(kwin, QStringLiteral("nonsense"));
        QCOMPARE(QCoro::waitFor(stack.windows()), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestKWinWindowStack)
#include "tst_kwinwindowstack.moc"
