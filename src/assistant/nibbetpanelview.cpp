// SPDX-License-Identifier: MIT
#include "assistant/nibbetpanelview.h"

#include "assistant/asksectionview.h"
#include "assistant/asksession.h"
#include "memory/memorysectionview.h"
#include "memory/rituals.h"
#include "platform/trace.h"
#include "ui/panelstyle.h"
#include "ui/switchbutton.h"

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
    , m_onClose(std::move(onClose)) {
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
    checkInsRow->addWidget(PanelStyle::switchLabel(
                               QStringLiteral("Daily check-ins 🗓️"),
                               PanelStyle::label(QStringLiteral("A morning hello and an evening "
                                                                "wind-down, drawn from what Nibbet "
                                                                "remembers."),
                                                 -1, true)),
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

void NibbetPanelView::keyPressEvent(QKeyEvent* event) {
    // Text fields keep their own Return; anywhere else it presses Done, and so does Escape.
    const int key = event->key();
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
