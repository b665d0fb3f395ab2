// SPDX-License-Identifier: MIT
#pragma once

#include "backend/connectionprobe.h"

#include <QWidget>

#include <functional>

class AppController;
class BackendSettingsStore;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class Scheduler;
class SettingsStore;

// "Settings": General, Backend, Check-ins, Remember my day and Updates, one tab each. Every
// change takes effect at once, through the same objects the menus use; nothing waits for an
// OK button. The key and the secret are masked unless the user asks to see them.
class SettingsWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString probeText READ probeText NOTIFY probeTextChanged)
    Q_PROPERTY(QString keepingText READ keepingText NOTIFY keepingTextChanged)

public:
    struct Services {
        AppController& controller;
        BackendSettingsStore& backend;
        SettingsStore& settings;
        Scheduler& scheduler;
    };

    SettingsWindow(Services services, std::function<void()> close, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Brings the tab of that title to the front ("Backend").
    Q_INVOKABLE void showSection(const QString& title);
    QStringList sections() const;

    // What the last "Test connection" found, in words.
    QString probeText() const;
    // Where the key and the secret are kept, or why they are not, in words.
    QString keepingText() const;

    // Takes what the backend fields hold; "Test connection" and leaving a field call it.
    void applyBackend();
    // Runs "Test connection" with what the fields hold.
    void testConnection();
    // Keeps the key and the secret in backend.conf when no keyring answers.
    void keepInFile();
    // Offers the applications with a window open now in a menu under "Running Apps…"; the
    // one picked is excluded from Remember my day.
    QCoro::Task<> offerRunningApps();

Q_SIGNALS:
    void probeTextChanged();
    void keepingTextChanged();
    // A "Test connection" ended.
    void probed(ConnectionProbe::Outcome outcome);
    // The running applications' menu is open.
    void runningAppsOffered(QMenu* menu);

private:
    QWidget* generalPage();
    QWidget* backendPage();
    QWidget* checkInsPage();
    QWidget* rememberPage();
    QWidget* updatesPage();
    void refreshKeeping();
    void refreshExclusions();
    QCoro::Task<> save(bool allowFile);
    QCoro::Task<> probe();

    Services m_services;
    std::function<void()> m_close;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_key = nullptr;
    QLineEdit* m_secret = nullptr;
    QLabel* m_keeping = nullptr;
    QPushButton* m_keepInFile = nullptr;
    QPushButton* m_moveToKeyring = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_probe = nullptr;
    QListWidget* m_exclusions = nullptr;
    QPushButton* m_runningApps = nullptr;
    QString m_saveProblem;
    bool m_probing = false;
};
