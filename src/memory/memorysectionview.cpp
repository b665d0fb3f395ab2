// SPDX-License-Identifier: MIT
#include "memory/memorysectionview.h"

#include "memory/memorystore.h"
#include "memory/screenperception.h"
#include "memory/sentpicturewindow.h"
#include "platform/workspace.h"
#include "ui/panelstyle.h"
#include "ui/switchbutton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString onCaption = QStringLiteral(
    "Nibbet glances at your screen now and then and keeps a private, local memory of your day.");
const QString offCaption =
    QStringLiteral("Off — Nibbet isn’t looking at anything and remembers nothing new.");
} // namespace

QString MemorySectionView::countLine(qsizetype count) {
    // Where the memories live, and what of them leaves the computer: the digest that goes with
    // each look, plan and check-in, to the user's own backend.
    return (count == 1 ? QStringLiteral("1 memory") : QStringLiteral("%1 memories").arg(count)) +
           QStringLiteral(" · kept on this computer (~/.local/share/Tamsel). A short digest of "
                          "them goes with each look, question and check-in to your own "
                          "backend, and nowhere else.");
}

MemorySectionView::MemorySectionView(ScreenPerception& perception, MemoryStore& memory,
                                     Workspace& workspace, QWidget* parent)
    : QWidget(parent)
    , m_perception(perception)
    , m_memory(memory)
    , m_workspace(workspace) {
    buildLayout();
    connect(&m_perception, &ScreenPerception::enabledChanged, this,
            &MemorySectionView::updatePerception);
    connect(&m_perception, &ScreenPerception::enabledChanged, this,
            &MemorySectionView::updateMemories);
    connect(&m_perception, &ScreenPerception::needsPermissionChanged, this,
            &MemorySectionView::updatePerception);
    connect(&m_perception, &ScreenPerception::watchingChanged, this,
            &MemorySectionView::updatePerception);
    connect(&m_perception, &ScreenPerception::lastObservationChanged, this,
            &MemorySectionView::updatePerception);
    connect(&m_perception, &ScreenPerception::windowsKnownChanged, this,
            &MemorySectionView::updatePerception);
    connect(&m_perception, &ScreenPerception::userExclusionsChanged, this,
            &MemorySectionView::updateExclusions);
    connect(&m_memory, &MemoryStore::entriesChanged, this, &MemorySectionView::updateMemories);
    connect(&m_workspace, &Workspace::activeApplicationChanged, this,
            &MemorySectionView::updateFrontApplication);
    updatePerception();
    updateMemories();
    updateFrontApplication();
    updateExclusions();
}

void MemorySectionView::forgetEverything() {
    const qsizetype n = m_memory.entries().size();
    m_memory.clear();
    m_forgetState = QStringLiteral("Forgot %1 memories.").arg(n);
    updateMemories();
}

void MemorySectionView::askToForgetEverything() {
    const qsizetype n = m_memory.entries().size();
    if (n == 0)
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Forget everything?"),
                    n == 1 ? QStringLiteral("Forget the 1 memory Nibbet keeps?")
                           : QStringLiteral("Forget all %1 memories Nibbet keeps?").arg(n),
                    QMessageBox::NoButton, this);
    box.setInformativeText(QStringLiteral("They are deleted from this computer at once; this "
                                          "cannot be undone."));
    QPushButton* forget = box.addButton(QStringLiteral("Forget"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == forget)
        forgetEverything();
}

void MemorySectionView::addTypedExclusion() {
    if (m_exclusionField->text().trimmed().isEmpty())
        return;
    m_perception.addExclusion(m_exclusionField->text());
    m_exclusionField->clear();
    m_addButton->setEnabled(false);
}

