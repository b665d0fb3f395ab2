// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendfunction.h"
#include "server/bodybudget.h"
#include "server/concurrencygate.h"
#include "server/serverconfig.h"
#include "server/upstreamclient.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

// The HTTP side of tamsel-backend. Serves POST /functions/v1/<function> to callers that
// present the configured `apikey` and `x-quib-secret`, refuses bodies over the cap before
// keeping any of them, bounds concurrent requests before reading their bodies and the bytes
// of the bodies held at once, and writes one line per request to the log: method, path,
// status, duration and sizes, never a body, a key or a secret.
// One thread runs the event loop that accepts connections and moves their bytes; the
// functions' own work (a model call can take minutes) runs on a pool of as many workers as
// requests may be served at once. It keeps no state between requests, so more copies behind
// a reverse proxy scale it.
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
    // Serves until stop(), on the calling thread plus the workers.
    bool run();
    bool isRunning() const { return m_running.load(); }
    // Safe from any thread and from a signal-watching thread.
    void stop();

    // How many bytes of request bodies may be held at once, whatever their number: two
    // bodies at the cap.
    static std::size_t bodyBudget(std::size_t maxBody) { return 2 * maxBody; }
    // How many connections may be open at once: the configured number, as far as the
    // process may open files (with room for the model server's connections and the log).
    int connectionLimit() const { return m_connectionLimit; }

    // What the server makes of a request once its head is in.
    struct Admission {
        // Set when the request is refused; its body is read and thrown away first.
        std::optional<FunctionResult> refusal;
        const BackendFunction* function = nullptr;
        // Held from before the body is read until the answer is ready.
        std::unique_ptr<ConcurrencyGate::Permit> permit;
        std::unique_ptr<BodyBudget::Share> share;
    };
    struct Head {
        std::string method;
        std::string path;
        std::string apikey;
        std::string secret;
        std::uint64_t declaredLength = 0;
    };

    // The part of the server its connections use, on the event loop's thread unless said.
    const ServerConfig& config() const { return m_config; }
    Admission admit(const Head& head);
    // Runs `task` on a worker.
    void work(std::function<void()> task);
    // On a worker: reads `body` as JSON, checks it and calls the function.
    FunctionResult serve(const BackendFunction& function, std::string body) const;
    // After a large body the freed memory goes back to the system rather than staying with
    // the allocator. Any thread.
    static void releaseAfterBody(std::size_t bodyBytes);
    void logRequest(const std::string& method, const std::string& path, int status,
                    std::chrono::steady_clock::duration took, const std::string& declaredLength,
                    std::size_t answerBytes);
    void connectionClosed() { --m_connections; }

private:
    void accept();
    void pauseAccepting();

    ServerConfig m_config;
    std::ostream& m_log;
    std::mutex m_logMutex;
    UpstreamClient m_upstream;
    ConcurrencyGate m_gate;
    BodyBudget m_bodies;
    std::map<std::string, std::unique_ptr<BackendFunction>> m_functions;
    int m_connections = 0;
    int m_connectionLimit = 0;
    // Declared after what the connections and the workers use, so it ends before them.
    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_acceptPause;
    boost::asio::thread_pool m_workers;
    std::atomic<bool> m_running{false};
    int m_port = -1;
};
