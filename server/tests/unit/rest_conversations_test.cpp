// Conversations over REST: order and paging, claim, detail, visitor detail and notes.
#include "server_fixture.hpp"

namespace telvy::test {
namespace {

// Each test gets a new fixture whose SetUp signs up one owner; visitors, sites and agents are then
// created through the same REST and hub calls a client would make.
class rest_conversations : public server_fixture {
  protected:
    void SetUp() override {
        owner = signup("owner@acme.test");
        // Replacing the default site's bot record with an empty object keeps bot messages out of
        // the conversations, so the message lists and counts below hold only what visitors send.
        call("PUT", "/api/agent/sites/default", json{{"bot", json::object()}}, owner.token); // no greeting
    }
    std::string conversation_with(const std::string& text) {
        auto v = start_visitor(owner.license_key);
        // Advancing the clock by one second before the message gives each new conversation a later
        // lastMessageAt than any conversation made before it, so newest-first order is fixed.
        now += 1'000'000;
        return visitor_says(v, text);
    }
    std::vector<std::string> ids_of(const json& rows) {
        std::vector<std::string> ids;
        for (const auto& row : rows)
            ids.push_back(row["id"]);
        return ids;
    }
    account owner;
};

TEST_F(rest_conversations, newest_first_with_the_list_item_record) {
    auto early = start_visitor(owner.license_key);
    auto first = visitor_says(early, "first");
    // first is stamped at the starting clock; with this step and the one inside conversation_with,
    // second is stamped two seconds later, so second must be listed first.
    now += 1'000'000;
    auto second = conversation_with("second");
    auto list = call("GET", "/api/agent/conversations", std::nullopt, owner.token);
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(ids_of(list.body), (std::vector<std::string>{second, first}));
    const auto& row = list.body[0];
    EXPECT_EQ(row["status"], "Queued");
    EXPECT_EQ(row["lastMessage"], "second");
    EXPECT_EQ(row["lastMessageSender"], "Visitor");
    EXPECT_TRUE(row["visitorName"].is_null());
    EXPECT_TRUE(row["visitorNumber"].is_number_integer());
    EXPECT_TRUE(row["visitorId"].is_string());
    EXPECT_TRUE(chat::parse_timestamp(row["lastMessageAt"].get<std::string>()));

    // A new message moves the older conversation back to the top.
    now += 1'000'000;
    // The same visitor's next message lands in its existing open conversation, so the returned id
    // equals first and that conversation's lastMessageAt now beats second's.
    EXPECT_EQ(visitor_says(early, "again"), first);
    list = call("GET", "/api/agent/conversations", std::nullopt, owner.token);
    EXPECT_EQ(ids_of(list.body), (std::vector<std::string>{first, second}));
    auto detail = call("GET", "/api/agent/conversations/" + first, std::nullopt, owner.token).body;
    EXPECT_EQ(detail["conversation"]["id"], first);
    // There are exactly two messages only because SetUp removed the bot greeting; the senderId of
    // a visitor message is the visitor id from start_visitor.
    ASSERT_EQ(detail["messages"].size(), 2u);
    EXPECT_EQ(detail["messages"][1]["body"], "again");
    EXPECT_EQ(detail["messages"][1]["senderType"], "Visitor");
    EXPECT_EQ(detail["messages"][1]["senderId"], early.id);
}

TEST_F(rest_conversations, paging_is_complete_at_a_boundary_of_equal_times) {
    // Five conversations, three of them sharing one lastMessageAt across the page boundary.
    for (int i = 0; i < 5; ++i)
        conversation_with("m" + std::to_string(i));
    // Gives the three oldest of the five one shared last_message_at, so after the two newest the
    // tie fills positions three to five and straddles the end of the first three-row page.
    db.run("UPDATE conversations SET last_message_at = 1000 WHERE rowid IN (SELECT rowid FROM conversations "
           "ORDER BY last_message_at LIMIT 3)");
    // One large page gives the reference order that the paged walk must reproduce exactly.
    auto all = ids_of(call("GET", "/api/agent/conversations?limit=50", std::nullopt, owner.token).body);
    ASSERT_EQ(all.size(), 5u);

    std::vector<std::string> seen;
    std::string cursor;
    // A page may repeat rows that share the cursor's time, so rows are recorded only on first
    // sight; the ten-page cap ends the loop even if the cursor never moves past the tie.
    for (int pages = 0; pages < 10; ++pages) {
        auto page =
            call("GET", "/api/agent/conversations?limit=3" + (cursor.empty() ? "" : "&before=" + cursor),
                 std::nullopt, owner.token);
        ASSERT_EQ(page.status, 200) << page.text;
        for (const auto& row : page.body)
            if (std::find(seen.begin(), seen.end(), row["id"]) == seen.end())
                seen.push_back(row["id"]);
        // A short page means the end was reached; a full page may still be followed by more rows.
        if (page.body.size() < 3)
            break;
        cursor = page.body.back()["lastMessageAt"];
    }
    EXPECT_EQ(seen, all);
}

TEST_F(rest_conversations, message_times_stay_unique_so_pages_always_advance) {
    for (int i = 0; i < 4; ++i)
        conversation_with("same instant"), now -= 1'000'000;
    auto st = db.query("SELECT count(DISTINCT last_message_at), count(*) FROM conversations");
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), st.integer(1));
}

