#pragma once
// What every HTTP session of one server shares: where requests go and the limits they obey.
#include "net/http_server.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace telvy::net {

class http_session;

// Takes over a request under /hubs/chat; answers it through the session, now or later.
using hub_request_handler = std::function<void(const std::shared_ptr<http_session>&, app_request&&)>;

struct server_state {
    app_handler app;
    hub_request_handler hub;
    server_limits limits;
    std::size_t max_header_bytes = 16 * 1024;
    std::chrono::seconds write_timeout{30};
};

} // namespace telvy::net
