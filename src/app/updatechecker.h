// SPDX-License-Identifier: MIT
#pragma once

#include "app/updatefeed.h"
#include "platform/httptransport.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVersionNumber>

#include <memory>
#include <optional>

class Scheduler;
class SettingsStore;

// Checks the update feed named in the settings and says what it found. It never downloads
// or runs anything: a newer version only leads the user to its download page.
class UpdateChecker {
public:
    struct Outcome {
        enum class Kind { noFeed, upToDate, newer, failed };
        Kind kind = Kind::noFeed;
        std::optional<UpdateFeed> feed; // upToDate and newer
        QString reason;                 // failed
    };

    // What the dialog says and whether it offers the download page.
    struct Message {
        QString title;
        QString text;
        bool offersPage = false;
    };

    static inline const QString feedKey = QStringLiteral("tamsel.updates.feedURL");
    static constexpr qint64 maxFeedBytes = 256 * 1024;
    static constexpr double timeoutSeconds = 15;

    UpdateChecker(SettingsStore& settings, Scheduler& scheduler, QVersionNumber currentVersion);
    ~UpdateChecker();

    QCoro::Task<Outcome> check();
    Message message(const Outcome& outcome) const;

private:
    SettingsStore& m_settings;
    // Made for the first check, so a run that checks nothing keeps Qt's network code out of
    // memory.
    std::unique_ptr<HttpTransport> m_transport;
    Scheduler& m_scheduler;
    QVersionNumber m_currentVersion;
};
