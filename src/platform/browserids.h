// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

// One browser reaches us under many names: the desktop-entry id differs between Debian,
// Flatpak and snap packages, and the WM_CLASS of each build. The mood rules and the address
// reader know each supported browser by one id; this table maps the known variants onto it.
namespace BrowserIds {
// The supported browser id of a known variant (`firefox-esr` → `firefox`), any case.
std::optional<QString> browserId(const QString& variant);
// browserId(id), else `id` itself.
QString normalize(const QString& id);
// Whether the browser keeps its session like Firefox (else like Chromium).
bool isFirefoxFamily(const QString& browserId);
} // namespace BrowserIds
