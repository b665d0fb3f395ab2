// SPDX-License-Identifier: MIT
#include "app/updatechecker.h"

#include "platform/scheduler.h"
#include "platform/settingsstore.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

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

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Tamsel/%1").arg(m_currentVersion.toString()));
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    const std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    bool tooLarge = false;
    bool tooSlow = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, r = reply.get()](qint64 received, qint64 total) {
                         if (received > maxFeedBytes || total > maxFeedBytes) {
                             tooLarge = true;
                             r->abort();
                         }
                     });
    // However slowly it trickles in, the whole answer gets this long.
    const Timer deadline = m_scheduler.after(timeoutSeconds, [&tooSlow, r = reply.get()] {
        tooSlow = true;
        r->abort();
    });
    co_await reply.get();

    if (tooSlow)
        co_return failed(QStringLiteral("The update server did not answer in time."));
    if (tooLarge)
        co_return failed(QStringLiteral("The update feed is too large to be one."));
    if (reply->error() != QNetworkReply::NoError) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0)
            co_return failed(
                QStringLiteral("The update server answered with an error (HTTP %1).").arg(status));
        co_return failed(
            QStringLiteral("The update server could not be reached: %1").arg(reply->errorString()));
    }
    auto parsed = UpdateFeed::parse(reply->readAll());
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
