// SPDX-License-Identifier: MIT
#include "platform/desktopentry.h"

#include <QFile>

namespace {
// The escapes every string value may hold: \s \n \t \r \\.
QString unescapeValue(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's':
            out.append(QLatin1Char(' '));
            break;
        case 'n':
            out.append(QLatin1Char('\n'));
            break;
        case 't':
            out.append(QLatin1Char('\t'));
            break;
        case 'r':
            out.append(QLatin1Char('\r'));
            break;
        case '\\':
            out.append(QLatin1Char('\\'));
            break;
        default:
            // Exec quoting uses further escapes; keep them for the Exec splitter.
            out.append(QLatin1Char('\\'));
            out.append(next);
        }
    }
    return out;
}

QStringList splitList(const QString& value) {
    QStringList out;
    for (const QString& item : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(item.trimmed());
    return out;
}
} // namespace

bool DesktopEntry::isLaunchable() const {
    return !hidden && type == QLatin1String("Application") && !exec.trimmed().isEmpty();
}

std::optional<DesktopEntry> DesktopEntry::read(const QString& path, const QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    entry.id = id;
    entry.path = path;
    bool inGroup = false;
    bool sawGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            entry.type = value;
        else if (key == QLatin1String("Name"))
            entry.name = value;
        else if (key == QLatin1String("GenericName"))
            entry.genericName = value;
        else if (key == QLatin1String("Keywords"))
            entry.keywords = splitList(value);
        else if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Icon"))
            entry.icon = value;
        else if (key == QLatin1String("Path"))
            entry.workingDirectory = value;
        else if (key == QLatin1String("MimeType"))
            entry.mimeTypes = splitList(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
        else if (key == QLatin1String("StartupWMClass"))
            entry.startupWMClass = value;
    }
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

std::optional<QStringList> DesktopEntry::execArguments(const QString& exec, const QString& name,
                                                       const QString& icon, const QString& path) {
    // Split into words: blanks separate, double quotes group, and inside quotes a backslash
    // escapes the next character.
    struct Word {
        QString text;
        bool quoted = false;
    };
    QList<Word> words;
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current.text.append(exec.at(++i));
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current.text.append(c);
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inWord = true;
            current.quoted = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words.append(current);
            current = Word();
            inWord = false;
        } else {
            current.text.append(c);
            inWord = true;
        }
    }
    if (inQuotes)
        return std::nullopt;
    if (inWord)
        words.append(current);

    // Field codes: nothing is passed for files or URLs, so those codes vanish, and a word
    // that was only such a code is dropped altogether.
    QStringList out;
    for (const Word& word : words) {
        if (!word.quoted && word.text == QLatin1String("%i")) {
            if (!icon.isEmpty())
                out << QStringLiteral("--icon") << icon;
            continue;
        }
        QString expanded;
        bool onlyCodes = !word.text.isEmpty();
        for (qsizetype i = 0; i < word.text.size(); ++i) {
            const QChar c = word.text.at(i);
            if (c != QLatin1Char('%') || i + 1 == word.text.size()) {
                expanded.append(c);
                onlyCodes = false;
                continue;
            }
            const QChar code = word.text.at(++i);
            if (code == QLatin1Char('%')) {
                expanded.append(QLatin1Char('%'));
                onlyCodes = false;
            } else if (code == QLatin1Char('c')) {
                expanded.append(name);
                onlyCodes = false;
            } else if (code == QLatin1Char('k')) {
                expanded.append(path);
                onlyCodes = false;
            }
        }
        if (!expanded.isEmpty() || !onlyCodes)
            out.append(expanded);
    }
    if (out.isEmpty() || out.first().isEmpty())
        return std::nullopt;
    return out;
}
