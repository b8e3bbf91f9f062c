#pragma once
#include <string>

namespace telvy::hub {

// The answer to POST /hubs/chat/negotiate?negotiateVersion=1.
std::string negotiate_response(const std::string& connection_id, const std::string& connection_token);

} // namespace telvy::hub
