// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstddef>

// Bounds the bytes of request bodies held at once, across every request, so many large
// bodies arriving together cost a known amount of memory. A body that does not fit is turned
// away at once, like a request past the concurrency bound.
class BodyBudget {
public:
    explicit BodyBudget(std::size_t limit);

    // The part of the budget one body holds while it lives.
    class Share {
    public:
        explicit Share(BodyBudget& budget);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

        // Makes this share at least `bytes`; false, holding what it held, when the budget
        // has not that much left.
        bool growTo(std::size_t bytes);
        std::size_t size() const { return m_size; }

    private:
        BodyBudget& m_budget;
        std::size_t m_size = 0;
    };

    std::size_t limit() const { return m_limit; }
    std::size_t inUse() const { return m_inUse.load(); }

private:
    const std::size_t m_limit;
    std::atomic<std::size_t> m_inUse{0};
};
