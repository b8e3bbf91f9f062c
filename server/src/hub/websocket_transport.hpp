#pragma once
// WebSockets: the upgraded connection carries records both ways in text frames.
#include "hub/transport.hpp"
#include "net/beast.hpp"
#include "net/http_server.hpp"

#include <functional>
#include <memory>
#include <string>

namespace telvy::hub {

class websocket_transport : public transport, public std::enable_shared_from_this<websocket_transport> {
public:
    struct events {
        std::function<void(std::string_view)> on_data;
        std::function<void()> on_lost; // the socket closed or failed before finish() or abort()
    };

    websocket_transport(tcp::socket socket, std::size_t max_message_bytes);
    // Completes the upgrade, then reads frames until the end.
    void run(const net::app_request& upgrade, events handlers);

    transport_kind kind() const override { return transport_kind::websockets; }
    void deliver(std::string_view records) override;
    std::size_t backlog() const override { return m_pending.size() + m_writing.size(); }
    void finish() override;
    void abort() override;

private:
    void on_accept(beast::error_code ec);
    void do_read();
    void on_read(beast::error_code ec, std::size_t);
    void do_write();
    void on_write(beast::error_code ec, std::size_t);
    void do_close();
    void lost();

    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    events m_events;
    std::string m_writing;
    std::string m_pending;
    bool m_open = false;
    bool m_write_in_flight = false;
    bool m_finishing = false;
    bool m_done = false;
};

} // namespace telvy::hub
