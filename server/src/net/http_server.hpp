#pragma once
// HTTP/1.1 server on one io_context thread: REST and static files go to the application handler,
// everything under /hubs/chat to the SignalR hub transports.
#include "hub/hub_service.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace telvy::net {

namespace http = boost::beast::http;

struct request_context {
    std::string remote_ip; // the peer's address, as text
};

using app_request = http::request<http::string_body>;
using app_response = http::response<http::string_body>;
// Answers every request that is not for the hub. Runs synchronously on the I/O thread.
using app_handler = std::function<app_response(const app_request&, const request_context&)>;

struct server_limits {
    std::size_t max_body_bytes = 1024 * 1024; // larger bodies answer 413 with {"error": ...}
    // A request must arrive whole within this; an idle keep-alive connection is closed after it.
    std::chrono::milliseconds request_timeout = std::chrono::seconds(30);
};

class http_server {
public:
    // Binds and starts accepting; throws on a bind failure.
    http_server(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& where, app_handler app,
                hub::hub_service& hub, server_limits limits = {});
    ~http_server();
    http_server(const http_server&) = delete;
    http_server& operator=(const http_server&) = delete;

    boost::asio::ip::tcp::endpoint local_endpoint() const;
    hub::hub_sender& hub();

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
};

} // namespace telvy::net
