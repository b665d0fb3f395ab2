// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QIcon>
#include <QString>

#include <functional>

class QBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;

// The text styles and building blocks the assistant panel's sections share.
namespace PanelStyle {
// A font `delta` points from the widget's own, with a weight.
QFont font(const QWidget* widget, double delta, QFont::Weight weight = QFont::Normal);
// A plain-text label in the caption (-1) or small caption (-2) size, in the secondary colour
// when `secondary` is set.
QLabel* label(const QString& text, double delta = -1, bool secondary = false);
// The title and caption column beside a switch.
QWidget* switchLabel(const QString& title, QLabel* caption);
// An icon from the desktop's theme, else the emoji drawn as one.
QIcon themeIcon(const QString& name, const QString& emoji);
// A titled box with an icon; returns the box and fills `content` with its inner column.
QWidget* titledBox(const QIcon& icon, const QString& title, int spacing, QVBoxLayout** content);
// Makes Return in `field` run `action` and go no further, so it never reaches a window's
// default button.
void onReturn(QLineEdit* field, std::function<void()> action);
// Removes and deletes everything in `layout`.
void clear(QLayout* layout);
} // namespace PanelStyle
