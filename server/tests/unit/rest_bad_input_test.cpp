// Bad requests get a clear error, change nothing and never crash the handler.
#include "server_fixture.hpp"

namespace telvy::test {
namespace {

class rest_bad_input : public server_fixture {
  protected:
    // A fingerprint of every row the requests could change.
    std::string snapshot() {
        std::string out;
        for (const char* table : {"workspaces", "agents", "sites", "macros", "blacklist", "notes",
                                  "conversations", "messages", "visitors"}) {
            // For each table, this joins every row's quoted rowid and a small object naming the
            // table. An insert or delete therefore changes the text, while edits to other columns
            // are not recorded by this part.
            auto st = db.query(std::string("SELECT group_concat(x, '|') FROM (SELECT quote(") + table +
                               ".rowid) || json_object('t', '" + table + "') AS x FROM " + table + ")");
            st.step();
            out += st.text(0) + ";";
        }
        // The workspace columns a PUT could edit (name, slug, business_hours) are added
        // separately.
        auto st = db.query("SELECT group_concat(name || slug || business_hours) FROM workspaces");
        st.step();
        return out + st.text(0);
    }
};

struct bad_case {
    const char* method;
    const char* path;
    // Each case holds the expected status code.
    const char* body; // raw text; nullptr: none
    int status;
};

TEST_F(rest_bad_input, answers_an_error_and_changes_nothing) {
    auto owner = signup("owner@acme.test");
    auto visitor = start_visitor(owner.license_key);
    auto conversation = visitor_says(visitor, "hello");
    // The note body is 1 MiB plus one byte of payload, and the request expects 413.
    std::string big(1024 * 1024 + 1, 'x');
    const std::string big_body = "{\"body\":\"" + big + "\"}";
    const std::string note_path = "/api/agent/visitors/" + visitor.id + "/notes";
    // Malformed, missing or wrongly typed input gives 400, unknown ids give 404, the owner's own
    // email and the slug "demo" give 409, an unknown route gives 404, PATCH gives 405, and the bad
    // percent-encoding "%zz" gives 400.
    const std::vector<bad_case> cases = {
        {"POST", "/api/agent/macros", "{not json", 400},
        {"POST", "/api/agent/macros", nullptr, 400},
        {"POST", "/api/agent/macros", "[1,2]", 400},
        {"POST", "/api/agent/macros", R"({"shortcut":"x"})", 400},
        {"POST", "/api/agent/macros", R"({"shortcut":"   ","body":"b"})", 400},
        {"POST", "/api/agent/macros", R"({"shortcut":5,"body":"b"})", 400},
        {"POST", "/api/agent/macros", R"({"shortcut":"x","body":"b","isShared":"yes"})", 400},
        {"PUT", "/api/agent/macros/mac_unknown", R"({"shortcut":"x","body":"b"})", 404},
        {"DELETE", "/api/agent/macros/mac_unknown", nullptr, 404},
        {"POST", "/api/agent/agents", R"({"email":"new@acme.test","name":"N","password":"short"})", 400},
        {"POST", "/api/agent/agents", R"({"email":"not-an-address","name":"N","password":"long enough"})",
         400},
        {"POST", "/api/agent/agents", R"({"email":"n@acme.test","password":"long enough","maxConcurrent":0})",
         400},
        {"POST", "/api/agent/agents",
         R"({"email":"n@acme.test","password":"long enough","maxConcurrent":""})", 400},
        {"POST", "/api/agent/agents",
         R"({"email":"n@acme.test","password":"long enough","allowedSiteIds":["nope"]})", 400},
        {"POST", "/api/agent/agents", R"({"email":"owner@acme.test","password":"long enough"})", 409},
        {"PUT", "/api/agent/agents/ag_unknown", R"({"email":"x@acme.test","name":"x"})", 404},
        {"DELETE", "/api/agent/agents/ag_unknown", nullptr, 404},
        {"POST", "/api/agent/blacklist", R"({"kind":"Phone","value":"1"})", 400},
        {"POST", "/api/agent/blacklist", R"({"kind":"Ip","value":"  "})", 400},
        {"DELETE", "/api/agent/blacklist/bl_unknown", nullptr, 404},
        {"PUT", "/api/workspace", R"({"name":"","slug":"acme"})", 400},
        {"PUT", "/api/workspace", R"({"name":"A","slug":"Not A Slug"})", 400},
        {"PUT", "/api/workspace", R"({"name":"A","slug":"demo"})", 409},
        {"PUT", "/api/agent/settings/hours", R"({"timeZone":"Mars/Olympus","enabled":true,"schedule":[]})",
         400},
        {"PUT", "/api/agent/settings/hours",
         R"({"timeZone":"UTC","enabled":true,"schedule":[{"day":7,"open":"09:00","close":"18:00","enabled":true}]})",
         400},
        {"PUT", "/api/agent/settings/hours",
         R"({"timeZone":"UTC","enabled":true,"schedule":[{"day":1,"open":"9am","close":"18:00","enabled":true}]})",
         400},
        {"PUT", "/api/agent/sites/bad%2Fid", R"({"name":"x"})", 400},
        {"PUT", "/api/agent/sites/default", R"j({"allowedOrigins":["javascript:alert(1)"]})j", 400},
        {"PUT", "/api/agent/sites/default", R"({"widget":{"logoUrl":"https://evil.test/x.png"}})", 400},
        {"PUT", "/api/agent/sites/default", R"({"widget":{"position":"middle"}})", 400},
        {"PUT", "/api/agent/sites/default", R"({"bot":{"faq":{"patterns":"x"}}})", 400},
        {"DELETE", "/api/agent/sites/nope", nullptr, 404},
        {"GET", "/api/agent/sites/nope", nullptr, 404},
        {"GET", "/api/agent/conversations?limit=abc", nullptr, 400},
        {"GET", "/api/agent/conversations?limit=0", nullptr, 400},
        {"GET", "/api/agent/conversations?before=yesterday", nullptr, 400},
        {"GET", "/api/agent/conversations/conv_unknown", nullptr, 404},
        {"GET", "/api/agent/visitors/vis_unknown", nullptr, 404},
        {"POST", "/api/agent/visitors/vis_unknown/notes", R"({"body":"x"})", 404},
        {"POST", note_path.c_str(), R"({"body":"   "})", 400},
        {"POST", note_path.c_str(), big_body.c_str(), 413},
        {"GET", "/api/agent/nothing-here", nullptr, 404},
        {"PATCH", "/api/agent/macros", nullptr, 405},
        {"GET", "/api/agent/sites/%zz", nullptr, 400},
    };
    // The snapshot is taken after setup, so only changes made by the bad requests are compared.
    auto before = snapshot();
    for (const auto& c : cases) {
        // call_raw sends the body text as given, which allows non-JSON bodies and requests with no
        // body at all.
        auto r = call_raw(c.method, c.path, c.body ? std::optional<std::string>(c.body) : std::nullopt,
                          owner.token);
        EXPECT_EQ(r.status, c.status)
            << c.method << ' ' << c.path << ' ' << (c.body ? std::string(c.body).substr(0, 80) : "") << " -> "
            << r.text.substr(0, 200);
        // Every refusal carries a JSON object with a string "error".
        EXPECT_TRUE(r.body.is_object() && r.body["error"].is_string()) << c.method << ' ' << c.path;
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(rest_bad_input, visitor_api_refusals) {
    auto owner = signup("owner@acme.test");
    auto visitor = start_visitor(owner.license_key);
    // Each case is method, path, raw body, token and expected status. The unauthenticated cases
    // use an empty token.
    const std::vector<std::tuple<std::string, std::string, std::optional<std::string>, std::string, int>>
        cases = {
            {"POST", "/api/widget/visitors", R"({"licenseKey":"tvk_unknown"})", "", 404},
            {"POST", "/api/widget/visitors", R"({})", "", 400},
            {"POST", "/api/widget/visitors", R"({"licenseKey":7})", "", 400},
            {"POST", "/api/widget/messages", R"({"body":"hi"})", "", 401},
            {"POST", "/api/widget/messages", R"({"body":"hi"})", "tvv_forged", 401},
            {"POST", "/api/widget/messages", R"({"body":""})", visitor.token, 400},
            {"POST", "/api/widget/messages", R"({"text":"hi"})", visitor.token, 400},
            {"PUT", "/api/widget/typing", R"({"isTyping":"yes"})", visitor.token, 400},
            {"PUT", "/api/widget/visitor", R"({"name":42})", visitor.token, 400},
            {"GET", "/api/agent/conversations", std::nullopt, visitor.token, 401},
            {"GET", "/api/widget/messages", std::nullopt, owner.token, 401},
            {"GET", "/api/widget/config", std::nullopt, "", 400},
        };
    for (const auto& [method, path, body, token, status] : cases) {
        auto r = call_raw(method, path, body, token);
        EXPECT_EQ(r.status, status) << method << ' ' << path << ' ' << body.value_or("") << " -> " << r.text;
        EXPECT_TRUE(r.body["error"].is_string()) << path;
    }
    // After all the refused widget calls, the owner still sees no conversations, so none of the
    // refused messages opened one.
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, owner.token).body, json::array());
}

} // namespace
} // namespace telvy::test