void MemorySectionView::showLastPicture() {
    SentPictureKeeper& keeper = m_perception.sentPicture();
    const std::optional<QByteArray> picture = keeper.picture();
    if (!picture) {
        m_lastPictureNote->setText(
            keeper.enabled()
                ? QStringLiteral("None yet: the next picture sent will be kept.")
                : QStringLiteral("None kept: turn on “Keep the last picture sent” in Settings, "
                                 "Remember my day."));
        m_lastPictureNote->show();
        return;
    }
    m_lastPictureNote->hide();
    m_lastPictureNote->clear();
    if (!m_pictureWindow) {
        m_pictureWindow = new SentPictureWindow(this);
        m_pictureWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_pictureWindow->showPicture(*picture);
    m_pictureWindow->show();
    m_pictureWindow->raise();
    m_pictureWindow->activateWindow();
}

QString MemorySectionView::lastPictureNote() const {
    return m_lastPictureNote->text();
}

void MemorySectionView::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Remember my day.
    auto* switchRow = new QHBoxLayout;
    m_switchCaption = PanelStyle::label(QString(), -1, true);
    m_switch = new SwitchButton;
    m_switch->setAccessibleName(QStringLiteral("Remember my day"));
    connect(m_switch, &SwitchButton::clicked, this,
            [this](bool on) { m_perception.setEnabled(on); });
    switchRow->addWidget(
        PanelStyle::switchLabel(QStringLiteral("Remember my day 🧠"), m_switchCaption), 1);
    switchRow->addWidget(m_switch, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);

    // The permission warning.
    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("permissionWarning"));
    m_warning->setAttribute(Qt::WA_StyledBackground);
    m_warning->setStyleSheet(QStringLiteral(
        "#permissionWarning { background: rgba(255, 149, 0, 41); border-radius: 8px; }"));
    auto* warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(10, 10, 10, 10);
    // Shown only where the desktop refused the screen (the screenshot portal said no).
    const QString warning = QStringLiteral(
        "⚠️ The desktop did not let Nibbet see the screen, so nothing is noted.");
    warningRow->addWidget(PanelStyle::label(warning), 1);
    auto* again = new QPushButton(QStringLiteral("Ask Again"));
    again->setObjectName(QStringLiteral("askAgain"));
    again->setAutoDefault(false);
    connect(again, &QPushButton::clicked, this, [this] { m_perception.askForCaptureAgain(); });
    warningRow->addWidget(again);
    column->addWidget(m_warning);

    // Right now.
    QVBoxLayout* rightNow = nullptr;
    m_rightNow = PanelStyle::titledBox(
        PanelStyle::themeIcon(QStringLiteral("view-visible"), QStringLiteral("👁️")),
        QStringLiteral("Right now"), 5, &rightNow);
    m_watching = PanelStyle::label(QString(), 0);
    m_observation = PanelStyle::label(QString(), -1, true);
    m_windowsNote = PanelStyle::label(QString(), -2, true);
    rightNow->addWidget(m_watching);
    rightNow->addWidget(m_observation);
    rightNow->addWidget(m_windowsNote);
    column->addWidget(m_rightNow);

    // What Nibbet remembers.
    QVBoxLayout* remembers = nullptr;
    column->addWidget(PanelStyle::titledBox(
        PanelStyle::themeIcon(QStringLiteral("brain"), QStringLiteral("🧠")),
        QStringLiteral("What Nibbet remembers (this computer only)"), 6, &remembers));
    m_memoryRows = new QVBoxLayout;
    m_memoryRows->setSpacing(6);
    remembers->addLayout(m_memoryRows);
    auto* forgetRow = new QHBoxLayout;
    m_forgetButton = new QPushButton(QStringLiteral("Forget everything"));
    m_forgetButton->setAutoDefault(false);
    m_forgetButton->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #d70015; }"));
    connect(m_forgetButton, &QPushButton::clicked, this, &MemorySectionView::askToForgetEverything);
    m_forgetLabel = PanelStyle::label(QString(), -2, true);
    forgetRow->addWidget(m_forgetButton);
    forgetRow->addWidget(m_forgetLabel, 1);
    remembers->addLayout(forgetRow);

    // Never watched.
    QVBoxLayout* never = nullptr;
    column->addWidget(PanelStyle::titledBox(
        PanelStyle::themeIcon(QStringLiteral("security-high"), QStringLiteral("🛡️")),
        QStringLiteral("Never watched"), 4, &never));
    for (const char* line : {"• Password managers (1Password, Bitwarden…)",
                             "• Keyrings (Passwords and Keys, KWallet)", "• Banking & wallet apps"})
        never->addWidget(PanelStyle::label(QString::fromUtf8(line)));
    never->addSpacing(3);
    never->addWidget(PanelStyle::label(
        QStringLiteral("Downscaled frames are sent only to be summarized (the server keeps "
                       "nothing); sensitive screens are skipped, and the toggle above stops "
                       "everything instantly."),
        -2, true));
    // What leaves, for the user to see.
    auto* pictureRow = new QHBoxLayout;
    m_lastPicture = new QPushButton(QStringLiteral("Show the last picture sent"));
    m_lastPicture->setAutoDefault(false);
    connect(m_lastPicture, &QPushButton::clicked, this, &MemorySectionView::showLastPicture);
    m_lastPictureNote = PanelStyle::label(QString(), -2, true);
    m_lastPictureNote->hide();
    pictureRow->addWidget(m_lastPicture);
    pictureRow->addWidget(m_lastPictureNote, 1);
    never->addLayout(pictureRow);

    // Also never watch.
    QVBoxLayout* also = nullptr;
    column->addWidget(PanelStyle::titledBox(
        PanelStyle::themeIcon(QStringLiteral("process-stop"), QStringLiteral("✋")),
        QStringLiteral("Also never watch"), 8, &also));
    m_exclusionRows = new QVBoxLayout;
    m_exclusionRows->setSpacing(8);
    also->addLayout(m_exclusionRows);
    auto* addRow = new QHBoxLayout;
    addRow->setSpacing(8);
    m_exclusionField = new QLineEdit;
    m_exclusionField->setPlaceholderText(QStringLiteral("app name…"));
    m_exclusionField->setAccessibleName(QStringLiteral("Application to never watch"));
    m_addButton = new QPushButton(QStringLiteral("Add"));
    m_addButton->setAutoDefault(false);
    m_addButton->setEnabled(false);
    connect(m_exclusionField, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_addButton->setEnabled(!text.trimmed().isEmpty()); });
    PanelStyle::onReturn(m_exclusionField, [this] { addTypedExclusion(); });
    connect(m_addButton, &QPushButton::clicked, this, &MemorySectionView::addTypedExclusion);
    m_excludeFront = new QPushButton;
    m_excludeFront->setAutoDefault(false);
    connect(m_excludeFront, &QPushButton::clicked, this, [this] {
        if (m_frontName)
            m_perception.addExclusion(*m_frontName);
    });
    addRow->addWidget(m_exclusionField, 1);
    addRow->addWidget(m_addButton);
    addRow->addWidget(m_excludeFront);
    also->addLayout(addRow);
}

