// SPDX-License-Identifier: MIT
#include "server/serverconfig.h"

#include <QTest>

#include <map>

namespace {

using Settings = std::map<std::string, std::string>;

const Settings complete = {{"TAMSEL_BACKEND_KEY", "key"},
                           {"TAMSEL_BACKEND_SECRET", "secret"},
                           {"TAMSEL_UPSTREAM_URL", "http://127.0.0.1:8080/v1"},
                           {"TAMSEL_MODEL_PLAN", "m"},
                           {"TAMSEL_MODEL_VISION", "m"},
                           {"TAMSEL_MODEL_CHECKIN", "m"},
                           {"TAMSEL_MODEL_IMAGE", "m"}};

ServerConfig::Environment environmentOf(const Settings& settings) {
    return [settings](const std::string& name) -> std::optional<std::string> {
        const auto it = settings.find(name);
        return it == settings.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

Settings completeWith(const std::string& name, const std::string& value) {
    Settings settings = complete;
    if (value.empty())
        settings.erase(name);
    else
        settings[name] = value;
    return settings;
}

QString joined(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list.join(QLatin1Char('\n'));
}

} // namespace

class TestServerConfig : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaults() {
        const auto loaded = ServerConfig::load(environmentOf(complete), {});
        QVERIFY2(loaded.problems.empty(), qPrintable(joined(loaded.problems)));
        QVERIFY(loaded.warnings.empty());
        QCOMPARE(loaded.config.listenHost, std::string("127.0.0.1"));
        QCOMPARE(loaded.config.listenPort, 8787);
        QCOMPARE(loaded.config.maxBody, std::size_t(16 * 1024 * 1024));
        QCOMPARE(loaded.config.maxConcurrent, 8);
        QVERIFY(loaded.config.listensOnLoopback());
    }

    // A setting that stops the start names itself; a value that is not secret may be quoted.
    void refusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value"); // empty: left out
        QTest::addColumn<QString>("problem");

        QTest::newRow("no key") << "TAMSEL_BACKEND_KEY"
                                << ""
                                << "TAMSEL_BACKEND_KEY is not set";
        QTest::newRow("no secret") << "TAMSEL_BACKEND_SECRET"
                                   << ""
                                   << "TAMSEL_BACKEND_SECRET is not set";
        QTest::newRow("key with a line break") << "TAMSEL_BACKEND_KEY"
                                               << "a\rb"
                                               << "TAMSEL_BACKEND_KEY contains";
        QTest::newRow("listen without port") << "TAMSEL_BACKEND_LISTEN"
                                             << "127.0.0.1"
                                             << "TAMSEL_BACKEND_LISTEN must be host:port";
        QTest::newRow("listen on port 0") << "TAMSEL_BACKEND_LISTEN"
                                          << "127.0.0.1:0"
                                          << "TAMSEL_BACKEND_LISTEN";
        QTest::newRow("body cap in words") << "TAMSEL_BACKEND_MAX_BODY"
                                           << "16MiB"
                                           << "TAMSEL_BACKEND_MAX_BODY must be a number";
        QTest::newRow("no concurrency") << "TAMSEL_BACKEND_MAX_CONCURRENT"
                                        << "0"
                                        << "TAMSEL_BACKEND_MAX_CONCURRENT must be";
        QTest::newRow("concurrency negative") << "TAMSEL_BACKEND_MAX_CONCURRENT"
                                              << "-4"
                                              << "TAMSEL_BACKEND_MAX_CONCURRENT must be";
        QTest::newRow("upstream without scheme") << "TAMSEL_UPSTREAM_URL"
                                                 << "127.0.0.1:8080/v1"
                                                 << "must start with http";
        QTest::newRow("upstream with a key inside") << "TAMSEL_UPSTREAM_URL"
                                                    << "https://user:sk-123@api.example.org/v1"
                                                    << "must not carry credentials";
    }

