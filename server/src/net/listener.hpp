#pragma once
// Accepts TCP connections and hands each to its own http_session.
#include "net/beast.hpp"
#include "net/server_state.hpp"

#include <memory>

namespace telvy::net {

class listener : public std::enable_shared_from_this<listener> {
public:
    // Binds and listens; throws boost::system::system_error when the address is unusable.
    listener(asio::io_context& io, const tcp::endpoint& where, std::shared_ptr<const server_state> state);

    void run();
    void stop();
    tcp::endpoint local_endpoint() const;

private:
    void do_accept();
    void on_accept(beast::error_code ec, tcp::socket socket);

    tcp::acceptor m_acceptor;
    asio::steady_timer m_retry;
    std::shared_ptr<const server_state> m_state;
};

} // namespace telvy::net
