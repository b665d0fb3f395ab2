// SPDX-License-Identifier: MIT
#include "platform/linux/windowapplications.h"

#include "platform/browserids.h"

#include <QFileInfo>

namespace {

bool sameName(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

WindowApplications::WindowApplications(QStringList applicationDirs)
    : m_dirs(std::move(applicationDirs)) {}

RunningApplication WindowApplications::identify(const QString& instance, const QString& wmClass) {
    reloadIfChanged();
    RunningApplication app;
    if (const Entry* entry = match(instance, wmClass)) {
        app.appId = BrowserIds::normalize(entry->id);
        if (!entry->name.isEmpty())
            app.name = entry->name;
    } else if (auto browser = BrowserIds::browserId(instance)) {
        app.appId = *browser;
    } else if (auto byClass = BrowserIds::browserId(wmClass)) {
        // Firefox's windows are instance "Navigator", class "firefox" (or "firefox-esr").
        app.appId = *byClass;
    } else if (!instance.isEmpty()) {
        app.appId = instance;
    }
    if (!app.name && !wmClass.isEmpty())
        app.name = wmClass;
    return app;
}

void WindowApplications::reloadIfChanged() {
    QList<QDateTime> times;
    times.reserve(m_dirs.size());
    for (const QString& dir : m_dirs)
        times << QFileInfo(dir).lastModified();
    if (m_loaded && times == m_dirTimes)
        return;
    m_dirTimes = times;
    load();
}

void WindowApplications::load() {
    m_loaded = true;
    m_entries.clear();
    const DesktopEntries installed(m_dirs, {});
    for (const DesktopEntry& e : installed.entries()) {
        if (e.hidden || e.type != QLatin1String("Application"))
            continue;
        const QString id = e.id.endsWith(QLatin1String(".desktop")) ? e.id.chopped(8) : e.id;
        m_entries << Entry{id, e.name, e.startupWMClass};
    }
}

const WindowApplications::Entry* WindowApplications::match(const QString& instance,
                                                           const QString& wmClass) const {
    // Strongest first: the entry names the window class; its id is the instance or the class;
    // the last part of a reverse-DNS id (Flatpak "com.slack.Slack") is.
    const auto find = [this](auto&& pred) -> const Entry* {
        for (const Entry& e : m_entries)
            if (pred(e))
                return &e;
        return nullptr;
    };
    if (auto e = find([&](const Entry& x) {
            return sameName(x.startupWMClass, wmClass) || sameName(x.startupWMClass, instance);
        }))
        return e;
    if (auto e = find([&](const Entry& x) { return sameName(instance, x.id); }))
        return e;
    if (auto e = find([&](const Entry& x) { return sameName(wmClass, x.id); }))
        return e;
    return find([&](const Entry& x) {
        const QString last = x.id.section(QLatin1Char('.'), -1);
        return x.id.contains(QLatin1Char('.')) &&
               (sameName(instance, last) || sameName(wmClass, last));
    });
}
