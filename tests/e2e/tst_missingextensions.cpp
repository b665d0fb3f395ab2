// SPDX-License-Identifier: MIT
// The real binary on X servers that each lack one extension, as XWayland and some remote
// servers do: the app keeps running with its pet on screen.
#include "appprocess.h"
#include "platform/qsettingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

namespace {

// A throwaway Xvfb without one extension, on a display number no other server holds.
class BareServer {
public:
    explicit BareServer(const QString& missingExtension) {
        for (int n = 140; n < 240; ++n) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            m_display = QStringLiteral(":%1").arg(n);
            break;
        }
        m_server.start(QStringLiteral("Xvfb"),
                       {m_display, QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-extension"), missingExtension});
        m_server.waitForStarted(5000);
        for (int i = 0; i < 200 && !QFileInfo::exists(socket()); ++i)
            QTest::qWait(25);
    }
    ~BareServer() {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString display() const { return m_display; }
    bool running() const { return QFileInfo::exists(socket()); }

    // Runs an X client against this server and returns what it printed.
    QString run(const QString& program, const QStringList& args) const {
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(5000))
            p.kill();
        return QString::fromUtf8(p.readAllStandardOutput()) +
               QString::fromUtf8(p.readAllStandardError());
    }

private:
    QString socket() const { return QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1); }

    QString m_display;
    QProcess m_server;
};

} // namespace

class TestMissingExtensions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is not installed (scripts/install-deps installs it)");
    }

    void appKeepsItsPetOnScreen_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("logLine");
        // Xvfb without XFIXES aborts as soon as a second client disconnects, so there the
        // check stays inside the app's own connection.
        QTest::addColumn<bool>("otherClients");
        QTest::addColumn<bool>("clickThrough");
        QTest::newRow("MIT-SCREEN-SAVER") << "MIT-SCREEN-SAVER"
                                          << "no MIT-SCREEN-SAVER extension" << true << false;
        QTest::newRow("XInputExtension") << "XInputExtension"
                                         << "no XInputExtension" << true << false;
        QTest::newRow("SHAPE") << "SHAPE" << QString() << true << false;
        QTest::newRow("SHAPE, asked to let clicks through") << "SHAPE"
                                                            << "no SHAPE extension" << true << true;
        QTest::newRow("Composite") << "Composite" << QString() << true << false;
        QTest::newRow("RANDR") << "RANDR" << QString() << true << false;
        QTest::newRow("XFIXES") << "XFIXES" << QString() << false << false;
    }

    void appKeepsItsPetOnScreen() {
        QFETCH(QString, extension);
        QFETCH(QString, logLine);
        QFETCH(bool, otherClients);
        QFETCH(bool, clickThrough);
        QSettingsStore().setValue(QStringLiteral("tamsel.clickThrough"), clickThrough);
        BareServer server(extension);
        QVERIFY2(server.running(), "Xvfb did not start");
        if (server.run(QStringLiteral("xdpyinfo"), {}).contains(extension + QLatin1Char('\n')))
            QSKIP("this X server cannot switch the extension off");

        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), server.display());
        env.insert(QStringLiteral("QUIB_INSTANCE"), QString());
        AppProcess app(env);
        app.start();
        QVERIFY(app.waitForLine(QRegularExpression(QStringLiteral("^PetPanel.firstFrame$")))
                    .hasMatch());
        if (otherClients)
            server.run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("1100"), QStringLiteral("60")});
        // The greeting follows the first context sample, which read the idle time, and goes
        // 4.5 s later, the pointer's move handled in between.
        QVERIFY2(app.waitForLine(QRegularExpression(QStringLiteral("^PetState.bubble = none$")))
                     .hasMatch(),
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        QVERIFY(!app.lines()
                     .filter(QRegularExpression(QStringLiteral("^PetState.bubble = hi!")))
                     .isEmpty());
        QVERIFY2(app.process().state() == QProcess::Running,
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        if (!otherClients)
            return;

        const QString id =
            server
                .run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Quib$")})
                .section(QLatin1Char('\n'), 0, 0);
        QVERIFY(!id.isEmpty());
        QVERIFY(server.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
                    .contains(QStringLiteral("IsViewable")));
        if (!logLine.isEmpty()) {
            app.waitForLine(QRegularExpression(QRegularExpression::escape(logLine)), 100);
            QVERIFY2(app.lines().filter(logLine).size() == 1,
                     qPrintable(app.lines().join(QLatin1Char('\n'))));
        }
    }
};

QTEST_MAIN(TestMissingExtensions)
#include "tst_missingextensions.moc"
