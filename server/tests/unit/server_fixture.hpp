/*
 * Wires a complete server into one test object. Members are built in declaration order: the
 * database and connection registry first, then the chat service, hub and REST API that use them,
 * then the app handler built from the REST API and the static site. The chat service reads the
 * clock through a lambda that returns the fixture's now, so a test moves time by assigning to now.
 * call and call_raw build an HTTP request and hand it straight to the handler, with no socket.
 * signup, start_visitor and visitor_says are thin REST wrappers over call, and connect registers a
 * hub connection whose outgoing events end up in sender.
 */
#pragma once
// An in-process chat server for tests: in-memory database, settable clock, the real REST handler and hub
// logic, and a hub sender that records what each connection would receive.
#include "api/app_handler.hpp"
#include "chat/chat_hub.hpp"
#include "chat/secrets.hpp"
#include "db/schema.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace telvy::test {

using nlohmann::json;

struct sent_event {
    std::string connection, target;
    json arguments;
};

// Stores every hub send instead of delivering it, so tests can check afterwards what each
// connection would have received, in send order.
class recording_sender : public hub::hub_sender {
  public:
    void send(const hub::connection_id& id, const std::string& target, json arguments) override {
        events.push_back({id, target, std::move(arguments)});
    }
    // The events one connection received with this target.
    std::vector<json> received(const std::string& connection, const std::string& target) const {
        std::vector<json> out;
        for (const auto& e : events)
            if (e.connection == connection && e.target == target)
                out.push_back(e.arguments);
        return out;
    }
    std::vector<sent_event> events;
};

struct reply {
    int status = 0;
    json body;
    std::string text;
    net::app_response raw;
};

// Monday 2026-12-14 12:00 in Seoul.
inline constexpr const char* default_time = "2026-12-14T03:00:00Z";

class server_fixture : public ::testing::Test {
  protected:
    server_fixture()
        : db(":memory:"), chat(db, connections, [this] { return now; }), hub(chat, connections), rest(chat),
          site(db, std::nullopt), handler(api::make_app_handler(rest, site)) {
        // Secrets and schema are set up in the constructor body, before any request reaches the
        // handler.
        chat::init_secrets();
        db::create_schema(db);
        connections.attach(&sender);
    }

    reply call(const std::string& method, const std::string& target,
               const std::optional<json>& body = std::nullopt, const std::string& token = "",
               const std::string& ip = "127.0.0.1") {
        return call_raw(method, target, body ? std::optional<std::string>(body->dump()) : std::nullopt, token,
                        ip);
    }

    reply call_raw(const std::string& method, const std::string& target,
                   const std::optional<std::string>& body, const std::string& token = "",
                   const std::string& ip = "127.0.0.1", const std::string& origin = "") {
        // The target is the path together with any query string; 11 means HTTP/1.1.
        net::app_request req{net::http::string_to_verb(method), target, 11};
        if (!token.empty())
            req.set(net::http::field::authorization, "Bearer " + token);
        if (!origin.empty())
            req.set(net::http::field::origin, origin);
        // Content-Type and body are set only when a body is given, and prepare_payload then sets
        // Content-Length to match.
        if (body) {
            req.set(net::http::field::content_type, "application/json");
            req.body() = *body;
        }
        req.prepare_payload();
        auto res = handler(req, net::request_context{ip});
        reply r{static_cast<int>(res.result_int()), nullptr, res.body(), res};
        // Parsing without exceptions turns a non-JSON or empty body into a discarded value instead
        // of throwing, so error pages can still be checked through status and text.
        r.body = json::parse(res.body(), nullptr, false);
        return r;
    }

    struct account {
        std::string token, agent_id, license_key;
    };
    account signup(const std::string& email, const std::string& workspace = "Acme") {
        auto r = call("POST", "/api/auth/signup",
                      json{{"email", email},
                           {"password", "correct horse"},
                           {"name", "Owner"},
                           {"workspaceName", workspace}});
        EXPECT_EQ(r.status, 201) << r.text;
        // Missing fields come back as empty strings, so a failed signup is reported by the EXPECT
        // above and later calls see an empty token.
        return {r.body.value("token", ""), r.body.value("agentId", ""), r.body.value("licenseKey", "")};
    }

    struct visitor {
        std::string id, token;
    };
    visitor start_visitor(const std::string& license_key, json extra = json::object(),
                          const std::string& ip = "198.51.100.1") {
        // licenseKey is added last and overrides any member of that name in extra.
        extra["licenseKey"] = license_key;
        auto r = call("POST", "/api/widget/visitors", extra, "", ip);
        EXPECT_EQ(r.status, 201) << r.text;
        return {r.body.value("visitorId", ""), r.body.value("visitorToken", "")};
    }
    // Posts a visitor message; yields its conversation id.
    std::string visitor_says(const visitor& v, const std::string& text) {
        auto r = call("POST", "/api/widget/messages", json{{"body", text}}, v.token);
        EXPECT_EQ(r.status, 201) << r.text;
        return r.body.value("conversationId", "");
    }
    // Connects a hub connection as the owner of the token.
    void connect(const std::string& connection, const std::string& token) {
        auto who = hub.authenticate(token);
        // A failed ASSERT here returns only from connect; the calling test keeps running with the
        // failure recorded.
        ASSERT_TRUE(who);
        hub.on_connected(connection, *who);
    }

    chat::micros now = *chat::parse_timestamp(default_time);
    db::database db;
    chat::connection_registry connections;
    recording_sender sender;
    chat::chat_service chat;
    chat::chat_hub hub;
    api::rest_api rest;
    web::static_site site;
    net::app_handler handler;
};

} // namespace telvy::test
