// SPDX-License-Identifier: MIT
// Every window of the app from the keyboard alone: Tab reaches each control the window shows,
// each has a name a screen reader can say, and a focused button answers Space, and Return
// too unless it is a check box.
#include "app/messageboxalerts.h"
#include "app/settingswindow.h"
#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "backend/backendsettingsstore.h"
#include "fakeapp.h"
#include "platform/fake/fakesecretstore.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// A part of another control (a combo box's list, a tab bar's arrows, a field's clear button)
// is reached through it.
bool insideAControl(const QWidget* widget, const QWidget* window) {
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QLineEdit*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// What a user can act on in the window as it is shown now.
bool isControl(const QWidget* widget, const QWidget* window) {
    if (!widget->isVisibleTo(window) || !widget->isEnabled() || insideAControl(widget, window) ||
        qobject_cast<const QScrollBar*>(widget))
        return false;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return (label->textInteractionFlags() & Qt::LinksAccessibleByMouse) &&
               label->text().contains(QLatin1String("href"));
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

QString spokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString describe(QWidget* widget) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), spokenName(widget));
}

// The widgets Tab visits, once round, from where the focus is now.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> visited;
    for (int i = 0; i < 200; ++i) {
        QWidget* from = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* now = window->focusWidget();
        // A label keeps the focus while Tab walks its links.
        if (now && !visited.isEmpty() && now == visited.last())
            continue;
        if (!now || visited.contains(now))
            break;
        visited << now;
    }
    return visited;
}

// Each button in the chain, focused, is pressed by the keys and no other button is. What the
// buttons do is cut off first: only that they are pressed matters here.
void checkKeysPress(const QList<QWidget*>& chain) {
    QList<QAbstractButton*> buttons;
    for (QWidget* widget : chain)
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
            buttons << button;
        }
    for (QAbstractButton* button : buttons) {
        const bool checkBox =
            qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QList<Qt::Key> keys{Qt::Key_Space};
        if (!checkBox)
            keys << Qt::Key_Return;
        for (const Qt::Key key : keys) {
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (QAbstractButton* each : buttons)
                spies.push_back(std::make_unique<QSignalSpy>(each, &QAbstractButton::clicked));
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, key);
            for (qsizetype i = 0; i < buttons.size(); ++i)
                QVERIFY2(spies[size_t(i)]->count() == (buttons[i] == button ? 1 : 0),
                         qPrintable(QStringLiteral("%1 on %2 pressed %3")
                                        .arg(QKeySequence(key).toString(), describe(button),
                                             describe(buttons[i]))));
        }
    }
}

void checkKeyboardReach(QWidget* window) {
    const QList<QWidget*> chain = tabChain(window);
    QStringList unreached;
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!isControl(widget, window))
            continue;
        if (!chain.contains(widget))
            unreached << describe(widget);
        if (spokenName(widget).trimmed().isEmpty())
            unnamed << describe(widget);
    }
    QVERIFY2(unreached.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") +
                                             unreached.join(QStringLiteral(", "))));
    QVERIFY2(unnamed.isEmpty(),
             qPrintable(QStringLiteral("no name: ") + unnamed.join(QStringLiteral(", "))));
    checkKeysPress(chain);
}

} // namespace

class TestKeyboardReach : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyControlIsReachedNamedAndPressed_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section");
        QTest::newRow("add character") << "add character" << QString();
        QTest::newRow("assistant panel") << "assistant panel" << QString();
        QTest::newRow("assistant panel with a card") << "assistant panel with a card" << QString();
        for (const char* section :
             {"General", "Backend", "Check-ins", "Remember my day", "Updates"})
            QTest::newRow(qPrintable(QStringLiteral("settings: ") + QLatin1String(section)))
                << "settings" << QString::fromLatin1(section);
    }

    void everyControlIsReachedNamedAndPressed() {
        QFETCH(QString, window);
        QFETCH(QString, section);
        FakeApp app;
        app.allowAddCharacter();
        AppController& controller = app.make();
        QVERIFY(controller.start());
        // A memory, so that its row and Forget everything are there to reach.
        const bool recording = app.memory.recording();
        app.memory.setRecording(true);
        app.memory.record(QStringLiteral("observation"), QStringLiteral("Firefox"),
                          QStringLiteral("Reading the release notes"));
        app.memory.setRecording(recording);
        QTemporaryDir dir;
        FakeSecretStore keyring;
        BackendSettingsStore store{
            app.backend, keyring, {}, dir.filePath(QStringLiteral("backend.conf"))};
        std::unique_ptr<SettingsWindow> settings;
        QWidget* shown = nullptr;
        if (window == QLatin1String("add character")) {
            controller.showAddCharacter();
            shown = controller.addCharWindow();
        } else if (window.startsWith(QLatin1String("assistant panel"))) {
            const bool card = window.endsWith(QLatin1String("card"));
            controller.showNibbetPanel(card ? std::optional(QStringLiteral("open Firefox"))
                                            : std::nullopt);
            shown = controller.nibbetWindow();
            if (card)
                QTRY_VERIFY(controller.nibbetWindow()->askSection()->session().hasPendingCard());
        } else {
            settings = std::make_unique<SettingsWindow>(
                SettingsWindow::Services{controller, store, app.fake.settings, app.fake.scheduler},
                nullptr);
            settings->showSection(section);
            settings->show();
            shown = settings.get();
        }
        QVERIFY(shown && shown->isVisible());
        checkKeyboardReach(shown);
    }

    // About and every other question the app asks come in a message box.
    void messageBoxes() {
        MessageBoxAlerts alerts;
        Alerts::Alert about;
        about.message = QStringLiteral("Tamsel 1.0");
        about.informativeText = QStringLiteral("Released under the MIT licence.");
        about.buttons = {QStringLiteral("OK"), QStringLiteral("Open Project Page")};
        bool checked = false;
        QTimer::singleShot(0, [&checked] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            const auto closeBox = qScopeGuard([box] { box->close(); });
            checkKeyboardReach(box);
            checked = true;
        });
        alerts.run(about);
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "tst_keyboardreach.moc"
