// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QMenu;

// Item helpers shared by the menus: each item calls its action, an empty action is a no-op.
namespace MenuItems {
QAction* add(QMenu& menu, const QString& title, const std::function<void()>& action);
// An item that hands its own data to `action` when chosen.
QAction* addPick(QMenu& menu, const QString& title, const QVariant& data,
                 const std::function<void(const QVariant&)>& action);
// The menu as one line for the trace: "Hide Quib | [x] Roaming freely | Cursor > (…)".
QString describe(const QMenu& menu);
} // namespace MenuItems
