// SPDX-License-Identifier: MIT
#include "app/settingswindow.h"

#include "app/appcontroller.h"
#include "app/petcontrolmenu.h"
#include "app/updatechecker.h"
#include "backend/backendsettingsstore.h"
#include "characters/characters.h"
#include "memory/rituals.h"
#include "memory/screenperception.h"
#include "pet/petstate.h"
#include "platform/settingsstore.h"
#include "platform/trace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString keepPictureTitle = QStringLiteral("Keep the last picture sent");

// A caption under a setting, wrapped, in the palette's secondary colour.
QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QCheckBox* checkBox(const QString& title, bool checked) {
    auto* box = new QCheckBox(title);
    box->setChecked(checked);
    return box;
}

QString hourText(int hour) {
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QComboBox* hourChooser(int hour, const QString& name) {
    auto* chooser = new QComboBox;
    for (int h = 0; h < 24; ++h)
        chooser->addItem(hourText(h), h);
    chooser->setCurrentIndex(hour);
    chooser->setAccessibleName(name);
    return chooser;
}

QString scaleTitle(double scale) {
    return QString::number(scale) + QStringLiteral("×");
}

} // namespace

SettingsWindow::SettingsWindow(Services services, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_close(std::move(close)) {
    setWindowTitle(QStringLiteral("Tamsel Settings"));
    setAccessibleName(windowTitle());
    m_tabs = new QTabWidget;
    m_tabs->addTab(generalPage(), QStringLiteral("General"));
    m_tabs->addTab(backendPage(), QStringLiteral("Backend"));
    m_tabs->addTab(checkInsPage(), QStringLiteral("Check-ins"));
    m_tabs->addTab(rememberPage(), QStringLiteral("Remember my day"));
    m_tabs->addTab(updatesPage(), QStringLiteral("Updates"));
    auto* closeButton = new QPushButton(QStringLiteral("Close"));
    connect(closeButton, &QPushButton::clicked, this, [this] {
        if (m_close)
            m_close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(buttons);
    setMinimumWidth(520);
    // Return presses the focused button, as Space does; outside a dialog Qt leaves it to
    // buttons that ask for it.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(true);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::showSection(const QString& title) {
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabText(i) == title)
            m_tabs->setCurrentIndex(i);
}

QStringList SettingsWindow::sections() const {
    QStringList titles;
    for (int i = 0; i < m_tabs->count(); ++i)
        titles << m_tabs->tabText(i);
    return titles;
}

QWidget* SettingsWindow::generalPage() {
    AppController& controller = m_services.controller;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);

    auto* login = checkBox(QStringLiteral("Launch at login"), controller.launchAtLogin());
    connect(login, &QCheckBox::toggled, this, [&controller](bool on) {
        if (on != controller.launchAtLogin())
            controller.toggleLaunchAtLogin();
    });
    form->addRow(login);

    auto* character = new QComboBox;
    character->setAccessibleName(QStringLiteral("Character"));
    Characters& characters = controller.characters();
    for (const QString& id : characters.availableIds()) {
        const auto package = characters.codexPackage(id);
        character->addItem(
            PetControlMenu::characterTitle(
                id, package ? std::optional(package->manifest.displayName) : std::nullopt),
            id);
        if (id == characters.currentId())
            character->setCurrentIndex(character->count() - 1);
    }
    connect(character, &QComboBox::activated, this, [&controller, character](int index) {
        controller.menuPickCharacter(character->itemData(index).toString());
    });
    form->addRow(QStringLiteral("Character:"), character);

    auto* size = new QComboBox;
    size->setAccessibleName(QStringLiteral("Pet size"));
    for (const double scale : AppController::petScales) {
        size->addItem(scaleTitle(scale), scale);
        if (scale == controller.petScale())
            size->setCurrentIndex(size->count() - 1);
    }
    connect(size, &QComboBox::activated, this, [&controller, size](int index) {
        controller.setPetScale(size->itemData(index).toDouble());
    });
    form->addRow(QStringLiteral("Pet size:"), size);

    auto* roaming = checkBox(QStringLiteral("Roaming freely"), controller.keepRoaming());
    connect(roaming, &QCheckBox::toggled, this,
            [&controller](bool on) { controller.setKeepRoaming(on); });
    form->addRow(roaming);

    auto* cursor = new QComboBox;
    cursor->setAccessibleName(QStringLiteral("Cursor"));
    for (const CursorMode mode :
         {CursorMode::neutral, CursorMode::attract, CursorMode::push, CursorMode::chipkoo}) {
        cursor->addItem(PetControlMenu::cursorModeTitle(mode), CursorModes::rawValue(mode));
        if (mode == controller.state().cursorMode())
            cursor->setCurrentIndex(cursor->count() - 1);
    }
    connect(cursor, &QComboBox::activated, this, [&controller, cursor](int index) {
        controller.menuPickCursorMode(cursor->itemData(index));
    });
    form->addRow(QStringLiteral("Cursor:"), cursor);

    auto* fullscreen =
        checkBox(QStringLiteral("Hide when a window is fullscreen"), controller.hideInFullscreen());
    connect(fullscreen, &QCheckBox::toggled, this,
            [&controller](bool on) { controller.setHideInFullscreen(on); });
    form->addRow(fullscreen);

    auto* through = checkBox(QStringLiteral("Let clicks through"), controller.clickThrough());
    connect(through, &QCheckBox::toggled, this,
            [&controller](bool on) { controller.setClickThrough(on); });
    form->addRow(through);
    form->addRow(note(QStringLiteral("While clicks go through, `tamsel --show` brings the pet "
                                     "back under the pointer.")));
    return page;
}

QWidget* SettingsWindow::backendPage() {
    BackendSettingsStore& store = m_services.backend;
    const BackendSettings stored = store.stored();
    const QStringList fromEnvironment = store.fromEnvironment();
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(note(QStringLiteral(
        "Characters from photos, Nibbet's planning, Remember my day and the check-ins ask a "
        "backend. Without one, Nibbet plans offline.")));

    const auto field = [&](const QString& name, const QString& value, const QString& variable,
                           bool secret) {
        auto* edit = new QLineEdit(value);
        edit->setAccessibleName(name);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        if (fromEnvironment.contains(variable)) {
            edit->setEnabled(false);
            edit->setPlaceholderText(QStringLiteral("set by the environment for this run"));
        }
        connect(edit, &QLineEdit::editingFinished, this, &SettingsWindow::applyBackend);
        return edit;
    };
    m_address = field(QStringLiteral("Address"), stored.baseUrl(), QStringLiteral("url"), false);
    m_address->setPlaceholderText(QStringLiteral("https://backend.example.org"));
    m_key = field(QStringLiteral("Key"), stored.apiKey(), QStringLiteral("key"), true);
    m_secret =
        field(QStringLiteral("Secret"), stored.sharedSecret(), QStringLiteral("secret"), true);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Key:"), m_key);
    form->addRow(QStringLiteral("Secret:"), m_secret);
    auto* show = new QCheckBox(QStringLiteral("Show key and secret"));
    connect(show, &QCheckBox::toggled, this, [this](bool on) {
        const auto mode = on ? QLineEdit::Normal : QLineEdit::Password;
        m_key->setEchoMode(mode);
        m_secret->setEchoMode(mode);
    });
    form->addRow(QString(), show);
    if (!fromEnvironment.isEmpty())
        form->addRow(note(QStringLiteral("TAMSEL_BACKEND_%1 in the environment overrides what "
                                         "is set here for this run.")
                              .arg(fromEnvironment.join(QStringLiteral(", ")).toUpper())));

    m_keeping = note(QString());
    m_keeping->setAccessibleName(QStringLiteral("Where the key and the secret are kept"));
    form->addRow(m_keeping);
    m_keepInFile = new QPushButton(QStringLiteral("Keep Them in a File Instead"));
    connect(m_keepInFile, &QPushButton::clicked, this, &SettingsWindow::keepInFile);
    m_moveToKeyring = new QPushButton(QStringLiteral("Move to the Keyring"));
    connect(m_moveToKeyring, &QPushButton::clicked, this, [this] {
        QPointer<SettingsWindow> self(this);
        [](QPointer<SettingsWindow> window) -> QCoro::Task<> {
            const BackendSettingsStore::Outcome outcome =
                co_await window->m_services.backend.moveToKeyring();
            if (!window)
                co_return;
            window->m_saveProblem = outcome.message;
            window->refreshKeeping();
        }(self);
    });
    auto* keepButtons = new QHBoxLayout;
    keepButtons->addWidget(m_keepInFile);
    keepButtons->addWidget(m_moveToKeyring);
    keepButtons->addStretch();
    form->addRow(keepButtons);

    m_test = new QPushButton(QStringLiteral("Test connection"));
    connect(m_test, &QPushButton::clicked, this, &SettingsWindow::testConnection);
    m_probe = note(QString());
    m_probe->setAccessibleName(QStringLiteral("Connection test result"));
    m_probe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_probe, 1);
    form->addRow(testRow);

    auto* hint =
        new QLabel(QStringLiteral("<a href=\"%1#your-own-backend\">How to run your own backend "
                                  "(tamsel-backend)</a>")
                       .arg(AppController::projectPage));
    hint->setOpenExternalLinks(true);
    hint->setTextInteractionFlags(Qt::TextBrowserInteraction);
    form->addRow(hint);

    connect(&store, &BackendSettingsStore::secretsPlaceChanged, this,
            &SettingsWindow::refreshKeeping);
    connect(&store, &BackendSettingsStore::keyringAvailableChanged, this,
            &SettingsWindow::refreshKeeping);
    connect(&store, &BackendSettingsStore::storedChanged, this, [this] {
        // Secrets read from the keyring after the window opened.
        const BackendSettings now = m_services.backend.stored();
        if (m_key->text().isEmpty() && !m_key->hasFocus())
            m_key->setText(now.apiKey());
        if (m_secret->text().isEmpty() && !m_secret->hasFocus())
            m_secret->setText(now.sharedSecret());
    });
    refreshKeeping();
    // The keyring is asked now, if nothing asked it before, to show what it keeps.
    store.readSecrets();
    return page;
}

