/*
 * Drives one hub connection through its whole life. The endpoint creates it at negotiate, attaches
 * a transport, feeds it client bytes through receive and calls tick on each housekeeping round.
 * Bytes are buffered until protocol::take_records yields whole records. The first record must be
 * the handshake; after that, invocations go to hub_service and their results go back over the
 * transport. Every ending passes through finish, which runs once, shuts the transport and reports
 * on_disconnected only if on_connected was reported.
 */
#include "hub/hub_connection.hpp"

#include "hub/hub_protocol.hpp"

#include <iostream>

namespace telvy::hub {

hub_connection::hub_connection(connection_id id, std::string token, principal who, hub_service& service,
                               const hub_options& options)
    : m_id(std::move(id)), m_token(std::move(token)), m_who(std::move(who)), m_service(service),
      m_options(options), m_created(clock::now()) {}

bool hub_connection::is_finished(clock::time_point now) const {
    if (!m_closed)
        return false;
    // A closed connection stays listed until its transport has nothing queued or drain_timeout has
    // passed since closing, so a polling client can still collect the close record.
    return !m_transport || m_transport->backlog() == 0 || now - m_closed_at >= m_options.drain_timeout;
}

void hub_connection::attach(std::shared_ptr<transport> carrier) {
    m_transport = std::move(carrier);
    m_attached = m_last_received = m_last_sent = clock::now();
}

void hub_connection::receive(std::string_view data) {
    if (m_closed)
        return;
    auto keep_alive = shared_from_this(); // the service may end this connection while it runs
    m_last_received = clock::now();
    m_inbound += data;
    for (const auto& record : protocol::take_records(m_inbound)) {
        handle_record(record);
        if (m_closed)
            return;
    }
    // What is still buffered after the loop is an incomplete record. Once it exceeds
    // max_message_bytes the connection closes rather than buffering without limit.
    if (m_inbound.size() > m_options.max_message_bytes)
        close("The message is too large.", false);
}

void hub_connection::handle_record(const std::string& record) {
    if (!m_handshake_done) {
        auto outcome = protocol::answer_handshake(record);
        deliver(outcome.response);
        // The handshake response goes out before a refusal ends the connection, so the client
        // learns why; no close record follows.
        if (!outcome.ok)
            return finish(false);
        m_handshake_done = true;
        m_service.on_connected(m_id, m_who);
        return;
    }

    protocol::client_message message;
    try {
        message = protocol::parse_message(record);
    } catch (const protocol::protocol_error& e) {
        return close(std::string("Connection closed with an error. ") + e.what(), false);
    }

    if (auto* call = std::get_if<protocol::invocation>(&message)) {
        invocation_result result;
        try {
            result = m_service.invoke(m_id, call->target, call->arguments);
        } catch (const std::exception& e) {
            std::cerr << "hub method " << call->target << " failed: " << e.what() << '\n';
            result = {false, nullptr, "An unexpected error occurred invoking '" + call->target + "' on the server."};
        }
        // Completions go only to invocations that carry an id, and not once the service has closed
        // the connection during the call.
        if (call->invocation_id && !m_closed)
            deliver(protocol::completion_record(*call->invocation_id, result));
    } else if (auto* refusal = std::get_if<protocol::refused>(&message)) {
        if (refusal->invocation_id)
            deliver(protocol::completion_error_record(*refusal->invocation_id, refusal->reason));
    } else if (std::holds_alternative<protocol::close_request>(message)) {
        end();
    }
}

void hub_connection::send_invocation(const std::string& target, const nlohmann::json& arguments) {
    if (m_closed || !m_handshake_done)
        return;
    deliver(protocol::invocation_record(target, arguments));
}

void hub_connection::deliver(std::string_view records) {
    m_transport->deliver(records);
    m_last_sent = clock::now();
    // A client whose unsent backlog passes max_backlog_bytes is aborted, and what is queued for it
    // is discarded.
    if (m_transport->backlog() > m_options.max_backlog_bytes) {
        std::cerr << "hub connection " << m_id << " dropped: its client does not keep up\n";
        finish(true);
    }
}

void hub_connection::close(std::string_view error, bool allow_reconnect) {
    if (m_closed)
        return;
    if (m_transport && m_handshake_done)
        m_transport->deliver(protocol::close_record(error, allow_reconnect));
    finish(false);
}

void hub_connection::end() { finish(false); }

void hub_connection::finish(bool drop_backlog) {
    if (m_closed)
        return;
    m_closed = true;
    m_closed_at = clock::now();
    if (m_transport) {
        if (drop_backlog)
            m_transport->abort();
        else
            m_transport->finish();
    }
    // Pairs with on_connected, so the service hears of a disconnect only for connections it was
    // told about.
    if (m_handshake_done)
        m_service.on_disconnected(m_id);
}

void hub_connection::tick(clock::time_point now) {
    if (m_closed)
        return;
    if (!m_transport) {
        if (now - m_created >= m_options.negotiate_timeout)
            finish(false);
        return;
    }
    m_transport->tick(now);
    if (!m_handshake_done) {
        if (now - m_attached >= m_options.handshake_timeout)
            finish(false);
        return;
    }
    // A client timeout closes with allow_reconnect set. Every deliver resets m_last_sent, so a
    // ping goes out only after a full keep_alive interval with nothing sent.
    if (now - m_last_received >= m_options.client_timeout)
        return close("Server timeout elapsed without receiving a message from the client.", true);
    if (now - m_last_sent >= m_options.keep_alive)
        deliver(protocol::ping_record());
}

} // namespace telvy::hub
