// SPDX-License-Identifier: MIT
#include "platform/browsers/chromiumtitleindex.h"

#include "platform/browsers/tabtitlematch.h"

#include <QHash>

#include <algorithm>

namespace {

// Printable ASCII with single spaces inside and no count in front: already normalized, as
// most titles are, so filing them needs no conversion.
bool plain(QByteArrayView title) {
    if (title.isEmpty() || title.front() == ' ' || title.front() == '(' || title.back() == ' ')
        return false;
    char previous = 0;
    for (const char c : title) {
        if (c < ' ' || c > '~' || (c == ' ' && previous == ' '))
            return false;
        previous = c;
    }
    return true;
}

} // namespace

size_t ChromiumTitleIndex::key(QByteArrayView normalizedTitle) {
    return qHash(normalizedTitle, 0);
}

void ChromiumTitleIndex::add(qint64 id, QByteArrayView title) {
    if (plain(title)) {
        m_entries.push_back({key(title), id});
        return;
    }
    const QString normalized = TabTitleMatch::normalize(QString::fromUtf8(title));
    // An untitled page never matches a window.
    if (!normalized.isEmpty())
        m_entries.push_back({key(normalized.toUtf8()), id});
}

void ChromiumTitleIndex::clear() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_sorted = 0;
}

void ChromiumTitleIndex::settle() {
    if (m_sorted == m_entries.size())
        return;
    const auto middle = m_entries.begin() + std::ptrdiff_t(m_sorted);
    std::sort(middle, m_entries.end());
    std::inplace_merge(m_entries.begin(), middle, m_entries.end());
    m_entries.erase(std::unique(m_entries.begin(), m_entries.end()), m_entries.end());
    m_sorted = m_entries.size();
}

QList<qint64> ChromiumTitleIndex::candidates(const QString& windowTitle) {
    settle();
    const QString window = TabTitleMatch::normalize(windowTitle);
    QList<qint64> ids;
    const auto collect = [&](QByteArrayView title) {
        const size_t k = key(title);
        auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), Entry{k, 0},
                                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
        for (; it != m_entries.cend() && it->key == k; ++it)
            ids << it->id;
    };
    for (QStringView title : TabTitleMatch::shownTitles(window))
        collect(title.toUtf8());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}
