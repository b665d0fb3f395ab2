// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Modal alerts and opening a link in the user's browser.
class Alerts {
public:
    struct Alert {
        QString message;
        QString informativeText;
        QStringList buttons; // the first is the default
        bool warning = false;
    };

    virtual ~Alerts() = default;
    // Runs `alert` modally; answers the index of the button pressed, -1 when it was dismissed.
    virtual int run(const Alert& alert) = 0;
    virtual void openLink(const QUrl& url) = 0;
};
