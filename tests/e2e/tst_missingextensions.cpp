// SPDX-License-Identifier: MIT
// The real binary on X servers that each lack one extension, as XWayland and some remote
// servers do: the app keeps running with its pet on screen.
#include "appprocess.h"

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
        QTest::newRow("MIT-SCREEN-SAVER") << "MIT-SCREEN-SAVER"
                                          << "no MIT-SCREEN-SAVER extension" << true;
        QTest::newRow("XInputExtension") << "XInputExtension"
                                         << "no XInputExtension" << true;
        QTest::newRow("SHAPE") << "SHAPE" << QString() << true;
        QTest::newRow("Composite") << "Composite" << QString() << true;
        QTest::newRow("RANDR") << "RANDR" << QString() << true;
        QTest::newRow("XFIXES") << "XFIXES" << QString() << false;
    }

    void appKeepsItsPetOnScreen() {
        QFETCH(QString, extension);
        QFETCH(QString, logLine);
        QFETCH(bool, otherClients);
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
        // Past the first context samples, which read the idle time and watch the pointer.
        if (otherClients)
            server.run(QStringLiteral("xdotool"),
                       {QStringLiteral("mousemove"), QStringLiteral("1100"), QStringLiteral("60")});
        QTest::qWait(6500);
        app.waitForLine(QRegularExpression(QStringLiteral("^$")), 10);
        QVERIFY2(app.process().state() == QProcess::Running,
                 qPrintable(app.lines().join(QLatin1Char('\n'))));
        if (!otherClients)
            return;

        const QString id = server
                               .run(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--classname"),
                                     QStringLiteral("^tamsel$")})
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