QWidget* SettingsWindow::checkInsPage() {
    Rituals& rituals = m_services.controller.rituals();
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* enabled = checkBox(QStringLiteral("Daily check-ins"), rituals.enabled());
    connect(enabled, &QCheckBox::toggled, &rituals, &Rituals::setEnabled);
    form->addRow(enabled);
    form->addRow(note(QStringLiteral("Once in the morning and once in the evening, Nibbet says "
                                     "a few words about your day (needs a backend).")));
    auto* morning = hourChooser(rituals.morningStart(), QStringLiteral("Morning check-in from"));
    auto* evening = hourChooser(rituals.eveningStart(), QStringLiteral("Evening check-in from"));
    const auto apply = [&rituals, morning, evening] {
        rituals.setHours(morning->currentData().toInt(), evening->currentData().toInt());
    };
    connect(morning, &QComboBox::activated, this, apply);
    connect(evening, &QComboBox::activated, this, apply);
    form->addRow(QStringLiteral("Morning, from:"), morning);
    form->addRow(QStringLiteral("Evening, from:"), evening);
    return page;
}

QWidget* SettingsWindow::rememberPage() {
    ScreenPerception& perception = m_services.controller.perception();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* enabled = checkBox(QStringLiteral("Remember my day"), perception.enabled());
    connect(enabled, &QCheckBox::toggled, &perception, &ScreenPerception::setEnabled);
    column->addWidget(enabled);
    column->addWidget(note(QStringLiteral(
        "Every four minutes a small picture of your screen goes to the backend, which writes "
        "one line for your private diary. Never while a password manager, a banking app or an "
        "app listed here is in front.")));

    auto* pause = new QPushButton(QStringLiteral("Pause for an hour"));
    auto* paused = note(QString());
    const auto showPaused = [&perception, paused, pause] {
        paused->setText(perception.paused() ? QStringLiteral("Paused.") : QString());
        pause->setEnabled(perception.enabled() && !perception.paused());
    };
    connect(pause, &QPushButton::clicked, &perception,
            [&perception] { perception.pauseFor(ScreenPerception::hourPause); });
    connect(&perception, &ScreenPerception::pausedChanged, this, showPaused);
    connect(&perception, &ScreenPerception::enabledChanged, this, showPaused);
    showPaused();
    auto* pauseRow = new QHBoxLayout;
    pauseRow->addWidget(pause);
    pauseRow->addWidget(paused, 1);
    column->addLayout(pauseRow);

    SentPictureKeeper& keeper = perception.sentPicture();
    auto* keep = checkBox(keepPictureTitle, keeper.enabled());
    connect(keep, &QCheckBox::toggled, &keeper, &SentPictureKeeper::setEnabled);
    column->addWidget(keep);
    column->addWidget(note(QStringLiteral(
        "A copy of the last picture sent, exactly as it left, stays in ~/.local/share/Tamsel "
        "where only you can read it; Nibbet's panel shows it. Turning this off deletes it.")));

    column->addWidget(new QLabel(QStringLiteral("Never look while these apps are in front:")));
    m_exclusions = new QListWidget;
    m_exclusions->setAccessibleName(QStringLiteral("Excluded apps"));
    m_exclusions->setMaximumHeight(m_exclusions->fontMetrics().height() * 7);
    column->addWidget(m_exclusions);
    auto* name = new QLineEdit;
    name->setAccessibleName(QStringLiteral("App to exclude"));
    name->setPlaceholderText(QStringLiteral("An app's name or id"));
    auto* add = new QPushButton(QStringLiteral("Add"));
    m_runningApps = new QPushButton(QStringLiteral("Running Apps…"));
    m_runningApps->setAccessibleName(QStringLiteral("Exclude one of the running apps"));
    connect(m_runningApps, &QPushButton::clicked, this, &SettingsWindow::offerRunningApps);
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    const auto addName = [&perception, name] {
        if (name->text().trimmed().isEmpty())
            return;
        perception.addExclusion(name->text());
        name->clear();
    };
    connect(add, &QPushButton::clicked, this, addName);
    connect(name, &QLineEdit::returnPressed, this, addName);
    connect(remove, &QPushButton::clicked, this, [this, &perception] {
        if (const QListWidgetItem* item = m_exclusions->currentItem())
            perception.removeExclusion(item->text());
    });
    auto* row = new QHBoxLayout;
    row->addWidget(name, 1);
    row->addWidget(add);
    row->addWidget(m_runningApps);
    row->addWidget(remove);
    column->addLayout(row);
    connect(&perception, &ScreenPerception::userExclusionsChanged, this,
            &SettingsWindow::refreshExclusions);
    refreshExclusions();
    return page;
}

