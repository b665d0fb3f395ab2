// SPDX-License-Identifier: MIT
#pragma once

#include "platform/frontwindow.h"
#include "platform/linux/windowapplications.h"
#include "platform/windowstack.h"
#include "platform/workspace.h"

#include <QList>

#include <memory>
#include <optional>

class WaylandClient;
struct wl_array;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

// The front application on wlroots compositors (sway, labwc, Hyprland): the compositor lists
// every toplevel, native or XWayland, with its app id, title and whether it is activated. An
// app id names the application through the desktop entries, as an X11 class does. The same
// list tells which windows are open, though not where they are.
class WlrWorkspace : public Workspace, public WindowStack {
    Q_OBJECT
public:
    // None when the compositor does not offer the toplevel list. Windows of the app ids
    // `ownAppIds` are ours and carry the pid `ownPid` (the list tells no process).
    static std::unique_ptr<WlrWorkspace> create(WaylandClient& client, qint64 ownPid = 0,
                                                QStringList ownAppIds = {});
    WlrWorkspace(WaylandClient& client, qint64 ownPid, QStringList ownAppIds);
    ~WlrWorkspace() override;

    std::optional<RunningApplication> activeApplication() override;
    std::optional<FrontWindow> frontWindow();
    // Every toplevel, minimised or on another workspace too, its frame empty.
    QCoro::Task<std::optional<QList<StackedWindow>>> windows() override;

private:
    struct Toplevel {
        WlrWorkspace* owner;
        zwlr_foreign_toplevel_handle_v1* handle;
        QString appId;
        QString title;
        bool activated = false;
        bool pendingActivated = false;
    };

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*);
    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title);
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId);
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states);
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*);
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*);

    const Toplevel* front() const;
    void frontMayHaveChanged();

    zwlr_foreign_toplevel_manager_v1* m_manager;
    QList<Toplevel*> m_toplevels;
    WindowApplications m_entries;
    std::optional<RunningApplication> m_announced;
    qint64 m_ownPid;
    QStringList m_ownAppIds;
};
