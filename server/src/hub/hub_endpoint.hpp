#pragma once
// Everything under /hubs/chat: negotiate, the three transports, the table of live connections and
// their periodic housekeeping. Also the way the chat logic sends to a connection.
#include "hub/hub_connection.hpp"
#include "hub/hub_options.hpp"
#include "hub/hub_service.hpp"
#include "net/beast.hpp"
#include "net/http_server.hpp"

#include <memory>
#include <unordered_map>

namespace telvy::net {
class http_session;
}

namespace telvy::hub {

class hub_endpoint : public hub_sender, public std::enable_shared_from_this<hub_endpoint> {
public:
    hub_endpoint(asio::io_context& io, hub_service& service, hub_options options);

    // Starts the housekeeping timer.
    void start();
    // Ends every connection without calling the service (the server is going away).
    void shutdown();

    void handle(const std::shared_ptr<net::http_session>& session, net::app_request&& req);
    void send(const connection_id& id, const std::string& target, nlohmann::json arguments) override;

private:
    void negotiate(const std::shared_ptr<net::http_session>& session, const net::app_request& req);
    void transport_request(const std::shared_ptr<net::http_session>& session, net::app_request&& req);
    void open_websocket(const std::shared_ptr<net::http_session>& session, const net::app_request& req,
                        const std::shared_ptr<hub_connection>& connection);
    void open_event_stream(const std::shared_ptr<net::http_session>& session,
                           const std::shared_ptr<hub_connection>& connection);
    void poll(const std::shared_ptr<net::http_session>& session, const std::shared_ptr<hub_connection>& connection);

    void schedule_tick();
    void tick();
    void forget(const hub_connection& connection);

    asio::steady_timer m_timer;
    hub_service& m_service;
    hub_options m_options;
    std::unordered_map<std::string, std::shared_ptr<hub_connection>> m_by_token;
    std::unordered_map<connection_id, std::shared_ptr<hub_connection>> m_by_id;
};

} // namespace telvy::hub
