/*
 * Wires the HTTP server together. The constructor starts the hub endpoint, then builds the
 * server_state shared by all sessions, whose hub route forwards requests to that endpoint, and
 * finally starts a listener that gives each connection an http_session holding that state. The
 * destructor stops accepting before it shuts the hub down.
 */
#include "net/http_server.hpp"

#include "hub/hub_endpoint.hpp"
#include "net/listener.hpp"

namespace telvy::net {

struct http_server::impl {
    std::shared_ptr<hub::hub_endpoint> hub;
    std::shared_ptr<listener> accepting;
};

http_server::http_server(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& where, app_handler app,
                         hub::hub_service& hub, server_limits limits)
    : m_impl(std::make_unique<impl>()) {
    hub::hub_options hub_options;
    // Hub messages are bounded by the same limit as HTTP request bodies.
    hub_options.max_message_bytes = limits.max_body_bytes;
    m_impl->hub = std::make_shared<hub::hub_endpoint>(io, hub, hub_options);
    m_impl->hub->start();
    auto state = std::make_shared<server_state>();
    state->app = std::move(app);
    state->limits = limits;
    // The route holds only a weak pointer, so sessions that still hold the state after the hub
    // endpoint is gone drop hub requests instead of keeping the endpoint alive.
    state->hub = [endpoint = std::weak_ptr(m_impl->hub)](const std::shared_ptr<http_session>& session,
                                                          app_request&& req) {
        if (auto alive = endpoint.lock())
            alive->handle(session, std::move(req));
    };
    m_impl->accepting = std::make_shared<listener>(io, where, std::move(state));
    m_impl->accepting->run();
}

http_server::~http_server() {
    m_impl->accepting->stop();
    m_impl->hub->shutdown();
}

boost::asio::ip::tcp::endpoint http_server::local_endpoint() const { return m_impl->accepting->local_endpoint(); }

hub::hub_sender& http_server::hub() { return *m_impl->hub; }

} // namespace telvy::net
