// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the Chromium session replay. Besides staying in bounds, a file
// cut anywhere must still read (the browser may be appending), and reading is repeatable.
#include "platform/browsers/chromiumsession.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto tabs = ChromiumSession::parse(bytes);
    if (tabs != ChromiumSession::parse(bytes))
        std::abort();
    // A valid header followed by a torn record still replays what came before it.
    if (tabs && size > 8 && !ChromiumSession::parse(bytes.left(bytes.size() - 1)))
        std::abort();
    return 0;
}
