// SPDX-License-Identifier: MIT
#include "app/appoptions.h"

#include <QProcessEnvironment>

AppOptions AppOptions::fromEnvironment(const QProcessEnvironment& environment) {
    AppOptions options;
    options.singleInstance = !environment.contains(QStringLiteral("QUIB_INSTANCE"));
    options.fastRoaming = environment.contains(QStringLiteral("QUIB_FAST"));
    options.fastNap = environment.contains(QStringLiteral("QUIB_NAP_FAST"));
    options.addCharacterAtLaunch = environment.contains(QStringLiteral("QUIB_ADDCHAR"));
    return options;
}
