// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the History reader as the database file. Every page it answers
// with must be one whose title the window shows, and the address chosen must be one of them.
#include "platform/browsers/chromiumhistory.h"
#include "platform/browsers/tabtitlematch.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {
const QString windowTitle = QStringLiteral("(2) Quib test page - Chromium");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/fuzz-history-%1/History").arg(::getpid());
    static const bool made = QDir().mkpath(QFileInfo(path).path());
    if (!made)
        std::abort();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    const auto pages = ChromiumHistory().pages(path, windowTitle);
    if (!pages)
        return 0;
    const QString window = TabTitleMatch::normalize(windowTitle);
    for (const ChromiumHistory::Page& page : *pages)
        if (!TabTitleMatch::matchLength(window, page.title))
            std::abort();
    const auto address = ChromiumHistory::address(windowTitle, *pages);
    if (address && std::none_of(pages->cbegin(), pages->cend(),
                                [&](const ChromiumHistory::Page& p) { return p.url == *address; }))
        std::abort();
    if (!pages->isEmpty() && !address)
        std::abort();
    return 0;
}
