// The server acting on the settings: greeting, FAQ replies, after-hours message and the blacklist.
#include "server_fixture.hpp"

namespace telvy::test {
namespace {

class bot_and_blacklist : public server_fixture {
  protected:
    void SetUp() override {
        owner = signup("owner@acme.test");
        // The first FAQ entry lists "delivery" in lower case, and the greeting test sends
        // "DELIVERY", so a pattern matches regardless of case. The second entry has no patterns,
        // and its reply "never" is absent from every expected thread.
        json bot = {
            {"greetingMessage", "Welcome!"},
            {"afterHoursMessage", "We are closed."},
            {"faq", json::array({{{"patterns", {" Shipping ", "delivery"}}, {"reply", "Ships in 2 days."}},
                                 {{"patterns", json::array()}, {"reply", "never"}}})}};
        call("PUT", "/api/agent/sites/default", json{{"bot", bot}}, owner.token);
        // The hours are read back and edited rather than built from scratch, so the PUT sends
        // every other field exactly as the server returned it and only switches `enabled` on.
        auto hours = call("GET", "/api/agent/settings/hours", std::nullopt, owner.token).body;
        hours["enabled"] = true; // weekdays 09:00-18:00 in Seoul
        call("PUT", "/api/agent/settings/hours", hours, owner.token);
    }
    // Reduces the visitor's thread to (senderType, body) pairs in the server's order, so a test
    // can compare the whole conversation in one expectation.
    std::vector<std::pair<std::string, std::string>> thread(const std::string& token) {
        std::vector<std::pair<std::string, std::string>> out;
        auto r = call("GET", "/api/widget/messages", std::nullopt, token);
        for (const auto& m : r.body["messages"])
            out.emplace_back(m["senderType"], m["body"]);
        return out;
    }
    account owner;
};

using thread_t = std::vector<std::pair<std::string, std::string>>;

// This test relies on the fixture's default clock falling inside business hours. The greeting is
// the first System message. Only the message matching an FAQ pattern gets a reply, and "thanks"
// gets none.
TEST_F(bot_and_blacklist, greeting_opens_and_faq_answers_during_business_hours) {
    auto v = start_visitor(owner.license_key);
    visitor_says(v, "When is DELIVERY?");
    visitor_says(v, "thanks");
    EXPECT_EQ(thread(v.token), (thread_t{{"System", "Welcome!"},
                                         {"Visitor", "When is DELIVERY?"},
                                         {"System", "Ships in 2 days."},
                                         {"Visitor", "thanks"}}));
    // The conversation comes out of the same listing as the messages. "Queued" shows that, during
    // business hours, a visitor's conversation waits for an agent.
    auto conversation = call("GET", "/api/widget/messages", std::nullopt, v.token).body["conversation"];
    EXPECT_EQ(conversation["status"], "Queued");
}

TEST_F(bot_and_blacklist, after_hours_in_the_configured_time_zone) {
    // The clock is set before the visitor starts, so the greeting, the message and the after-hours
    // check all read this instant.
    now = *chat::parse_timestamp("2026-12-14T10:30:00Z"); // Monday 19:30 in Seoul, 11:30 in Berlin
    auto v = start_visitor(owner.license_key);
    visitor_says(v, "anyone?");
    EXPECT_EQ(thread(v.token),
              (thread_t{{"System", "Welcome!"}, {"Visitor", "anyone?"}, {"System", "We are closed."}}));
    // After hours the conversation is "Pending", not "Queued". The widget config also reports the
    // workspace as offline.
    EXPECT_EQ(call("GET", "/api/widget/messages", std::nullopt, v.token).body["conversation"]["status"],
              "Pending");
    EXPECT_EQ(call("GET", "/api/widget/config?licenseKey=" + owner.license_key).body["online"], false);

    // The clock stays where it is and only the zone changes. The same instant then falls within
    // hours, so the second visitor gets the greeting and its own message but no closed message:
    // two entries.
    auto hours = call("GET", "/api/agent/settings/hours", std::nullopt, owner.token).body;
    hours["timeZone"] = "Europe/Berlin";
    call("PUT", "/api/agent/settings/hours", hours, owner.token);
    auto w = start_visitor(owner.license_key);
    visitor_says(w, "hello");
    EXPECT_EQ(thread(w.token).size(), 2u);
    EXPECT_EQ(call("GET", "/api/widget/config?licenseKey=" + owner.license_key).body["online"], true);
}

TEST_F(bot_and_blacklist, blocked_ip_and_email_cannot_start_and_keywords_are_refused) {
    // There is one entry of each blacklist kind. The email is stored in mixed case, and the
    // requests below use lower case, so email matching ignores case.
    call("POST", "/api/agent/blacklist", json{{"kind", "Ip"}, {"value", "203.0.113.9"}}, owner.token);
    call("POST", "/api/agent/blacklist", json{{"kind", "Email"}, {"value", "Spam@X.test"}}, owner.token);
    call("POST", "/api/agent/blacklist", json{{"kind", "Keyword"}, {"value", "casino"}}, owner.token);

    // The remote address is given in IPv4-mapped IPv6 form. It is still refused, so the blocked
    // IPv4 address is recognised inside the mapped form.
    auto by_ip = call("POST", "/api/widget/visitors", json{{"licenseKey", owner.license_key}}, "",
                      "::ffff:203.0.113.9");
    EXPECT_EQ(by_ip.status, 403);
    EXPECT_TRUE(by_ip.body["error"].is_string());
    auto by_email = call("POST", "/api/widget/visitors",
                         json{{"licenseKey", owner.license_key}, {"email", "spam@x.test"}});
    EXPECT_EQ(by_email.status, 403);

    auto v = start_visitor(owner.license_key);
    // "CASINO" is refused for the keyword "casino", so keywords also match regardless of case. The
    // refusal opens no conversation: the visitor has none, and the owner's list stays empty.
    auto refused = call("POST", "/api/widget/messages", json{{"body", "Best CASINO here"}}, v.token);
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(refused.body["error"].is_string());
    // Changing the visitor's email to a blocked one is refused as well, not only starting with it.
    EXPECT_EQ(call("PUT", "/api/widget/visitor", json{{"email", "spam@x.test"}}, v.token).status, 403);
    EXPECT_EQ(call("GET", "/api/widget/messages", std::nullopt, v.token).body["conversation"], nullptr);
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, owner.token).body, json::array());
}

