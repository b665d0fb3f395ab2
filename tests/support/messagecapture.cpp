// SPDX-License-Identifier: MIT
#include "messagecapture.h"

#include <QLoggingCategory>

namespace {

struct Messages {
    QStringList all;
    QStringList warnings;
};

Messages& messages() {
    static Messages kept;
    return kept;
}

void keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
    messages().all.append(message);
    if (type == QtWarningMsg)
        messages().warnings.append(message);
}

} // namespace

void MessageCapture::install() {
    QLoggingCategory::setFilterRules(QStringLiteral("tamsel.trace=true"));
    qInstallMessageHandler(keep);
}

void MessageCapture::clear() {
    messages() = {};
}

const QStringList& MessageCapture::all() {
    return messages().all;
}

const QStringList& MessageCapture::warnings() {
    return messages().warnings;
}

QString MessageCapture::firstContaining(const QStringList& needles) {
    for (const QString& message : messages().all)
        for (const QString& needle : needles)
            if (!needle.isEmpty() && message.contains(needle))
                return message;
    return {};
}
