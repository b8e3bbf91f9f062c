/*
 * Runs one HTTP/1.1 connection as a chain of asynchronous steps. do_read parses a header,
 * on_read_header may first send 100 Continue, on_read passes the whole request to dispatch, and
 * the completion of respond's write loops back to do_read unless the connection should close. A
 * hub request can instead leave the session waiting, turn it into a chunked stream through
 * begin_stream, stream and end_stream, or take its socket with release_socket. Each pending
 * operation holds a shared_ptr to the session, which keeps the session alive until that operation
 * completes.
 */
#include "net/http_session.hpp"

#include "net/responses.hpp"

#include <iostream>
#include <sstream>

namespace telvy::net {
namespace {

std::string peer_address(const tcp::socket& socket) {
    beast::error_code ec;
    auto peer = socket.remote_endpoint(ec);
    if (ec)
        return {};
    auto address = peer.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

bool is_hub_target(std::string_view target) {
    constexpr std::string_view hub = "/hubs/chat";
    if (!target.starts_with(hub))
        return false;
    // Matches the hub path exactly or when followed by '/' or '?': "/hubs/chat/negotiate" and
    // "/hubs/chat?id=x" match, "/hubs/chatter" does not.
    return target.size() == hub.size() || target[hub.size()] == '/' || target[hub.size()] == '?';
}

// Compares categories only, so any error in Beast's HTTP category counts; that is why fail_read
// excludes end_of_stream and partial_message on its own.
bool is_parse_error(const beast::error_code& ec) { return ec.category() == http::make_error_code(http::error::bad_target).category(); }

} // namespace

http_session::http_session(tcp::socket socket, std::shared_ptr<const server_state> state)
    : m_stream(std::move(socket)), m_state(std::move(state)) {
    m_context.remote_ip = peer_address(m_stream.socket());
}

void http_session::run() { do_read(); }

void http_session::do_read() {
    // Answer fields belong to one request, so they are cleared before the next one is read.
    m_answer_fields.clear();
    // A Beast parser handles one message, so each request gets a fresh parser, and the limits are
    // set again on it.
    m_parser.emplace();
    m_parser->body_limit(m_state->limits.max_body_bytes);
    m_parser->header_limit(static_cast<std::uint32_t>(m_state->max_header_bytes));
    // One deadline covers both header and body; dispatch clears it once the request is complete.
    m_stream.expires_after(m_state->limits.request_timeout);
    http::async_read_header(m_stream, m_buffer, *m_parser,
                            beast::bind_front_handler(&http_session::on_read_header, shared_from_this()));
}

void http_session::on_read_header(beast::error_code ec, std::size_t) {
    if (ec)
        return fail_read(ec);

    const auto& header = m_parser->get();
    // A client that waits for permission before sending its body gets the interim response first,
    // and the body read starts only after that write succeeds.
    if (beast::iequals(header[http::field::expect], "100-continue")) {
        // Stored in a member so the buffer outlives the asynchronous write.
        m_continue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(m_stream, asio::buffer(m_continue),
                          [self = shared_from_this()](beast::error_code write_ec, std::size_t) {
                              if (write_ec)
                                  return self->close();
                              http::async_read(self->m_stream, self->m_buffer, *self->m_parser,
                                               beast::bind_front_handler(&http_session::on_read, self));
                          });
        return;
    }
    http::async_read(m_stream, m_buffer, *m_parser, beast::bind_front_handler(&http_session::on_read, shared_from_this()));
}

void http_session::on_read(beast::error_code ec, std::size_t) {
    if (ec)
        return fail_read(ec);
    dispatch(m_parser->release());
}

void http_session::fail_read(beast::error_code ec) {
    // Oversized bodies and headers and malformed input get an error answer and then the connection
    // closes. A peer that disconnected, sent half a message or timed out is closed without an
    // answer.
    if (ec == http::error::body_limit)
        return answer_and_close(http::status::payload_too_large, "request body too large");
    if (ec == http::error::header_limit)
        return answer_and_close(http::status::request_header_fields_too_large, "request headers too large");
    if (is_parse_error(ec) && ec != http::error::end_of_stream && ec != http::error::partial_message)
        return answer_and_close(http::status::bad_request, "malformed request");
    close(); // the peer left, or was too slow
}

void http_session::dispatch(app_request&& req) {
    m_request_version = req.version();
    m_request_keep_alive = req.keep_alive();
    // Drops the read deadline because a hub handler may hold the request open; respond and
    // do_stream_write set their own write deadlines.
    m_stream.expires_never();
    if (is_hub_target({req.target().data(), req.target().size()}) && m_state->hub)
        return m_state->hub(shared_from_this(), std::move(req));

    app_response res;
    try {
        res = m_state->app(req, m_context);
    } catch (const std::exception& e) {
        std::cerr << "request " << req.method_string() << ' ' << req.target() << " failed: " << e.what() << '\n';
        res = json_error(http::status::internal_server_error, "internal error");
    }
    respond(std::move(res));
}

void http_session::answer_and_close(http::status status, std::string_view text) {
    m_request_keep_alive = false;
    // The request may not have parsed, so the version and keep-alive are fixed values rather than
    // read from it.
    m_request_version = 11;
    respond(json_error(status, text, 11, false));
}

void http_session::add_answer_field(http::field name, std::string value) {
    m_answer_fields.emplace_back(name, std::move(value));
}

void http_session::respond(app_response res) {
    for (const auto& [name, value] : m_answer_fields)
        res.set(name, value);
    res.version(m_request_version);
    // The connection stays open only when both the answer and the request allow keep-alive.
    res.keep_alive(res.keep_alive() && m_request_keep_alive);
    res.prepare_payload();
    m_response = std::move(res);
    m_stream.expires_after(m_state->write_timeout);
    http::async_write(m_stream, *m_response,
                      beast::bind_front_handler(&http_session::on_write, shared_from_this(), m_response->need_eof()));
}

void http_session::on_write(bool close_after, beast::error_code ec, std::size_t) {
    m_response.reset();
    if (ec || close_after) {
        beast::error_code ignored;
        // Half-closes the sending side before closing, so the peer sees the answer end cleanly.
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        return close();
    }
    do_read();
}

// The header is serialized by hand and queued as the first pending bytes, so every chunk written
// later follows it in order. Keep-alive is off because the stream ends the connection.
void http_session::begin_stream(http::response<http::empty_body> header, std::function<void()> on_closed) {
    for (const auto& [name, value] : m_answer_fields)
        header.set(name, value);
    header.version(m_request_version);
    header.keep_alive(false);
    header.chunked(true);
    std::ostringstream head;
    head << header.base();
    m_pending = head.str();
    m_streaming = true;
    m_on_stream_closed = std::move(on_closed);
    // A read that only ends when the peer goes away (or misbehaves by sending more).
    m_buffer.consume(m_buffer.size());
    m_stream.async_read_some(m_buffer.prepare(512),
                             beast::bind_front_handler(&http_session::on_stream_read, shared_from_this()));
    do_stream_write();
}

void http_session::stream(std::string_view data) {
    if (!m_streaming || m_stream_ending || data.empty())
        return;
    std::ostringstream size;
    // Frames the data as one chunk, e.g. 300 bytes becomes "12c\r\n", the data, then "\r\n". Empty
    // data is skipped because a chunk of size zero would end the body.
    size << std::hex << data.size() << "\r\n";
    m_pending += size.str();
    m_pending += data;
    m_pending += "\r\n";
    if (!m_stream_writing)
        do_stream_write();
}

void http_session::end_stream() {
    if (!m_streaming || m_stream_ending)
        return;
    m_stream_ending = true;
    // A stream that is ended on purpose does not report a loss through on_closed.
    m_on_stream_closed = nullptr;
    // The zero-length last chunk that ends the chunked body.
    m_pending += "0\r\n\r\n";
    if (!m_stream_writing)
        do_stream_write();
}

void http_session::abort_stream() {
    m_on_stream_closed = nullptr;
    m_streaming = false;
    m_pending.clear();
    close();
}

void http_session::do_stream_write() {
    if (m_pending.empty())
        return;
    // Double buffering: m_writing stays unchanged while the write runs, and anything streamed
    // meanwhile collects in m_pending for the next round.
    m_writing.swap(m_pending);
    m_pending.clear();
    m_stream_writing = true;
    m_stream.expires_after(m_state->write_timeout);
    asio::async_write(m_stream, asio::buffer(m_writing),
                      beast::bind_front_handler(&http_session::on_stream_write, shared_from_this()));
}

void http_session::on_stream_write(beast::error_code ec, std::size_t) {
    m_stream_writing = false;
    m_writing.clear();
    if (ec)
        return fail_stream();
    if (!m_pending.empty())
        return do_stream_write();
    // Once the final chunk has been written, the connection is half-closed and then closed.
    if (m_stream_ending) {
        m_streaming = false;
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        close();
    }
}

void http_session::on_stream_read(beast::error_code, std::size_t) {
    // This read completes however the peer behaves. If the stream is still live, data, end of file
    // or an error all count as the peer going away.
    if (m_streaming && !m_stream_ending)
        fail_stream();
}

void http_session::fail_stream() {
    m_streaming = false;
    m_pending.clear();
    close();
    // exchange clears the callback before calling it, so it runs at most once, even if it calls
    // back into the session.
    if (auto on_closed = std::exchange(m_on_stream_closed, nullptr))
        on_closed();
}

tcp::socket http_session::release_socket() {
    // Clears the deadline so a timer expiring after the hand-off cannot cancel operations on the
    // socket.
    m_stream.expires_never();
    return m_stream.release_socket();
}

void http_session::close() {
    beast::error_code ignored;
    m_stream.socket().close(ignored);
}

} // namespace telvy::net
