// SPDX-License-Identifier: MIT
// tamsel-backend: the app's four backend functions, served from the user's own machine over
// an OpenAI-compatible model server.
#include "server/backendserver.h"
#include "server/serverconfig.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr const char* usage =
    "usage: tamsel-backend [--config FILE] [--listen HOST:PORT]\n"
    "\n"
    "Serves /functions/v1/{generate-image,assistant-plan,observe-screen,ritual} for Tamsel.\n"
    "Settings come from the environment and from FILE (KEY=VALUE lines), the environment\n"
    "first: TAMSEL_BACKEND_LISTEN, TAMSEL_BACKEND_KEY, TAMSEL_BACKEND_SECRET,\n"
    "TAMSEL_UPSTREAM_URL, TAMSEL_UPSTREAM_KEY, TAMSEL_MODEL_PLAN, TAMSEL_MODEL_VISION,\n"
    "TAMSEL_MODEL_CHECKIN, TAMSEL_MODEL_IMAGE, TAMSEL_BACKEND_MAX_BODY,\n"
    "TAMSEL_BACKEND_MAX_CONCURRENT. Keys and secrets are never taken from the command line.\n";

int fail(const std::string& message) {
    std::cerr << "tamsel-backend: " << message << '\n';
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Every observe-screen call allocates and frees a few copies of a 340 KB body. Left to
    // itself, the allocator soon hands the freed top of a worker's heap back to the system
    // after each call, and the next one faults every page in again: on a virtual machine that
    // made such a call cost 4-5 ms of CPU instead of 1. Blocks under 4 MB now stay in the
    // heaps, and a heap keeps up to 8 MB free before it is trimmed; larger bodies are still
    // mapped and returned on their own.
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    // A connection is a file: the usual soft limit of 1024 would cap them far below what the
    // server can hold.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }

    std::string configPath;
    std::string listen;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if ((argument == "--config" || argument == "--listen") && i + 1 < argc) {
            (argument == "--config" ? configPath : listen) = argv[++i];
            continue;
        }
        std::cerr << "tamsel-backend: unexpected argument \"" << argument << "\"\n" << usage;
        return 2;
    }

    std::string fileText;
    if (!configPath.empty()) {
        std::ifstream file(configPath);
        if (!file)
            return fail("cannot read the config file " + configPath);
        std::ostringstream text;
        text << file.rdbuf();
        fileText = text.str();
        struct stat status {};
        if (::stat(configPath.c_str(), &status) == 0 && (status.st_mode & (S_IRWXG | S_IRWXO)))
            std::cerr << "tamsel-backend: warning: " << configPath
                      << " holds secrets but others may read it (chmod 600 it)\n";
    }

    ServerConfig::Loaded loaded = ServerConfig::load(
        [](const std::string& name) -> std::optional<std::string> {
            const char* value = std::getenv(name.c_str());
            return value ? std::optional<std::string>(value) : std::nullopt;
        },
        fileText);
    if (!listen.empty() &&
        !ServerConfig::parseListen(listen, &loaded.config.listenHost, &loaded.config.listenPort))
        loaded.problems.push_back("--listen must be host:port, e.g. 127.0.0.1:8787");
    for (const std::string& warning : loaded.warnings)
        std::cerr << "tamsel-backend: warning: " << warning << '\n';
    if (!loaded.problems.empty()) {
        for (const std::string& problem : loaded.problems)
            std::cerr << "tamsel-backend: " << problem << '\n';
        return fail("not starting");
    }
    const ServerConfig& config = loaded.config;
    if (!config.listensOnLoopback())
        std::cerr << "tamsel-backend: warning: listening on " << config.listenHost
                  << ", reachable from other machines, in plain HTTP; put a reverse proxy "
                     "with TLS in front of it\n";

    // Signals are taken by one thread that stops the server; every other thread has them
    // blocked, so a stop never lands in the middle of a request.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    BackendServer server(config, std::cerr);
    if (!server.bind())
        return fail("cannot listen on " + config.listenHost + ":" +
                    std::to_string(config.listenPort));
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        // A signal that comes before the server got going still stops it.
        while (!finished && !server.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.stop();
    });
    std::cerr << "tamsel-backend: listening on " << config.listenHost << ":" << server.port()
              << std::endl;
    const bool served = server.run();
    finished = true;
    // Wakes the stopper when the server ended on its own.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return served ? 0 : 1;
}
