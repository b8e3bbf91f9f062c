/*
 * Serializes the negotiate version 1 answer, offering all three transports with the id and token
 * the caller chose.
 */
#include "hub/negotiate.hpp"

#include <nlohmann/json.hpp>

namespace telvy::hub {

std::string negotiate_response(const std::string& connection_id, const std::string& connection_token) {
    using json = nlohmann::json;
    return json{
        {"connectionId", connection_id},
        {"connectionToken", connection_token},
        {"negotiateVersion", 1},
        {"availableTransports",
         json::array({
             {{"transport", "WebSockets"}, {"transferFormats", {"Text", "Binary"}}},
             {{"transport", "ServerSentEvents"}, {"transferFormats", {"Text"}}},
             {{"transport", "LongPolling"}, {"transferFormats", {"Text", "Binary"}}},
         })},
    }
        .dump();
}

} // namespace telvy::hub
