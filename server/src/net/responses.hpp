#pragma once
// Small builders for the answers the transport layer gives itself.
#include "net/http_server.hpp"

#include <string_view>

namespace telvy::net {

// {"error": text} with the given status, matching the request's version and keep-alive.
app_response json_error(http::status status, std::string_view text, unsigned version = 11, bool keep_alive = true);

app_response json_response(http::status status, std::string body, unsigned version, bool keep_alive);

} // namespace telvy::net
