#pragma once
// One HTTP/1.1 connection: reads requests one at a time and answers each, now (application
// requests) or later (a held long poll), or streams a chunked answer (Server-Sent Events), or
// hands the socket over (WebSocket upgrade).
#include "net/beast.hpp"
#include "net/server_state.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace telvy::net {

class http_session : public std::enable_shared_from_this<http_session> {
public:
    http_session(tcp::socket socket, std::shared_ptr<const server_state> state);

    void run();
    const request_context& context() const { return m_context; }

    // A header that every answer to the request in hand carries (e.g. CORS), however it is answered.
    void add_answer_field(http::field name, std::string value);

    // Answers the request in hand; the session then reads the next one, or closes when either side
    // asked for that. Call once per request.
    void respond(app_response res);

    // Answers the request in hand with a chunked body that lasts until end_stream(), or until the peer
    // goes away or stops reading, which calls on_closed once.
    void begin_stream(http::response<http::empty_body> header, std::function<void()> on_closed);
    void stream(std::string_view data);
    void end_stream();
    // Ends the stream at once, dropping what is queued; on_closed does not run.
    void abort_stream();
    // Bytes queued on a stream and not yet taken by the peer.
    std::size_t unsent_bytes() const { return m_pending.size() + m_writing.size(); }

    // Gives the connection away, e.g. to a WebSocket session; this session is done afterwards.
    tcp::socket release_socket();

private:
    void do_read();
    void on_read_header(beast::error_code ec, std::size_t);
    void on_read(beast::error_code ec, std::size_t);
    void fail_read(beast::error_code ec);
    void dispatch(app_request&& req);
    void answer_and_close(http::status status, std::string_view text);
    void on_write(bool close, beast::error_code ec, std::size_t);

    void do_stream_write();
    void on_stream_write(beast::error_code ec, std::size_t);
    void on_stream_read(beast::error_code ec, std::size_t);
    void fail_stream();

    void close();

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::shared_ptr<const server_state> m_state;
    request_context m_context;
    std::optional<http::request_parser<http::string_body>> m_parser;
    unsigned m_request_version = 11;
    bool m_request_keep_alive = false;
    std::vector<std::pair<http::field, std::string>> m_answer_fields;
    std::optional<app_response> m_response;
    std::string m_continue;

    bool m_streaming = false;
    bool m_stream_ending = false;
    bool m_stream_writing = false;
    std::string m_writing;
    std::string m_pending;
    std::function<void()> m_on_stream_closed;
};

} // namespace telvy::net
