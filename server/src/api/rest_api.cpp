/*
 * Holds the REST route table and runs each request through it. The constructor registers every
 * route as a method, a path pattern, the access it needs and a function. dispatch matches the
 * decoded segments against the patterns in registration order. When a route needs a session,
 * dispatch resolves the bearer token into an agent or visitor session, then runs the route with a
 * call object that carries the request, the captured parameters and the session. handle turns a
 * thrown api_error into a JSON error with its status, turns any other exception into a logged 500,
 * and adds cross-origin headers on widget paths.
 */
#include "api/rest_api.hpp"

#include "chat/api_error.hpp"

#include <iostream>

namespace telvy::api {

using chat::api_error;
using nlohmann::json;

// A call is built per request; its references point at the request, context and target owned by
// the caller and are valid only while the route runs.
struct rest_api::call {
    const app_request& req;
    const net::request_context& context;
    const target_parts& target;
    std::vector<std::string> params;
    std::optional<chat::agent_session> agent;
    std::optional<chat::visitor_session> visitor;

    // An empty body and unparsable JSON both throw bad_request, which handle turns into an error
    // response. parse runs with exceptions off, so it returns a discarded value instead of
    // throwing.
    json body() const {
        if (req.body().empty())
            throw chat::bad_request("요청 본문이 필요합니다");
        json parsed = json::parse(req.body(), nullptr, false);
        if (parsed.is_discarded())
            throw chat::bad_request("JSON 형식이 올바르지 않습니다");
        return parsed;
    }
    std::string header(http::field name) const {
        auto it = req.find(name);
        return it == req.end() ? std::string() : std::string(it->value());
    }
    // Widget calls pass the client IP and the Origin header to the chat service.
    chat::visitor_origin origin() const { return {context.remote_ip, header(http::field::origin)}; }
    app_response ok(const json& value, http::status status = http::status::ok) const {
        return json_response(req, status, value);
    }
    app_response created(const json& value) const { return json_response(req, http::status::created, value); }
    app_response no_content() const { return empty_response(req, http::status::no_content); }
};

namespace {
// Bodies larger than 1 MiB are refused before any route runs.
constexpr std::size_t max_body_bytes = 1024 * 1024;
constexpr int default_page = 30;
// Larger limits are clamped to this value, not rejected.
constexpr int max_page = 1000;

// Turns "/api/agent/macros/{}" into api, agent, macros and {}. Starting at 1 skips the leading
// slash, so every pattern must begin with one.
std::vector<std::string> pattern(std::string_view path) {
    std::vector<std::string> out;
    std::size_t at = 1;
    while (at < path.size()) {
        auto end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        out.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Segment counts must match exactly, so "{}" always stands for exactly one segment.
bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& segments,
             std::vector<std::string>& params) {
    if (pattern.size() != segments.size())
        return false;
    params.clear();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == "{}")
            params.push_back(segments[i]);
        else if (pattern[i] != segments[i])
            return false;
    }
    return true;
}

// Example: a missing or empty limit gives 30, "50" gives 50, "5000" gives 1000, and "0", "-1" or
// "12abc" throw. Text longer than nine digits is refused before stoi, so the conversion cannot
// overflow an int.
int page_limit(const target_parts& target) {
    auto it = target.query.find("limit");
    if (it == target.query.end() || it->second.empty())
        return default_page;
    const auto& text = it->second;
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        throw chat::bad_request("'limit'은 양의 정수여야 합니다");
    int limit = std::stoi(text);
    if (limit < 1)
        throw chat::bad_request("'limit'은 양의 정수여야 합니다");
    return std::min(limit, max_page);
}

// An empty "before" means no cursor; any other value must parse as a timestamp or the request
// throws bad_request.
std::optional<chat::micros> page_cursor(const target_parts& target) {
    auto it = target.query.find("before");
    if (it == target.query.end() || it->second.empty())
        return std::nullopt;
    auto t = chat::parse_timestamp(it->second);
    if (!t)
        throw chat::bad_request("'before'는 ISO 8601 시각이어야 합니다");
    return t;
}

// True for /api/widget/..., because the first segment is already "api" by the time rest_api runs.
bool is_widget_path(const target_parts& target) {
    return target.segments.size() >= 2 && target.segments[1] == "widget";
}

// Echoes the caller's Origin instead of a wildcard, and Vary: Origin keeps caches from reusing one
// origin's headers for another. Requests without an Origin get no CORS headers, and a preflight
// answer may be cached for 600 seconds.
void allow_cross_origin(const app_request& req, app_response& res) {
    auto origin = req.find(http::field::origin);
    if (origin == req.end())
        return;
    res.set(http::field::access_control_allow_origin, origin->value());
    res.set(http::field::vary, "Origin");
    res.set(http::field::access_control_allow_headers, "authorization, content-type");
    res.set(http::field::access_control_allow_methods, "GET, POST, PUT, OPTIONS");
    res.set(http::field::access_control_max_age, "600");
}
} // namespace