    void refusals() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, problem);

        const auto loaded = ServerConfig::load(
            environmentOf(completeWith(name.toStdString(), value.toStdString())), {});
        QVERIFY2(joined(loaded.problems).contains(problem), qPrintable(joined(loaded.problems)));
        QVERIFY(!joined(loaded.problems).contains("sk-123"));
    }

    void missingModelsAndUpstreamOnlyWarn() {
        Settings settings = complete;
        settings.erase("TAMSEL_MODEL_IMAGE");
        settings.erase("TAMSEL_UPSTREAM_URL");
        const auto loaded = ServerConfig::load(environmentOf(settings), {});
        QVERIFY(loaded.problems.empty());
        QVERIFY(joined(loaded.warnings).contains("TAMSEL_MODEL_IMAGE is not set"));
        QVERIFY(joined(loaded.warnings).contains("TAMSEL_UPSTREAM_URL is not set"));
    }

    void theFileFillsWhatTheEnvironmentLeavesOut() {
        const std::string file = "# shared with the app\n"
                                 "TAMSEL_BACKEND_URL=http://127.0.0.1:8787\n"
                                 "export TAMSEL_BACKEND_KEY=\"from-file\"\n"
                                 "TAMSEL_BACKEND_SECRET = 'file secret'\n"
                                 "TAMSEL_UPSTREAM_URL=http://127.0.0.1:8080/v1/\n"
                                 "TAMSEL_BACKEND_LISTEN=[::1]:9000\n"
                                 "TAMSEL_MODEL_PLANS=typo\n";
        const auto loaded =
            ServerConfig::load(environmentOf({{"TAMSEL_BACKEND_KEY", "from-environment"},
                                              {"TAMSEL_MODEL_PLAN", "  "}}),
                               file);
        QVERIFY2(loaded.problems.empty(), qPrintable(joined(loaded.problems)));
        QCOMPARE(loaded.config.backendKey, std::string("from-environment"));
        QCOMPARE(loaded.config.backendSecret, std::string("file secret"));
        QCOMPARE(loaded.config.upstreamUrl, std::string("http://127.0.0.1:8080/v1"));
        QCOMPARE(loaded.config.listenHost, std::string("::1"));
        QCOMPARE(loaded.config.listenPort, 9000);
        QVERIFY(loaded.config.listensOnLoopback());
        QVERIFY(loaded.config.modelPlan.empty());
        QVERIFY(joined(loaded.warnings).contains("unknown setting TAMSEL_MODEL_PLANS"));
        QVERIFY(!joined(loaded.warnings).contains("TAMSEL_BACKEND_URL"));
    }

    void aBrokenFileLineIsAProblem() {
        std::vector<std::string> problems;
        ServerConfig::parseFile("TAMSEL_BACKEND_KEY=a\njust words\n", &problems);
        QCOMPARE(problems.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(problems.front()).contains("line 2"));
    }

    void anUpstreamKeyOverPlainHttpToAnotherMachineIsWarnedAbout() {
        Settings settings = complete;
        settings["TAMSEL_UPSTREAM_URL"] = "http://192.168.1.20:11434/v1";
        settings["TAMSEL_UPSTREAM_KEY"] = "sk-1";
        const auto loaded = ServerConfig::load(environmentOf(settings), {});
        QVERIFY(loaded.problems.empty());
        QVERIFY(joined(loaded.warnings).contains("plain http"));
        QVERIFY(!joined(loaded.warnings).contains("sk-1"));
    }

    void listenAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host"); // empty: refused
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("loopback");

        QTest::newRow("v4") << "127.0.0.1:8787"
                            << "127.0.0.1" << 8787 << true;
        QTest::newRow("everywhere") << "0.0.0.0:80"
                                    << "0.0.0.0" << 80 << false;
        QTest::newRow("v6 loopback") << "[::1]:8787"
                                     << "::1" << 8787 << true;
        QTest::newRow("v6 everywhere") << "[::]:8787"
                                       << "::" << 8787 << false;
        QTest::newRow("name") << "localhost:1"
                              << "localhost" << 1 << true;
        QTest::newRow("bare v6") << "::1:8787"
                                 << "" << 0 << false;
        QTest::newRow("port too big") << "127.0.0.1:65536"
                                      << "" << 0 << false;
        QTest::newRow("port with junk") << "127.0.0.1:80x"
                                        << "" << 0 << false;
        QTest::newRow("no host") << ":8787"
                                 << "" << 0 << false;
    }

    void listenAddresses() {
        QFETCH(QString, text);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, loopback);

        ServerConfig config;
        const bool parsed =
            ServerConfig::parseListen(text.toStdString(), &config.listenHost, &config.listenPort);
        QCOMPARE(parsed, !host.isEmpty());
        if (parsed) {
            QCOMPARE(QString::fromStdString(config.listenHost), host);
            QCOMPARE(config.listenPort, port);
            QCOMPARE(config.listensOnLoopback(), loopback);
        }
    }
};

QTEST_GUILESS_MAIN(TestServerConfig)
#include "tst_serverconfig.moc"
