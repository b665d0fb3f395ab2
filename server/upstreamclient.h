// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace httplib {
class Client;
}

// What one call to the model server brought back.
struct UpstreamReply {
    enum class Failure { none, notConfigured, unreachable, timedOut, tooLarge };

    Failure failure = Failure::none;
    int status = 0;
    std::string body;

    bool answered() const { return failure == Failure::none; }
};

// Posts to an OpenAI-compatible model server. Each call has a deadline for the whole
// exchange, so a server that trickles its answer is cut off as surely as a silent one, and
// an answer larger than maxAnswerBytes is refused while it arrives. Safe to use from many
// threads at once: every call has a connection of its own, taken from the connections left
// open by earlier calls while they are fresh (the model server has not given up on them),
// else a new one.
class UpstreamClient {
public:
    // `baseUrl` runs up to and including /v1 (http://127.0.0.1:8080/v1); `key` may be empty.
    UpstreamClient(const std::string& baseUrl, std::string key);
    ~UpstreamClient();
    UpstreamClient(const UpstreamClient&) = delete;
    UpstreamClient& operator=(const UpstreamClient&) = delete;

    bool isConfigured() const { return !m_origin.empty(); }

    // POSTs `body` to baseUrl + `path` (e.g. "/chat/completions").
    UpstreamReply post(const std::string& path, const std::string& contentType, std::string body,
                       std::chrono::milliseconds timeout) const;

    static constexpr std::size_t maxAnswerBytes = 64 * 1024 * 1024;
    // An open connection is used again only this soon after its last answer: servers close
    // idle ones after a few seconds, and one closed while a request is on its way fails it.
    static constexpr std::chrono::milliseconds maxIdle{1000};
    // Open connections kept for later calls.
    static constexpr std::size_t maxKept = 16;

private:
    struct Kept {
        std::unique_ptr<httplib::Client> client;
        std::chrono::steady_clock::time_point since;
    };
    std::unique_ptr<httplib::Client> take() const;
    void keep(std::unique_ptr<httplib::Client> client) const;

    std::string m_origin; // scheme://host[:port]
    std::string m_prefix; // the path part of the base URL, e.g. /v1
    std::string m_key;
    mutable std::mutex m_keptMutex;
    mutable std::vector<Kept> m_kept; // oldest first
};
