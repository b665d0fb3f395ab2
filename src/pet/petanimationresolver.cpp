// SPDX-License-Identifier: MIT
#include "pet/petanimationresolver.h"

#include <QHash>
#include <QJsonArray>

#include <initializer_list>

namespace {

QList<PetAnimationState> list(std::initializer_list<const char*> names) {
    QList<PetAnimationState> out;
    for (const char* name : names)
        out << PetAnimationState(QString::fromLatin1(name));
    return out;
}

} // namespace

PetAnimationEvent PetAnimationResolver::event(Mood mood, const QDateTime& createdAt) {
    return PetAnimationEvent{PetEventKind(QStringLiteral("app.mood")),
                             QJsonObject{{QStringLiteral("mood"), Moods::rawValue(mood)}},
                             createdAt};
}

QList<PetAnimationState> PetAnimationResolver::explicitStates(const QJsonObject& payload) {
    const QJsonValue single = payload.value(QLatin1String("animation_state"));
    if (single.isString())
        return {PetAnimationState(single.toString()), PetAnimationState(QStringLiteral("idle"))};
    QList<PetAnimationState> out;
    const QJsonValue many = payload.value(QLatin1String("animation_states"));
    if (many.isArray()) {
        const QJsonArray array = many.toArray();
        for (const QJsonValue& v : array)
            if (v.isString())
                out << PetAnimationState(v.toString());
    }
    return out;
}

QList<PetAnimationState> PetAnimationResolver::states(const PetAnimationEvent& event) {
    if (auto chosen = explicitStates(event.payload); !chosen.isEmpty())
        return chosen;
    const QString& kind = event.kind.rawValue;
    if (kind == QLatin1String("app.mood")) {
        const QJsonValue mood = event.payload.value(QLatin1String("mood"));
        if (mood.isString())
            if (const auto m = Moods::fromRawValue(mood.toString()))
                return states(*m);
        return list({"idle"});
    }
    static const QHash<QString, QList<PetAnimationState>> byKind = {
        {QStringLiteral("user.pat"), list({"pat", "jumping", "waving", "idle"})},
        {QStringLiteral("user.greeting"), list({"waving", "idle"})},
        {QStringLiteral("approval.waiting"), list({"waiting", "idle"})},
        {QStringLiteral("assistant.running"), list({"running", "review", "idle"})},
        {QStringLiteral("assistant.reviewing"), list({"review", "idle"})},
        {QStringLiteral("command.failed"), list({"failed", "idle"})},
        {QStringLiteral("movement.right"), list({"running-right", "idle"})},
        {QStringLiteral("movement.left"), list({"running-left", "idle"})},
        {QStringLiteral("movement.jump"), list({"jumping", "idle"})},
    };
    if (const auto it = byKind.constFind(kind); it != byKind.constEnd())
        return *it;
    return {PetAnimationState(kind), PetAnimationState(QStringLiteral("idle"))};
}

QList<PetAnimationState> PetAnimationResolver::states(Mood mood) {
    QList<PetAnimationState> tail;
    switch (mood) {
    case Mood::coding:
        tail = list({"coding", "running", "review", "idle"});
        break;
    case Mood::thinking:
        tail = list({"thinking", "review", "waiting", "idle"});
        break;
    case Mood::meeting:
        tail = list({"meeting", "waiting", "idle"});
        break;
    case Mood::communicating:
        tail = list({"communicating", "waving", "waiting", "idle"});
        break;
    case Mood::browsing:
        tail = list({"browsing", "review", "idle"});
        break;
    case Mood::creating:
        tail = list({"creating", "running", "review", "idle"});
        break;
    case Mood::vibing:
        tail = list({"vibing", "idle"});
        break;
    case Mood::idle:
        tail = list({"idle"});
        break;
    case Mood::neutral:
        tail = list({"neutral", "idle"});
        break;
    }
    return unique(QList<PetAnimationState>{PetAnimationState(Moods::rawValue(mood))} + tail);
}

QList<PetAnimationState> PetAnimationResolver::unique(const QList<PetAnimationState>& states) {
    QList<PetAnimationState> out;
    for (const auto& s : states)
        if (!out.contains(s))
            out << s;
    return out;
}