TEST_F(bot_and_blacklist, allowed_origins_limit_where_the_widget_runs) {
    // With `allowedOrigins` set, `call_raw` sends the Origin header given as its last argument. A
    // foreign origin is refused with 403. The allowed one succeeds, is echoed in
    // Access-Control-Allow-Origin, and passes the CORS preflight with 204.
    call("PUT", "/api/agent/sites/default", json{{"allowedOrigins", {"https://shop.test"}}}, owner.token);
    auto body = json{{"licenseKey", owner.license_key}}.dump();
    EXPECT_EQ(call_raw("POST", "/api/widget/visitors", body, "", "1.2.3.4", "https://evil.test").status, 403);
    auto ok = call_raw("POST", "/api/widget/visitors", body, "", "1.2.3.4", "https://shop.test");
    EXPECT_EQ(ok.status, 201);
    EXPECT_EQ(ok.raw[net::http::field::access_control_allow_origin], "https://shop.test");
    EXPECT_EQ(
        call_raw("OPTIONS", "/api/widget/messages", std::nullopt, "", "1.2.3.4", "https://shop.test").status,
        204);
}

TEST_F(bot_and_blacklist, a_returning_visitor_keeps_its_identity) {
    auto v = start_visitor(owner.license_key, json{{"name", "Hong"}});
    auto conversation = visitor_says(v, "first");
    // Sending back a known `visitorId` with the same license key keeps the id. The new visitor
    // token then sees the conversation started under the old token.
    auto back =
        call("POST", "/api/widget/visitors", json{{"licenseKey", owner.license_key}, {"visitorId", v.id}});
    ASSERT_EQ(back.status, 201);
    EXPECT_EQ(back.body["visitorId"], v.id);
    auto again =
        call("GET", "/api/widget/messages", std::nullopt, back.body["visitorToken"].get<std::string>());
    EXPECT_EQ(again.body["conversation"]["id"], conversation);

    auto other = signup("b@b.test", "B");
    // Reusing the id under another workspace's license key produces a different id instead of
    // reviving the first visitor.
    auto stranger =
        call("POST", "/api/widget/visitors", json{{"licenseKey", other.license_key}, {"visitorId", v.id}});
    EXPECT_NE(stranger.body["visitorId"], v.id) << "an id from another workspace starts a new visitor";
}

} // namespace
} // namespace telvy::test
