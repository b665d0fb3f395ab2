// SPDX-License-Identifier: MIT
#include "platform/browsers/tabtitlematch.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

const QString dashSeparator = QStringLiteral(" - ");
const QString emDashSeparator = QStringLiteral(" \u2014 ");

QString hostOf(const QString& url) {
    return QUrl(url).host().toLower();
}

// All addresses are on one host: that host's first address, else none.
std::optional<QString> agreed(const QList<const SessionTab*>& tabs) {
    if (tabs.isEmpty())
        return std::nullopt;
    const QString host = hostOf(tabs.first()->url);
    for (const SessionTab* t : tabs)
        if (hostOf(t->url) != host)
            return std::nullopt;
    return tabs.first()->url;
}

// The browser's part of a window title names a private window (English builds).
bool hasPrivateMarker(QStringView suffix) {
    for (const char* marker : {"Private Browsing", "Incognito", "InPrivate", "(Private)"})
        if (suffix.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString TabTitleMatch::normalize(const QString& title) {
    static const QRegularExpression count(QStringLiteral("^\\(\\d+\\) "));
    QString s = title.simplified();
    // Most titles have no count: skip the expression for them.
    if (s.startsWith(QLatin1Char('(')))
        s.remove(count);
    return s;
}

bool TabTitleMatch::isPrivateWindow(const QString& windowTitle) {
    // Without a page title ("Mozilla Firefox Private Browsing" of a new private window) the
    // whole title is the browser's.
    const qsizetype cut =
        std::max(windowTitle.lastIndexOf(dashSeparator), windowTitle.lastIndexOf(emDashSeparator));
    return hasPrivateMarker(QStringView(windowTitle).mid(std::max<qsizetype>(cut, 0)));
}

std::optional<qsizetype> TabTitleMatch::matchLength(const QString& normalizedWindowTitle,
                                                    const QString& pageTitle) {
    const QString title = normalize(pageTitle);
    if (title.isEmpty())
        return std::nullopt;
    const QStringView rest = QStringView(normalizedWindowTitle).mid(title.size());
    if (normalizedWindowTitle == title ||
        (normalizedWindowTitle.startsWith(title) &&
         (rest.startsWith(dashSeparator) || rest.startsWith(emDashSeparator))))
        return title.size();
    return std::nullopt;
}

QList<QStringView> TabTitleMatch::shownTitles(const QString& normalizedWindowTitle) {
    QList<QStringView> titles;
    if (normalizedWindowTitle.isEmpty())
        return titles;
    titles << normalizedWindowTitle;
    for (const QString& separator : {dashSeparator, emDashSeparator})
        for (qsizetype at = normalizedWindowTitle.indexOf(separator, 1); at > 0;
             at = normalizedWindowTitle.indexOf(separator, at + 1))
            titles << QStringView(normalizedWindowTitle).left(at);
    return titles;
}

std::optional<QString> TabTitleMatch::address(const QString& windowTitle,
                                              const QList<SessionTab>& tabs) {
    if (isPrivateWindow(windowTitle))
        return std::nullopt;
    const QString window = normalize(windowTitle);
    QList<const SessionTab*> matches;
    qsizetype longest = 0;
    for (const SessionTab& tab : tabs) {
        const auto length = matchLength(window, tab.title);
        if (!length || *length < longest)
            continue;
        if (*length > longest)
            matches.clear();
        longest = *length;
        matches << &tab;
    }
    // What follows the page title is the browser's: product, profile, private marker.
    if (hasPrivateMarker(QStringView(window).mid(longest)))
        return std::nullopt;
    QList<const SessionTab*> front;
    for (const SessionTab* t : std::as_const(matches))
        if (t->selected && t->inFrontWindow)
            front << t;
    return agreed(front.isEmpty() ? matches : front);
}
