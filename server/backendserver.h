// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"
#include "server/bodybudget.h"
#include "server/concurrencygate.h"
#include "server/serverconfig.h"
#include "server/upstreamclient.h"

#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

namespace httplib {
class Server;
}

// The HTTP side of tamsel-backend. Serves POST /functions/v1/<function> to callers that
// present the configured `apikey` and `x-quib-secret`, refuses bodies over the cap before
// keeping any of them, bounds concurrent requests before reading their bodies and the bytes
// of the bodies held at once, and writes one line per request
// to the log: method, path, status, duration and sizes, never a body, a key or a secret.
// It keeps no state between requests, so more copies behind a reverse proxy scale it.
class BackendServer {
public:
    BackendServer(const ServerConfig& config, std::ostream& log);
    ~BackendServer();
    BackendServer(const BackendServer&) = delete;
    BackendServer& operator=(const BackendServer&) = delete;

    // Binds to the configured address; with `anyPort`, to a free port there. False when
    // the address cannot be had.
    bool bind(bool anyPort = false);
    int port() const { return m_port; }
    // Serves until stop(), on the calling thread plus the worker threads.
    bool run();
    bool isRunning() const;
    // Safe from any thread and from a signal-watching thread.
    void stop();

    // How many requests may be served at once: the concurrency bound plus room to turn
    // away the rest promptly.
    static int workerCount(int maxConcurrent) { return maxConcurrent + 32; }
    // How many bytes of request bodies may be held at once, whatever their number: two
    // bodies at the cap.
    static std::size_t bodyBudget(std::size_t maxBody) { return 2 * maxBody; }

private:
    void writeLog(const std::string& line);

    ServerConfig m_config;
    std::ostream& m_log;
    std::mutex m_logMutex;
    UpstreamClient m_upstream;
    ConcurrencyGate m_gate;
    BodyBudget m_bodies;
    std::map<std::string, std::unique_ptr<BackendFunction>> m_functions;
    std::unique_ptr<httplib::Server> m_server;
    int m_port = -1;
    int m_listenSocket = -1;
};
