// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class BackendClient;
class Characters;

// Turns a photo into a new pet character: the backend draws a front-facing chibi mascot from
// it, then one variant per pose and blink frames for six of them; every picture is pixelated
// and saved as a PNG in a new user character folder. One run at a time per generator, and a
// run cannot be stopped: it makes at most `maxSteps` backend calls, one after another.
class CharacterGenerator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int stepsDone READ stepsDone NOTIFY stepsDoneChanged)

public:
    // The error of a run without a backend: what to do, not a network failure.
    static QString noBackendError();
    struct Pose {
        QString name;
        QString change; // what the pose prompt asks the backend to change
        bool blinks;    // also gets a "<name>-blink.png"
    };

    // `clearSprites` forgets every cached image of a character id and the registry's folder
    // answer for it, so the new files are seen.
    CharacterGenerator(Characters& characters, BackendClient& client,
                       std::function<void(const QString& characterId)> clearSprites,
                       QObject* parent = nullptr);
    ~CharacterGenerator() override;

    bool busy() const { return m_busy; }
    QString progress() const { return m_progress; }
    // Empty when there is none. Set by every failure, also in the middle of a run, and kept
    // until the next run.
    QString error() const { return m_error; }
    // Backend calls made (or skipped, for a pose that failed before its blink) in this run.
    int stepsDone() const { return m_stepsDone; }

    // The new character's id, or none after a failure that left no usable character.
    QCoro::Task<std::optional<QString>> generate(QString name, QImage photo);

    // Lower case, every grapheme that is not a letter or number becomes "-", "--" becomes
    // "-" in one pass, no dashes at the ends; "character" when nothing is left.
    static QString slug(const QString& name);
    // The photo as PNG, shrunk to `maxPhotoSide` if larger; none without pixels.
    static std::optional<QByteArray> png(const QImage& photo);
    // Creates the character's user folder and its parents; none when that fails.
    static std::optional<QString> makeDir(const QString& id);
    // The JSON body of one image request.
    static QByteArray requestBody(const QString& prompt, const QByteArray& image);

    static const QList<Pose>& moods();
    static const QString basePrompt;
    static const QString posePromptPrefix;
    static const QString blinkPrompt;

    // The neutral picture, ten poses and six blinks.
    static constexpr int maxSteps = 17;
    // Longer photos are shrunk before they are sent: a PNG of 2048 x 2048 RGBA pixels stays
    // under 17 MB even as noise, 22 MB in Base64, below the 32 MiB an answer may have.
    static constexpr int maxPhotoSide = 2048;

Q_SIGNALS:
    void busyChanged();
    void progressChanged();
    void errorChanged();
    void stepsDoneChanged();

private:
    QCoro::Task<std::optional<QByteArray>> callBackend(QString prompt, QByteArray image);
    QString chooseId(const QString& name);
    void setBusy(bool busy);
    void setProgress(const QString& progress);
    void setError(const QString& error);
    void addSteps(int steps);
    // Ends a run that made no character.
    std::nullopt_t fail(const QString& error);

    Characters& m_characters;
    BackendClient& m_client;
    std::function<void(const QString&)> m_clearSprites;
    bool m_busy = false;
    QString m_progress;
    QString m_error;
    int m_stepsDone = 0;
};
