// SPDX-License-Identifier: MIT
#include "pet/mood.h"

#include "platform/randomsource.h"

#include <utility>

namespace {

struct MoodInfo {
    const char* raw;
    const char* label;
    const char* emoji;
    double r, g, b;
    std::array<const char*, 3> captions;
};

// Indexed by the order of Mood.
const std::array<MoodInfo, 9> infos = {{
    {"coding",
     "Coding",
     "\U0001F4BB",
     0.4,
     0.55,
     1.0,
     {"locked in \U0001F4BB", "shipping\u2026", "tippy tappy \u2328\uFE0F"}},
    {"thinking",
     "Thinking",
     "\U0001F4A1",
     1.0,
     0.78,
     0.3,
     {"big brain time \U0001F4A1", "hmm\u2026", "cooking \U0001F9E0"}},
    {"meeting",
     "In a meeting",
     "\U0001F454",
     0.36,
     0.42,
     0.55,
     {"in a call \U0001F3A7", "looking pro \U0001F454", "on mute fr"}},
    {"communicating",
     "Communicating",
     "\U0001F4AC",
     0.4,
     0.8,
     0.7,
     {"replying\u2026 \U0001F4E8", "inbox grind", "brb texting"}},
    {"browsing",
     "Browsing",
     "\U0001F310",
     0.55,
     0.8,
     1.0,
     {"just browsing \U0001F440", "ooh \U0001F440", "rabbit hole \U0001F573\uFE0F"}},
    {"creating",
     "Creating",
     "\U0001F3A8",
     0.95,
     0.55,
     0.75,
     {"in the zone \U0001F3A8", "making things", "art mode"}},
    {"vibing",
     "Vibing",
     "\U0001F3A7",
     0.7,
     0.55,
     1.0,
     {"vibing \U0001F3B6", "lo-fi hours", "\U0001F3B5\U0001F3B5\U0001F3B5"}},
    {"idle",
     "Napping",
     "\U0001F4A4",
     0.62,
     0.62,
     0.74,
     {"napping \U0001F4A4", "brb dreaming", "zzz"}},
    {"neutral",
     "Hanging out",
     "\U0001F431",
     1.0,
     0.56,
     0.69,
     {"hi! \U0001F44B", "i'm Quib \U0001F431", "pat me!"}},
}};

const MoodInfo& info(Mood mood) {
    return infos[static_cast<std::size_t>(mood)];
}

// The application rule's keyword lists, in the order they are tried. Each list ends with
// the ids and names of common Linux applications (desktop-entry ids and WM_CLASS names)
// that the platform-neutral keywords miss.
const std::array<std::pair<Mood, QStringList>, 7> appRules = {{
    {Mood::coding,
     {"vscode", "com.microsoft.vscode", "xcode", "iterm", "com.apple.terminal", "warp", "cursor",
      "zed", "sublimetext", "jetbrains", "nova", "ghostty", "alacritty", "kitty", "wezterm", "code",
      // Linux terminals and editors
      "terminal", "konsole", "xterm", "tilix", "foot", "terminator", "urxvt", "rxvt", "yakuake",
      "guake", "emacs", "vim", "kate", "kwrite", "geany", "gnome-builder", "kdevelop", "qtcreator",
      "sublime_text", "lite-xl", "pulsar"}},
    {Mood::thinking,
     {"anthropic.claude", "openai.chat", "chatgpt", "perplexity", "com.apple.preview",
      // Linux document viewers
      "evince", "okular", "zathura", "org.gnome.papers", "xreader", "atril"}},
    {Mood::meeting,
     {"zoom", "us.zoom", "microsoft.teams", "facetime", "webex", "bluejeans", "google.meet",
      "around",
      // Linux
      "teams-for-linux", "jitsi", "skype"}},
    {Mood::communicating,
     {"slack", "com.apple.mail", "mobilesms", "messages", "discord", "telegram", "whatsapp",
      "spark", "outlook", "front",
      // Linux mail and chat
      "thunderbird", "evolution", "geary", "kmail", "element-desktop", "im.riot", "signal-desktop",
      "org.signal", "mattermost", "zulip", "hexchat", "pidgin", "fractal", "polari"}},
    {Mood::creating,
     {"figma", "photoshop", "sketch", "canva", "finalcut", "illustrator", "affinity", "blender",
      "procreate", "pixelmator",
      // Linux
      "gimp", "inkscape", "krita", "kdenlive", "darktable", "shotcut", "openshot", "aseprite",
      "pinta", "mypaint"}},
    {Mood::vibing,
     {"spotify", "com.apple.music", "com.apple.tv", "netflix", "vlc", "soundcloud",
      // Linux players
      "rhythmbox", "lollypop", "amarok", "elisa", "mpv", "totem", "celluloid", "audacious",
      "strawberry", "clementine", "quodlibet", "org.gnome.music"}},
    {Mood::browsing,
     {"chrome", "safari", "firefox", "thebrowser.browser", "arc", "brave", "edge", "opera",
      "vivaldi", "orion",
      // Linux
      "chromium", "epiphany", "falkon", "librewolf", "floorp", "qutebrowser", "midori"}},
}};

} // namespace

QString Moods::rawValue(Mood mood) {
    return QString::fromLatin1(info(mood).raw);
}

std::optional<Mood> Moods::fromRawValue(const QString& raw) {
    for (Mood m : allCases)
        if (raw == QLatin1String(info(m).raw))
            return m;
    return std::nullopt;
}

QString Moods::label(Mood mood) {
    return QString::fromUtf8(info(mood).label);
}

QString Moods::emoji(Mood mood) {
    return QString::fromUtf8(info(mood).emoji);
}

QColor Moods::accent(Mood mood) {
    const auto& i = info(mood);
    return QColor::fromRgbF(static_cast<float>(i.r), static_cast<float>(i.g),
                            static_cast<float>(i.b));
}

QStringList Moods::captions(Mood mood) {
    QStringList out;
    for (const char* c : info(mood).captions)
        out << QString::fromUtf8(c);
    return out;
}

QString Moods::randomCaption(Mood mood, RandomSource& random) {
    const QStringList pool = captions(mood);
    if (pool.isEmpty())
        return label(mood);
    return pool.at(random.below(static_cast<int>(pool.size())));
}

Mood Moods::from(const std::optional<QString>& appId, const std::optional<QString>& appName) {
    const QString id = appId.value_or(QString()).toLower();
    const QString name = appName.value_or(QString()).toLower();
    for (const auto& [mood, keywords] : appRules)
        for (const QString& k : keywords)
            if (!k.isEmpty() && (id.contains(k) || name.contains(k)))
                return mood;
    return Mood::neutral;
}