QWidget* SettingsWindow::updatesPage() {
    SettingsStore& settings = m_services.settings;
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    auto* feed = new QLineEdit(settings.value(UpdateChecker::feedKey).toString());
    feed->setAccessibleName(QStringLiteral("Update feed address"));
    feed->setPlaceholderText(QStringLiteral("https://example.org/tamsel/feed.json"));
    connect(feed, &QLineEdit::editingFinished, this, [&settings, feed] {
        const QString address = feed->text().trimmed();
        if (address.isEmpty())
            settings.remove(UpdateChecker::feedKey);
        else
            settings.setValue(UpdateChecker::feedKey, address);
    });
    form->addRow(QStringLiteral("Feed address:"), feed);
    form->addRow(note(QStringLiteral("Tamsel only looks for a newer version there and shows "
                                     "its download page; it never installs anything itself.")));
    auto* check = new QPushButton(QStringLiteral("Check now"));
    connect(check, &QPushButton::clicked, this, [this, feed] {
        Q_EMIT feed->editingFinished();
        m_services.controller.menuCheckUpdates();
    });
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(check);
    checkRow->addStretch();
    form->addRow(checkRow);
    return page;
}

QCoro::Task<> SettingsWindow::offerRunningApps() {
    const QPointer<SettingsWindow> self(this);
    ScreenPerception& perception = m_services.controller.perception();
    const QStringList names = co_await perception.appsShownNow();
    if (!self)
        co_return;
    auto* menu = new QMenu(m_runningApps);
    menu->setObjectName(QStringLiteral("runningApps"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& name : names)
        menu->addAction(name, &perception, [&perception, name] { perception.addExclusion(name); });
    if (names.isEmpty())
        menu->addAction(QStringLiteral("No other app has a window open"))->setEnabled(false);
    menu->popup(m_runningApps->mapToGlobal(QPoint(0, m_runningApps->height())));
    Q_EMIT runningAppsOffered(menu);
}

void SettingsWindow::refreshExclusions() {
    m_exclusions->clear();
    m_exclusions->addItems(m_services.controller.perception().userExclusions());
}

QString SettingsWindow::probeText() const {
    return m_probe->text();
}

QString SettingsWindow::keepingText() const {
    return m_keeping->text();
}

void SettingsWindow::refreshKeeping() {
    const BackendSettingsStore& store = m_services.backend;
    QString text;
    if (!m_saveProblem.isEmpty())
        text = m_saveProblem + QLatin1Char(' ');
    switch (store.secretsPlace()) {
    case BackendSettingsStore::SecretsPlace::keyring:
        text += QStringLiteral("The key and the secret are kept in your keyring.");
        break;
    case BackendSettingsStore::SecretsPlace::file:
        text += QStringLiteral("The key and the secret are kept in %1, readable by you only.")
                    .arg(store.filePath());
        break;
    case BackendSettingsStore::SecretsPlace::none:
        break;
    }
    if (!store.keyringAvailable())
        text += QStringLiteral(" No keyring (Secret Service) answers on this desktop.");
    m_keeping->setText(text.trimmed());
    m_keeping->setVisible(!m_keeping->text().isEmpty());
    const bool fileOffered = !store.keyringAvailable() &&
                             store.secretsPlace() != BackendSettingsStore::SecretsPlace::file &&
                             !m_key->text().isEmpty();
    m_keepInFile->setVisible(fileOffered);
    m_moveToKeyring->setVisible(store.keyringAvailable() &&
                                store.secretsPlace() == BackendSettingsStore::SecretsPlace::file);
    Q_EMIT keepingTextChanged();
}

void SettingsWindow::applyBackend() {
    const BackendSettings typed(m_address->text(), m_key->text(), m_secret->text());
    if (typed == m_services.backend.stored())
        return;
    save(false);
}

void SettingsWindow::keepInFile() {
    save(true);
}

QCoro::Task<> SettingsWindow::save(bool allowFile) {
    QPointer<SettingsWindow> self(this);
    const BackendSettings typed(m_address->text(), m_key->text(), m_secret->text());
    TAMSEL_TRACE() << "Settings.backend = " << typed.baseUrl();
    const BackendSettingsStore::Outcome outcome =
        co_await m_services.backend.save(typed, allowFile);
    if (!self)
        co_return;
    m_saveProblem = outcome.message;
    refreshKeeping();
}

void SettingsWindow::testConnection() {
    applyBackend();
    probe();
}

QCoro::Task<> SettingsWindow::probe() {
    if (m_probing)
        co_return;
    m_probing = true;
    m_test->setEnabled(false);
    m_probe->setText(QStringLiteral("Testing…"));
    QPointer<SettingsWindow> self(this);
    const BackendSettings typed = m_services.backend.effective(
        BackendSettings(m_address->text(), m_key->text(), m_secret->text()));
    const ConnectionProbe::Result result =
        co_await ConnectionProbe::run(typed, m_services.scheduler);
    if (!self)
        co_return;
    m_probing = false;
    m_test->setEnabled(true);
    m_probe->setText(result.text);
    TAMSEL_TRACE() << "Settings.probe = " << result.text;
    Q_EMIT probeTextChanged();
    Q_EMIT probed(result.outcome);
}
