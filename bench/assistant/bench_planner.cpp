// SPDX-License-Identifier: MIT
// What one backend planner round trip costs this process: CPU (user + system) and wall
// time per plan against a loopback backend running in a process of its own, with a
// 60-line memory digest.
//
//   cmake --build build --target bench_planner && build/bench/assistant/bench_planner
#include "assistant/llmassistantruntime.h"
#include "backend/backendclient.h"
#include "loopbackbackend.h"
#include "platform/fake/manualscheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    LoopbackBackend server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "bench_planner: the loopback backend did not start\n");
        return 1;
    }
    ManualScheduler clock;
    QStringList digest;
    for (int i = 0; i < 60; ++i)
        digest << QStringLiteral("09:%1 [Firefox] Reading the release notes of the new build")
                      .arg(i % 60, 2, 10, QLatin1Char('0'));
    BackendClient client(server.settings(), clock);
    LLMAssistantRuntime planner(clock, client, [&digest] { return digest; });
    const NibbetAssistantRequest request{1,
                                         QUuid::createUuid(),
                                         QUuid::createUuid(),
                                         QUuid::createUuid(),
                                         QStringLiteral("what did I do today?"),
                                         {},
                                         clock.wallTime()};

    for (int i = 0; i < 20; ++i) // connection set up, caches warm
        QCoro::waitFor(planner.plan(request));
    constexpr int rounds = 300;
    int fromBackend = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = processCpuSeconds();
    for (int i = 0; i < rounds; ++i)
        if (QCoro::waitFor(planner.plan(request)).steps.first().text() ==
            QLatin1String("Here is your day."))
            ++fromBackend;
    const double cpu = processCpuSeconds() - cpuBefore;
    std::printf("planner round trip: %.3f ms CPU of ours, %.3f ms wall, %d/%d from the backend\n",
                cpu * 1000.0 / rounds, static_cast<double>(wall.nsecsElapsed()) / 1e6 / rounds,
                fromBackend, rounds);
    return fromBackend == rounds ? 0 : 1;
}