void MemorySectionView::updatePerception() {
    const bool on = m_perception.enabled();
    m_switch->setChecked(on);
    m_switchCaption->setText(on ? onCaption : offCaption);
    m_warning->setVisible(m_perception.needsPermission());
    m_rightNow->setVisible(on);
    m_watching->setText(QStringLiteral("Watching: ") + m_perception.watching());
    m_windowsNote->setText(m_perception.windowsNote());
    m_windowsNote->setVisible(!m_windowsNote->text().isEmpty());
    const QString observation = m_perception.lastObservation();
    if (!m_perception.backendConfigured())
        m_observation->setText(ScreenPerception::needsBackendText());
    else
        m_observation->setText(
            observation.isEmpty() ? QStringLiteral("…taking a first look shortly.") : observation);
}

void MemorySectionView::updateMemories() {
    PanelStyle::clear(m_memoryRows);
    const QList<MemoryEntry>& entries = m_memory.entries();
    if (entries.isEmpty()) {
        m_memoryRows->addWidget(PanelStyle::label(
            m_perception.enabled()
                ? QStringLiteral("Nothing yet. Nibbet notes what it sees as your day goes on.")
                : QStringLiteral(
                      "Nothing yet. Turn on “Remember my day” and Nibbet will start noticing."),
            -1, true));
    } else {
        for (qsizetype i = entries.size() - 1; i >= 0 && i >= entries.size() - shownMemories; --i) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            QLabel* time = PanelStyle::label(
                entries.at(i).ts.toLocalTime().toString(QStringLiteral("HH:mm")), -2, true);
            QFont digits = time->font();
            digits.setStyleHint(QFont::Monospace);
            digits.setFamily(QStringLiteral("monospace"));
            time->setFont(digits);
            time->setWordWrap(false);
            row->addWidget(time, 0, Qt::AlignTop);
            row->addWidget(PanelStyle::label(entries.at(i).content), 1);
            m_memoryRows->addLayout(row);
        }
        m_memoryRows->addSpacing(2);
        m_memoryRows->addWidget(PanelStyle::label(countLine(entries.size()), -2, true));
    }
    m_forgetButton->setEnabled(!entries.isEmpty());
    m_forgetLabel->setText(m_forgetState.value_or(QString()));
    m_forgetLabel->setVisible(m_forgetState.has_value());
}

void MemorySectionView::updateExclusions() {
    PanelStyle::clear(m_exclusionRows);
    const QStringList words = m_perception.userExclusions();
    if (words.isEmpty())
        m_exclusionRows->addWidget(
            PanelStyle::label(QStringLiteral("No custom exclusions yet."), -1, true));
    for (const QString& word : words) {
        auto* row = new QHBoxLayout;
        row->addWidget(PanelStyle::label(word), 1);
        auto* remove = new QPushButton;
        const QString emoji = QStringLiteral("✖️");
        remove->setIcon(PanelStyle::themeIcon(QStringLiteral("edit-delete"), emoji));
        remove->setFlat(true);
        remove->setAutoDefault(false);
        remove->setAccessibleName(QStringLiteral("Remove ") + word);
        remove->setToolTip(QStringLiteral("Remove ") + word);
        connect(remove, &QPushButton::clicked, this,
                [this, word] { m_perception.removeExclusion(word); });
        row->addWidget(remove);
        m_exclusionRows->addLayout(row);
    }
}

void MemorySectionView::updateFrontApplication() {
    const auto front = m_workspace.activeApplication();
    m_frontName = front && front->name && !front->name->isEmpty() ? front->name : std::nullopt;
    m_excludeFront->setVisible(m_frontName.has_value());
    if (m_frontName)
        m_excludeFront->setText(QStringLiteral("Exclude “") + *m_frontName + QStringLiteral("”"));
}
