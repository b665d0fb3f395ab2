// SPDX-License-Identifier: MIT
// Settings on a real X server, driven from the keyboard as a user would: `tamsel --settings`
// reaches the running copy, the next backend request goes to the address typed in, and the
// pet grows in place, its bottom-right corner where it was.
#include "appprocess.h"
#include "privatebus.h"
#include "testbackend.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {

QString xdotool(const QStringList& args) {
    return runTool(QStringLiteral("xdotool"), args);
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} +
            names);
}

QString settingsWindow() {
    return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Tamsel Settings$")})
        .section(QLatin1Char('\n'), 0, 0);
}

// The pet's panel (found by its title; the bubble's window shares the app's class) in X
// pixels, y down.
QRect petFrame() {
    const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--name"), QStringLiteral("^Quib$")})
                               .section(QLatin1Char('\n'), 0, 0);
    const QStringList lines =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window})
            .split(QLatin1Char('\n'));
    const auto value = [&lines](const QString& name) {
        for (const QString& line : lines)
            if (line.startsWith(name + QLatin1Char('=')))
                return line.section(QLatin1Char('='), 1).toInt();
        return -1;
    };
    return QRect(value(QStringLiteral("X")), value(QStringLiteral("Y")),
                 value(QStringLiteral("WIDTH")), value(QStringLiteral("HEIGHT")));
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> m_bus;

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QUIB_INSTANCE"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus->address());
        return env;
    }

    // Starts the app, then asks the running copy for Settings as a second `tamsel` would.
    bool openSettings(AppProcess& app) {
        app.start();
        if (!app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                 .hasMatch())
            return false;
        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(AppProcess::binary(), {QStringLiteral("--settings")});
        if (!second.waitForFinished(10000) || second.exitCode() != 0)
            return false;
        if (!app.waitForLine(QRegularExpression(QStringLiteral("^Window.shown = Tamsel Settings$")))
                 .hasMatch())
            return false;
        QString window;
        for (int i = 0; i < 50 && (window = settingsWindow()).isEmpty(); ++i)
            QTest::qWait(100);
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        return !window.isEmpty();
    }

private Q_SLOTS:
    void initTestCase() {
        m_bus = std::make_unique<PrivateBus>();
        if (m_bus->address().isEmpty())
            QSKIP(qPrintable(m_bus->whyNot()));
    }

    void theNextRequestGoesToTheAddressTypedIn() {
        TestBackend first;
        TestBackend second;
        auto env = environment();
        env.insert(QStringLiteral("TAMSEL_BACKEND_KEY"), QStringLiteral("k"));
        env.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"), QStringLiteral("s"));
        env.insert(QStringLiteral("TAMSEL_BACKEND_URL"), QString());
        AppProcess app(env);
        {
            QSettings file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/Tamsel/backend.conf"),
                           QSettings::IniFormat);
            file.setValue(QStringLiteral("url"), first.baseUrl());
        }
        QVERIFY(openSettings(app));
        // To the Backend tab, into the address; the field is taken when the focus leaves it.
        keys({QStringLiteral("ctrl+Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                 second.baseUrl()});
        keys({QStringLiteral("Tab")});
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^Settings.backend = ") +
                                                   QRegularExpression::escape(second.baseUrl())))
                    .hasMatch());
        QProcess hi;
        hi.setProcessEnvironment(environment());
        hi.start(AppProcess::binary(), {QStringLiteral("--say-hi")});
        QVERIFY(hi.waitForFinished(10000));
        QTRY_COMPARE_WITH_TIMEOUT(second.requests().size(), 1, 10000);
        QCOMPARE(second.requests().first().path, QByteArray("/functions/v1/ritual"));
        QVERIFY(first.requests().isEmpty());
        app.process().terminate();
        app.waitForExit(5000);
    }

    void thePetGrowsKeepingItsBottomRightCorner() {
        AppProcess app(environment());
        QVERIFY(openSettings(app));
        QCOMPARE(petFrame().size(), QSize(130, 92));
        // Dragged away from the screen's edges first, with room to grow up and left.
        const QPoint grab = petFrame().center();
        xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
                 QStringLiteral("mousedown"), QStringLiteral("1")});
        for (int step = 1; step <= 10; ++step) {
            xdotool({QStringLiteral("mousemove"), QString::number(grab.x() - step * 60),
                     QString::number(grab.y() + step * 40)});
            QTest::qWait(30);
        }
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        QTRY_VERIFY(petFrame().center().x() < grab.x() - 300);
        QTest::qWait(500);
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), settingsWindow()});
        const QRect before = petFrame();
        // General's third control is the pet's size: 1×, then 1.5× and 2× below it.
        keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
              QStringLiteral("Down")});
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.scale = 1.5$")))
                    .hasMatch());
        QTRY_COMPARE(petFrame().size(), QSize(195, 138));
        QCOMPARE(petFrame().bottomRight(), before.bottomRight());
        keys({QStringLiteral("Down")});
        QVERIFY(
            app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.scale = 2$"))).hasMatch());
        QTRY_COMPARE(petFrame().size(), QSize(260, 184));
        QCOMPARE(petFrame().bottomRight(), before.bottomRight());
        app.process().terminate();
        app.waitForExit(5000);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
