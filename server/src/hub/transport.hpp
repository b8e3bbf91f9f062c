#pragma once
// How a hub connection reaches its client: WebSockets, Server-Sent Events or long polling.
#include <chrono>
#include <cstddef>
#include <string_view>

namespace telvy::hub {

enum class transport_kind { websockets, server_sent_events, long_polling };

class transport {
public:
    virtual ~transport() = default;
    virtual transport_kind kind() const = 0;
    // Queues records for the client.
    virtual void deliver(std::string_view records) = 0;
    // Bytes queued and not yet taken by the client.
    virtual std::size_t backlog() const = 0;
    // Sends what is queued, then ends the transport. The connection no longer listens to it.
    virtual void finish() = 0;
    // Ends the transport now, dropping what is queued.
    virtual void abort() = 0;
    // Called on every housekeeping round, for transports with timeouts of their own.
    virtual void tick(std::chrono::steady_clock::time_point) {}
};

} // namespace telvy::hub
