// SPDX-License-Identifier: MIT
#include "server/httpconnection.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <algorithm>
#include <limits>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// How long a caller may take to read an answer, and to go after being told it will be closed.
constexpr std::chrono::seconds writeTimeout{10};
constexpr std::chrono::seconds lingerTimeout{2};
// A head larger than this is refused; the app's are under 1 KB.
constexpr std::uint32_t headLimit = 16 * 1024;
// The bytes read ahead of the parser at most: one head, or a stretch of a body.
constexpr std::size_t readAhead = 64 * 1024;

const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";

bool isParseError(const beast::error_code& error) {
    return error.category() == http::make_error_code(http::error::bad_target).category();
}

} // namespace

HttpConnection::HttpConnection(asio::ip::tcp::socket socket, BackendServer& server)
    : m_socket(std::move(socket))
    , m_timer(m_socket.get_executor())
    , m_server(server)
    , m_buffer(readAhead) {}

HttpConnection::~HttpConnection() {
    m_server.connectionClosed();
}

void HttpConnection::start() {
    beast::error_code ignored;
    m_socket.set_option(asio::ip::tcp::no_delay(true), ignored);
    m_timer.expires_at(Clock::time_point::max());
    watchDeadline();
    readHead();
}

void HttpConnection::readHead() {
    m_phase = Phase::head;
    m_late = false;
    m_method.clear();
    m_parser.emplace();
    m_parser->header_limit(headLimit);
    // The cap is the server's to apply, after it has looked at who is asking. (Boost 1.74
    // takes "no limit" for a limit of nothing.)
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    // A connection waiting for its next request counts as one whose head is on its way.
    setDeadline(m_server.config().headTimeout);
    http::async_read_header(
        m_socket, m_buffer, *m_parser,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onHead(error); });
}

void HttpConnection::onHead(beast::error_code error) {
    if (m_phase == Phase::closing)
        return;
    if (error == http::error::end_of_stream)
        return close();
    if (error == http::error::header_limit)
        return answer(FunctionResult::error(431, "The request head is too large."), false);
    if (error && isParseError(error))
        return answer(FunctionResult::error(400, "Bad request."), false);
    if (error)
        return close();

    m_headTime = Clock::now();
    const auto& request = m_parser->get();
    const beast::string_view target = request.target();
    m_method = std::string(request.method_string());
    m_path = std::string(target.substr(0, target.find('?')));
    m_declaredLength = std::string(request[http::field::content_length]);

    BackendServer::Head head;
    head.method = m_method;
    head.path = m_path;
    head.apikey = std::string(request["apikey"]);
    head.secret = std::string(request["x-quib-secret"]);
    head.declaredLength = m_parser->content_length().value_or(0);
    m_admission = m_server.admit(head);
    m_body.clear();
    m_tooLarge = !m_admission->refusal && head.declaredLength > m_server.config().maxBody;
    m_overBudget = false;

    m_phase = Phase::body;
    setDeadline(m_server.config().bodyTimeout);
    const bool waitsToSend = beast::iequals(request[http::field::expect], "100-continue");
    if (!waitsToSend || m_parser->is_done())
        return readBody();
    asio::async_write(m_socket, asio::buffer(continueLine, sizeof continueLine - 1),
                      [self = shared_from_this()](beast::error_code written, std::size_t) {
                          if (written)
                              return self->finishBody(self->m_late ? BodyEnd::late : BodyEnd::gone);
                          self->readBody();
                      });
}

void HttpConnection::readBody() {
    if (m_late)
        return finishBody(BodyEnd::late);
    if (m_parser->is_done())
        return finishBody(BodyEnd::complete);
    if (!m_chunk)
        m_chunk = std::make_unique<std::array<char, 16 * 1024>>();
    auto& body = m_parser->get().body();
    body.data = m_chunk->data();
    body.size = m_chunk->size();
    http::async_read_some(m_socket, m_buffer, *m_parser,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                              self->onBodyPart(error);
                          });
}

void HttpConnection::onBodyPart(beast::error_code error) {
    if (error == http::error::need_buffer)
        error = {};
    const std::size_t length = m_chunk->size() - m_parser->get().body().size;
    // Bytes of a refused or oversized body are thrown away as they come, so the connection
    // stays in step and the answer is not lost to a reset.
    const bool keeping = !m_admission->refusal && !m_tooLarge && !m_overBudget;
    if (keeping && length > 0) {
        const std::size_t size = m_body.size() + length;
        if (size > m_server.config().maxBody)
            m_tooLarge = true;
        else if (!m_admission->share->growTo(size))
            m_overBudget = true;
        else
            m_body.append(m_chunk->data(), length);
        if (m_tooLarge || m_overBudget) {
            const std::size_t held = m_body.size();
            std::string().swap(m_body);
            BackendServer::releaseAfterBody(held);
        }
    }
    if (m_late)
        return finishBody(BodyEnd::late);
    if (error)
        return finishBody(isParseError(error) ? BodyEnd::broken : BodyEnd::gone);
    readBody();
}

