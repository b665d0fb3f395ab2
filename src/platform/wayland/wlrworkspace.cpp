// SPDX-License-Identifier: MIT
#include "platform/wayland/wlrworkspace.h"

#include "platform/wayland/waylandclient.h"

#include <wayland-client.h>
#include <wlr-foreign-toplevel-management-unstable-v1-client.h>

#include <algorithm>
#include <span>

std::unique_ptr<WlrWorkspace> WlrWorkspace::create(WaylandClient& client, qint64 ownPid,
                                                   QStringList ownAppIds) {
    if (!client.has(zwlr_foreign_toplevel_manager_v1_interface.name))
        return nullptr;
    return std::make_unique<WlrWorkspace>(client, ownPid, std::move(ownAppIds));
}

WlrWorkspace::WlrWorkspace(WaylandClient& client, qint64 ownPid, QStringList ownAppIds)
    : m_manager(static_cast<zwlr_foreign_toplevel_manager_v1*>(
          client.bind(&zwlr_foreign_toplevel_manager_v1_interface, 3)))
    , m_ownPid(ownPid)
    , m_ownAppIds(std::move(ownAppIds)) {
    static const zwlr_foreign_toplevel_manager_v1_listener listener{&WlrWorkspace::toplevel,
                                                                    &WlrWorkspace::finished};
    zwlr_foreign_toplevel_manager_v1_add_listener(m_manager, &listener, this);
    // The compositor lists the toplevels that exist now; the front one is known from here on.
    client.roundtrip();
    client.roundtrip();
    m_announced = activeApplication();
}

WlrWorkspace::~WlrWorkspace() {
    for (Toplevel* t : std::as_const(m_toplevels)) {
        zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
        delete t;
    }
    if (m_manager)
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
}

std::optional<RunningApplication> WlrWorkspace::activeApplication() {
    const Toplevel* t = front();
    if (!t)
        return std::nullopt;
    return m_entries.identify(t->appId, t->appId);
}

std::optional<FrontWindow> WlrWorkspace::frontWindow() {
    const Toplevel* t = front();
    if (!t)
        return std::nullopt;
    const RunningApplication app = m_entries.identify(t->appId, t->appId);
    return FrontWindow{app.appId.value_or(QString()), t->title, 0};
}

QCoro::Task<std::optional<QList<StackedWindow>>> WlrWorkspace::windows() {
    QList<StackedWindow> list;
    for (const Toplevel* t : std::as_const(m_toplevels)) {
        RunningApplication app = m_entries.identify(t->appId, t->appId);
        if (m_ownAppIds.contains(t->appId, Qt::CaseInsensitive))
            app.pid = m_ownPid;
        list.append(StackedWindow{QRect(), app, t->title, t->activated});
    }
    co_return list;
}

const WlrWorkspace::Toplevel* WlrWorkspace::front() const {
    const auto it = std::find_if(m_toplevels.cbegin(), m_toplevels.cend(),
                                 [](const Toplevel* t) { return t->activated; });
    return it == m_toplevels.cend() ? nullptr : *it;
}

void WlrWorkspace::frontMayHaveChanged() {
    const auto app = activeApplication();
    if (app == m_announced)
        return;
    m_announced = app;
    if (app)
        Q_EMIT activeApplicationChanged(*app);
}

void WlrWorkspace::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                            zwlr_foreign_toplevel_handle_v1* handle) {
    static const zwlr_foreign_toplevel_handle_v1_listener listener{
        .title = &WlrWorkspace::title,
        .app_id = &WlrWorkspace::appId,
        .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .state = &WlrWorkspace::state,
        .done = &WlrWorkspace::done,
        .closed = &WlrWorkspace::closed,
        .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
    };
    auto* self = static_cast<WlrWorkspace*>(data);
    auto* t = new Toplevel{self, handle, {}, {}};
    self->m_toplevels.append(t);
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &listener, t);
}

void WlrWorkspace::finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* self = static_cast<WlrWorkspace*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(self->m_manager);
    self->m_manager = nullptr;
}

void WlrWorkspace::title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
    static_cast<Toplevel*>(data)->title = QString::fromUtf8(title);
}

void WlrWorkspace::appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    static_cast<Toplevel*>(data)->appId = QString::fromUtf8(appId);
}

void WlrWorkspace::state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    const std::span<const uint32_t> values(static_cast<const uint32_t*>(states->data),
                                           states->size / sizeof(uint32_t));
    static_cast<Toplevel*>(data)->pendingActivated =
        std::find(values.begin(), values.end(),
                  uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != values.end();
}

void WlrWorkspace::done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* t = static_cast<Toplevel*>(data);
    t->activated = t->pendingActivated;
    t->owner->frontMayHaveChanged();
}

void WlrWorkspace::closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* t = static_cast<Toplevel*>(data);
    WlrWorkspace* self = t->owner;
    self->m_toplevels.removeOne(t);
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    delete t;
    self->frontMayHaveChanged();
}