TEST_F(rest_conversations, claim_respects_state_and_max_concurrent) {
    // Lowers the owner's maxConcurrent to 1, so a single active conversation fills the limit.
    call("PUT", "/api/agent/agents/" + owner.agent_id,
         json{{"email", "owner@acme.test"}, {"name", "Owner"}, {"maxConcurrent", 1}}, owner.token);
    auto a = conversation_with("a");
    auto b = conversation_with("b");
    connect("agent-conn", owner.token);

    auto claimed = call("POST", "/api/agent/conversations/" + a + "/claim", std::nullopt, owner.token);
    ASSERT_EQ(claimed.status, 200) << claimed.text;
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + a, std::nullopt, owner.token)
                  .body["conversation"]["status"],
              "Active");
    EXPECT_EQ(sender.received("agent-conn", "ConversationUpdated").size(), 1u);
    // Claiming a conversation the agent already holds succeeds again, and it does not count twice
    // against the limit of 1.
    EXPECT_EQ(call("POST", "/api/agent/conversations/" + a + "/claim", std::nullopt, owner.token).status,
              200);

    // With a active and maxConcurrent at 1, claiming b is refused with 409 and a string error, and
    // b stays Queued.
    auto full = call("POST", "/api/agent/conversations/" + b + "/claim", std::nullopt, owner.token);
    EXPECT_EQ(full.status, 409);
    EXPECT_TRUE(full.body["error"].is_string());
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + b, std::nullopt, owner.token)
                  .body["conversation"]["status"],
              "Queued");

    // Closing a through the hub frees the agent's only slot. Afterwards a closed conversation
    // cannot be claimed (409), b now can (200), and an unknown id gives 404.
    ASSERT_TRUE(hub.invoke("agent-conn", "CloseConversation", json::array({a})).ok);
    auto closed =
        call("GET", "/api/agent/conversations/" + a, std::nullopt, owner.token).body["conversation"];
    EXPECT_EQ(closed["status"], "Closed");
    EXPECT_TRUE(closed["closedAt"].is_string());
    EXPECT_EQ(call("POST", "/api/agent/conversations/" + a + "/claim", std::nullopt, owner.token).status,
              409);
    EXPECT_EQ(call("POST", "/api/agent/conversations/" + b + "/claim", std::nullopt, owner.token).status,
              200);
    EXPECT_EQ(call("POST", "/api/agent/conversations/nope/claim", std::nullopt, owner.token).status, 404);
}

