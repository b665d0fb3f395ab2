// SPDX-License-Identifier: MIT
#pragma once

#include "characters/charactersource.h"
#include "characters/codexpetpackage.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class SettingsStore;

// Which characters exist, where each one's images live, and which one the pet wears.
// Ids: "cat" and "bo" (built in), generator slugs (user folders), "codex:<manifest id>".
class Characters : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentId READ currentId NOTIFY quibCharacterChanged)

public:
    // The current choice is read from and stored in `settings`. The app makes one registry
    // for the whole run and hands it to whoever needs it.
    explicit Characters(SettingsStore& settings, QObject* parent = nullptr);

    QString currentId() const { return m_currentId; }
    // Lists built-in, user and package characters: "cat", "bo", then the rest in string order.
    QStringList availableIds();
    void setCurrent(const QString& id);

    std::optional<CharacterSource> source(const QString& id);
    // The character's folder (user folder first); results and absences are cached.
    std::optional<QString> dir(const QString& id);
    // The package of a "codex:" id; results and absences are cached.
    std::optional<CodexPetPackage> codexPackage(const QString& id);
    // Drops the cached folder answer for `id`, so files written since are seen.
    void forgetDir(const QString& id);

    // Where a character made from a photo keeps its images; existence is not tested.
    static QString userDir(const QString& id);
    // $CODEX_HOME/pets first when set, then ~/.codex/pets.
    static QStringList codexPetsRoots();

    static inline const QString key = QStringLiteral("tamsel.character");

Q_SIGNALS:
    void quibCharacterChanged();

private:
    static std::optional<QString> builtInDir(const QString& id);
    static std::optional<QString> resolveDir(const QString& id);
    static std::optional<CodexPetManifest> acceptedManifest(const QString& folder);
    void scanCharacters(const QString& folder, QStringList& ids) const;
    void scanPets(const QString& root, QStringList& ids);

    SettingsStore& m_settings;
    QString m_currentId;
    QHash<QString, std::optional<CodexPetPackage>> m_codexPackageCache;
    QHash<QString, std::optional<QString>> m_dirCache;
};
