// SPDX-License-Identifier: MIT
#pragma once

#include "app/alerts.h"

// Alerts as message boxes; links go to the desktop's browser.
class MessageBoxAlerts : public Alerts {
public:
    int run(const Alert& alert) override;
    void openLink(const QUrl& url) override;
};
