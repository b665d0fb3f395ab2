// SPDX-License-Identifier: MIT
#include "server/base64.h"

#include <array>

namespace {

constexpr int invalid = -1;

constexpr std::array<int, 256> makeTable() {
    std::array<int, 256> table{};
    for (int& value : table)
        value = invalid;
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> table = makeTable();

int valueOf(char c) {
    return table[static_cast<unsigned char>(c)];
}

} // namespace

bool Base64::isValid(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    std::size_t padding = 0;
    if (text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t dataLength = text.size() - padding;
    for (std::size_t i = 0; i < dataLength; ++i)
        if (valueOf(text[i]) == invalid)
            return false;
    // Padding stands only for bits that are zero.
    if (padding == 1)
        return (valueOf(text[dataLength - 1]) & 0x03) == 0;
    if (padding == 2)
        return (valueOf(text[dataLength - 1]) & 0x0f) == 0;
    return true;
}

std::optional<std::string> Base64::decode(std::string_view text) {
    if (!isValid(text))
        return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    unsigned int buffer = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=')
            break;
        buffer = (buffer << 6) | static_cast<unsigned int>(valueOf(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xff));
        }
    }
    return bytes;
}
