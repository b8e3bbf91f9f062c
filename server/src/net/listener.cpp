/*
 * Accepts TCP connections in a loop. For each one it creates an http_session that shares the
 * server state, starts it, and then accepts the next connection. The constructor binds and listens
 * synchronously, so address errors are thrown there. stop closes the acceptor and cancels the
 * retry timer, and this ends the loop.
 */
#include "net/listener.hpp"

#include "net/http_session.hpp"

#include <iostream>

namespace telvy::net {

listener::listener(asio::io_context& io, const tcp::endpoint& where, std::shared_ptr<const server_state> state)
    : m_acceptor(io), m_retry(io), m_state(std::move(state)) {
    m_acceptor.open(where.protocol());
    // Allows the port to be bound again right after a restart, while old connections are still in
    // TIME_WAIT.
    m_acceptor.set_option(asio::socket_base::reuse_address(true));
    m_acceptor.bind(where);
    m_acceptor.listen(asio::socket_base::max_listen_connections);
}

void listener::run() { do_accept(); }

void listener::stop() {
    beast::error_code ignored;
    m_acceptor.close(ignored);
    m_retry.cancel();
}

tcp::endpoint listener::local_endpoint() const { return m_acceptor.local_endpoint(); }

void listener::do_accept() {
    m_acceptor.async_accept(beast::bind_front_handler(&listener::on_accept, shared_from_this()));
}

void listener::on_accept(beast::error_code ec, tcp::socket socket) {
    // After stop, the pending accept completes as aborted or finds the acceptor closed. Returning
    // here ends the loop and releases the listener's reference to itself.
    if (ec == asio::error::operation_aborted || !m_acceptor.is_open())
        return;
    if (ec) {
        // Typically out of file descriptors: wait a moment instead of spinning.
        std::cerr << "accept: " << ec.message() << '\n';
        // Other accept errors are retried after 100 ms instead of ending the loop.
        m_retry.expires_after(std::chrono::milliseconds(100));
        m_retry.async_wait([self = shared_from_this()](beast::error_code wait_ec) {
            if (!wait_ec)
                self->do_accept();
        });
        return;
    }
    std::make_shared<http_session>(std::move(socket), m_state)->run();
    do_accept();
}

} // namespace telvy::net
