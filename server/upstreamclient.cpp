// SPDX-License-Identifier: MIT
#include "server/upstreamclient.h"

#include <httplib.h>

#include <algorithm>
#include <iterator>

namespace {

using Clock = std::chrono::steady_clock;

// Connecting to a model server on this machine or nearby takes milliseconds; a longer wait
// means it is not there.
constexpr std::chrono::milliseconds connectLimit{5000};

} // namespace

UpstreamClient::UpstreamClient(const std::string& baseUrl, std::string key)
    : m_key(std::move(key)) {
    const auto schemeEnd = baseUrl.find("://");
    if (baseUrl.empty() || schemeEnd == std::string::npos)
        return;
    const auto pathStart = baseUrl.find('/', schemeEnd + 3);
    m_origin = baseUrl.substr(0, pathStart);
    if (pathStart != std::string::npos)
        m_prefix = baseUrl.substr(pathStart);
}

UpstreamClient::~UpstreamClient() = default;

std::unique_ptr<httplib::Client> UpstreamClient::take() const {
    std::vector<Kept> stale; // closed after the lock is released
    std::unique_ptr<httplib::Client> client;
    {
        const std::lock_guard<std::mutex> lock(m_keptMutex);
        const auto now = Clock::now();
        const auto fresh = std::find_if(m_kept.begin(), m_kept.end(), [&](const Kept& kept) {
            return now - kept.since < maxIdle;
        });
        std::move(m_kept.begin(), fresh, std::back_inserter(stale));
        m_kept.erase(m_kept.begin(), fresh);
        if (!m_kept.empty()) {
            client = std::move(m_kept.back().client);
            m_kept.pop_back();
        }
    }
    if (client)
        return client;
    client = std::make_unique<httplib::Client>(m_origin);
    client->set_keep_alive(true);
    client->set_tcp_nodelay(true);
    client->set_follow_location(false);
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
    client->enable_server_certificate_verification(true);
#endif
    return client;
}

void UpstreamClient::keep(std::unique_ptr<httplib::Client> client) const {
    // A server that answered "Connection: close" has had its socket closed already.
    if (!client->is_socket_open())
        return;
    std::unique_ptr<httplib::Client> dropped;
    const std::lock_guard<std::mutex> lock(m_keptMutex);
    if (m_kept.size() >= maxKept) {
        dropped = std::move(m_kept.front().client);
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back({std::move(client), Clock::now()});
}

UpstreamReply UpstreamClient::post(const std::string& path, const std::string& contentType,
                                   std::string body, std::chrono::milliseconds timeout) const {
    UpstreamReply reply;
    if (!isConfigured()) {
        reply.failure = UpstreamReply::Failure::notConfigured;
        return reply;
    }
    const auto deadline = Clock::now() + timeout;

    std::unique_ptr<httplib::Client> client = take();
    client->set_connection_timeout(std::min(timeout, connectLimit));
    client->set_read_timeout(timeout);
    client->set_write_timeout(timeout);

    httplib::Request request;
    request.method = "POST";
    request.path = m_prefix + path;
    request.headers.emplace("Content-Type", contentType);
    request.headers.emplace("Accept", "application/json");
    if (!m_key.empty())
        request.headers.emplace("Authorization", "Bearer " + m_key);
    request.body = std::move(body);

    bool tooLarge = false;
    bool overTime = false;
    std::string answer;
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t,
                                   std::uint64_t) {
        if (answer.size() + length > maxAnswerBytes) {
            tooLarge = true;
            return false;
        }
        if (Clock::now() > deadline) {
            overTime = true;
            return false;
        }
        answer.append(data, length);
        return true;
    };

    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const bool sent = client->send(request, response, error);
    if (tooLarge) {
        reply.failure = UpstreamReply::Failure::tooLarge;
    } else if (overTime || error == httplib::Error::ConnectionTimeout ||
               (!sent && Clock::now() >= deadline - std::chrono::milliseconds(50))) {
        reply.failure = UpstreamReply::Failure::timedOut;
    } else if (!sent) {
        reply.failure = UpstreamReply::Failure::unreachable;
    } else {
        reply.status = response.status;
        reply.body = std::move(answer);
    }
    // A connection left in the middle of an answer cannot carry another one.
    if (reply.answered())
        keep(std::move(client));
    return reply;
}
