#pragma once
// The seam between the SignalR transport layer (src/hub, src/net) and the chat logic (src/chat).
// Everything here is called on the server's single I/O thread: no locks.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace telvy::hub {

using connection_id = std::string;

// Who a hub connection belongs to, as the chat logic decided from its access token.
struct principal {
    std::string user; // opaque to the transport layer, e.g. "agent:<id>" or "visitor:<id>"
};

// Outcome of a client invocation; becomes the completion message when the client awaits one.
struct invocation_result {
    bool ok = true;
    nlohmann::json result;   // completion `result` when ok (null: no result member)
    std::string error;       // completion `error` when not ok
};

// Implemented by the chat logic.
class hub_service {
public:
    virtual ~hub_service() = default;
    // nullopt refuses the connection: 401 at negotiate and at the transport request.
    virtual std::optional<principal> authenticate(const std::string& access_token) = 0;
    // After the handshake completed.
    virtual void on_connected(const connection_id& id, const principal& who) = 0;
    // Once per connection that saw on_connected, whatever ended it.
    virtual void on_disconnected(const connection_id& id) = 0;
    virtual invocation_result invoke(const connection_id& id, const std::string& target,
                                     const nlohmann::json& arguments) = 0;
};

// Implemented by the transport layer.
class hub_sender {
public:
    virtual ~hub_sender() = default;
    // Queues the invocation message {"type":1,"target":target,"arguments":arguments} for one
    // connection; an unknown or closed connection is ignored. `arguments` is a JSON array.
    virtual void send(const connection_id& id, const std::string& target, nlohmann::json arguments) = 0;
};

} // namespace telvy::hub
