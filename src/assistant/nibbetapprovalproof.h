// SPDX-License-Identifier: MIT
#pragma once

#include "assistant/nibbetcommandstatus.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

// The user's approval of one command, handed to the runner with the run it authorises.
// It never travels, so it has no JSON form.
struct NibbetApprovalProof {
    QUuid commandId;
    // approved for a real approval; nothing is approved by default
    NibbetCommandStatus confirmedStatus = NibbetCommandStatus::created;
    // Where the approval came from; the conversation view uses "local.user_click".
    QString source;

    friend bool operator==(const NibbetApprovalProof&, const NibbetApprovalProof&) = default;
};

inline size_t qHash(const NibbetApprovalProof& proof, size_t seed = 0) {
    return qHashMulti(seed, proof.commandId, static_cast<int>(proof.confirmedStatus), proof.source);
}
