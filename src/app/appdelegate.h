// SPDX-License-Identifier: MIT
#pragma once

#include "app/appoptions.h"
#include "app/appwindows.h"
#include "app/mainmenu.h"
#include "app/shellservices.h"
#include "app/statusitem.h"
#include "movement/cursorreactor.h"
#include "movement/roamer.h"
#include "pet/petstate.h"
#include "platform/appcommand.h"
#include "platform/instancelock.h"
#include "platform/petwindow.h"
#include "platform/platform.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class Characters;
class QMenu;
class Sprites;

// The one object that lives for the whole run: it enforces a single running copy, builds
// the pet panel, places it, starts the pet and moves the panel while the user drags the pet.
// It owns the status item and answers the menus, the shortcuts and the command line.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Builds the panel with its content and returns the handle the controller moves it by.
    using PanelFactory = std::function<std::unique_ptr<PetWindow>(AppDelegate&)>;

    AppDelegate(const Platform& platform, Characters& characters, Sprites& sprites,
                AppOptions options, ShellServices shell, PanelFactory panelFactory,
                QString instanceLockPath = InstanceLock::defaultPath(), QObject* parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence. False when another copy is running and this one must quit.
    bool applicationDidFinishLaunching();

    void setupPetPanel();
    void positionPet(QSizeF size);
    bool visibleSomewhere(QPointF origin, QSizeF size) const;
    void screensChanged();
    void dragPet(QSizeF by);
    void endDragPet();
    void toggleHidden();

    // Menus and commands.
    void installMainMenu();
    void showContextMenu(QMenu& menu);
    // A menu for a right click on the pet; without a tray it also carries the status menu.
    QMenu* petControlMenu();
    void petRightClicked(QPoint globalPosition);
    void menuToggleRoaming();
    void menuPickCursorMode(const QVariant& item);
    void menuPickCharacter(const QVariant& item);
    void menuRitualNow();
    void toggleLaunchAtLogin();
    void menuCheckUpdates();
    void menuReset();
    void menuQuit();
    void showNibbetPanel(const std::optional<QString>& prefill);
    void showAddCharacter();
    void relaunchApp();
    // The hooks of screen perception and the check-ins.
    void nudgeArrived(const QString& text, const std::optional<QString>& utterance);
    void ritualMessageArrived(const QString& text);
    // A command from the command line, of this copy or of a later one.
    void perform(const AppCommand& command);

    StatusItem* statusItem() const { return m_statusItem.get(); }
    AppWindows& windows() { return *m_windows; }
    PetState& state() { return *m_state; }
    PetWindow* petPanel() const { return m_petPanel.get(); }
    bool dragging() const { return m_dragging; }
    Roamer* roamer() const { return m_roamer.get(); }
    CursorReactor* reactor() const { return m_reactor.get(); }

    const QString posKey = QStringLiteral("tamsel.petOrigin");
    const QString roamKey = QStringLiteral("quib.keepRoaming");
    // The cursor mode last in force; a stored chipkoo reads back as neutral.
    const QString cursorModeKey = QStringLiteral("quib.me.cursorMode");

private:
    QPointF topRightCorner(const QRectF& visibleFrame, QSizeF size) const;
    void setOrigin(QPointF origin);
    void setUpMovement();
    void cursorModeChanged();
    QCoro::Task<> checkForUpdates();
    std::function<void()> weakly(void (AppDelegate::*operation)());

    Platform m_platform;
    Characters& m_characters;
    const AppOptions m_options;
    ShellServices m_shell;
    PanelFactory m_panelFactory;
    InstanceLock m_instanceLock;
    std::unique_ptr<PetState> m_state;
    std::unique_ptr<MainMenu> m_mainMenu;
    std::unique_ptr<AppWindows> m_windows;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<PetWindow> m_petPanel;
    bool m_dragging = false;
    QSizeF m_grabOffset{0, 0};
    // Declared after the panel and the state they use, so they are destroyed first.
    std::unique_ptr<Roamer> m_roamer;
    std::unique_ptr<CursorReactor> m_reactor;
    QMetaObject::Connection m_modeObserver;
    bool m_checkingUpdates = false;
};
