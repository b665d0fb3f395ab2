// SPDX-License-Identifier: MIT
#include "platform/appcommand.h"

#include <algorithm>

#include <utility>

namespace {

struct VerbName {
    const char* option;
    AppCommand::Verb verb;
};

constexpr VerbName verbs[] = {
    {"--panel", AppCommand::Verb::panel},       {"--add-character", AppCommand::Verb::addCharacter},
    {"--say-hi", AppCommand::Verb::sayHi},      {"--show", AppCommand::Verb::show},
    {"--hide", AppCommand::Verb::hide},         {"--quit", AppCommand::Verb::quit},
    {"--help", AppCommand::Verb::help},         {"-h", AppCommand::Verb::help},
    {"--settings", AppCommand::Verb::settings}, {"--version", AppCommand::Verb::version},
};

AppCommand failure(QString message) {
    AppCommand command;
    command.error = std::move(message);
    return command;
}

} // namespace

AppCommand AppCommand::parse(const QStringList& arguments) {
    AppCommand command;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == relaunchOption) {
            command.relaunch = true;
            continue;
        }
        const auto* known =
            std::find_if(std::begin(verbs), std::end(verbs),
                         [&](const VerbName& v) { return argument == QLatin1String(v.option); });
        if (known == std::end(verbs)) {
            // --panel's text may be anything, even a word that starts with a dash.
            if (command.verb == Verb::panel && !command.text)
                command.text = argument;
            else
                return failure(QStringLiteral("unknown argument: %1").arg(argument));
            continue;
        }
        if (known->verb == Verb::help || known->verb == Verb::version)
            return AppCommand(known->verb);
        if (command.verb != Verb::none)
            return failure(QStringLiteral("give one command at a time"));
        command.verb = known->verb;
    }
    // A blank prefill is no prefill.
    if (command.text && command.text->trimmed().isEmpty())
        command.text.reset();
    return command;
}

QString AppCommand::helpText() {
    return QStringLiteral(
        "Usage: tamsel [COMMAND]\n"
        "\n"
        "Starts Tamsel, the desktop kitten. When Tamsel is already running, the command goes\n"
        "to the running copy; without a command, the running copy shows the pet.\n"
        "\n"
        "Commands:\n"
        "  --panel [TEXT]     open Nibbet, with TEXT already typed in\n"
        "  --add-character    open the Add Character window\n"
        "  --settings         open Settings\n"
        "  --say-hi           Nibbet says hi now\n"
        "  --show             show the pet\n"
        "  --hide             hide the pet\n"
        "  --quit             quit the running copy\n"
        "  --version          print the version\n"
        "  --help             show this help\n");
}
