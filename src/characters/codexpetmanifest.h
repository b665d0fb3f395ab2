// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The pet.json of a pet package: four required strings, anything else ignored.
struct CodexPetManifest {
    QString id;
    QString displayName;
    QString description;
    QString spritesheetPath;

    // None unless the text is a JSON object whose four members are all strings.
    static std::optional<CodexPetManifest> decode(const QByteArray& json);

    // The sheet path when it stays inside the package: not empty, not absolute, no ".."
    // component (empty and "." components are harmless).
    std::optional<QString> safeRelativeSpritesheetPath() const;

    friend bool operator==(const CodexPetManifest&, const CodexPetManifest&) = default;
};