TEST_F(rest_conversations, visitor_detail_with_earlier_conversations_and_notes) {
    auto v = start_visitor(owner.license_key, json{{"name", "Hong"},
                                                   {"email", "hong@x.test"},
                                                   {"currentUrl", "https://s.test/a"},
                                                   {"userAgent", "UA/1"},
                                                   {"userId", "member-7"}});
    auto first = visitor_says(v, "first question");
    connect("agent-conn", owner.token);
    // Closing the first conversation makes the visitor's next message open a new conversation,
    // which the EXPECT_NE below checks.
    ASSERT_TRUE(hub.invoke("agent-conn", "CloseConversation", json::array({first})).ok);
    now += 60'000'000;
    auto second = visitor_says(v, "second question");
    EXPECT_NE(first, second);

    // The note body is posted with surrounding spaces; the detail shows it trimmed to VIP, with
    // the author name taken from signup.
    auto note = call("POST", "/api/agent/visitors/" + v.id + "/notes", json{{"body", " VIP "}}, owner.token);
    ASSERT_EQ(note.status, 201);
    auto detail = call("GET", "/api/agent/visitors/" + v.id, std::nullopt, owner.token);
    ASSERT_EQ(detail.status, 200);
    const auto& visitor = detail.body["visitor"];
    EXPECT_EQ(visitor["id"], v.id);
    EXPECT_EQ(visitor["displayName"], "Hong");
    EXPECT_EQ(visitor["userId"], "member-7");
    EXPECT_EQ(visitor["currentUrl"], "https://s.test/a");
    EXPECT_EQ(visitor["ip"], "198.51.100.1");
    EXPECT_EQ(visitor["siteId"], "default");
    EXPECT_EQ(visitor["userAgent"], "UA/1");
    EXPECT_TRUE(visitor["number"].is_number_integer());
    // Conversations are listed newest first. The still-open second has a null closedAt, while the
    // closed first reports its single message as preview, a messageCount of 1 and a closedAt
    // string.
    ASSERT_EQ(detail.body["conversations"].size(), 2u);
    EXPECT_EQ(detail.body["conversations"][0]["id"], second);
    EXPECT_TRUE(detail.body["conversations"][0]["closedAt"].is_null());
    EXPECT_EQ(detail.body["conversations"][1]["preview"], "first question");
    EXPECT_EQ(detail.body["conversations"][1]["messageCount"], 1);
    EXPECT_TRUE(detail.body["conversations"][1]["closedAt"].is_string());
    ASSERT_EQ(detail.body["notes"].size(), 1u);
    EXPECT_EQ(detail.body["notes"][0]["body"], "VIP");
    EXPECT_EQ(detail.body["notes"][0]["authorName"], "Owner");
}

TEST_F(rest_conversations, an_agent_limited_to_sites_sees_only_those) {
    call("PUT", "/api/agent/sites/blog", json{{"name", "Blog"}}, owner.token);
    auto blog_key =
        call("GET", "/api/agent/sites/blog", std::nullopt, owner.token).body["licenseKey"].get<std::string>();
    // A second agent, limited by allowedSiteIds to the blog site, who then logs in with its own
    // password.
    call("POST", "/api/agent/agents",
         json{{"email", "lim@acme.test"},
              {"name", "Lim"},
              {"password", "lim-secret"},
              {"maxConcurrent", 2},
              {"allowedSiteIds", {"blog"}}},
         owner.token);
    auto lim = call("POST", "/api/auth/login", json{{"email", "lim@acme.test"}, {"password", "lim-secret"}})
                   .body["token"]
                   .get<std::string>();
    auto shop_conversation = conversation_with("shop question");
    auto blog_visitor = start_visitor(blog_key);
    auto blog_conversation = visitor_says(blog_visitor, "blog question");

    // The limited agent lists only the blog conversation and gets 404, not a forbidden status, for
    // the other site's conversation, while the owner still sees both.
    EXPECT_EQ(ids_of(call("GET", "/api/agent/conversations", std::nullopt, lim).body),
              std::vector<std::string>{blog_conversation});
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + shop_conversation, std::nullopt, lim).status, 404);
    EXPECT_EQ(call("GET", "/api/agent/conversations", std::nullopt, owner.token).body.size(), 2u);
}

} // namespace
} // namespace telvy::test
