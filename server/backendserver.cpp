// SPDX-License-Identifier: MIT
#include "server/backendserver.h"

#include "server/imagefunction.h"
#include "server/jsonreader.h"
#include "server/observefunction.h"
#include "server/planfunction.h"
#include "server/ritualfunction.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <sys/socket.h>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const char* const functionPath = R"(/functions/v1/([^/]+))";

// When the request now being served on this worker thread started.
thread_local std::optional<Clock::time_point> requestStart;

// Takes as long for a near miss as for a wild guess: the time depends on the expected
// value's length only.
bool equalInConstantTime(const std::string& given, const std::string& expected) {
    unsigned int difference = given.size() != expected.size() ? 1u : 0u;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto g = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        difference |= g ^ static_cast<unsigned char>(expected[i]);
    }
    return difference == 0;
}

void answer(httplib::Response& response, const FunctionResult& result) {
    response.status = result.status;
    response.set_content(result.body.dump(), "application/json");
}

void answerError(httplib::Response& response, int status, const std::string& text) {
    answer(response, FunctionResult::error(status, text));
}

// A path as it may appear in a log line: no control characters, not endless.
std::string printable(const std::string& path) {
    std::string shown = path.substr(0, 200);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

std::string defaultErrorText(int status) {
    switch (status) {
    case 400:
        return "Bad request.";
    case 404:
        return "Not found.";
    case 405:
        return "Method not allowed: the functions take POST.";
    case 413:
        return "The request body is too large.";
    case 414:
        return "The request line is too long.";
    default:
        return "The request failed.";
    }
}

// Reads the whole body into `body`, keeping none of it when the caller is not authorised,
// the body outgrows `cap` or `share` of the bodies' budget cannot grow to hold it. The rest
// of a refused body is still read and thrown away, so the connection stays in step and the
// answer is not lost to a reset; a body still arriving at `deadline` is given up on.
enum class BodyRead { complete, tooLarge, overBudget, late, broken };
BodyRead readBody(const httplib::ContentReader& reader, const httplib::Response& response,
                  BodyBudget::Share* share, std::size_t cap, Clock::time_point deadline,
                  std::string* body) {
    bool over = false;
    bool overBudget = false;
    bool late = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (Clock::now() > deadline) {
            late = true;
            std::string().swap(*body);
            return false;
        }
        if (!share || over || overBudget)
            return true;
        if (body->size() + length > cap) {
            over = true;
        } else if (!share->growTo(body->size() + length)) {
            overBudget = true;
        } else {
            body->append(data, length);
            return true;
        }
        std::string().swap(*body);
        return true;
    });
    if (over || response.status == 413)
        return BodyRead::tooLarge;
    if (overBudget)
        return BodyRead::overBudget;
    if (late)
        return BodyRead::late;
    return read ? BodyRead::complete : BodyRead::broken;
}

// The body's length as its Content-Length says, at most `cap`; 0 when it says none.
std::size_t declaredLength(const httplib::Request& request, std::size_t cap) {
    const std::string text = request.get_header_value("Content-Length");
    std::size_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return std::min(length, cap);
}

void answerBusy(httplib::Response& response) {
    response.set_header("Retry-After", "1");
    answerError(response, 503, "The backend is busy; try again shortly.");
}

// After a large body the freed memory goes back to the system rather than staying with the
// allocator.
class ReleaseAfterLargeBody {
public:
    explicit ReleaseAfterLargeBody(const BodyBudget::Share& share)
        : m_share(share) {}
    ~ReleaseAfterLargeBody() {
        if (m_share.size() >= largeBody)
            malloc_trim(0);
    }
    ReleaseAfterLargeBody(const ReleaseAfterLargeBody&) = delete;
    ReleaseAfterLargeBody& operator=(const ReleaseAfterLargeBody&) = delete;

private:
    static constexpr std::size_t largeBody = 1024 * 1024;
    const BodyBudget::Share& m_share;
};

} // namespace

