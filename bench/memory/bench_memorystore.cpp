// SPDX-License-Identifier: MIT
// The cost of the memory diary on its two hot paths: one record() that appends a line (no
// rewrite), and opening a full 4000-line file followed by the 60-line digest.
//
//   cmake --build build --target bench_memorystore && build/bench/memory/bench_memorystore
#include "memory/memorystore.h"
#include "platform/fake/manualscheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

const QString typicalContent = QStringLiteral(
    "Reading the release notes of the new build in the browser while a chat window waits");

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ManualScheduler clock(QDateTime(QDate(2025, 5, 8), QTime(12, 0), QTimeZone::utc()));

    // record(): appends below the cap, so no run compacts.
    std::vector<double> recordMicros;
    for (int round = 0; round < 5; ++round) {
        QTemporaryDir dir;
        MemoryStore store(dir.path(), clock);
        for (int i = 0; i < 3000; ++i) {
            QElapsedTimer timer;
            timer.start();
            store.record(QStringLiteral("observation"), QStringLiteral("Firefox"), typicalContent);
            recordMicros.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
            clock.advance(30);
        }
    }

    // A full file of 4000 memories spread over the last two days.
    QTemporaryDir full;
    {
        QFile file(full.path() + QStringLiteral("/memory.jsonl"));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QDateTime now = clock.wallTime();
        for (int i = 0; i < MemoryStore::maxEntries; ++i)
            file.write(MemoryEntry{QUuid::createUuid(), now.addSecs(-40 * (4000 - i)),
                                   QStringLiteral("observation"), QStringLiteral("Mail"),
                                   typicalContent}
                           .encode());
    }
    std::vector<double> loadMillis;
    qsizetype lines = 0;
    for (int round = 0; round < 30; ++round) {
        QElapsedTimer timer;
        timer.start();
        MemoryStore store(full.path(), clock);
        lines += store.promptContext(60).size();
        loadMillis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("record(): median %.1f us over %zu appends (target <= 50 us)\n",
                median(recordMicros), recordMicros.size());
    std::printf("load 4000 lines + promptContext(60): median %.2f ms over %zu runs "
                "(target <= 20 ms; %lld digest lines)\n",
                median(loadMillis), loadMillis.size(), static_cast<long long>(lines / 30));
    return 0;
}
