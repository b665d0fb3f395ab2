// SPDX-License-Identifier: MIT
#include "platform/linux/windowapplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Installed entries are "user/<file>" or "system/<file>", then the file's text.
using Files = QList<QPair<QString, QString>>;

class TestWindowApplications : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identify_data();
    void identify();
};

void TestWindowApplications::identify_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("wmClass");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    const auto app = [](const QString& name, const QString& more = {}) {
        return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n%2").arg(name, more);
    };

    QTest::newRow("no entry: WM_CLASS") << Files{} << "code"
                                        << "Code"
                                        << "code"
                                        << "Code";
    QTest::newRow("id is the instance; actions' names ignored")
        << Files{{"system/code.desktop",
                  app("Visual Studio Code", "Exec=code\n\n[Desktop Action new]\nName=New")}}
        << "code"
        << "Code"
        << "code"
        << "Visual Studio Code";
    QTest::newRow("StartupWMClass") << Files{{"system/org.gnome.Terminal.desktop",
                                              app("Terminal", "StartupWMClass=Gnome-terminal")}}
                                    << "gnome-terminal-server"
                                    << "Gnome-terminal"
                                    << "org.gnome.Terminal"
                                    << "Terminal";
    QTest::newRow("Flatpak id's last part")
        << Files{{"system/com.slack.Slack.desktop", app("Slack")}} << "slack"
        << "Slack"
        << "com.slack.Slack"
        << "Slack";
    QTest::newRow("user entry overrides system")
        << Files{{"user/code.desktop", app("My Code")}, {"system/code.desktop", app("VS Code")}}
        << "code"
        << "Code"
        << "code"
        << "My Code";
    QTest::newRow("hidden user entry deletes system entry")
        << Files{{"user/code.desktop", "[Desktop Entry]\nHidden=true\n"},
                 {"system/code.desktop", app("VS Code")}}
        << "code"
        << "Code"
        << "code"
        << "Code";
    QTest::newRow("not an application")
        << Files{{"system/code.desktop", "[Desktop Entry]\nType=Link\nName=Docs\n"}} << "code"
        << "Code"
        << "code"
        << "Code";
    QTest::newRow("subfolder id, escaped name")
        << Files{{"system/kde/konsole.desktop",
                  app("Konsole\\sTerminal", "StartupWMClass=konsole")}}
        << "konsole"
        << "konsole"
        << "kde-konsole"
        << "Konsole Terminal";

    // Browsers come out under their supported ids.
    QTest::newRow("Debian Firefox ESR")
        << Files{{"system/firefox-esr.desktop", app("Firefox ESR", "StartupWMClass=firefox-esr")}}
        << "Navigator"
        << "firefox-esr"
        << "firefox"
        << "Firefox ESR";
    QTest::newRow("Flatpak Firefox")
        << Files{{"system/org.mozilla.firefox.desktop", app("Firefox", "StartupWMClass=firefox")}}
        << "Navigator"
        << "firefox"
        << "firefox"
        << "Firefox";
    QTest::newRow("Flatpak Chrome") << Files{{"system/com.google.Chrome.desktop",
                                              app("Google Chrome", "StartupWMClass=google-chrome")}}
                                    << "google-chrome"
                                    << "Google-chrome"
                                    << "google-chrome"
                                    << "Google Chrome";
    QTest::newRow("Flatpak Brave")
        << Files{{"system/com.brave.Browser.desktop", app("Brave", "StartupWMClass=brave-browser")}}
        << "brave-browser"
        << "Brave-browser"
        << "brave-browser"
        << "Brave";
    QTest::newRow("Flatpak Edge") << Files{{"system/com.microsoft.Edge.desktop",
                                            app("Microsoft Edge", "StartupWMClass=microsoft-edge")}}
                                  << "microsoft-edge"
                                  << "Microsoft-edge"
                                  << "microsoft-edge"
                                  << "Microsoft Edge";
    QTest::newRow("Flatpak Chromium") << Files{{"system/org.chromium.Chromium.desktop",
                                                app("Chromium", "StartupWMClass=chromium-browser")}}
                                      << "chromium-browser"
                                      << "Chromium-browser"
                                      << "chromium"
                                      << "Chromium";
    QTest::newRow("snap Chromium")
        << Files{{"system/chromium_chromium.desktop", app("Chromium", "StartupWMClass=chromium")}}
        << "chromium"
        << "Chromium"
        << "chromium"
        << "Chromium";
    QTest::newRow("no entry: Firefox by class") << Files{} << "Navigator"
                                                << "firefox-esr"
                                                << "firefox"
                                                << "firefox-esr";
    QTest::newRow("no entry: Ubuntu Chromium") << Files{} << "chromium-browser"
                                               << "Chromium-browser"
                                               << "chromium"
                                               << "Chromium-browser";
    QTest::newRow("no entry: Chrome unstable") << Files{} << "google-chrome-unstable"
                                               << "Google-chrome-unstable"
                                               << "google-chrome-unstable"
                                               << "Google-chrome-unstable";
}

void TestWindowApplications::identify() {
    QFETCH(Files, files);
    QFETCH(QString, instance);
    QFETCH(QString, wmClass);
    QFETCH(QString, id);
    QFETCH(QString, name);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const auto& [path, text] : files) {
        const QString full = root.filePath(path);
        QVERIFY(QDir().mkpath(QFileInfo(full).path()));
        QFile f(full);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    WindowApplications entries(
        {root.filePath(QStringLiteral("user")), root.filePath(QStringLiteral("system"))});
    const RunningApplication app = entries.identify(instance, wmClass);
    QCOMPARE(app.appId, std::optional(id));
    QCOMPARE(app.name, std::optional(name));
}

QTEST_GUILESS_MAIN(TestWindowApplications)
#include "tst_windowapplications.moc"
