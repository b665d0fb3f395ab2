// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>

// Bounds how many upstream calls run at once. A caller past the bound is turned away at
// once rather than queued: a queue would only make the app's own timeout fire instead.
class ConcurrencyGate {
public:
    explicit ConcurrencyGate(int limit);

    // Holds one place while it lives; `granted()` is false when none was free.
    class Permit {
    public:
        explicit Permit(ConcurrencyGate& gate);
        ~Permit();
        Permit(const Permit&) = delete;
        Permit& operator=(const Permit&) = delete;

        bool granted() const { return m_granted; }

    private:
        ConcurrencyGate& m_gate;
        bool m_granted;
    };

    int limit() const { return m_limit; }
    int inUse() const { return m_inUse.load(); }

private:
    const int m_limit;
    std::atomic<int> m_inUse{0};
};
