// SPDX-License-Identifier: MIT
#include "pet/animator.h"

#include "platform/trace.h"

#include <algorithm>

Animator::Animator(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler) {}

void Animator::play(const PetAnimationClip& clip, std::optional<bool> loop, bool flipX,
                    std::function<void()> onFinish) {
    const bool effectiveLoop = loop.value_or(clip.loop);
    if (clip.frames.isEmpty())
        return;
    // A looping clip that is already running keeps playing without a restart.
    if (clip.name == m_current && effectiveLoop && flipX == m_flipX && m_timer)
        return;
    stop();
    if (clip.frameDurations) {
        m_frameDurations =
            clip.frameDurations->size() == clip.frames.size() ? clip.frameDurations : std::nullopt;
    } else {
        m_fps = std::max(clip.fps, 1.0);
        m_frameDurations.reset();
    }
    start(clip.name, clip.frames, effectiveLoop, flipX, std::move(onFinish));
}

void Animator::play(const QString& name, const QList<QImage>& frames, double fps, bool loop,
                    bool flipX, std::function<void()> onFinish) {
    stop();
    m_fps = fps;
    m_frameDurations.reset();
    start(name, frames, loop, flipX, std::move(onFinish));
}

void Animator::start(const QString& name, const QList<QImage>& frames, bool loop, bool flipX,
                     std::function<void()> onFinish) {
    m_current = name;
    m_clip = frames;
    TAMSEL_TRACE() << "Animator.clip = " << name;
    m_loop = loop;
    if (m_flipX != flipX) {
        m_flipX = flipX;
        Q_EMIT flipXChanged();
    }
    m_onFinish = std::move(onFinish); // an earlier completion is dropped uncalled
    m_idx = 0;
    setFrame(m_clip.first());
    if (m_clip.size() > 1) {
        if (m_frameDurations)
            scheduleVariableTick();
        else
            m_timer = m_scheduler.every(1.0 / std::max(m_fps, 1e-3), [this] { tick(); });
    } else if (!m_loop) {
        finish();
    }
}

void Animator::tick() {
    ++m_idx;
    if (m_idx < m_clip.size()) {
        setFrame(m_clip.at(m_idx));
    } else if (!m_loop) {
        stop();
        m_idx = static_cast<int>(m_clip.size()) - 1;
        setFrame(m_clip.last());
        finish();
        return;
    } else {
        m_idx = 0;
        setFrame(m_clip.first());
    }
    if (m_frameDurations) {
        stop();
        scheduleVariableTick();
    }
}

void Animator::scheduleVariableTick() {
    if (!m_frameDurations || m_clip.size() < 2)
        return;
    const double d = m_idx >= 0 && m_idx < m_frameDurations->size() ? m_frameDurations->at(m_idx)
                                                                    : 1.0 / std::max(m_fps, 1.0);
    m_timer = m_scheduler.after(std::max(d, 0.03), [this] { tick(); });
}

void Animator::setFrame(const QImage& frame) {
    // Frames of one clip share their data, so an unchanged frame costs no redraw.
    if (m_frame.cacheKey() == frame.cacheKey() && !m_frame.isNull())
        return;
    m_frame = frame;
    Q_EMIT frameChanged();
}

void Animator::finish() {
    auto done = std::move(m_onFinish);
    m_onFinish = nullptr;
    if (done)
        done();
}
