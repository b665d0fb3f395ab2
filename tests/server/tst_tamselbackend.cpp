// SPDX-License-Identifier: MIT
// The tamsel-backend program itself: what it refuses at start, what it warns about, and that
// it serves and stops on request.
#include "backend/backendclient.h"
#include "backend/backendsettings.h"
#include "backend/backendsettingsholder.h"
#include "platform/timerscheduler.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString key = QStringLiteral("test-key");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");

int freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

QProcessEnvironment environmentWith(const QMap<QString, QString>& settings) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QLatin1String("TAMSEL_")))
            environment.remove(name);
    for (auto it = settings.begin(); it != settings.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

} // namespace

class TestTamselBackend : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Starts the program and waits until it listens; what it wrote so far in `log`.
    bool startServer(QProcess& process, const QStringList& arguments,
                     const QProcessEnvironment& environment, QByteArray* log) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TAMSEL_BACKEND_BINARY), arguments);
        if (!process.waitForStarted())
            return false;
        static const QRegularExpression listening(
            QStringLiteral("tamsel-backend: listening on [^\n]*\n"));
        while (!listening.match(QString::fromUtf8(*log)).hasMatch()) {
            if (!process.waitForReadyRead(10000))
                return false;
            *log += process.readAll();
        }
        return true;
    }

    QString writeConfig(const QByteArray& text, QFile::Permissions permissions) {
        const QString path = m_dir.filePath(QStringLiteral("backend.env"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
        file.close();
        file.setPermissions(permissions);
        return path;
    }

private Q_SLOTS:
    void refusesToStart_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("leftOut");
        QTest::addColumn<QString>("says");

        QTest::newRow("without key") << QStringList() << "TAMSEL_BACKEND_KEY"
                                     << "TAMSEL_BACKEND_KEY is not set";
        QTest::newRow("without secret") << QStringList() << "TAMSEL_BACKEND_SECRET"
                                        << "TAMSEL_BACKEND_SECRET is not set";
        QTest::newRow("secret on the command line") << QStringList{"--secret", "abc"} << ""
                                                    << "unexpected argument \"--secret\"";
        QTest::newRow("config file missing") << QStringList{"--config", "/nonexistent/x.env"} << ""
                                             << "cannot read the config file";
        QTest::newRow("listen flag malformed") << QStringList{"--listen", "everywhere"} << ""
                                               << "--listen must be host:port";
    }

    void refusesToStart() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, leftOut);
        QFETCH(QString, says);

        QMap<QString, QString> settings{{"TAMSEL_BACKEND_KEY", key},
                                        {"TAMSEL_BACKEND_SECRET", secret}};
        settings.remove(leftOut);
        QProcess process;
        process.setProcessEnvironment(environmentWith(settings));
        process.start(QStringLiteral(TAMSEL_BACKEND_BINARY), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        const QString log = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(log.contains(says), qPrintable(log));
        QVERIFY(!log.contains(secret));
    }

    void servesFromAConfigFileAndStopsOnTerm() {
        const int port = freePort();
        const QString config =
            writeConfig(QStringLiteral("TAMSEL_BACKEND_KEY=%1\nTAMSEL_BACKEND_SECRET=%2\n"
                                       "TAMSEL_BACKEND_LISTEN=127.0.0.1:%3\n")
                            .arg(key, secret)
                            .arg(port)
                            .toUtf8(),
                        QFile::ReadOwner | QFile::WriteOwner);
        QProcess process;
        QByteArray log;
        QVERIFY(startServer(process, {"--config", config}, environmentWith({}), &log));
        QVERIFY(!log.contains("others may read it"));

        const BackendSettingsHolder settings(
            BackendSettings(QStringLiteral("http://127.0.0.1:%1").arg(port), key, secret));
        TimerScheduler scheduler;
        BackendClient client(settings, scheduler);
        const BackendReply reply = QCoro::waitFor(client.send(
            BackendEndpoint::ritual(), R"({"kind": "evening", "hour": 19, "memory": []})"));
        // Without a model the function says what is missing.
        QCOMPARE(reply.status, 501);
        QVERIFY(QJsonDocument::fromJson(reply.body)
                    .object()
                    .value("error")
                    .toString()
                    .contains("TAMSEL_MODEL_CHECKIN"));

        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        log += process.readAll();
        QVERIFY(log.contains("POST /functions/v1/ritual 501"));
        QVERIFY(!log.contains(secret.toUtf8()));
        QVERIFY(!log.contains("evening"));
    }

    void warnsAboutOtherMachinesAndAReadableConfig() {
        const QString config =
            writeConfig(QStringLiteral("TAMSEL_BACKEND_KEY=%1\nTAMSEL_BACKEND_SECRET=%2\n")
                            .arg(key, secret)
                            .toUtf8(),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        QProcess process;
        QByteArray log;
        QVERIFY(startServer(
            process, {"--config", config, "--listen", QStringLiteral("0.0.0.0:%1").arg(freePort())},
            environmentWith({}), &log));
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QVERIFY2(log.contains("reachable from other machines"), log.constData());
        QVERIFY(log.contains("reverse proxy with TLS"));
        QVERIFY(log.contains("others may read it"));
    }
};

QTEST_GUILESS_MAIN(TestTamselBackend)
#include "tst_tamselbackend.moc"
