// SPDX-License-Identifier: MIT
#pragma once

#include "server/backendserver.h"
#include "server/functionresult.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

// One client connection of tamsel-backend, driven by the server's event loop: it waits for a
// request head, lets the server admit or refuse the request, reads or throws away the body,
// hands an admitted request to the worker pool and writes the answer. Waiting costs a few
// hundred bytes and no thread, so idle and slow callers only take a connection. Each step has
// a deadline for the whole of it, not for each read: the head, the body (408 when late) and
// the answer's write.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    using Clock = std::chrono::steady_clock;

    HttpConnection(boost::asio::ip::tcp::socket socket, BackendServer& server);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    void start();

private:
    enum class Phase { head, body, working, answer, closing };
    // What became of a body: kept whole, thrown away on purpose, or cut short.
    enum class BodyEnd { complete, tooLarge, overBudget, late, broken, gone };

    void readHead();
    void onHead(boost::beast::error_code error);
    void readBody();
    void onBodyPart(boost::beast::error_code error);
    void finishBody(BodyEnd end);
    void answer(FunctionResult result, bool keepAlive);
    void onAnswerWritten(boost::beast::error_code error);
    void closeGracefully();
    void linger();
    void close();

    void setDeadline(Clock::duration fromNow);
    void watchDeadline();
    void onDeadline();

    boost::asio::ip::tcp::socket m_socket;
    boost::asio::steady_timer m_timer;
    BackendServer& m_server;
    Phase m_phase = Phase::head;
    bool m_late = false;

    boost::beast::flat_buffer m_buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::buffer_body>> m_parser;
    std::unique_ptr<std::array<char, 16 * 1024>> m_chunk;
    std::optional<BackendServer::Admission> m_admission;
    std::string m_body;
    std::size_t m_received = 0;
    bool m_tooLarge = false;
    bool m_overBudget = false;

    std::string m_method;
    std::string m_path;
    std::string m_declaredLength;
    Clock::time_point m_headTime;
    std::optional<boost::beast::http::response<boost::beast::http::string_body>> m_response;
};
