// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the pet-package reader: the first two bytes give the length of the
// pet.json that follows, the rest is the sprite sheet. A manifest is accepted only with four
// strings; a sheet path it calls safe stays inside the package; a sheet that passes the size
// check cuts into clips of whole cells.
#include "characters/codexpetatlas.h"
#include "characters/codexpetmanifest.h"
#include "characters/petanimationstate.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_codexpet";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    static const QString root =
        QDir::tempPath() + QStringLiteral("/fuzz-codexpet-%1").arg(::getpid());
    static const bool made = QDir().mkpath(root);
    if (!offscreen || !made || size < 2)
        return 0;

    const qsizetype manifestSize = qsizetype(data[0]) << 8 | data[1];
    const char* rest = reinterpret_cast<const char*>(data) + 2;
    const qsizetype restSize = qsizetype(size) - 2;
    const QByteArray json = QByteArray::fromRawData(rest, std::min(manifestSize, restSize));
    const QByteArray sheet = QByteArray::fromRawData(rest + json.size(), restSize - json.size());

    const auto manifest = CodexPetManifest::decode(json);
    if (!manifest)
        return 0;
    if (const auto relative = manifest->safeRelativeSpritesheetPath()) {
        const QString inside = QDir::cleanPath(root + QLatin1Char('/') + *relative);
        if (!inside.startsWith(root + QLatin1Char('/')))
            std::abort();
    }
    CodexPetPackage package{root, *manifest};
    package.manifest.spritesheetPath = QStringLiteral("spritesheet.png");
    QFile file(package.spritesheetFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(sheet);
    file.close();
    if (!CodexPetAtlas::isValidSpritesheet(package.spritesheetFile()))
        return 0;
    for (const char* state : {"idle", "waving", "review", "nothing"}) {
        const auto clip =
            CodexPetAtlas::clip(package, PetAnimationState(QString::fromLatin1(state)));
        if (clip)
            for (const QImage& frame : clip->frames)
                if (frame.size() != QSize(CodexPetAtlas::cellWidth, CodexPetAtlas::cellHeight))
                    std::abort();
    }
    CodexPetAtlas::clearCache();
    return 0;
}
