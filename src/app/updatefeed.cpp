// SPDX-License-Identifier: MIT
#include "app/updatefeed.h"

#include <QJsonDocument>
#include <QJsonObject>

std::variant<UpdateFeed, QString> UpdateFeed::parse(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return QStringLiteral("The update feed is not in the expected format.");
    const QJsonObject object = document.object();

    UpdateFeed feed;
    const QString version = object.value(QLatin1String("version")).toString();
    qsizetype suffix = 0;
    feed.version = QVersionNumber::fromString(version, &suffix);
    if (feed.version.isNull() || suffix != version.size())
        return QStringLiteral("The update feed does not name a version.");

    feed.page = QUrl(object.value(QLatin1String("page")).toString(), QUrl::StrictMode);
    if (!isWebAddress(feed.page))
        return QStringLiteral("The update feed's download page is not a web address.");

    feed.notes = object.value(QLatin1String("notes")).toString().trimmed();
    if (feed.notes.size() > maxNotes)
        feed.notes = feed.notes.left(maxNotes) + QStringLiteral("…");
    return feed;
}

bool UpdateFeed::isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}
