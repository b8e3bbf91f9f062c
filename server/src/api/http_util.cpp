/*
 * Builds the JSON and empty responses shared by the API, splits a request target into decoded path
 * segments and query parameters, and reads a bearer token from the Authorization header. Every
 * response starts from base_response, which copies the request's HTTP version and keep-alive
 * setting and sets no-store caching and nosniff.
 */
#include "api/http_util.hpp"

#include "net/percent_decode.hpp"

#include <cctype>

namespace telvy::api {

namespace {
app_response base_response(const app_request& req, http::status status) {
    app_response res{status, req.version()};
    res.keep_alive(req.keep_alive());
    res.set(http::field::cache_control, "no-store");
    res.set("X-Content-Type-Options", "nosniff");
    return res;
}

} // namespace

app_response json_response(const app_request& req, http::status status, const nlohmann::json& body) {
    auto res = base_response(req, status);
    res.set(http::field::content_type, "application/json; charset=utf-8");
    // Invalid UTF-8 inside strings is replaced instead of throwing, so a message with bad bytes
    // still serializes.
    res.body() = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    res.prepare_payload();
    return res;
}

app_response error_response(const app_request& req, http::status status, const std::string& message) {
    return json_response(req, status, {{"error", message}});
}

app_response empty_response(const app_request& req, http::status status) {
    auto res = base_response(req, status);
    res.prepare_payload();
    return res;
}

// Example: "/api//x%20y?limit=5&flag" gives the segments api and "x y", and the query limit=5 and
// flag set to "".
std::optional<target_parts> split_target(std::string_view target) {
    target_parts parts;
    auto q = target.find('?');
    std::string_view path = target.substr(0, q);
    std::size_t start = 0;
    // Using <= lets the text after the last slash be read; start passes size only after that final
    // segment.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        // Empty segments from leading, doubled or trailing slashes are dropped.
        if (end > start) {
            auto segment = net::percent_decode(path.substr(start, end - start), false);
            // Any path segment or query part that fails to decode rejects the whole target.
            if (!segment)
                return std::nullopt;
            parts.segments.push_back(*segment);
        }
        start = end + 1;
    }
    if (q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        std::size_t at = 0;
        while (at <= query.size()) {
            auto end = query.find('&', at);
            if (end == std::string_view::npos)
                end = query.size();
            auto pair = query.substr(at, end - at);
            if (!pair.empty()) {
                auto eq = pair.find('=');
                auto name = net::percent_decode(pair.substr(0, eq), true);
                // A pair with no "=" becomes a name with an empty value.
                auto value = eq == std::string_view::npos ? std::optional<std::string>("")
                                                          : net::percent_decode(pair.substr(eq + 1), true);
                if (!name || !value)
                    return std::nullopt;
                // A repeated name keeps its last value.
                parts.query[*name] = *value;
            }
            at = end + 1;
        }
    }
    return parts;
}

std::string bearer_token(const app_request& req) {
    auto it = req.find(http::field::authorization);
    if (it == req.end())
        return {};
    std::string_view value(it->value().data(), it->value().size());
    constexpr std::string_view scheme = "Bearer ";
    // At least one character must follow the scheme, so "Bearer " alone gives no token.
    if (value.size() <= scheme.size())
        return {};
    // The scheme letters match case-insensitively; the space after the scheme must be a plain
    // space.
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(value[i])) !=
            std::tolower(static_cast<unsigned char>(scheme[i])))
            return {};
    auto token = value.substr(scheme.size());
    // Extra spaces around the token are trimmed, so a token made only of spaces comes back empty.
    while (!token.empty() && token.front() == ' ')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    return std::string(token);
}

} // namespace telvy::api
