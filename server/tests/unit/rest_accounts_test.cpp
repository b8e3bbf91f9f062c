// Sign-up, login, tokens and the settings records of the endpoint catalogue.
#include "server_fixture.hpp"

namespace telvy::test {
namespace {

// An empty subclass, so these tests run and report under their own fixture name.
class rest_accounts : public server_fixture {};

TEST_F(rest_accounts, signup_creates_workspace_default_site_owner_and_hours) {
    auto owner = signup("owner@acme.test", "Acme Shop");
    EXPECT_FALSE(owner.token.empty());
    // The license key returned by signup starts with "tvk_".
    EXPECT_EQ(owner.license_key.rfind("tvk_", 0), 0u);

    auto ws = call("GET", "/api/workspace", std::nullopt, owner.token);
    ASSERT_EQ(ws.status, 200);
    EXPECT_EQ(ws.body["name"], "Acme Shop");
    // The slug comes from the workspace name ("Acme Shop" becomes "acme-shop"), and the plan
    // starts as "free".
    EXPECT_EQ(ws.body["slug"], "acme-shop");
    EXPECT_EQ(ws.body["plan"], "free");
    EXPECT_EQ(ws.body["ownerEmail"], "owner@acme.test");
    EXPECT_TRUE(chat::parse_timestamp(ws.body["createdAt"].get<std::string>()));

    auto sites = call("GET", "/api/agent/sites", std::nullopt, owner.token);
    ASSERT_EQ(sites.body.size(), 1u);
    EXPECT_EQ(sites.body[0]["id"], "default");
    // The single site has id "default" and carries the same license key that signup returned.
    EXPECT_EQ(sites.body[0]["licenseKey"], owner.license_key);

    auto agents = call("GET", "/api/agent/agents", std::nullopt, owner.token);
    ASSERT_EQ(agents.body.size(), 1u);
    EXPECT_EQ(agents.body[0]["id"], owner.agent_id);
    // The owner is the only agent, and its allowedSiteIds is an empty array.
    EXPECT_EQ(agents.body[0]["allowedSiteIds"], json::array());

    auto hours = call("GET", "/api/agent/settings/hours", std::nullopt, owner.token);
    // Default hours use the Asia/Seoul time zone with seven schedule entries.
    EXPECT_EQ(hours.body["timeZone"], "Asia/Seoul");
    EXPECT_EQ(hours.body["schedule"].size(), 7u);
}

TEST_F(rest_accounts, login_and_the_refused_cases) {
    auto owner = signup("owner@acme.test");
    // The email has spaces around it and still logs in, so login trims the address before lookup.
    auto ok =
        call("POST", "/api/auth/login", json{{"email", " owner@acme.test "}, {"password", "correct horse"}});
    ASSERT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body["agentId"], owner.agent_id);
    EXPECT_EQ(ok.body["name"], "Owner");
    // Each login issues a new token, distinct from the one signup returned.
    EXPECT_NE(ok.body["token"], owner.token);

    // A wrong password and an unknown email both give 401, so the status does not show which part
    // was wrong.
    EXPECT_EQ(call("POST", "/api/auth/login", json{{"email", "owner@acme.test"}, {"password", "wrong horse"}})
                  .status,
              401);
    EXPECT_EQ(
        call("POST", "/api/auth/login", json{{"email", "nobody@acme.test"}, {"password", "correct horse"}})
            .status,
        401);
    // The same address in upper case is a conflict (409), so emails are compared without regard to
    // case.
    auto taken = call(
        "POST", "/api/auth/signup",
        json{{"email", "OWNER@acme.test"}, {"password", "12345678"}, {"name", ""}, {"workspaceName", "X"}});
    EXPECT_EQ(taken.status, 409);
    EXPECT_TRUE(taken.body["error"].is_string());
}

TEST_F(rest_accounts, tokens_are_stored_hashed_and_passwords_as_argon2id) {
    auto owner = signup("owner@acme.test");
    auto st = db.query("SELECT token_hash FROM agent_tokens");
    ASSERT_TRUE(st.step());
    // The stored value differs from the issued token, and the password hash carries the
    // "$argon2id$" prefix of that encoding.
    EXPECT_NE(st.text(0), owner.token);
    auto pw = db.query("SELECT password_hash FROM agents");
    ASSERT_TRUE(pw.step());
    EXPECT_EQ(pw.text(0).rfind("$argon2id$", 0), 0u);
}

TEST_F(rest_accounts, missing_unknown_and_revoked_tokens_answer_401) {
    auto owner = signup("owner@acme.test");
    // A second agent is created through the owner's token. Logging in as that agent gives a token
    // that works on the agent API.
    auto made = call("POST", "/api/agent/agents",
                     json{{"email", "kim@acme.test"},
                          {"name", "Kim"},
                          {"password", "kim-secret"},
                          {"maxConcurrent", 3},
                          {"allowedSiteIds", json::array()}},
                     owner.token);
    ASSERT_EQ(made.status, 201) << made.text;
    auto kim = call("POST", "/api/auth/login", json{{"email", "kim@acme.test"}, {"password", "kim-secret"}});
    auto kim_token = kim.body["token"].get<std::string>();
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, kim_token).status, 200);

    EXPECT_EQ(call("GET", "/api/agent/conversations").status, 401);
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, "tva_not-a-token").status, 401);
    // Deleting the agent revokes its token for both the REST API and hub authentication.
    EXPECT_EQ(
        call("DELETE", "/api/agent/agents/" + made.body["id"].get<std::string>(), std::nullopt, owner.token)
            .status,
        204);
    auto revoked = call("GET", "/api/agent/conversations", std::nullopt, kim_token);
    EXPECT_EQ(revoked.status, 401);
    EXPECT_EQ(revoked.body["error"], "unauthorized");
    EXPECT_FALSE(hub.authenticate(kim_token));
}