rest_api::rest_api(chat::chat_service& chat) : m_chat(chat) {
    using V = http::verb;
    auto& c = m_chat;
    // Routes are tried in the order they are added, and the first with a matching pattern and
    // method wins.
    auto add = [this](V method, std::string_view path, access who, std::function<app_response(call&)> run) {
        m_routes.push_back({method, pattern(path), who, std::move(run)});
    };

    // Sign-up and login need no token. The agent routes below dereference k.agent, which dispatch
    // fills before running them.
    add(V::post, "/api/auth/signup", access::anyone, [&c](call& k) { return k.created(c.signup(k.body())); });
    add(V::post, "/api/auth/login", access::anyone, [&c](call& k) { return k.ok(c.login(k.body())); });

    add(V::get, "/api/agent/conversations", access::agent, [&c](call& k) {
        return k.ok(c.list_conversations(*k.agent, page_cursor(k.target), page_limit(k.target)));
    });
    add(V::get, "/api/agent/conversations/{}", access::agent,
        [&c](call& k) { return k.ok(c.conversation_detail(*k.agent, k.params[0])); });
    add(V::post, "/api/agent/conversations/{}/claim", access::agent,
        [&c](call& k) { return k.ok(c.claim(*k.agent, k.params[0])); });
    add(V::get, "/api/agent/visitors/{}", access::agent,
        [&c](call& k) { return k.ok(c.visitor_detail(*k.agent, k.params[0])); });
    add(V::post, "/api/agent/visitors/{}/notes", access::agent,
        [&c](call& k) { return k.created(c.add_note(*k.agent, k.params[0], k.body())); });

    add(V::get, "/api/agent/macros", access::agent, [&c](call& k) { return k.ok(c.list_macros(*k.agent)); });
    add(V::post, "/api/agent/macros", access::agent,
        [&c](call& k) { return k.created(c.create_macro(*k.agent, k.body())); });
    add(V::put, "/api/agent/macros/{}", access::agent,
        [&c](call& k) { return k.ok(c.update_macro(*k.agent, k.params[0], k.body())); });
    add(V::delete_, "/api/agent/macros/{}", access::agent, [&c](call& k) {
        c.remove_macro(*k.agent, k.params[0]);
        return k.no_content();
    });

    add(V::get, "/api/agent/sites", access::agent, [&c](call& k) { return k.ok(c.list_sites(*k.agent)); });
    add(V::get, "/api/agent/sites/{}", access::agent,
        [&c](call& k) { return k.ok(c.site(*k.agent, k.params[0])); });
    add(V::put, "/api/agent/sites/{}", access::agent,
        [&c](call& k) { return k.ok(c.upsert_site(*k.agent, k.params[0], k.body())); });
    add(V::delete_, "/api/agent/sites/{}", access::agent, [&c](call& k) {
        c.remove_site(*k.agent, k.params[0]);
        return k.no_content();
    });

    add(V::get, "/api/agent/agents", access::agent, [&c](call& k) { return k.ok(c.list_agents(*k.agent)); });
    add(V::post, "/api/agent/agents", access::agent,
        [&c](call& k) { return k.created(c.create_agent(*k.agent, k.body())); });
    add(V::put, "/api/agent/agents/{}", access::agent,
        [&c](call& k) { return k.ok(c.update_agent(*k.agent, k.params[0], k.body())); });
    add(V::delete_, "/api/agent/agents/{}", access::agent, [&c](call& k) {
        c.remove_agent(*k.agent, k.params[0]);
        return k.no_content();
    });

    add(V::get, "/api/agent/blacklist", access::agent,
        [&c](call& k) { return k.ok(c.list_blacklist(*k.agent)); });
    add(V::post, "/api/agent/blacklist", access::agent,
        [&c](call& k) { return k.created(c.add_blacklist(*k.agent, k.body())); });
    add(V::delete_, "/api/agent/blacklist/{}", access::agent, [&c](call& k) {
        c.remove_blacklist(*k.agent, k.params[0]);
        return k.no_content();
    });

    add(V::get, "/api/workspace", access::agent, [&c](call& k) { return k.ok(c.workspace(*k.agent)); });
    add(V::put, "/api/workspace", access::agent,
        [&c](call& k) { return k.ok(c.update_workspace(*k.agent, k.body())); });
    add(V::get, "/api/agent/settings/hours", access::agent,
        [&c](call& k) { return k.ok(c.business_hours(*k.agent)); });
    add(V::put, "/api/agent/settings/hours", access::agent,
        [&c](call& k) { return k.ok(c.update_business_hours(*k.agent, k.body())); });

    // licenseKey comes from the query string and must not be empty.
    add(V::get, "/api/widget/config", access::anyone, [&c](call& k) {
        auto key = k.target.query.find("licenseKey");
        if (key == k.target.query.end() || key->second.empty())
            throw chat::bad_request("'licenseKey'가 필요합니다");
        return k.ok(c.widget_config(key->second, k.origin()));
    });
    add(V::post, "/api/widget/visitors", access::anyone,
        [&c](call& k) { return k.created(c.start_visitor(k.body(), k.origin())); });
    // Visitor routes dereference k.visitor, which dispatch fills from the bearer token.
    add(V::post, "/api/widget/messages", access::visitor,
        [&c](call& k) { return k.created(c.visitor_post_message(*k.visitor, k.body(), k.origin())); });
    add(V::get, "/api/widget/messages", access::visitor,
        [&c](call& k) { return k.ok(c.visitor_messages(*k.visitor)); });
    add(V::put, "/api/widget/draft", access::visitor, [&c](call& k) {
        c.visitor_draft(*k.visitor, k.body());
        return k.no_content();
    });
    add(V::put, "/api/widget/typing", access::visitor, [&c](call& k) {
        c.visitor_typing(*k.visitor, k.body());
        return k.no_content();
    });
    add(V::put, "/api/widget/visitor", access::visitor, [&c](call& k) {
        c.update_visitor(*k.visitor, k.body());
        return k.no_content();
    });
}