BackendServer::BackendServer(const ServerConfig& config, std::ostream& log)
    : m_config(config)
    , m_log(log)
    , m_upstream(config.upstreamUrl, config.upstreamKey)
    , m_gate(config.maxConcurrent)
    , m_bodies(bodyBudget(config.maxBody))
    , m_server(std::make_unique<httplib::Server>()) {
    const auto add = [this](std::unique_ptr<BackendFunction> function) {
        const std::string name = function->name();
        m_functions.emplace(name, std::move(function));
    };
    add(std::make_unique<ImageFunction>(m_upstream, config.modelImage,
                                        config.upstreamTimeouts.image));
    add(std::make_unique<PlanFunction>(m_upstream, config.modelPlan, config.upstreamTimeouts.plan));
    add(std::make_unique<ObserveFunction>(m_upstream, config.modelVision,
                                          config.upstreamTimeouts.vision));
    add(std::make_unique<RitualFunction>(m_upstream, config.modelCheckin,
                                         config.upstreamTimeouts.checkin));

    httplib::Server& server = *m_server;
    const int workers = workerCount(config.maxConcurrent);
    server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    server.set_payload_max_length(config.maxBody);
    server.set_read_timeout(std::chrono::seconds(10));
    server.set_write_timeout(std::chrono::seconds(10));
    // An idle connection holds a worker; a proxy or the app reconnects cheaply.
    server.set_keep_alive_timeout(2);
    server.set_keep_alive_max_count(100);
    server.set_tcp_nodelay(true);
    // Our own socket options in place of the library's: no SO_REUSEPORT, so a second copy on
    // the same port fails to start instead of silently taking half the requests.
    server.set_socket_options([this](int socket) {
        const int on = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        m_listenSocket = socket;
    });

    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Post(functionPath, [this](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& reader) {
        const auto found = m_functions.find(request.matches[1].str());
        const bool authorised =
            equalInConstantTime(request.get_header_value("apikey"), m_config.backendKey) &
            equalInConstantTime(request.get_header_value("x-quib-secret"), m_config.backendSecret);
        const Clock::time_point deadline = Clock::now() + m_config.bodyTimeout;
        if (found == m_functions.end() || !authorised) {
            std::string unused;
            readBody(reader, response, nullptr, m_config.maxBody, deadline, &unused);
            if (found == m_functions.end())
                return answerError(response, 404, "No such function.");
            return answerError(response, 401, "The apikey or x-quib-secret is not right.");
        }
        // The place is taken before the body is read, so a caller turned away costs nothing
        // of it; a declared length is set aside from the bodies' budget at once.
        const ConcurrencyGate::Permit permit(m_gate);
        BodyBudget::Share share(m_bodies);
        const ReleaseAfterLargeBody release(share);
        if (!permit.granted() || !share.growTo(declaredLength(request, m_config.maxBody))) {
            std::string unused;
            readBody(reader, response, nullptr, m_config.maxBody, deadline, &unused);
            return answerBusy(response);
        }
        std::string body;
        const BodyRead read =
            readBody(reader, response, &share, m_config.maxBody, deadline, &body);
        if (read == BodyRead::tooLarge)
            return answerError(response, 413,
                               "The request body is larger than " +
                                   std::to_string(m_config.maxBody) + " bytes.");
        if (read == BodyRead::overBudget)
            return answerBusy(response);
        if (read == BodyRead::late)
            return answerError(response, 408, "The request body did not arrive in time.");
        if (read == BodyRead::broken)
            return answerError(response, 400, "The request body could not be read.");

        const std::optional<json> parsed = JsonReader::parse(body);
        std::string().swap(body);
        if (!parsed)
            return answerError(response, 400, "The request body is not JSON.");
        const json& request_ = *parsed;
        if (!request_.is_object())
            return answerError(response, 400, "The request body is not a JSON object.");
        const BackendFunction& function = *found->second;
        if (const auto refusal = function.check(request_))
            return answer(response, *refusal);
        answer(response, function.call(request_));
    });

    // Every other method on a function is refused; a body that came with it is read and
    // dropped like any refused body.
    const auto refuseMethod = [](httplib::Response& response) {
        response.set_header("Allow", "POST");
        answerError(response, 405, defaultErrorText(405));
    };
    const auto refuseWithBody = [this, refuseMethod](const httplib::Request&,
                                                     httplib::Response& response,
                                                     const httplib::ContentReader& reader) {
        std::string unused;
        readBody(reader, response, nullptr, m_config.maxBody,
                 Clock::now() + m_config.bodyTimeout, &unused);
        refuseMethod(response);
    };
    const auto refuse = [refuseMethod](const httplib::Request&, httplib::Response& response) {
        refuseMethod(response);
    };
    server.Get(functionPath, refuse);
    server.Options(functionPath, refuse);
    server.Put(functionPath, refuseWithBody);
    server.Patch(functionPath, refuseWithBody);
    server.Delete(functionPath, refuseWithBody);

    server.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty())
                answerError(response, response.status, defaultErrorText(response.status));
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
            answerError(response, 500, "The backend failed on this request.");
        });
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        std::string duration = "-";
        if (requestStart) {
            const auto micros =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - *requestStart)
                    .count();
            char text[32];
            std::snprintf(text, sizeof text, "%.1fms", static_cast<double>(micros) / 1000.0);
            duration = text;
        }
        requestStart.reset();
        const std::string received = request.get_header_value("Content-Length");
        writeLog(printable(request.method) + " " + printable(request.path) + " " +
                 std::to_string(response.status) + " " + duration +
                 " in=" + (received.empty() ? "0" : printable(received)) +
                 " out=" + std::to_string(response.body.size()));
    });
}

BackendServer::~BackendServer() {
    stop();
}

bool BackendServer::bind(bool anyPort) {
    if (anyPort)
        m_port = m_server->bind_to_any_port(m_config.listenHost);
    else
        m_port = m_server->bind_to_port(m_config.listenHost, m_config.listenPort)
                     ? m_config.listenPort
                     : -1;
    // The library listens with a backlog of 5; a burst of connections would overflow it and
    // be reset before anyone answered them. Listening again only enlarges the queue.
    if (m_port > 0 && m_listenSocket >= 0)
        ::listen(m_listenSocket, SOMAXCONN);
    return m_port > 0;
}

bool BackendServer::run() {
    return m_server->listen_after_bind();
}

bool BackendServer::isRunning() const {
    return m_server->is_running();
}

void BackendServer::stop() {
    m_server->stop();
}

void BackendServer::writeLog(const std::string& line) {
    const std::lock_guard<std::mutex> lock(m_logMutex);
    m_log << line << '\n' << std::flush;
}
