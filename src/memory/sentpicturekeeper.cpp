// SPDX-License-Identifier: MIT
#include "memory/sentpicturekeeper.h"

#include "platform/privatefiles.h"
#include "platform/settingsstore.h"

#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

SentPictureKeeper::SentPictureKeeper(const QString& folder, SettingsStore& settings,
                                     QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_fileName(folder + QStringLiteral("/last-picture-sent.jpg"))
    , m_enabled(settings.boolValue(enabledKey)) {
    connect(&m_write, &QFutureWatcher<bool>::finished, this, [this] {
        if (m_write.result())
            Q_EMIT kept();
    });
    if (!m_enabled)
        forget();
}

SentPictureKeeper::~SentPictureKeeper() {
    m_write.waitForFinished();
}

void SentPictureKeeper::setEnabled(bool on) {
    m_settings.setValue(enabledKey, on);
    if (!on)
        forget();
    if (m_enabled == on)
        return;
    m_enabled = on;
    Q_EMIT enabledChanged();
}

void SentPictureKeeper::keep(const QByteArray& jpeg) {
    if (!m_enabled)
        return;
    // One write at a time, in order: the newest picture is the one left.
    m_write.waitForFinished();
    PrivateFiles::createFolder(QFileInfo(m_fileName).absolutePath());
    m_write.setFuture(QtConcurrent::run(&PrivateFiles::write, m_fileName, jpeg));
}

std::optional<QByteArray> SentPictureKeeper::picture() const {
    if (QFileInfo(m_fileName).isSymLink())
        return std::nullopt;
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return bytes.isEmpty() ? std::nullopt : std::optional(bytes);
}

void SentPictureKeeper::forget() {
    // A write under way would otherwise put the picture back afterwards.
    m_write.waitForFinished();
    QFile::remove(m_fileName);
}