// Workspace B gets empty lists and 404 for every one of A's ids, never 403, so B cannot tell
// whether those ids exist.
TEST_F(rest_accounts, one_workspace_never_reads_or_changes_another) {
    auto a = signup("a@a.test", "A");
    auto b = signup("b@b.test", "B");
    auto macro = call("POST", "/api/agent/macros",
                      json{{"shortcut", "hi"}, {"body", "Hello"}, {"isShared", true}}, a.token);
    auto macro_id = macro.body["id"].get<std::string>();
    auto entry = call("POST", "/api/agent/blacklist", json{{"kind", "Ip"}, {"value", "192.0.2.1"}}, a.token);
    auto visitor = start_visitor(a.license_key);
    auto conversation = visitor_says(visitor, "hello");

    EXPECT_EQ(call("GET", "/api/agent/macros", std::nullopt, b.token).body, json::array());
    EXPECT_EQ(call("GET", "/api/agent/blacklist", std::nullopt, b.token).body, json::array());
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, b.token).body, json::array());
    EXPECT_EQ(
        call("PUT", "/api/agent/macros/" + macro_id, json{{"shortcut", "x"}, {"body", "y"}}, b.token).status,
        404);
    EXPECT_EQ(call("DELETE", "/api/agent/macros/" + macro_id, std::nullopt, b.token).status, 404);
    EXPECT_EQ(
        call("DELETE", "/api/agent/blacklist/" + entry.body["id"].get<std::string>(), std::nullopt, b.token)
            .status,
        404);
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + conversation, std::nullopt, b.token).status, 404);
    EXPECT_EQ(
        call("POST", "/api/agent/conversations/" + conversation + "/claim", std::nullopt, b.token).status,
        404);
    EXPECT_EQ(call("GET", "/api/agent/visitors/" + visitor.id, std::nullopt, b.token).status, 404);
    EXPECT_EQ(
        call("PUT", "/api/agent/agents/" + a.agent_id, json{{"email", "x@b.test"}, {"name", "x"}}, b.token)
            .status,
        404);
    // A's macro is still there after all of B's attempts.
    EXPECT_EQ(call("GET", "/api/agent/macros", std::nullopt, a.token).body.size(), 1u);
}

