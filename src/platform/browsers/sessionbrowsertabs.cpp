// SPDX-License-Identifier: MIT
#include "platform/browsers/sessionbrowsertabs.h"

#include "platform/browserids.h"
#include "platform/browsers/browserprofiles.h"
#include "platform/browsers/chromiumsession.h"
#include "platform/browsers/firefoxsession.h"
#include "platform/browsers/tabtitlematch.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

SessionBrowserTabs::SessionBrowserTabs(FrontWindowSource frontWindow)
    : m_frontWindow(std::move(frontWindow)) {
    m_worker.setMaxThreadCount(1);
}

QCoro::Task<std::optional<QString>> SessionBrowserTabs::frontTabAddress(QString browserId) {
    const std::optional<FrontWindow> window = m_frontWindow ? m_frontWindow() : std::nullopt;
    if (!window || window->appId != browserId || TabTitleMatch::isPrivateWindow(window->title))
        co_return std::nullopt;
    // Slow files never pile lookups up: the same question joins the running one.
    if (!m_pending || m_pending->answer.isFinished() || !(m_pending->window == *window))
        m_pending = Pending{
            *window, QtConcurrent::run(&m_worker, [this, w = *window] { return lookUp(w); })};
    const QFuture<std::optional<QString>> answer = m_pending->answer;
    co_return co_await answer;
}

QCoro::Task<bool> SessionBrowserTabs::isPrivateWindow(FrontWindow window) {
    const std::optional<QString> browserId = BrowserIds::browserId(window.appId);
    if (!browserId)
        co_return false;
    if (TabTitleMatch::isPrivateWindow(window.title))
        co_return true;
    if (BrowserIds::isFirefoxFamily(*browserId))
        co_return false;
    FrontWindow asked = window;
    asked.appId = *browserId;
    const QFuture<std::optional<QString>> lookup =
        QtConcurrent::run(&m_worker, [this, asked] { return lookUp(asked); });
    const std::optional<QString> known = co_await lookup;
    co_return !known;
}

std::optional<QString> SessionBrowserTabs::lookUp(const FrontWindow& window) {
    const QString& browserId = window.appId;
    const bool firefox = BrowserIds::isFirefoxFamily(browserId);
    const SessionCache::Parser parser = firefox ? SessionCache::Parser(&FirefoxSession::read)
                                                : SessionCache::Parser(&ChromiumSession::read);
    QList<SessionTab> tabs;
    for (const QString& file : BrowserProfiles::sessionFiles(browserId, window.pid))
        if (const auto parsed = m_sessions.tabs(file, parser))
            tabs << *parsed;
    if (auto address = TabTitleMatch::address(window.title, tabs); address || firefox)
        return address;
    // Pages seen in several profiles: the one whose History was written last decides.
    for (const QString& file : BrowserProfiles::historyFiles(browserId, window.pid))
        if (auto address = m_history.lookUp(file, window.title))
            return address;
    return std::nullopt;
}
