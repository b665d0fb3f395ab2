// SPDX-License-Identifier: MIT
#pragma once

#include <QLatin1String>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The raw texts of an enum's values, in declaration order: the one table both directions
// read, so a value and its text cannot drift apart.
template <typename Enum, std::size_t N>
class RawNames {
public:
    template <typename... Names>
    constexpr explicit RawNames(const Names&... names)
        : m_names{names...} {
        static_assert(sizeof...(Names) == N, "one name for each value");
    }

    QString rawValue(Enum value) const {
        return QString::fromLatin1(m_names[static_cast<std::size_t>(value)]);
    }

    std::optional<Enum> fromRawValue(const QString& raw) const {
        for (std::size_t i = 0; i < N; ++i)
            if (raw == QLatin1String(m_names[i]))
                return static_cast<Enum>(i);
        return std::nullopt;
    }

private:
    std::array<const char*, N> m_names;
};
