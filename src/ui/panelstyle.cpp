// SPDX-License-Identifier: MIT
#include "ui/panelstyle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

QFont PanelStyle::font(const QWidget* widget, double delta, QFont::Weight weight) {
    QFont f = widget ? widget->font() : QFont();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() + delta));
    f.setWeight(weight);
    return f;
}

QLabel* PanelStyle::label(const QString& text, double delta, bool secondary) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(font(l, delta));
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

QWidget* PanelStyle::switchLabel(const QString& title, QLabel* caption) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* heading = new QLabel(title);
    heading->setFont(font(heading, 0, QFont::DemiBold));
    layout->addWidget(heading);
    layout->addWidget(caption);
    return column;
}

QIcon PanelStyle::themeIcon(const QString& name, const QString& emoji) {
    if (QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    QFont f(QStringLiteral("Noto Color Emoji"));
    f.setPixelSize(52);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, emoji);
    return QIcon(pixmap);
}

QWidget* PanelStyle::titledBox(const QIcon& icon, const QString& title, int spacing,
                               QVBoxLayout** content) {
    auto* box = new QWidget;
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* iconLabel = new QLabel;
    const int side = iconLabel->fontMetrics().height();
    iconLabel->setPixmap(icon.pixmap(side, side));
    auto* titleLabel = new QLabel(title);
    titleLabel->setFont(font(titleLabel, 0, QFont::DemiBold));
    header->addWidget(iconLabel);
    header->addWidget(titleLabel, 1);
    outer->addLayout(header);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->setSpacing(spacing);
    outer->addWidget(frame);
    *content = inner;
    return box;
}

namespace {
class ReturnFilter : public QObject {
public:
    ReturnFilter(QObject* parent, std::function<void()> action)
        : QObject(parent)
        , m_action(std::move(action)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};
} // namespace

void PanelStyle::onReturn(QLineEdit* field, std::function<void()> action) {
    field->installEventFilter(new ReturnFilter(field, std::move(action)));
}

void PanelStyle::clear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* child = item->layout())
            clear(child);
        delete item->widget();
        delete item;
    }
}
