// SPDX-License-Identifier: MIT
#include "characters/characters.h"

#include "characters/codexpetatlas.h"
#include "platform/settingsstore.h"
#include "platform/standardfolders.h"
#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString codexPrefix = QStringLiteral("codex:");
const QString neutralFile = QStringLiteral("neutral.png");

// Ids become folder names: one that could climb out of its parent ("..", "a/b") names
// no character, whatever a stored setting says.
bool isFolderName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QFileInfoList subfolders(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

int priority(const QString& id) {
    if (id == QLatin1String("cat"))
        return 0;
    if (id == QLatin1String("bo"))
        return 1;
    return 2;
}

} // namespace

Characters::Characters(SettingsStore& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings) {
    const QVariant stored = m_settings.value(key);
    m_currentId = stored.isValid() ? stored.toString() : QStringLiteral("cat");
}

void Characters::setCurrent(const QString& id) {
    if (id == m_currentId)
        return;
    m_currentId = id;
    m_settings.setValue(key, id);
    TAMSEL_TRACE() << "Characters.currentId = " << id;
    Q_EMIT quibCharacterChanged();
}

QStringList Characters::codexPetsRoots() {
    QStringList roots;
    const QString codexHome = StandardFolders::codexHome();
    if (!codexHome.isEmpty())
        roots << QDir::cleanPath(QFileInfo(codexHome).absoluteFilePath() + QStringLiteral("/pets"));
    const QString homeRoot =
        QDir::cleanPath(StandardFolders::homeDir() + QStringLiteral("/.codex/pets"));
    if (!roots.contains(homeRoot))
        roots << homeRoot;
    return roots;
}

std::optional<QString> Characters::builtInDir(const QString& id) {
    const QString resources = StandardFolders::resourcesDir();
    if (!QFileInfo(resources).isDir())
        return std::nullopt;
    return resources + QStringLiteral("/Characters/") + id;
}

QString Characters::userDir(const QString& id) {
    return StandardFolders::appDataDir() + QStringLiteral("/Characters/") + id;
}

std::optional<QString> Characters::resolveDir(const QString& id) {
    if (!isFolderName(id))
        return std::nullopt;
    const QString user = userDir(id);
    if (QFileInfo::exists(user + QLatin1Char('/') + neutralFile))
        return user;
    const auto builtIn = builtInDir(id);
    if (builtIn && QFileInfo::exists(*builtIn + QLatin1Char('/') + neutralFile))
        return builtIn;
    return std::nullopt;
}

std::optional<QString> Characters::dir(const QString& id) {
    if (id.startsWith(codexPrefix))
        return std::nullopt;
    if (const auto it = m_dirCache.constFind(id); it != m_dirCache.constEnd())
        return *it;
    const auto found = resolveDir(id);
    m_dirCache.insert(id, found);
    return found;
}

void Characters::forgetDir(const QString& id) {
    m_dirCache.remove(id);
}

std::optional<CodexPetManifest> Characters::acceptedManifest(const QString& folder) {
    QFile file(folder + QStringLiteral("/pet.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto manifest = CodexPetManifest::decode(file.readAll());
    if (!manifest || manifest->id.isEmpty())
        return std::nullopt;
    const auto sheet = manifest->safeRelativeSpritesheetPath();
    if (!sheet || !CodexPetAtlas::isValidSpritesheet(folder + QLatin1Char('/') + *sheet))
        return std::nullopt;
    return manifest;
}

std::optional<CodexPetPackage> Characters::codexPackage(const QString& id) {
    if (!id.startsWith(codexPrefix))
        return std::nullopt;
    if (const auto it = m_codexPackageCache.constFind(id); it != m_codexPackageCache.constEnd())
        return *it;
    const QString name = id.mid(codexPrefix.size());
    if (isFolderName(name)) {
        const QStringList roots = codexPetsRoots();
        for (const QString& root : roots) {
            const QString folder = root + QLatin1Char('/') + name;
            const auto manifest = acceptedManifest(folder);
            if (!manifest || manifest->id != name)
                continue;
            const CodexPetPackage package{folder, *manifest};
            m_codexPackageCache.insert(id, package);
            return package;
        }
    }
    m_codexPackageCache.insert(id, std::nullopt);
    return std::nullopt;
}

void Characters::scanCharacters(const QString& folder, QStringList& ids) const {
    const QFileInfoList entries = subfolders(folder);
    for (const QFileInfo& entry : entries) {
        if (!QFileInfo::exists(entry.absoluteFilePath() + QLatin1Char('/') + neutralFile))
            continue;
        if (!ids.contains(entry.fileName()))
            ids << entry.fileName();
    }
}

void Characters::scanPets(const QString& root, QStringList& ids) {
    const QFileInfoList entries = subfolders(root);
    for (const QFileInfo& entry : entries) {
        const QString folder = entry.absoluteFilePath();
        const auto manifest = acceptedManifest(folder);
        if (!manifest)
            continue;
        const QString id = codexPrefix + manifest->id;
        if (ids.contains(id))
            continue;
        m_codexPackageCache.insert(id, CodexPetPackage{folder, *manifest});
        ids << id;
    }
}

QStringList Characters::availableIds() {
    m_codexPackageCache.clear();
    QStringList ids;
    const QString resources = StandardFolders::resourcesDir();
    if (QFileInfo(resources).isDir())
        scanCharacters(resources + QStringLiteral("/Characters"), ids);
    scanCharacters(StandardFolders::appDataDir() + QStringLiteral("/Characters"), ids);
    const QStringList roots = codexPetsRoots();
    for (const QString& root : roots)
        scanPets(root, ids);
    if (ids.isEmpty())
        ids << QStringLiteral("cat");
    std::sort(ids.begin(), ids.end(), [](const QString& a, const QString& b) {
        const int pa = priority(a);
        const int pb = priority(b);
        return pa != pb ? pa < pb : a < b;
    });
    return ids;
}

std::optional<CharacterSource> Characters::source(const QString& id) {
    if (const auto package = codexPackage(id))
        return CharacterSource::codex(*package);
    if (const auto folder = dir(id))
        return CharacterSource::legacy(*folder);
    return std::nullopt;
}
