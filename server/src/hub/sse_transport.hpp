#pragma once
// Server-Sent Events: one long chunked answer carrying each batch of records as a `data:` event.
#include "hub/transport.hpp"

#include <functional>
#include <memory>

namespace telvy::net {
class http_session;
}

namespace telvy::hub {

class sse_transport : public transport {
public:
    // Starts the event stream on the session; on_lost runs when the client goes away.
    sse_transport(std::shared_ptr<net::http_session> session, std::function<void()> on_lost);

    transport_kind kind() const override { return transport_kind::server_sent_events; }
    void deliver(std::string_view records) override;
    std::size_t backlog() const override;
    void finish() override;
    void abort() override;

private:
    std::shared_ptr<net::http_session> m_session;
};

} // namespace telvy::hub
