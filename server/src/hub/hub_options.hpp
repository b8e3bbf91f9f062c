#pragma once
// Timings and limits of hub connections.
#include <chrono>
#include <cstddef>

namespace telvy::hub {

struct hub_options {
    // How often pings, timeouts and cleanup are looked after.
    std::chrono::milliseconds housekeeping_interval = std::chrono::seconds(1);
    // A ping goes out when nothing else was sent for this long.
    std::chrono::milliseconds keep_alive = std::chrono::seconds(15);
    // A client that sent nothing (clients ping every 15 s) for this long is dropped.
    std::chrono::milliseconds client_timeout = std::chrono::seconds(30);
    // From choosing a transport to a completed handshake.
    std::chrono::milliseconds handshake_timeout = std::chrono::seconds(15);
    // From negotiate to the transport request.
    std::chrono::milliseconds negotiate_timeout = std::chrono::seconds(30);
    // How long a long poll is held when there is nothing to send.
    std::chrono::milliseconds poll_timeout = std::chrono::seconds(90);
    // How long a closed long-polling connection waits for the poll that collects its last records.
    std::chrono::milliseconds drain_timeout = std::chrono::seconds(5);
    // Records queued for a client that does not take them; beyond this the connection is dropped.
    std::size_t max_backlog_bytes = 1024 * 1024;
    // Largest record a client may send.
    std::size_t max_message_bytes = 1024 * 1024;
};

} // namespace telvy::hub
