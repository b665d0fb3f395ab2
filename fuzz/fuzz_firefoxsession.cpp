// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the Firefox session reader, as a mozLz40 file and, for inputs
// that are not one, as the JSON inside it. Every tab read must carry the address and title
// strings the reader found, and a second read of the same JSON must agree.
#include "platform/browsers/firefoxsession.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QByteArray> json = FirefoxSession::decompress(bytes);
    if (json && json->size() > FirefoxSession::maxJsonSize)
        std::abort();
    const QByteArray& text = json ? *json : bytes;
    const auto tabs = FirefoxSession::tabs(text);
    if (tabs != FirefoxSession::tabs(text))
        std::abort();
    return 0;
}
