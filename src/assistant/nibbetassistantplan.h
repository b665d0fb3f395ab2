// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetcommandenvelope.h"

#include <QJsonObject>
#include <QList>
#include <QUuid>

#include <optional>

// A planner's answer: a list of steps. JSON keys are snake case.
struct NibbetAssistantPlan {
    // One step, exactly one of four cases. On the wire an object with the single case key
    // whose value is {"_0": payload}.
    class Step {
    public:
        enum class Kind { localAction, remoteCommand, clarify, respond };

        static Step localAction(const NibbetCommandEnvelope& command);
        // Routed to another device; planned and run by nobody on this computer.
        static Step remoteCommand(const NibbetCommandEnvelope& command);
        static Step clarify(const QString& question);
        static Step respond(const QString& answer);

        Kind kind() const { return m_kind; }
        // The envelope of localAction and remoteCommand, else none.
        const std::optional<NibbetCommandEnvelope>& command() const { return m_command; }
        // The text of clarify and respond, else empty.
        QString text() const { return m_text; }

        QJsonObject toJson() const;
        // Fails with "Invalid number of keys found, expected one." unless exactly one case
        // key is present; other keys are ignored.
        static std::optional<Step> fromJson(const QJsonValue& json, QString* error = nullptr);
        friend bool operator==(const Step&, const Step&) = default;

    private:
        Kind m_kind = Kind::respond;
        std::optional<NibbetCommandEnvelope> m_command;
        QString m_text;
    };

    int schemaVersion = 1;
    QUuid requestId;
    QList<Step> steps;

    QJsonObject toJson() const;
    // A missing "schema_version" reads as 1.
    static std::optional<NibbetAssistantPlan> fromJson(const QJsonValue& json,
                                                       QString* error = nullptr);
    friend bool operator==(const NibbetAssistantPlan&, const NibbetAssistantPlan&) = default;
};

size_t qHash(const NibbetAssistantPlan::Step& step, size_t seed = 0);
size_t qHash(const NibbetAssistantPlan& plan, size_t seed = 0);
