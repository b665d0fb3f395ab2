// SPDX-License-Identifier: MIT
#include "platform/browsers/sessioncache.h"

#include <QFileInfo>

SessionCache::Tabs SessionCache::tabs(const QString& path, const Parser& parser) {
    const QFileInfo info(path);
    if (!info.exists()) {
        m_entries.remove(path);
        return std::nullopt;
    }
    const Version now{info.lastModified(), info.size()};
    const auto it = m_entries.constFind(path);
    if (it != m_entries.cend() && it->parsed == now)
        return it->tabs;
    // Stamped with the version seen before reading: a write meanwhile makes the next lookup
    // read the file again.
    Tabs parsed = parser(path);
    m_entries.insert(path, Entry{now, parsed});
    return parsed;
}
