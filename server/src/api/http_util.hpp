#pragma once
// Small pieces of HTTP handling shared by the REST routes and the static files.
#include "net/http_server.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::api {

using net::app_request;
using net::app_response;
namespace http = net::http;

app_response json_response(const app_request& req, http::status status, const nlohmann::json& body);
app_response error_response(const app_request& req, http::status status, const std::string& message);
app_response empty_response(const app_request& req, http::status status);

struct target_parts {
    std::vector<std::string> segments; // decoded path segments, without empty ones
    std::map<std::string, std::string> query;
};
// nullopt for a target that cannot be decoded.
std::optional<target_parts> split_target(std::string_view target);

// The token of an "Authorization: Bearer ..." header, or "".
std::string bearer_token(const app_request& req);

} // namespace telvy::api
