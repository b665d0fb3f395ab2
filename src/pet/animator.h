// SPDX-License-Identifier: MIT
#pragma once

#include "characters/petanimationclip.h"
#include "platform/scheduler.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <optional>

// Plays a clip one frame at a time and publishes the frame to show.
class Animator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage frame READ frame NOTIFY frameChanged)
    Q_PROPERTY(bool flipX READ flipX NOTIFY flipXChanged)

public:
    explicit Animator(Scheduler& scheduler, QObject* parent = nullptr);

    QImage frame() const { return m_frame; }
    bool flipX() const { return m_flipX; }
    QString current() const { return m_current; }

    void play(const PetAnimationClip& clip, std::optional<bool> loop = std::nullopt,
              bool flipX = false, std::function<void()> onFinish = {});
    void play(const QString& name, const QList<QImage>& frames, double fps, bool loop,
              bool flipX = false, std::function<void()> onFinish = {});

Q_SIGNALS:
    void frameChanged();
    void flipXChanged();

private:
    void start(const QString& name, const QList<QImage>& frames, bool loop, bool flipX,
               std::function<void()> onFinish);
    void tick();
    void scheduleVariableTick();
    void stop() { m_timer.reset(); }
    void setFrame(const QImage& frame);
    void finish();

    Scheduler& m_scheduler;
    QImage m_frame;
    bool m_flipX = false;
    QString m_current;
    QList<QImage> m_clip;
    int m_idx = 0;
    double m_fps = 6.0;
    std::optional<QList<double>> m_frameDurations;
    bool m_loop = true;
    Timer m_timer;
    std::function<void()> m_onFinish;
};
