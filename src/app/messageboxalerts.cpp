// SPDX-License-Identifier: MIT
#include "app/messageboxalerts.h"

#include "platform/trace.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

int MessageBoxAlerts::run(const Alert& alert) {
    QMessageBox box(alert.warning ? QMessageBox::Warning : QMessageBox::Information,
                    QStringLiteral("Tamsel"), alert.message);
    box.setInformativeText(alert.informativeText);
    QList<QAbstractButton*> buttons;
    for (const QString& title : alert.buttons) {
        // Roles only place the buttons; the answer is the button's index.
        const auto role = buttons.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole;
        buttons << box.addButton(title, role);
    }
    if (!buttons.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
    TAMSEL_TRACE() << "Alert.shown = " << alert.message;
    box.exec();
    const int answer = int(buttons.indexOf(box.clickedButton()));
    TAMSEL_TRACE() << "Alert.answer = " << answer;
    return answer;
}

void MessageBoxAlerts::openLink(const QUrl& url) {
    QDesktopServices::openUrl(url);
}
