#pragma once
// Reading what a hub request names: path, query parameters, access token.
#include "net/http_server.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace telvy::hub {

std::string_view path_of(std::string_view target);
// The first value of a query parameter, percent-decoded; nullopt when absent or badly encoded.
std::optional<std::string> query_parameter(std::string_view target, std::string_view name);
// From the access_token query parameter (browsers cannot set headers on WebSockets and
// EventSource), else from "Authorization: Bearer". Empty when there is none.
std::string access_token_of(const net::app_request& req);

} // namespace telvy::hub
