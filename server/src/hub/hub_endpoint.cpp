#include "hub/hub_endpoint.hpp"

#include "net/http_session.hpp"
#include "net/responses.hpp"

namespace telvy::hub {

hub_endpoint::hub_endpoint(asio::io_context&, hub_service& service, const net::server_limits&) : m_service(service) {}

void hub_endpoint::handle(const std::shared_ptr<net::http_session>& session, net::app_request&& req) {
    session->respond(net::json_error(http::status::not_found, "the hub is not available yet", req.version(), req.keep_alive()));
}

void hub_endpoint::send(const connection_id&, const std::string&, nlohmann::json) {}

void hub_endpoint::shutdown() {}

} // namespace telvy::hub
