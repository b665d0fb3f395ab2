// SPDX-License-Identifier: MIT
#include "platform/linux/sessioncache.h"

#include <QFileInfo>

#include <chrono>
#include <memory>

SessionCache::SessionCache() {
    m_pool.setMaxThreadCount(1);
}

SessionCache::Tabs SessionCache::tabs(const QString& path, const Parser& parser,
                                      QDeadlineTimer deadline) {
    const QFileInfo info(path);
    if (!info.exists()) {
        m_entries.remove(path);
        return std::nullopt;
    }
    const Version now{info.lastModified(), info.size()};
    Entry& entry = m_entries[path];
    if (!entry.pending && !(entry.parsed == now)) {
        auto promise = std::make_shared<std::promise<Tabs>>();
        entry.pending = promise->get_future().share();
        entry.parsed = now;
        m_pool.start([promise, parser, path] { promise->set_value(parser(path)); });
    }
    if (entry.pending && entry.pending->wait_for(std::chrono::milliseconds(
                             deadline.remainingTime())) == std::future_status::ready) {
        entry.last = entry.pending->get();
        entry.pending.reset();
    }
    return entry.last;
}
