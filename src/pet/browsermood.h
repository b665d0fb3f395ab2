// SPDX-License-Identifier: MIT
#pragma once

#include "pet/mood.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class BrowserTabs;

// The browsers whose front-tab address Tamsel can read, and the host rule.
namespace BrowserMood {
// Ids of the supported browsers (desktop-entry ids): Chrome, Chrome unstable, Brave, Edge,
// Chromium and Firefox.
const QStringList& supportedBrowsers();
bool isSupported(const QString& appId);
// The host rule: the first keyword list contained in the host; `browsing` otherwise.
Mood mood(const QString& forHost);
// Lower-cased host without a leading "www.", or none for text that is not an address.
std::optional<QString> host(const QString& from);
// Asks the browser for its front tab's address; every failure is none.
QCoro::Task<std::optional<QString>> run(BrowserTabs& tabs, QString appId);
} // namespace BrowserMood
