// SPDX-License-Identifier: MIT
#pragma once

#include "platform/browsers/sessiontab.h"

#include <QList>
#include <QString>

#include <optional>

// Finds the tab a browser window shows by its title. The window title is the page title plus
// a product suffix: "<page> — Mozilla Firefox" (em dash), "<page> - Google Chrome", sometimes
// a profile name after that; sites put an unread count "(3) " in front, which the saved title
// may lack or carry. A tab matches when the window title is its title, or its title followed
// by a separator; the longest matching title wins. Among those the selected tab of the front
// window decides; otherwise every match must point at the same host. A private window, no
// match (the session file is not written yet) or matches on different hosts give none.
class TabTitleMatch {
public:
    static std::optional<QString> address(const QString& windowTitle,
                                          const QList<SessionTab>& tabs);
    // Whether the title's last part (the whole title when it has one part) marks a private
    // or incognito window.
    static bool isPrivateWindow(const QString& windowTitle);
    // Whitespace collapsed and a leading "(<digits>) " dropped.
    static QString normalize(const QString& title);
    // The length of the normalized page title when a window of that (normalized) title shows
    // the page, else none.
    static std::optional<qsizetype> matchLength(const QString& normalizedWindowTitle,
                                                const QString& pageTitle);
    // The normalized page titles a window of that (normalized) title may show: the whole
    // title and each part of it that ends before a separator.
    static QList<QStringView> shownTitles(const QString& normalizedWindowTitle);
};
