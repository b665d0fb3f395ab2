// SPDX-License-Identifier: MIT
#include "app/updatechecker.h"

#include "platform/httpmodule.h"
#include "platform/settingsstore.h"

namespace {

UpdateChecker::Outcome failed(QString reason) {
    return {UpdateChecker::Outcome::Kind::failed, std::nullopt, std::move(reason)};
}

} // namespace

UpdateChecker::UpdateChecker(SettingsStore& settings, Scheduler& scheduler,
                             QVersionNumber currentVersion)
    : m_settings(settings)
    , m_scheduler(scheduler)
    , m_currentVersion(std::move(currentVersion)) {}

UpdateChecker::~UpdateChecker() = default;

QCoro::Task<UpdateChecker::Outcome> UpdateChecker::check() {
    const QVariant setting = m_settings.value(feedKey);
    const QString address =
        setting.typeId() == QMetaType::QString ? setting.toString().trimmed() : QString();
    if (address.isEmpty())
        co_return Outcome{};
    const QUrl url(address, QUrl::StrictMode);
    if (!UpdateFeed::isWebAddress(url))
        co_return failed(QStringLiteral("The update feed address is not a web address."));

    if (!m_transport) {
        QString problem;
        m_transport = HttpModule::makeTransport(m_scheduler, problem);
        if (!m_transport)
            co_return failed(problem);
    }
    HttpTransport::Request request;
    request.url = url;
    request.headers = {{QByteArrayLiteral("User-Agent"),
                        QStringLiteral("Tamsel/%1").arg(m_currentVersion.toString()).toUtf8()}};
    // However slowly it trickles in, the whole answer gets this long.
    request.deadline = timeoutSeconds;
    request.maxBytes = maxFeedBytes;
    request.followRedirects = true;
    HttpTransport::Response response = co_await m_transport->send(std::move(request));

    using Failure = HttpTransport::Response::Failure;
    if (response.failure == Failure::overDeadline)
        co_return failed(QStringLiteral("The update server did not answer in time."));
    if (response.failure == Failure::tooLarge)
        co_return failed(QStringLiteral("The update feed is too large to be one."));
    if (response.failure != Failure::none)
        co_return failed(
            QStringLiteral("The update server could not be reached: %1").arg(response.errorString));
    if (response.status >= 400)
        co_return failed(QStringLiteral("The update server answered with an error (HTTP %1).")
                             .arg(response.status));
    auto parsed = UpdateFeed::parse(response.body);
    if (auto* reason = std::get_if<QString>(&parsed))
        co_return failed(*reason);
    UpdateFeed feed = std::get<UpdateFeed>(std::move(parsed));
    const auto kind =
        feed.version > m_currentVersion ? Outcome::Kind::newer : Outcome::Kind::upToDate;
    co_return Outcome{kind, std::move(feed), {}};
}

UpdateChecker::Message UpdateChecker::message(const Outcome& outcome) const {
    const QString current = m_currentVersion.toString();
    switch (outcome.kind) {
    case Outcome::Kind::noFeed:
        return {QStringLiteral("No update feed"),
                QStringLiteral("This copy of Tamsel has no update feed set, so it cannot look "
                               "for new versions. Update it the way you installed it, for "
                               "example with your package manager."),
                false};
    case Outcome::Kind::upToDate:
        return {QStringLiteral("You're up to date"),
                QStringLiteral("Tamsel %1 is the newest version.").arg(current), false};
    case Outcome::Kind::newer: {
        QString text = QStringLiteral("Tamsel %1 is out; you have %2.")
                           .arg(outcome.feed->version.toString(), current);
        if (!outcome.feed->notes.isEmpty())
            text += QStringLiteral("\n\n") + outcome.feed->notes;
        return {QStringLiteral("A new version is available"), text, true};
    }
    case Outcome::Kind::failed:
        break;
    }
    return {QStringLiteral("Couldn't check for updates"), outcome.reason, false};
}
