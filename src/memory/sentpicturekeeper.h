// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <optional>

class SettingsStore;

// Keeps, while the user asks for it, the last picture "Remember my day" sent, byte for byte as
// it left (masked, scaled, JPEG), so the user can see for themselves what leaves the computer.
// One private file (0600) in the data folder, written off the GUI thread and never through a
// symbolic link; turning the setting off deletes it, and while it is off nothing is kept.
class SentPictureKeeper : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    static inline const QString enabledKey = QStringLiteral("tamsel.perception.keepLastPicture");

    // The file goes into `folder`. A picture left from when the setting was on is deleted now
    // if it is off.
    SentPictureKeeper(const QString& folder, SettingsStore& settings, QObject* parent = nullptr);
    // A picture being written is seen through.
    ~SentPictureKeeper() override;

    bool enabled() const { return m_enabled; }
    // Off deletes the kept picture.
    void setEnabled(bool on);
    QString fileName() const { return m_fileName; }

    // Keeps `jpeg` in place of the last one, while the setting is on.
    void keep(const QByteArray& jpeg);
    // The kept picture's bytes; none when there is none.
    std::optional<QByteArray> picture() const;

Q_SIGNALS:
    void enabledChanged();
    // A picture was written.
    void kept();

private:
    void forget();

    SettingsStore& m_settings;
    QString m_fileName;
    bool m_enabled = false;
    QFutureWatcher<bool> m_write;
};
