// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <variant>

// The update feed: a small JSON object naming the newest version, what changed and the page
// to download it from, e.g. {"version": "0.2.0", "notes": "…", "page": "https://…"}.
struct UpdateFeed {
    QVersionNumber version;
    QString notes;
    QUrl page;

    // Longest notes shown; a feed may say more.
    static constexpr qsizetype maxNotes = 2000;

    // The feed, or what is wrong with it, in words for the user.
    static std::variant<UpdateFeed, QString> parse(const QByteArray& json);
    // Only http and https addresses with a host are followed.
    static bool isWebAddress(const QUrl& url);
};
