// SPDX-License-Identifier: MIT
#include "app/appwindows.h"

#include "app/mainmenu.h"
#include "platform/trace.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <memory>

AppWindows::AppWindows(MainMenu& mainMenu, QObject* parent)
    : QObject(parent)
    , m_mainMenu(mainMenu) {}

AppWindows::~AppWindows() {
    for (const QPointer<QWidget>& window : m_windows)
        delete window;
}

QPointer<QWidget>& AppWindows::slotOf(Slot slot) {
    return m_windows.at(static_cast<std::size_t>(slot));
}

QWidget* AppWindows::window(Slot slot) const {
    return m_windows.at(static_cast<std::size_t>(slot));
}

void AppWindows::show(Slot slot, const ContentFactory& content) {
    QPointer<QWidget>& held = slotOf(slot);
    if (!held) {
        const QPointer<AppWindows> self(this);
        const auto which = std::make_shared<QPointer<QWidget>>();
        QWidget* window = content([self, slot, which] {
            // Only the window this content lives in; a newer one in the slot stays.
            if (self && *which && self->window(slot) == *which)
                self->close(slot);
        });
        if (!window)
            return;
        *which = window;
        // Title bar and close button only: no resizing, no minimising.
        window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowCloseButtonHint);
        window->setObjectName(slot == Slot::nibbet     ? QStringLiteral("nibbetWindow")
                              : slot == Slot::settings ? QStringLiteral("settingsWindow")
                                                       : QStringLiteral("addCharWindow"));
        m_mainMenu.installOn(*window);
        window->installEventFilter(this);
        held = window;
        window->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
    setActivationPolicy(ActivationPolicy::regular);
    QWidget* window = held;
    window->show();
    window->raise();
    window->activateWindow();
    TAMSEL_TRACE() << "Window.shown = " << window->windowTitle();
}

void AppWindows::discard(Slot slot) {
    QPointer<QWidget>& held = slotOf(slot);
    if (!held)
        return;
    QWidget* window = held;
    held = nullptr;
    window->removeEventFilter(this);
    window->hide();
    window->deleteLater();
}

void AppWindows::close(Slot slot) {
    QWidget* window = slotOf(slot);
    if (!window)
        return;
    window->removeEventFilter(this);
    window->hide();
    restoreAccessoryIfNoWindows(window);
    TAMSEL_TRACE() << "Window.closed = " << window->windowTitle();
    discard(slot);
}

void AppWindows::restoreAccessoryIfNoWindows(const QWidget* except) {
    for (const QPointer<QWidget>& window : m_windows)
        if (window && window != except && window->isVisible())
            return;
    setActivationPolicy(ActivationPolicy::accessory);
}

bool AppWindows::anyVisible() const {
    return std::any_of(m_windows.begin(), m_windows.end(), [](const QPointer<QWidget>& window) {
        return window && window->isVisible();
    });
}

void AppWindows::setActivationPolicy(ActivationPolicy policy) {
    if (policy == m_policy)
        return;
    m_policy = policy;
    TAMSEL_TRACE() << "App.activationPolicy = "
                   << (policy == ActivationPolicy::regular ? "regular" : "accessory");
    Q_EMIT activationPolicyChanged();
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event) {
    // The title bar's close button, or close() from anywhere: the window goes the way its
    // own buttons take it.
    if (event->type() == QEvent::Close) {
        for (const Slot slot : {Slot::addCharacter, Slot::nibbet, Slot::settings}) {
            if (watched == window(slot)) {
                close(slot);
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
