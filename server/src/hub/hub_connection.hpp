#pragma once
// One SignalR connection from negotiate to its end: handshake, incoming records, keep-alive and
// timeouts, whatever transport carries it.
#include "hub/hub_options.hpp"
#include "hub/hub_service.hpp"
#include "hub/transport.hpp"

#include <chrono>
#include <memory>
#include <string>

namespace telvy::hub {

class hub_connection : public std::enable_shared_from_this<hub_connection> {
public:
    using clock = std::chrono::steady_clock;

    hub_connection(connection_id id, std::string token, principal who, hub_service& service,
                   const hub_options& options);

    const connection_id& id() const { return m_id; }
    const std::string& token() const { return m_token; }
    const principal& who() const { return m_who; }
    // Null until the first transport request.
    const std::shared_ptr<transport>& current_transport() const { return m_transport; }
    bool is_closed() const { return m_closed; }
    // Closed, and nothing left for the client to collect.
    bool is_finished(clock::time_point now) const;

    void attach(std::shared_ptr<transport> carrier);
    // Data from the client: records, possibly partial.
    void receive(std::string_view data);
    // An invocation from the server; ignored before the handshake and after the end.
    void send_invocation(const std::string& target, const nlohmann::json& arguments);

    // Ends the connection with a close message (an empty error closes cleanly).
    void close(std::string_view error, bool allow_reconnect);
    // The client ended it (close message, DELETE) or its transport went away.
    void end();
    // Keep-alive pings and timeouts; called on every housekeeping round.
    void tick(clock::time_point now);

private:
    void handle_record(const std::string& record);
    void deliver(std::string_view records);
    void finish(bool drop_backlog);

    connection_id m_id;
    std::string m_token;
    principal m_who;
    hub_service& m_service;
    const hub_options& m_options;
    std::shared_ptr<transport> m_transport;
    std::string m_inbound;
    bool m_handshake_done = false;
    bool m_closed = false;
    clock::time_point m_created;
    clock::time_point m_attached;
    clock::time_point m_last_received;
    clock::time_point m_last_sent;
    clock::time_point m_closed_at;
};

} // namespace telvy::hub
