// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What `tamsel` was asked to do on its command line. The verbs go to the running copy (or to
// this one once it has started); no verb just starts Tamsel, or shows the pet of the copy
// that already runs.
struct AppCommand {
    enum class Verb { none, panel, addCharacter, settings, sayHi, show, hide, quit, help, version };

    AppCommand(Verb verb = Verb::none, std::optional<QString> text = std::nullopt)
        : verb(verb)
        , text(std::move(text)) {}

    Verb verb = Verb::none;
    std::optional<QString> text; // --panel's prefill
    bool relaunch = false;       // started by a reset: wait for the previous copy to end
    QString error;               // a usage error, said to the user

    // `arguments` without the program name.
    static AppCommand parse(const QStringList& arguments);
    static QString helpText();
    static inline const QString relaunchOption = QStringLiteral("--relaunch");
};