void HttpConnection::finishBody(BodyEnd end) {
    m_chunk.reset();
    if (end == BodyEnd::gone)
        return close();
    // Only a connection whose body was read to its end is in step for another request.
    const bool keepAlive = end == BodyEnd::complete && m_parser->keep_alive();
    const std::size_t maxBody = m_server.config().maxBody;
    if (m_admission->refusal)
        return answer(*m_admission->refusal, keepAlive);
    if (m_tooLarge)
        return answer(FunctionResult::error(413, "The request body is larger than " +
                                                     std::to_string(maxBody) + " bytes."),
                      keepAlive);
    if (m_overBudget)
        return answer(FunctionResult::error(503, "The backend is busy; try again shortly."),
                      keepAlive);
    if (end == BodyEnd::late)
        return answer(FunctionResult::error(408, "The request body did not arrive in time."),
                      false);
    if (end == BodyEnd::broken)
        return answer(FunctionResult::error(400, "The request body could not be read."), false);

    // The model may take minutes: no deadline while the worker has it.
    m_phase = Phase::working;
    setDeadline(Clock::duration::max());
    m_server.work([self = shared_from_this(), body = std::move(m_body), keepAlive]() mutable {
        const std::size_t size = body.size();
        FunctionResult result = self->m_server.serve(*self->m_admission->function, std::move(body));
        BackendServer::releaseAfterBody(size);
        asio::post(self->m_socket.get_executor(),
                   [self, keepAlive, result = std::move(result)]() mutable {
                       self->answer(std::move(result), keepAlive);
                   });
    });
}

void HttpConnection::answer(FunctionResult result, bool keepAlive) {
    m_admission.reset();
    m_phase = Phase::answer;
    auto& response = m_response.emplace(static_cast<http::status>(result.status), 11);
    response.set(http::field::content_type, "application/json");
    if (result.status == 503)
        response.set(http::field::retry_after, "1");
    if (result.status == 405)
        response.set(http::field::allow, "POST");
    response.body() = result.body.dump();
    response.keep_alive(keepAlive);
    response.prepare_payload();
    // Logged before the write: a caller may have the answer, and the server may be stopped,
    // before the write's completion is handled.
    if (!m_method.empty())
        m_server.logRequest(m_method, m_path, response.result_int(), Clock::now() - m_headTime,
                            m_declaredLength, response.body().size());
    setDeadline(writeTimeout);
    http::async_write(m_socket, response,
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                          self->onAnswerWritten(error);
                      });
}

void HttpConnection::onAnswerWritten(beast::error_code error) {
    const bool keepAlive = m_response->keep_alive();
    m_response.reset();
    if (error)
        return close();
    if (!keepAlive)
        return closeGracefully();
    readHead();
}

// Says no more and reads what the caller still sends until it closes, so that the answer is
// not lost to a reset.
void HttpConnection::closeGracefully() {
    m_phase = Phase::closing;
    beast::error_code ignored;
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    setDeadline(lingerTimeout);
    linger();
}

void HttpConnection::linger() {
    m_buffer.clear();
    m_socket.async_read_some(m_buffer.prepare(4096),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 if (error)
                                     return self->close();
                                 self->linger();
                             });
}

void HttpConnection::close() {
    m_phase = Phase::closing;
    beast::error_code ignored;
    m_socket.close(ignored);
    m_timer.cancel();
}

void HttpConnection::setDeadline(Clock::duration fromNow) {
    const Clock::time_point now = Clock::now();
    m_timer.expires_at(fromNow >= Clock::time_point::max() - now ? Clock::time_point::max()
                                                                 : now + fromNow);
}

// One wait that lasts as long as the connection: moving the deadline wakes it, and it waits
// again for the new one.
void HttpConnection::watchDeadline() {
    m_timer.async_wait([self = shared_from_this()](beast::error_code) {
        if (!self->m_socket.is_open())
            return;
        if (self->m_timer.expiry() <= Clock::now()) {
            self->m_timer.expires_at(Clock::time_point::max());
            self->onDeadline();
        }
        self->watchDeadline();
    });
}

void HttpConnection::onDeadline() {
    switch (m_phase) {
    case Phase::body:
        // The read under way ends at once and the body is answered as late.
        m_late = true;
        m_socket.cancel();
        return;
    case Phase::working:
        return;
    case Phase::head:
    case Phase::answer:
    case Phase::closing:
        close();
        return;
    }
}
