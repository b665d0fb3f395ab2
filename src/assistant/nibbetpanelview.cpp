// SPDX-License-Identifier: MIT
#include "assistant/nibbetpanelview.h"

#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "memory/memorysectionview.h"
#include "memory/rituals.h"
#include "memory/saidlog.h"
#include "platform/trace.h"
#include "ui/panelstyle.h"
#include "ui/switchbutton.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

NibbetPanelView::NibbetPanelView(std::optional<QString> initialPrompt, const Services& services,
                                 std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_said(services.said) {
    setWindowTitle(QStringLiteral("Nibbet"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    setFixedSize(width, height);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(18);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* cat = new QLabel(QStringLiteral("🐱"));
    QFont catFont = cat->font();
    catFont.setPixelSize(20);
    cat->setFont(catFont);
    auto* title = new QLabel(QStringLiteral("Nibbet"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(18);
    titleFont.setBold(true);
    title->setFont(titleFont);
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    header->addWidget(cat);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(m_done);
    column->addLayout(header);

    // A child made after the scroll area, so the section showing it goes first.
    m_session = new AskSession(services.makePlanner(), services.runner, services.memory,
                               services.identity, services.scheduler, this);
    m_ask = new AskSectionView(std::move(initialPrompt), *m_session);
    column->addWidget(m_ask);

    // What Quib said lately: the check-ins and nudges that were bubbles, with their time.
    QVBoxLayout* said = nullptr;
    column->addWidget(PanelStyle::titledBox(
        PanelStyle::themeIcon(QStringLiteral("user-available"), QStringLiteral("💬")),
        QStringLiteral("What Quib said (this computer only)"), 6, &said));
    m_saidRows = new QVBoxLayout;
    m_saidRows->setSpacing(6);
    said->addLayout(m_saidRows);
    connect(&m_said, &SaidLog::changed, this, &NibbetPanelView::updateSaid);
    updateSaid();

    // The check-ins switch.
    auto* checkInsRow = new QHBoxLayout;
    m_checkIns = new SwitchButton;
    m_checkIns->setAccessibleName(QStringLiteral("Daily check-ins"));
    m_checkIns->setChecked(services.rituals.enabled());
    Rituals* rituals = &services.rituals;
    connect(m_checkIns, &SwitchButton::clicked, this,
            [rituals](bool on) { rituals->setEnabled(on); });
    connect(rituals, &Rituals::enabledChanged, m_checkIns,
            [this, rituals] { m_checkIns->setChecked(rituals->enabled()); });
    // Without a backend the caption says so, and how to set one up.
    const QString checkInsCaption =
        rituals->backendConfigured()
            ? QStringLiteral("A morning hello and an evening wind-down, drawn from what Nibbet "
                             "remembers.")
            : Rituals::needsBackendCaption();
    checkInsRow->addWidget(PanelStyle::switchLabel(QStringLiteral("Daily check-ins 🗓️"),
                                                   PanelStyle::label(checkInsCaption, -1, true)),
                           1);
    checkInsRow->addWidget(m_checkIns, 0, Qt::AlignVCenter);
    column->addLayout(checkInsRow);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    m_memory = new MemorySectionView(services.perception, services.memory, services.workspace);
    column->addWidget(m_memory);
    column->addStretch();
    scroll->setWidget(content);

    m_ask->promptField()->setFocus();
}

void NibbetPanelView::updateSaid() {
    PanelStyle::clear(m_saidRows);
    if (m_said.lines().isEmpty()) {
        m_saidRows->addWidget(PanelStyle::label(
            QStringLiteral("Nothing yet. Check-ins and nudges stay here after their bubble goes."),
            -1, true));
        return;
    }
    for (const SaidLog::Line& line : m_said.lines()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel* time =
            PanelStyle::label(line.at.toLocalTime().toString(QStringLiteral("HH:mm")), -2, true);
        time->setWordWrap(false);
        row->addWidget(time, 0, Qt::AlignTop);
        QLabel* text = PanelStyle::label(line.text);
        text->setTextFormat(Qt::PlainText);
        row->addWidget(text, 1);
        m_saidRows->addLayout(row);
    }
}

void NibbetPanelView::keyPressEvent(QKeyEvent* event) {
    // Text fields keep their own Return; on a focused button Return presses that button, as
    // everywhere on a Linux desktop; anywhere else it presses Done, and so does Escape.
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        auto* button = qobject_cast<QAbstractButton*>(focusWidget());
        if (button && button != m_done && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return;
        }
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NibbetPanelView::closeEvent(QCloseEvent* event) {
    // The window's own close control closes it the way Done does.
    event->ignore();
    if (m_onClose)
        m_onClose();
}

void NibbetPanelView::paintEvent(QPaintEvent* event) {
    if (!m_painted) {
        m_painted = true;
        TAMSEL_TRACE() << "NibbetPanel.firstPaint";
    }
    QWidget::paintEvent(event);
}
