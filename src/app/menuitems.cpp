// SPDX-License-Identifier: MIT
#include "app/menuitems.h"

#include <QMenu>

QAction* MenuItems::add(QMenu& menu, const QString& title, const std::function<void()>& action) {
    QAction* item = menu.addAction(title);
    QObject::connect(item, &QAction::triggered, item, [action] {
        if (action)
            action();
    });
    return item;
}

QAction* MenuItems::addPick(QMenu& menu, const QString& title, const QVariant& data,
                            const std::function<void(const QVariant&)>& action) {
    QAction* item = menu.addAction(title);
    item->setData(data);
    QObject::connect(item, &QAction::triggered, item, [item, action] {
        if (action)
            action(item->data());
    });
    return item;
}

QString MenuItems::describe(const QMenu& menu) {
    QStringList parts;
    for (const QAction* item : menu.actions()) {
        if (item->isSeparator()) {
            parts << QStringLiteral("—");
            continue;
        }
        QString part = item->text();
        if (item->isChecked())
            part.prepend(QStringLiteral("[x] "));
        if (!item->isEnabled())
            part.append(QStringLiteral(" (off)"));
        if (const QMenu* sub = item->menu())
            part += QStringLiteral(" > (") + describe(*sub) + QLatin1Char(')');
        parts << part;
    }
    return parts.join(QStringLiteral(" | "));
}
