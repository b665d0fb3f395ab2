// SPDX-License-Identifier: MIT
#include "server/concurrencygate.h"

ConcurrencyGate::ConcurrencyGate(int limit)
    : m_limit(limit) {}

ConcurrencyGate::Permit::Permit(ConcurrencyGate& gate)
    : m_gate(gate)
    , m_granted(false) {
    int current = gate.m_inUse.load();
    while (current < gate.m_limit) {
        if (gate.m_inUse.compare_exchange_weak(current, current + 1)) {
            m_granted = true;
            break;
        }
    }
}

ConcurrencyGate::Permit::~Permit() {
    if (m_granted)
        m_gate.m_inUse.fetch_sub(1);
}
