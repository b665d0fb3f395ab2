// SPDX-License-Identifier: MIT
#pragma once

#include "platform/localactionexecuting.h"
#include "platform/localpermissionchecking.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// Permissions granted by name; records every question.
class FakePermissions : public LocalPermissionChecking {
public:
    bool isGranted(const QString& permission) override {
        asked.append(permission);
        return granted.contains(permission);
    }
    QSet<QString> granted;
    QStringList asked;
};

// A desktop that only records what it was asked to open.
class FakeExecutor : public LocalActionExecuting {
public:
    bool openURL(const QUrl& url) override {
        opened.append(url.toString(QUrl::FullyEncoded));
        return opens;
    }
    std::optional<QString> findApplication(const QString& appId) override {
        lookups.append(QStringLiteral("id:") + appId);
        return byId.contains(appId) ? std::optional(byId.value(appId)) : std::nullopt;
    }
    std::optional<QString> applicationNamed(const QString& name) override {
        lookups.append(QStringLiteral("name:") + name);
        return byName.contains(name) ? std::optional(byName.value(name)) : std::nullopt;
    }
    void openApplication(const QString& location) override { opened.append(location); }

    bool opens = true;
    QHash<QString, QString> byId;
    QHash<QString, QString> byName;
    QStringList opened;
    QStringList lookups;
};
