// SPDX-License-Identifier: MIT
#include "pet/browsermood.h"

#include "platform/browsertabs.h"

#include <QUrl>

#include <array>
#include <utility>

namespace {

const std::array<std::pair<Mood, QStringList>, 7> hostRules = {{
    {Mood::meeting, {"meet.google", "zoom.us", "whereby.com", "around.co"}},
    {Mood::communicating,
     {"mail.google", "gmail", "outlook", "slack.com", "discord.com", "web.whatsapp",
      "messenger.com", "teams.microsoft", "web.telegram"}},
    {Mood::thinking,
     {"docs.google", "notion.so", "notion.site", "medium.com", "substack.com", "wikipedia.org"}},
    {Mood::thinking,
     {"chatgpt.com", "chat.openai", "claude.ai", "perplexity.ai", "gemini.google", "bard.google"}},
    {Mood::vibing,
     {"youtube.com", "netflix.com", "twitch.tv", "spotify.com", "music.apple", "soundcloud",
      "hulu.com", "disneyplus", "primevideo"}},
    {Mood::coding,
     {"github", "gitlab", "bitbucket", "stackoverflow", "localhost", "127.0.0.1", "vercel.app",
      "vercel.com", "codepen", "codesandbox", "replit", "npmjs.com", "developer."}},
    {Mood::creating,
     {"figma.com", "canva.com", "photopea", "miro.com", "framer.com", "dribbble", "behance"}},
}};

} // namespace

const QStringList& BrowserMood::supportedBrowsers() {
    static const QStringList ids = {
        QStringLiteral("google-chrome"), QStringLiteral("google-chrome-unstable"),
        QStringLiteral("brave-browser"), QStringLiteral("microsoft-edge"),
        QStringLiteral("chromium"),      QStringLiteral("firefox"),
    };
    return ids;
}

bool BrowserMood::isSupported(const QString& appId) {
    return supportedBrowsers().contains(appId);
}

Mood BrowserMood::mood(const QString& forHost) {
    for (const auto& [mood, keywords] : hostRules)
        for (const QString& k : keywords)
            if (forHost.contains(k))
                return mood;
    return Mood::browsing;
}

std::optional<QString> BrowserMood::host(const QString& from) {
    const QUrl url(from, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QString h = url.host().toLower();
    if (h.startsWith(QLatin1String("www.")))
        h = h.mid(4);
    return h;
}

QCoro::Task<std::optional<QString>> BrowserMood::run(BrowserTabs& tabs, QString appId) {
    auto address = co_await tabs.frontTabAddress(appId);
    if (!address || address->isEmpty())
        co_return std::nullopt;
    co_return address;
}
