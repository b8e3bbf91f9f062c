/*
 * Builds JSON answers that are never cached; json_error serializes {"error": text} with
 * nlohmann::json, which escapes quotes and control characters in the text.
 */
#include "net/responses.hpp"

#include <nlohmann/json.hpp>

namespace telvy::net {

app_response json_response(http::status status, std::string body, unsigned version, bool keep_alive) {
    app_response res{status, version};
    res.set(http::field::content_type, "application/json; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
    res.keep_alive(keep_alive);
    res.body() = std::move(body);
    // Sets Content-Length from the body.
    res.prepare_payload();
    return res;
}

app_response json_error(http::status status, std::string_view text, unsigned version, bool keep_alive) {
    return json_response(status, nlohmann::json{{"error", text}}.dump(), version, keep_alive);
}

} // namespace telvy::net
