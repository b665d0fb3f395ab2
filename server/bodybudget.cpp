// SPDX-License-Identifier: MIT
#include "server/bodybudget.h"

BodyBudget::BodyBudget(std::size_t limit)
    : m_limit(limit) {}

BodyBudget::Share::Share(BodyBudget& budget)
    : m_budget(budget) {}

BodyBudget::Share::~Share() {
    m_budget.m_inUse.fetch_sub(m_size);
}

bool BodyBudget::Share::growTo(std::size_t bytes) {
    if (bytes <= m_size)
        return true;
    const std::size_t more = bytes - m_size;
    std::size_t current = m_budget.m_inUse.load();
    do {
        if (more > m_budget.m_limit - current)
            return false;
    } while (!m_budget.m_inUse.compare_exchange_weak(current, current + more));
    m_size = bytes;
    return true;
}
