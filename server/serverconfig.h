// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Everything tamsel-backend is told at start: where it listens, the two values the app
// identifies itself with, the model server and one model per function, and its limits.
// Read from the environment and from a KEY=VALUE file (the same file can serve as the app's
// environment); the environment wins. Secrets never come from the command line.
struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 8787;
    std::string backendKey;    // the app's `apikey` header
    std::string backendSecret; // the app's `x-quib-secret` header
    std::string upstreamUrl;   // up to and including /v1
    std::string upstreamKey;
    std::string modelPlan;
    std::string modelVision;
    std::string modelCheckin;
    std::string modelImage;
    std::size_t maxBody = 16 * 1024 * 1024;
    int maxConcurrent = 8;
    // How long a request's body may take to arrive once its head is in, however it trickles:
    // a sender that holds a place may not hold it for good. The app sends its body at once.
    std::chrono::milliseconds bodyTimeout{30000};
    // How long a request's head may take to arrive, from the connection's start or the end
    // of its last answer: a connection that sends nothing, or its head a byte at a time, is
    // closed after it.
    std::chrono::milliseconds headTimeout{10000};
    // Connections open at once, idle ones included; the app keeps one or two.
    int maxConnections = 4096;

    // How long each function waits for the model server: well inside the app's own 20 s
    // (plan), 30 s (observation, check-in) and 300 s (image), so that the app hears our
    // error rather than its own timeout.
    struct UpstreamTimeouts {
        std::chrono::milliseconds plan{15000};
        std::chrono::milliseconds vision{25000};
        std::chrono::milliseconds checkin{25000};
        std::chrono::milliseconds image{280000};
    };
    UpstreamTimeouts upstreamTimeouts;

    using Environment = std::function<std::optional<std::string>(const std::string& name)>;

    struct Loaded;

    // `fileText` is the content of the --config file (empty without one).
    static Loaded load(const Environment& environment, const std::string& fileText);
    // KEY=VALUE lines; blank lines and lines starting with # are skipped, an `export ` in
    // front and one pair of quotes around the value are dropped.
    static std::map<std::string, std::string> parseFile(const std::string& text,
                                                        std::vector<std::string>* problems);
    // "host:port" or "[v6-host]:port"; false when malformed.
    static bool parseListen(const std::string& text, std::string* host, int* port);

    bool listensOnLoopback() const;
};

struct ServerConfig::Loaded {
    ServerConfig config;
    std::vector<std::string> problems; // any one of them stops the start
    std::vector<std::string> warnings;
};
