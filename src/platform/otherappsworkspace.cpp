// SPDX-License-Identifier: MIT
#include "platform/otherappsworkspace.h"

OtherAppsWorkspace::OtherAppsWorkspace(Workspace& inner, qint64 ownPid, QStringList ownAppIds,
                                       QObject* parent)
    : Workspace(parent)
    , m_inner(inner)
    , m_ownPid(ownPid)
    , m_ownAppIds(std::move(ownAppIds)) {
    connect(&m_inner, &Workspace::activeApplicationChanged, this, &OtherAppsWorkspace::changed);
}

std::optional<RunningApplication> OtherAppsWorkspace::activeApplication() {
    const std::optional<RunningApplication> front = m_inner.activeApplication();
    if (front && ours(*front))
        return m_lastOther;
    m_lastOther = front;
    return front;
}

void OtherAppsWorkspace::changed(const RunningApplication& app) {
    if (ours(app))
        return;
    m_lastOther = app;
    Q_EMIT activeApplicationChanged(app);
}

bool OtherAppsWorkspace::ours(const RunningApplication& app) const {
    if (app.pid != 0)
        return app.pid == m_ownPid;
    return app.appId && m_ownAppIds.contains(*app.appId, Qt::CaseInsensitive);
}
