/*
 * Runs a WebSocket over a Beast stream. run accepts the upgrade, after which one read loop and at
 * most one write at a time proceed. Each handler holds shared_from_this, keeping the object alive
 * while operations are pending. finish lets queued records go out before a normal close, abort
 * closes the socket at once, and lost reports an end nobody asked for to on_lost at most once.
 */
#include "hub/websocket_transport.hpp"

namespace telvy::hub {

websocket_transport::websocket_transport(tcp::socket socket, std::size_t max_message_bytes) : m_ws(std::move(socket)) {
    // A message larger than this fails the read, which ends the transport through lost.
    m_ws.read_message_max(max_message_bytes);
    m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    m_ws.text(true);
}

void websocket_transport::run(const net::app_request& upgrade, events handlers) {
    m_events = std::move(handlers);
    m_ws.async_accept(upgrade, beast::bind_front_handler(&websocket_transport::on_accept, shared_from_this()));
}

void websocket_transport::on_accept(beast::error_code ec) {
    if (ec)
        return lost();
    m_open = true;
    do_read();
    // Sends anything delivered before the accept completed, since do_write waits for m_open.
    do_write();
}

void websocket_transport::do_read() {
    m_ws.async_read(m_buffer, beast::bind_front_handler(&websocket_transport::on_read, shared_from_this()));
}

void websocket_transport::on_read(beast::error_code ec, std::size_t) {
    if (ec)
        return lost();
    // After finish, close or abort, incoming data is still read but dropped, and reading continues
    // until an error ends it.
    if (!m_done && !m_finishing) {
        auto data = beast::buffers_to_string(m_buffer.data());
        m_buffer.consume(m_buffer.size());
        m_events.on_data(data);
    }
    do_read();
}

void websocket_transport::deliver(std::string_view records) {
    if (m_done || m_finishing)
        return;
    m_pending += records;
    do_write();
}

void websocket_transport::do_write() {
    if (!m_open || m_write_in_flight)
        return;
    if (m_pending.empty()) {
        if (m_finishing)
            do_close();
        return;
    }
    // Double buffering: m_writing stays untouched while async_write uses it, and new records
    // gather in m_pending meanwhile.
    m_writing.swap(m_pending);
    m_pending.clear();
    m_write_in_flight = true;
    m_ws.async_write(asio::buffer(m_writing), beast::bind_front_handler(&websocket_transport::on_write, shared_from_this()));
}

void websocket_transport::on_write(beast::error_code ec, std::size_t) {
    m_write_in_flight = false;
    m_writing.clear();
    if (ec)
        return lost();
    do_write();
}

void websocket_transport::finish() {
    if (m_finishing || m_done)
        return;
    m_finishing = true;
    do_write();
}

void websocket_transport::do_close() {
    m_done = true;
    // Errors from the close are ignored; the captured pointer keeps the transport alive until it
    // completes.
    m_ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
}

void websocket_transport::abort() {
    m_done = true;
    m_pending.clear();
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

void websocket_transport::lost() {
    // on_lost fires only when the end was not requested through finish or abort. A second call
    // never notifies, because m_done is already set.
    const bool notify = !m_done && !m_finishing;
    m_done = true;
    m_pending.clear();
    if (notify && m_events.on_lost)
        m_events.on_lost();
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

} // namespace telvy::hub
