// SPDX-License-Identifier: MIT
#include "platform/appcommand.h"

#include <QTest>

using Verb = AppCommand::Verb;

class TestAppCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("verb");
        QTest::addColumn<QString>("text"); // null: no prefill
        QTest::addColumn<bool>("relaunch");
        QTest::addColumn<bool>("fails");
        QTest::newRow("nothing") << QStringList{} << int(Verb::none) << QString() << false << false;
        QTest::newRow("panel") << QStringList{"--panel"} << int(Verb::panel) << QString() << false
                               << false;
        QTest::newRow("panel with text") << QStringList{"--panel", "plan my day"}
                                         << int(Verb::panel) << "plan my day" << false << false;
        QTest::newRow("panel text that looks like an option")
            << QStringList{"--panel", "-x"} << int(Verb::panel) << "-x" << false << false;
        QTest::newRow("blank text is no prefill")
            << QStringList{"--panel", "  "} << int(Verb::panel) << QString() << false << false;
        QTest::newRow("add character") << QStringList{"--add-character"} << int(Verb::addCharacter)
                                       << QString() << false << false;
        QTest::newRow("say hi") << QStringList{"--say-hi"} << int(Verb::sayHi) << QString() << false
                                << false;
        QTest::newRow("show") << QStringList{"--show"} << int(Verb::show) << QString() << false
                              << false;
        QTest::newRow("hide") << QStringList{"--hide"} << int(Verb::hide) << QString() << false
                              << false;
        QTest::newRow("quit") << QStringList{"--quit"} << int(Verb::quit) << QString() << false
                              << false;
        QTest::newRow("help wins")
            << QStringList{"--hide", "--help"} << int(Verb::help) << QString() << false << false;
        QTest::newRow("short help")
            << QStringList{"-h"} << int(Verb::help) << QString() << false << false;
        QTest::newRow("relaunch") << QStringList{"--relaunch"} << int(Verb::none) << QString()
                                  << true << false;
        QTest::newRow("two verbs")
            << QStringList{"--show", "--hide"} << int(Verb::none) << QString() << false << true;
        QTest::newRow("second panel text")
            << QStringList{"--panel", "a", "b"} << int(Verb::none) << QString() << false << true;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << int(Verb::none) << QString()
                                 << false << true;
        QTest::newRow("text without panel")
            << QStringList{"hello"} << int(Verb::none) << QString() << false << true;
    }
    void parse() {
        QFETCH(QStringList, arguments);
        QFETCH(int, verb);
        QFETCH(QString, text);
        QFETCH(bool, relaunch);
        QFETCH(bool, fails);
        const AppCommand command = AppCommand::parse(arguments);
        QCOMPARE(!command.error.isEmpty(), fails);
        QCOMPARE(int(command.verb), verb);
        QCOMPARE(command.text.has_value(), !text.isNull());
        if (command.text)
            QCOMPARE(*command.text, text);
        QCOMPARE(command.relaunch, relaunch);
    }

    void helpListsEveryCommand() {
        const QString help = AppCommand::helpText();
        for (const char* option :
             {"--panel [TEXT]", "--add-character", "--say-hi", "--show", "--hide", "--quit"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }
};

QTEST_GUILESS_MAIN(TestAppCommand)
#include "tst_appcommand.moc"
