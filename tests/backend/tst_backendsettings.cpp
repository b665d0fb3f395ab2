// SPDX-License-Identifier: MIT
#include "backend/backendsettings.h"
#include "platform/fake/memorysettings.h"
#include "platform/qsettingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace {
const QString key = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoiYW5vbiJ9.c2lnbmF0dXJlLWtleQ");
const QString secret = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
} // namespace

class TestBackendSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void baseUrlRules_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("sharedSecret");
        QTest::addColumn<QString>("problem"); // a part of the text; empty when usable

        QTest::newRow("https") << "https://fn.example.co" << key << secret << "";
        QTest::newRow("https with a path") << "https://example.co/api" << key << secret << "";
        QTest::newRow("loopback v4") << "http://127.0.0.1:54321" << key << secret << "";
        QTest::newRow("loopback v4 range") << "http://127.3.2.1" << key << secret << "";
        QTest::newRow("loopback v6") << "http://[::1]:8080" << key << secret << "";
        QTest::newRow("localhost") << "http://localhost:8080" << key << secret << "";
        QTest::newRow("remote http") << "http://fn.example.co" << key << secret << "https";
        QTest::newRow("lan http") << "http://192.168.1.20" << key << secret << "https";
        QTest::newRow("localhost lookalike")
            << "http://localhost.example.co" << key << secret << "https";
        QTest::newRow("other scheme") << "ftp://fn.example.co" << key << secret << "https";
        QTest::newRow("not a url") << "fn example co" << key << secret << "valid absolute URL";
        QTest::newRow("no host") << "https://" << key << secret << "valid absolute URL";
        QTest::newRow("relative") << "/functions" << key << secret << "valid absolute URL";
        QTest::newRow("user info")
            << "https://me:pw@fn.example.co" << key << secret << "without user name";
        QTest::newRow("query") << "https://fn.example.co?x=1" << key << secret
                               << "without user name";
        QTest::newRow("nothing set") << ""
                                     << ""
                                     << ""
                                     << "No backend configured";
        QTest::newRow("no key") << "https://fn.example.co"
                                << "" << secret << "API key";
        QTest::newRow("no secret") << "https://fn.example.co" << key << ""
                                   << "shared secret";
        QTest::newRow("key with a line break")
            << "https://fn.example.co" << key + QStringLiteral("\r\nX-Evil: 1") << secret
            << "cannot be sent";
    }

    void baseUrlRules() {
        QFETCH(QString, url);
        QFETCH(QString, apiKey);
        QFETCH(QString, sharedSecret);
        QFETCH(QString, problem);

        const BackendSettings settings(url, apiKey, sharedSecret);
        if (problem.isEmpty()) {
            QVERIFY2(settings.isUsable(), qPrintable(settings.problem()));
        } else {
            QVERIFY(!settings.isUsable());
            QVERIFY2(settings.problem().contains(problem), qPrintable(settings.problem()));
            QVERIFY(!settings.problem().contains(key));
            QVERIFY(!settings.problem().contains(secret));
        }
    }

    void trailingSlashesAreDropped() {
        QCOMPARE(
            BackendSettings(QStringLiteral(" https://fn.example.co// "), key, secret).baseUrl(),
            QStringLiteral("https://fn.example.co"));
    }

    void environmentWinsOverTheFile() {
        const QString path = BackendSettings::defaultFile();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("url=https://file.example.co\nkey=file-key\nsecret=file-secret\n");
        file.close();
        const QSettingsStore backendConf(path);

        QProcessEnvironment environment;
        QCOMPARE(BackendSettings::load(environment, backendConf).baseUrl(),
                 QStringLiteral("https://file.example.co"));

        environment.insert(QStringLiteral("TAMSEL_BACKEND_URL"),
                           QStringLiteral("https://env.example.co/"));
        environment.insert(QStringLiteral("TAMSEL_BACKEND_SECRET"), QStringLiteral("env-secret\n"));
        // Blank in the environment: the file's value.
        environment.insert(QStringLiteral("TAMSEL_BACKEND_KEY"), QStringLiteral("  "));
        const BackendSettings settings = BackendSettings::load(environment, backendConf);
        QCOMPARE(settings.baseUrl(), QStringLiteral("https://env.example.co"));
        QCOMPARE(settings.apiKey(), QStringLiteral("file-key"));
        QCOMPARE(settings.sharedSecret(), QStringLiteral("env-secret"));
    }

    void nothingConfiguredIsNotUsable() {
        const BackendSettings settings =
            BackendSettings::load(QProcessEnvironment(), MemorySettings());
        QVERIFY(settings.problem().startsWith(QStringLiteral("No backend configured")));
    }
};

QTEST_GUILESS_MAIN(TestBackendSettings)
#include "tst_backendsettings.moc"
