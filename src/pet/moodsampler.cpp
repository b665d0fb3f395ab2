// SPDX-License-Identifier: MIT
#include "pet/moodsampler.h"

#include "pet/browsermood.h"
#include "pet/petstate.h"
#include "platform/idleclock.h"

#include <QPointer>

MoodSampler::MoodSampler(PetState& state, Scheduler& scheduler, Workspace& workspace,
                         IdleClock& idle, BrowserTabs& browserTabs, double idleThreshold,
                         QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_scheduler(scheduler)
    , m_workspace(workspace)
    , m_idle(idle)
    , m_idleThreshold(idleThreshold)
    , m_localContext(scheduler, idle, browserTabs) {}

MoodSampler::~MoodSampler() = default;

void MoodSampler::start() {
    startSampling();
}

QCoro::Task<> MoodSampler::startSampling() {
    const auto front = m_workspace.activeApplication();
    const QPointer<MoodSampler> self(this);
    const LocalContextSnapshot snapshot = co_await m_localContext.context(front, true);
    if (!self)
        co_return;
    m_frontAppId = snapshot.appId;
    m_frontMood = snapshot.mood;
    m_state.setMood(snapshot.mood);
    m_state.start();
    connect(&m_workspace, &Workspace::activeApplicationChanged, this, &MoodSampler::appActivated);
    m_tickTimer = m_scheduler.every(
        tickInterval,
        [this] {
            if (!m_sampling)
                evaluate(false);
        },
        1.0);
    if (m_greetingHeld)
        m_greetingDue = true;
    else
        m_state.greet();
}

void MoodSampler::holdGreeting() {
    m_greetingHeld = true;
}

void MoodSampler::releaseGreeting() {
    m_greetingHeld = false;
    if (m_greetingDue) {
        m_greetingDue = false;
        m_state.greet();
    }
}

QCoro::Task<bool> MoodSampler::evaluate(bool announce) {
    const quint64 sample = ++m_sample;
    const double idle = m_idle.secondsSinceLastInput();
    Mood candidate = m_frontMood;
    if (m_frontAppId && BrowserMood::isSupported(*m_frontAppId)) {
        const QPointer<MoodSampler> self(this);
        m_sampling = true;
        const auto host = co_await m_localContext.browserHost(m_frontAppId, announce);
        if (!self || sample != m_sample)
            co_return false;
        m_sampling = false;
        if (host)
            candidate = BrowserMood::mood(*host);
    }
    if (idle >= m_idleThreshold)
        candidate = Mood::idle;
    m_state.changeMood(candidate, announce);
    co_return true;
}

QCoro::Task<> MoodSampler::appActivated(RunningApplication app) {
    const quint64 sample = ++m_sample;
    const QPointer<MoodSampler> self(this);
    m_sampling = true;
    const LocalContextSnapshot snapshot = co_await m_localContext.context(app, true);
    if (!self || sample != m_sample)
        co_return;
    m_sampling = false;
    m_frontAppId = snapshot.appId;
    m_frontMood = snapshot.mood;
    if (!co_await evaluate(true) || !self)
        co_return;
    if (!m_state.isHidden())
        m_state.perk();
}
