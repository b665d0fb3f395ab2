// SPDX-License-Identifier: MIT
#include "server/backendserver.h"

#include "server/httpconnection.h"
#include "server/imagefunction.h"
#include "server/jsonreader.h"
#include "server/observefunction.h"
#include "server/planfunction.h"
#include "server/ritualfunction.h"

#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>

namespace {

using json = nlohmann::json;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

const std::string functionPrefix = "/functions/v1/";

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

// A text as it may appear in a log line: no control characters, not endless.
std::string printable(const std::string& text) {
    std::string shown = text.substr(0, 200);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return shown;
}

FunctionResult busy() {
    return FunctionResult::error(503, "The backend is busy; try again shortly.");
}

// Files the process may have open besides its clients' connections: the model server's
// connections, the log, the event loop's own.
constexpr rlim_t filesForOthers = 64;

} // namespace

BackendServer::BackendServer(const ServerConfig& config, std::ostream& log)
    : m_config(config)
    , m_log(log)
    , m_upstream(config.upstreamUrl, config.upstreamKey)
    , m_gate(config.maxConcurrent)
    , m_bodies(bodyBudget(config.maxBody))
    , m_acceptor(m_io)
    , m_acceptPause(m_io)
    , m_workers(static_cast<std::size_t>(std::max(1, config.maxConcurrent))) {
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

    m_connectionLimit = config.maxConnections;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const rlim_t room =
            files.rlim_cur > filesForOthers + static_cast<rlim_t>(config.maxConcurrent)
                ? files.rlim_cur - filesForOthers - static_cast<rlim_t>(config.maxConcurrent)
                : 1;
        m_connectionLimit =
            static_cast<int>(std::min<rlim_t>(static_cast<rlim_t>(m_connectionLimit), room));
    }
}

BackendServer::~BackendServer() {
    stop();
    m_workers.join();
}

bool BackendServer::bind(bool anyPort) {
    boost::system::error_code error;
    tcp::resolver resolver(m_io);
    const auto found =
        resolver.resolve(m_config.listenHost, std::to_string(anyPort ? 0 : m_config.listenPort),
                         tcp::resolver::passive | tcp::resolver::numeric_service, error);
    if (error)
        return false;
    for (const auto& entry : found) {
        m_acceptor.close(error);
        m_acceptor.open(entry.endpoint().protocol(), error);
        if (error)
            continue;
        // No SO_REUSEPORT, so a second copy on the same port fails to start instead of
        // silently taking half the requests.
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error);
        m_acceptor.bind(entry.endpoint(), error);
        if (error)
            continue;
        // A burst of connections must not overflow the queue and be reset unanswered.
        m_acceptor.listen(asio::socket_base::max_listen_connections, error);
        if (error)
            continue;
        m_port = m_acceptor.local_endpoint().port();
        return true;
    }
    m_acceptor.close(error);
    m_port = -1;
    return false;
}

bool BackendServer::run() {
    if (!m_acceptor.is_open())
        return false;
    accept();
    m_running = true;
    m_io.run();
    m_running = false;
    return true;
}

void BackendServer::stop() {
    m_io.stop();
}

void BackendServer::accept() {
    m_acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of files for the moment: new callers wait in the queue until some close.
            pauseAccepting();
            return;
        }
        if (m_connections >= m_connectionLimit) {
            // Closed at once rather than left in the queue, where it would only time out.
            socket.close(error);
        } else {
            ++m_connections;
            std::make_shared<HttpConnection>(std::move(socket), *this)->start();
        }
        accept();
    });
}

void BackendServer::pauseAccepting() {
    m_acceptPause.expires_after(std::chrono::milliseconds(100));
    m_acceptPause.async_wait([this](boost::system::error_code error) {
        if (!error)
            accept();
    });
}

BackendServer::Admission BackendServer::admit(const Head& head) {
    Admission admission;
    const bool onFunction = head.path.rfind(functionPrefix, 0) == 0 &&
                            head.path.size() > functionPrefix.size() &&
                            head.path.find('/', functionPrefix.size()) == std::string::npos;
    if (!onFunction) {
        admission.refusal = FunctionResult::error(404, "Not found.");
        return admission;
    }
    if (head.method != "POST") {
        admission.refusal =
            FunctionResult::error(405, "Method not allowed: the functions take POST.");
        return admission;
    }
    const auto found = m_functions.find(head.path.substr(functionPrefix.size()));
    const bool authorised = equalInConstantTime(head.apikey, m_config.backendKey) &
                            equalInConstantTime(head.secret, m_config.backendSecret);
    if (found == m_functions.end()) {
        admission.refusal = FunctionResult::error(404, "No such function.");
        return admission;
    }
    if (!authorised) {
        admission.refusal = FunctionResult::error(401, "The apikey or x-quib-secret is not right.");
        return admission;
    }
    // The place is taken before the body is read, so a caller turned away costs nothing of
    // it; a declared length is set aside from the bodies' budget at once.
    admission.permit = std::make_unique<ConcurrencyGate::Permit>(m_gate);
    admission.share = std::make_unique<BodyBudget::Share>(m_bodies);
    const std::uint64_t declared = std::min<std::uint64_t>(head.declaredLength, m_config.maxBody);
    if (!admission.permit->granted() ||
        !admission.share->growTo(static_cast<std::size_t>(declared))) {
        admission.permit.reset();
        admission.share.reset();
        admission.refusal = busy();
        return admission;
    }
    admission.function = found->second.get();
    return admission;
}

void BackendServer::work(std::function<void()> task) {
    asio::post(m_workers, std::move(task));
}

FunctionResult BackendServer::serve(const BackendFunction& function, std::string body) const {
    const std::optional<json> parsed = JsonReader::parse(body);
    std::string().swap(body);
    if (!parsed)
        return FunctionResult::error(400, "The request body is not JSON.");
    const json& request = *parsed;
    if (!request.is_object())
        return FunctionResult::error(400, "The request body is not a JSON object.");
    if (auto refusal = function.check(request))
        return std::move(*refusal);
    return function.call(request);
}

void BackendServer::releaseAfterBody(std::size_t bodyBytes) {
    constexpr std::size_t largeBody = 1024 * 1024;
    if (bodyBytes >= largeBody)
        malloc_trim(0);
}

void BackendServer::logRequest(const std::string& method, const std::string& path, int status,
                               std::chrono::steady_clock::duration took,
                               const std::string& declaredLength, std::size_t answerBytes) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fms", static_cast<double>(micros) / 1000.0);
    const std::string line = printable(method) + " " + printable(path) + " " +
                             std::to_string(status) + " " + duration +
                             " in=" + (declaredLength.empty() ? "0" : printable(declaredLength)) +
                             " out=" + std::to_string(answerBytes);
    const std::lock_guard<std::mutex> lock(m_logMutex);
    m_log << line << '\n' << std::flush;
}
