/*
 * Serves the SignalR hub over HTTP. A POST to /hubs/chat/negotiate authenticates the access token
 * and creates a hub_connection. Requests to /hubs/chat carry that connection's token in the id
 * parameter and open or use its transport: a WebSocket, a server-sent event stream or long
 * polling. Connections sit in two maps, by connection id for server invocations and by token for
 * client requests. A repeating timer ticks them and forgets those that are finished.
 */
#include "hub/hub_endpoint.hpp"

#include "hub/long_polling_transport.hpp"
#include "hub/negotiate.hpp"
#include "hub/random_token.hpp"
#include "hub/request_target.hpp"
#include "hub/sse_transport.hpp"
#include "hub/websocket_transport.hpp"
#include "net/http_session.hpp"
#include "net/responses.hpp"

namespace telvy::hub {
namespace {

using session_ptr = std::shared_ptr<net::http_session>;

// Sends a JSON error; a 401 also carries WWW-Authenticate: Bearer, the scheme of the access token.
void answer(const session_ptr& session, const net::app_request& req, http::status status, std::string_view error) {
    auto res = net::json_error(status, error, req.version(), req.keep_alive());
    if (status == http::status::unauthorized)
        res.set(http::field::www_authenticate, "Bearer");
    session->respond(std::move(res));
}

// The empty reply to data POSTs and DELETEs; no-store keeps browsers and proxies from caching it.
void answer_empty(const session_ptr& session, http::status status) {
    net::app_response res{status, 11};
    res.set(http::field::cache_control, "no-store");
    session->respond(std::move(res));
}

bool wants_event_stream(const net::app_request& req) {
    auto accept = req[http::field::accept];
    return std::string_view(accept.data(), accept.size()).find("text/event-stream") != std::string_view::npos;
}

// Transport callbacks hold the connection only weakly, so they do not keep it alive after forget
// drops it from the maps.
std::weak_ptr<hub_connection> weak(const std::shared_ptr<hub_connection>& connection) { return connection; }

} // namespace

hub_endpoint::hub_endpoint(asio::io_context& io, hub_service& service, hub_options options)
    : m_timer(io), m_service(service), m_options(options) {}

void hub_endpoint::start() { schedule_tick(); }

// Cancelling makes the pending wait finish with an error, which stops the tick chain. Aborting
// discards whatever each transport still had queued.
void hub_endpoint::shutdown() {
    m_timer.cancel();
    for (auto& [token, connection] : m_by_token)
        if (const auto& carrier = connection->current_transport())
            carrier->abort();
    m_by_token.clear();
    m_by_id.clear();
}

// An id with no listed connection is ignored.
void hub_endpoint::send(const connection_id& id, const std::string& target, nlohmann::json arguments) {
    if (auto found = m_by_id.find(id); found != m_by_id.end())
        found->second->send_invocation(target, arguments);
}

void hub_endpoint::handle(const session_ptr& session, net::app_request&& req) {
    // The widget runs on other sites' pages. Access rides on tokens, never on cookies, so any origin
    // may read the answers.
    if (auto origin = req.find(http::field::origin); origin != req.end()) {
        // Echoing the origin with credentials allowed lets pages on any site read the answers.
        // Vary: Origin keeps shared caches from serving one origin's answer to another.
        session->add_answer_field(http::field::access_control_allow_origin, std::string(origin->value()));
        session->add_answer_field(http::field::access_control_allow_credentials, "true");
        session->add_answer_field(http::field::vary, "Origin");
    }
    // Preflights are answered before routing, for every path, with 204 and a cache lifetime of 600
    // seconds.
    if (req.method() == http::verb::options) {
        net::app_response res{http::status::no_content, req.version()};
        res.set(http::field::access_control_allow_methods, "GET, POST, DELETE, OPTIONS");
        res.set(http::field::access_control_allow_headers,
                "authorization, content-type, x-requested-with, x-signalr-user-agent");
        res.set(http::field::access_control_max_age, "600");
        res.keep_alive(req.keep_alive());
        return session->respond(std::move(res));
    }

    std::string_view target(req.target().data(), req.target().size());
    auto path = path_of(target);
    if (path == "/hubs/chat/negotiate")
        return negotiate(session, req);
    if (path == "/hubs/chat")
        return transport_request(session, std::move(req));
    answer(session, req, http::status::not_found, "not found");
}

void hub_endpoint::negotiate(const session_ptr& session, const net::app_request& req) {
    if (req.method() != http::verb::post)
        return answer(session, req, http::status::method_not_allowed, "negotiate takes a POST");
    auto token = access_token_of(req);
    auto who = token.empty() ? std::nullopt : m_service.authenticate(token);
    if (!who)
        return answer(session, req, http::status::unauthorized, "a valid access token is required");

    // The first random value becomes the connection id used by send. The second becomes the token
    // that later requests pass as id. Both maps hold the same shared object.
    auto connection = std::make_shared<hub_connection>(random_token(16), random_token(32), std::move(*who),
                                                       m_service, m_options);
    m_by_token.emplace(connection->token(), connection);
    m_by_id.emplace(connection->id(), connection);
    session->respond(net::json_response(http::status::ok, negotiate_response(connection->id(), connection->token()),
                                        req.version(), req.keep_alive()));
}

void hub_endpoint::transport_request(const session_ptr& session, net::app_request&& req) {
    std::string_view target(req.target().data(), req.target().size());
    auto token = query_parameter(target, "id");
    if (!token || token->empty())
        return answer(session, req, http::status::bad_request, "a connection id is required");
    auto found = m_by_token.find(*token);
    if (found == m_by_token.end())
        return answer(session, req, http::status::not_found, "no connection with that id");
    auto connection = found->second;

    // Each transport request authenticates again and must come from the user who negotiated, so
    // knowing a connection token is not enough on its own.
    auto access_token = access_token_of(req);
    auto who = access_token.empty() ? std::nullopt : m_service.authenticate(access_token);
    if (!who)
        return answer(session, req, http::status::unauthorized, "a valid access token is required");
    if (who->user != connection->who().user)
        return answer(session, req, http::status::forbidden, "the connection belongs to someone else");

    const auto& carrier = connection->current_transport();
    const bool polling = carrier && carrier->kind() == transport_kind::long_polling;
    switch (req.method()) {
    case http::verb::get:
        // A WebSocket or event stream can be opened only on an open connection with no transport
        // yet; a second attempt gets 409.
        if (websocket::is_upgrade(req) || wants_event_stream(req)) {
            if (connection->is_closed())
                return answer(session, req, http::status::not_found, "no connection with that id");
            if (carrier)
                return answer(session, req, http::status::conflict, "the connection already has a transport");
            if (websocket::is_upgrade(req))
                return open_websocket(session, req, connection);
            return open_event_stream(session, connection);
        }
        if (carrier && !polling)
            return answer(session, req, http::status::bad_request, "the connection does not use long polling");
        // A plain GET is a long poll. It is refused when another transport is in use; on a closed
        // connection it is refused only if no transport was ever attached, so a closed polling
        // connection can still be drained.
        if (!carrier && connection->is_closed())
            return answer(session, req, http::status::not_found, "no connection with that id");
        return poll(session, connection);
    case http::verb::post:
        if (connection->is_closed())
            return answer(session, req, http::status::not_found, "no connection with that id");
        if (!carrier)
            return answer(session, req, http::status::bad_request, "the connection has no transport yet");
        // Data POSTs feed event stream and long polling connections; a WebSocket client sends over
        // its socket.
        if (carrier->kind() == transport_kind::websockets)
            return answer(session, req, http::status::method_not_allowed, "a WebSocket connection sends over the socket");
        connection->receive(req.body());
        return answer_empty(session, http::status::ok);
    case http::verb::delete_:
        // DELETE ends only long polling connections and is answered with 202.
        if (!polling)
            return answer(session, req, http::status::bad_request, "only long polling connections are ended by DELETE");
        connection->end();
        return answer_empty(session, http::status::accepted);
    default:
        return answer(session, req, http::status::method_not_allowed, "method not allowed");
    }
}

void hub_endpoint::open_websocket(const session_ptr& session, const net::app_request& req,
                                  const std::shared_ptr<hub_connection>& connection) {
    // The socket is taken from the HTTP session; the websocket transport then reports incoming
    // data and loss through the callbacks.
    auto socket = std::make_shared<websocket_transport>(session->release_socket(), m_options.max_message_bytes);
    connection->attach(socket);
    socket->run(req, {
                         .on_data =
                             [connection = weak(connection)](std::string_view data) {
                                 if (auto alive = connection.lock())
                                     alive->receive(data);
                             },
                         .on_lost =
                             [connection = weak(connection)] {
                                 if (auto alive = connection.lock())
                                     alive->end();
                             },
                     });
}

void hub_endpoint::open_event_stream(const session_ptr& session, const std::shared_ptr<hub_connection>& connection) {
    connection->attach(std::make_shared<sse_transport>(session, [connection = weak(connection)] {
        if (auto alive = connection.lock())
            alive->end();
    }));
}

void hub_endpoint::poll(const session_ptr& session, const std::shared_ptr<hub_connection>& connection) {
    if (!connection->current_transport())
        connection->attach(std::make_shared<long_polling_transport>(m_options));
    std::static_pointer_cast<long_polling_transport>(connection->current_transport())->poll(session);
}

void hub_endpoint::schedule_tick() {
    m_timer.expires_after(m_options.housekeeping_interval);
    // The timer holds the endpoint weakly, so a destroyed endpoint, like a cancelled wait, ends
    // the chain of rounds.
    m_timer.async_wait([self = weak_from_this()](beast::error_code ec) {
        auto alive = self.lock();
        if (ec || !alive)
            return;
        alive->tick();
        alive->schedule_tick();
    });
}

void hub_endpoint::tick() {
    auto now = hub_connection::clock::now();
    std::vector<std::shared_ptr<hub_connection>> connections;
    // Connections are copied out first because forget erases from m_by_token, which would break
    // iteration over the map.
    connections.reserve(m_by_token.size());
    for (const auto& [token, connection] : m_by_token)
        connections.push_back(connection);
    for (const auto& connection : connections) {
        connection->tick(now);
        if (connection->is_finished(now))
            forget(*connection);
    }
}

void hub_endpoint::forget(const hub_connection& connection) {
    m_by_id.erase(connection.id());
    m_by_token.erase(connection.token());
}

} // namespace telvy::hub
