// The demo workspace is lively, signs in with the given password, and is seeded once.
#include "chat/demo_seed.hpp"
#include "server_fixture.hpp"

#include <set>

namespace telvy::test {
namespace {

class demo_seed : public server_fixture {};

// `seed_demo` reports whether it created the workspace and lists agent emails, of which there are
// at least three. The first agent signs in with the password passed to it.
TEST_F(demo_seed, seeds_a_lively_workspace_once) {
    auto demo = chat::seed_demo(chat, "first-password");
    EXPECT_TRUE(demo.created);
    ASSERT_GE(demo.agent_emails.size(), 3u);
    auto login = call("POST", "/api/auth/login",
                      json{{"email", demo.agent_emails[0]}, {"password", "first-password"}});
    ASSERT_EQ(login.status, 200);
    auto token = login.body["token"].get<std::string>();

    std::set<std::string> statuses;
    for (const auto& row : call("GET", "/api/agent/conversations", std::nullopt, token).body)
        statuses.insert(row["status"]);
    // The seeded conversations cover four statuses. The workspace also has two sites, shared and
    // personal macros, a blacklist, enabled hours, and visitors that can be fetched.
    EXPECT_EQ(statuses, (std::set<std::string>{"Queued", "Active", "Pending", "Closed"}));
    EXPECT_EQ(call("GET", "/api/agent/sites", std::nullopt, token).body.size(), 2u);
    auto macros = call("GET", "/api/agent/macros", std::nullopt, token).body;
    bool shared = false, personal = false;
    for (const auto& m : macros)
        (m["isShared"] ? shared : personal) = true;
    EXPECT_TRUE(shared && personal);
    EXPECT_FALSE(call("GET", "/api/agent/blacklist", std::nullopt, token).body.empty());
    EXPECT_EQ(call("GET", "/api/agent/settings/hours", std::nullopt, token).body["enabled"], true);
    auto first = call("GET", "/api/agent/conversations", std::nullopt, token).body[0];
    auto visitor =
        call("GET", "/api/agent/visitors/" + first["visitorId"].get<std::string>(), std::nullopt, token);
    EXPECT_EQ(visitor.status, 200);

    // A second seed creates nothing but resets the agents' passwords. The new password works, and
    // the old one gets 401.
    auto again = chat::seed_demo(chat, "second-password");
    EXPECT_FALSE(again.created);
    EXPECT_EQ(call("POST", "/api/auth/login",
                   json{{"email", demo.agent_emails[1]}, {"password", "second-password"}})
                  .status,
              200);
    EXPECT_EQ(
        call("POST", "/api/auth/login", json{{"email", demo.agent_emails[1]}, {"password", "first-password"}})
            .status,
        401);
    // Counting rows directly in the database confirms that the second seed added no workspace.
    auto count = db.query("SELECT count(*) FROM workspaces");
    count.step();
    EXPECT_EQ(count.integer(0), 1);
}

} // namespace
} // namespace telvy::test
