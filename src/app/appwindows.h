// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class MainMenu;

// The ordinary windows, Nibbet's panel, Add Character and Settings, and the bookkeeping around
// them: they exist from their first opening until closed, and the app counts as a regular
// one (in the taskbar, with its shortcuts) only while one of them is open. The pet's own
// panel never counts.
class AppWindows : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        ActivationPolicy activationPolicy READ activationPolicy NOTIFY activationPolicyChanged)
public:
    enum class ActivationPolicy { accessory, regular };
    Q_ENUM(ActivationPolicy)
    enum class Slot { addCharacter, nibbet, settings };

    // Builds a window (a widget with its own title); `close` closes that window, for its own
    // buttons. A null widget opens nothing.
    using ContentFactory = std::function<QWidget*(std::function<void()> close)>;

    explicit AppWindows(MainMenu& mainMenu, QObject* parent = nullptr);
    ~AppWindows() override;

    // Builds the window of `slot` from `content` unless it exists, centres it, then brings it
    // to the front with the focus and makes the app regular.
    void show(Slot slot, const ContentFactory& content);
    // Takes the window off screen and forgets it, so the next show builds a fresh one.
    void discard(Slot slot);
    // The close callback of both windows: off screen, policy back when it was the last one,
    // forgotten.
    void close(Slot slot);
    QWidget* window(Slot slot) const;

    // Accessory again when no window but `except` is visible.
    void restoreAccessoryIfNoWindows(const QWidget* except);
    bool anyVisible() const;

    ActivationPolicy activationPolicy() const { return m_policy; }
    void setActivationPolicy(ActivationPolicy policy);

Q_SIGNALS:
    void activationPolicyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget>& slotOf(Slot slot);

    MainMenu& m_mainMenu;
    // One window at most per slot, in the order of Slot.
    std::array<QPointer<QWidget>, 3> m_windows;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};