TEST_F(rest_accounts, settings_records_round_trip) {
    auto owner = signup("owner@acme.test");
    // The plan sent in the PUT is ignored and stays "free", while the slug is changed.
    auto ws = call("PUT", "/api/workspace",
                   json{{"name", "Acme 2"}, {"slug", "acme-two"}, {"plan", "ignored"}}, owner.token);
    ASSERT_EQ(ws.status, 200) << ws.text;
    EXPECT_EQ(ws.body["slug"], "acme-two");
    EXPECT_EQ(ws.body["plan"], "free");

    // The unknown "custom" key in widget is stored and returned unchanged.
    json widget = {
        {"primaryColor", "#112233"}, {"position", "tl"}, {"bubbleIcon", "🎧"}, {"custom", {{"kept", 1}}}};
    json bot = {{"greetingMessage", "hi"},
                {"faq", json::array({{{"patterns", {"price"}}, {"reply", "10"}}})}};
    auto site = call("PUT", "/api/agent/sites/shop",
                     json{{"name", "Shop"},
                          {"allowedOrigins", {" https://shop.test/ ", ""}},
                          {"widget", widget},
                          {"bot", bot}},
                     owner.token);
    ASSERT_EQ(site.status, 200) << site.text;
    EXPECT_EQ(site.body["allowedOrigins"], json::array({"https://shop.test"}));
    EXPECT_EQ(site.body["widget"], widget);
    auto key = site.body["licenseKey"];
    // Writing the same site id again updates the name but keeps the license key.
    auto again =
        call("PUT", "/api/agent/sites/shop",
             json{{"name", "Shop!"}, {"allowedOrigins", json::array()}, {"widget", widget}, {"bot", bot}},
             owner.token);
    EXPECT_EQ(again.body["licenseKey"], key);
    EXPECT_EQ(call("GET", "/api/agent/sites/shop", std::nullopt, owner.token).body["name"], "Shop!");
    // The default site cannot be deleted (409); another site can be deleted, and it is then gone
    // (404).
    EXPECT_EQ(call("DELETE", "/api/agent/sites/default", std::nullopt, owner.token).status, 409);
    EXPECT_EQ(call("DELETE", "/api/agent/sites/shop", std::nullopt, owner.token).status, 204);
    EXPECT_EQ(call("GET", "/api/agent/sites/shop", std::nullopt, owner.token).status, 404);

    auto hours = call("GET", "/api/agent/settings/hours", std::nullopt, owner.token).body;
    // An unknown "extra" field in the hours record survives the round trip exactly.
    hours["timeZone"] = "Europe/Berlin";
    hours["extra"] = "carried";
    auto saved = call("PUT", "/api/agent/settings/hours", hours, owner.token);
    ASSERT_EQ(saved.status, 200) << saved.text;
    EXPECT_EQ(call("GET", "/api/agent/settings/hours", std::nullopt, owner.token).body, hours);

    // The client-supplied id, owner, isMine and updatedAt are not used as given: the owner becomes
    // the caller. The shortcut keeps its spaces.
    auto macro = call("POST", "/api/agent/macros",
                      json{{"id", ""},
                           {"ownerAgentId", nullptr},
                           {"shortcut", " hi "},
                           {"title", ""},
                           {"body", "Hello\nthere"},
                           {"isShared", false},
                           {"isMine", true},
                           {"updatedAt", "2020-01-01T00:00:00Z"}},
                      owner.token);
    ASSERT_EQ(macro.status, 201) << macro.text;
    EXPECT_EQ(macro.body["shortcut"], " hi ");
    EXPECT_EQ(macro.body["ownerAgentId"], owner.agent_id);
    EXPECT_EQ(macro.body["isMine"], true);

    auto entry = call("POST", "/api/agent/blacklist",
                      json{{"kind", "Email"}, {"value", " spam@x.test "}, {"reason", "  "}}, owner.token);
    ASSERT_EQ(entry.status, 201);
    // Blacklist values are trimmed, unlike macro shortcuts, and a reason made only of spaces is
    // dropped entirely.
    EXPECT_EQ(entry.body["value"], "spam@x.test");
    EXPECT_FALSE(entry.body.contains("reason"));
}

TEST_F(rest_accounts, personal_macros_stay_personal) {
    auto owner = signup("owner@acme.test");
    call("POST", "/api/agent/agents",
         json{{"email", "kim@acme.test"}, {"name", "Kim"}, {"password", "kim-secret"}, {"maxConcurrent", 3}},
         owner.token);
    auto kim = call("POST", "/api/auth/login", json{{"email", "kim@acme.test"}, {"password", "kim-secret"}})
                   .body["token"]
                   .get<std::string>();
    // This macro is sent without isShared, so it is created as personal. Kim sees only the shared
    // macro, marked isMine false, and gets 404 when editing the personal one.
    auto mine =
        call("POST", "/api/agent/macros", json{{"shortcut", "p"}, {"body", "personal"}}, owner.token).body;
    call("POST", "/api/agent/macros", json{{"shortcut", "s"}, {"body", "shared"}, {"isShared", true}},
         owner.token);

    auto seen = call("GET", "/api/agent/macros", std::nullopt, kim).body;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["shortcut"], "s");
    EXPECT_EQ(seen[0]["isMine"], false);
    EXPECT_EQ(call("PUT", "/api/agent/macros/" + mine["id"].get<std::string>(),
                   json{{"shortcut", "p"}, {"body", "x"}}, kim)
                  .status,
              404);
}

} // namespace
} // namespace telvy::test
