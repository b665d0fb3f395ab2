// SPDX-License-Identifier: MIT
#pragma once

#include "platform/workspace.h"

#include <QStringList>

// The front application as the user means it: our own windows (the pet, its panels, their
// dialogs) never count; while one of them is in front, the application behind it still is.
class OtherAppsWorkspace : public Workspace {
    Q_OBJECT
public:
    // Our windows are those of process `ownPid` or, where the desktop tells no process, of
    // the application id `ownAppId` (the desktop-entry id, or the WM_CLASS instance).
    OtherAppsWorkspace(Workspace& inner, qint64 ownPid, QStringList ownAppIds,
                       QObject* parent = nullptr);

    std::optional<RunningApplication> activeApplication() override;

private:
    void changed(const RunningApplication& app);
    bool ours(const RunningApplication& app) const;

    Workspace& m_inner;
    qint64 m_ownPid;
    QStringList m_ownAppIds;
    std::optional<RunningApplication> m_lastOther;
};