app_response rest_api::handle(const app_request& req, const net::request_context& context,
                              const target_parts& target) {
    app_response res;
    try {
        // dispatch can throw from a route, from body parsing or from a token that fails; both
        // catch clauses turn these into responses, so no exception leaves handle.
        res = dispatch(req, context, target);
    } catch (const api_error& e) {
        res = error_response(req, static_cast<http::status>(e.status), e.what());
    } catch (const std::exception& e) {
        // Only the method and first segment are logged, not the full path or body.
        std::cerr << "telvy-server: " << req.method_string() << " /"
                  << (target.segments.empty() ? "" : target.segments[0]) << "/... failed: " << e.what()
                  << '\n';
        res = error_response(req, http::status::internal_server_error, "서버 오류가 발생했습니다");
    }
    // Error responses on widget paths also get CORS headers, so cross-origin widget callers can
    // read them.
    if (is_widget_path(target))
        allow_cross_origin(req, res);
    return res;
}

app_response rest_api::dispatch(const app_request& req, const net::request_context& context,
                                const target_parts& target) {
    // A preflight OPTIONS on a widget path is answered before the size check and route lookup, and
    // needs no token, since no OPTIONS route is registered.
    if (req.method() == http::verb::options && is_widget_path(target))
        return empty_response(req, http::status::no_content);
    if (req.body().size() > max_body_bytes)
        return error_response(req, http::status::payload_too_large, "요청 본문이 너무 큽니다");
    // Both sessions start empty and are filled only for routes that need them.
    call k{req, context, target, {}, std::nullopt, std::nullopt};
    const route* found = nullptr;
    std::string allowed;
    for (const auto& r : m_routes) {
        if (!matches(r.pattern, target.segments, k.params))
            continue;
        // The methods of all matching patterns are collected so that a known path gets a 405.
        // Example: a POST to /api/workspace matches the GET and PUT routes and gets Allow: GET,
        // PUT.
        allowed += (allowed.empty() ? "" : ", ") + std::string(http::to_string(r.method));
        if (r.method == req.method()) {
            found = &r;
            break;
        }
    }
    if (!found) {
        // No matching pattern at all means a 404.
        if (allowed.empty())
            return error_response(req, http::status::not_found, "찾을 수 없는 API입니다");
        auto res = error_response(req, http::status::method_not_allowed, "허용되지 않는 메서드입니다");
        res.set(http::field::allow, allowed);
        return res;
    }
    // The token must resolve to a session, or the request throws unauthorized before the route
    // runs.
    if (found->who == access::agent) {
        k.agent = m_chat.agent_by_token(bearer_token(req));
        if (!k.agent)
            throw chat::unauthorized();
    } else if (found->who == access::visitor) {
        k.visitor = m_chat.visitor_by_token(bearer_token(req));
        if (!k.visitor)
            throw chat::unauthorized();
    }
    return found->run(k);
}

} // namespace telvy::api
