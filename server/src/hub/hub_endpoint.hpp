#pragma once
// Everything under /hubs/chat.
#include "hub/hub_service.hpp"
#include "net/beast.hpp"
#include "net/http_server.hpp"

#include <memory>

namespace telvy::net {
class http_session;
}

namespace telvy::hub {

class hub_endpoint : public hub_sender {
public:
    hub_endpoint(asio::io_context& io, hub_service& service, const net::server_limits& limits);

    void handle(const std::shared_ptr<net::http_session>& session, net::app_request&& req);
    void send(const connection_id& id, const std::string& target, nlohmann::json arguments) override;
    void shutdown();

private:
    hub_service& m_service;
};

} // namespace telvy::hub
