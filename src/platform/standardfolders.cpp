// SPDX-License-Identifier: MIT
#include "platform/standardfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString StandardFolders::appDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tamsel");
}

QString StandardFolders::configDir() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tamsel");
}

QString StandardFolders::resourcesDir() {
    const QString fromEnv = qEnvironmentVariable("TAMSEL_RESOURCES");
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (QCoreApplication::instance()) {
        const QString besideBinary = QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                     QStringLiteral("/../share/tamsel"));
        if (QFileInfo::exists(besideBinary + QStringLiteral("/Characters")))
            return besideBinary;
    }
    const QString buildTree = QStringLiteral(TAMSEL_BUILD_RESOURCES_DIR);
    if (QFileInfo::exists(buildTree + QStringLiteral("/Characters")))
        return buildTree;
    return QStringLiteral(TAMSEL_INSTALL_RESOURCES_DIR);
}

QString StandardFolders::homeDir() {
    return QDir::homePath();
}

QString StandardFolders::codexHome() {
    return qEnvironmentVariable("CODEX_HOME");
}
