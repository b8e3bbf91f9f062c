// What the hub's connections receive: the events of the conversations each may see, with their payloads.
#include "server_fixture.hpp"

namespace telvy::test {
namespace {

// The fixture sets up three hub connections, keyed by name for `sender.received`. "owner" can see
// every site of its workspace. "lim" is an agent allowed only on the "blog" site. "other" belongs
// to a separate workspace. Visitors started with `owner.license_key` land on the default site,
// which lim may not see.
class chat_events : public server_fixture {
  protected:
    void SetUp() override {
        owner = signup("owner@acme.test");
        call("PUT", "/api/agent/sites/blog", json{{"name", "Blog"}}, owner.token);
        // The blog site's license key is read back with a GET because the PUT's response is not
        // kept.
        blog_key = call("GET", "/api/agent/sites/blog", std::nullopt, owner.token)
                       .body["licenseKey"]
                       .get<std::string>();
        call("POST", "/api/agent/agents",
             json{{"email", "lim@acme.test"},
                  {"name", "Lim"},
                  {"password", "lim-secret"},
                  {"allowedSiteIds", {"blog"}}},
             owner.token);
        // Lim gets a token by logging in with the password set when the agent was created. The hub
        // connection authenticates with that token.
        lim = call("POST", "/api/auth/login", json{{"email", "lim@acme.test"}, {"password", "lim-secret"}})
                  .body["token"]
                  .get<std::string>();
        other = signup("other@other.test", "Other");
        connect("owner", owner.token);
        connect("lim", lim);
        connect("other", other.token);
    }
    account owner, other;
    std::string lim, blog_key;
};

// `received` returns one argument array per event sent. So `back()[0]` is the payload of the
// latest MessageReceived.
TEST_F(chat_events, a_visitor_message_reaches_the_agents_who_may_see_it_and_the_visitor) {
    auto v = start_visitor(owner.license_key, json{{"name", "Hong"}});
    connect("visitor", v.token);
    auto conversation = visitor_says(v, "hello");

    auto messages = sender.received("owner", "MessageReceived");
    ASSERT_FALSE(messages.empty());
    const auto& m = messages.back()[0];
    EXPECT_EQ(m["conversationId"], conversation);
    EXPECT_EQ(m["senderType"], "Visitor");
    EXPECT_EQ(m["senderId"], v.id);
    EXPECT_EQ(m["body"], "hello");
    EXPECT_TRUE(m["id"].is_string());
    EXPECT_FALSE(sender.received("owner", "ConversationUpdated").empty());
    // The visitor's connection gets as many MessageReceived events as the owner's, and exactly one
    // Joined. Lim and the other workspace get none, for the reasons in the stream messages.
    EXPECT_EQ(sender.received("visitor", "MessageReceived").size(), messages.size());
    EXPECT_TRUE(sender.received("lim", "MessageReceived").empty()) << "site not allowed";
    EXPECT_TRUE(sender.received("other", "MessageReceived").empty()) << "other workspace";
    EXPECT_EQ(sender.received("visitor", "Joined").size(), 1u);
}

TEST_F(chat_events, agent_methods_echo_reject_and_close) {
    // The visitor starts on the blog site, so lim may serve this conversation.
    auto v = start_visitor(blog_key);
    connect("visitor", v.token);
    auto conversation = visitor_says(v, "hi");

    // The agent's message is trimmed of surrounding spaces. The very same payload reaches the
    // sender, the owner and the visitor. A reply from an agent turns the conversation "Active".
    ASSERT_TRUE(hub.invoke("lim", "SendMessage", json::array({conversation, "  Hello there  "})).ok);
    auto echoed = sender.received("lim", "MessageReceived").back()[0];
    EXPECT_EQ(echoed["senderType"], "Agent");
    EXPECT_EQ(echoed["body"], "Hello there");
    EXPECT_EQ(sender.received("owner", "MessageReceived").back()[0], echoed);
    EXPECT_EQ(sender.received("visitor", "MessageReceived").back()[0], echoed);
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + conversation, std::nullopt, lim)
                  .body["conversation"]["status"],
              "Active");

    ASSERT_TRUE(hub.invoke("lim", "Typing", json::array({conversation, true})).ok);
    auto typing = sender.received("visitor", "Typing").back()[0];
    EXPECT_EQ(typing["who"], "agent");
    EXPECT_EQ(typing["isTyping"], true);

    // CloseConversation takes only the conversation id. ConversationClosed carries that id as its
    // single argument, to every party allowed to see the conversation and to no one else.
    ASSERT_TRUE(hub.invoke("owner", "CloseConversation", json::array({conversation})).ok);
    for (const char* who : {"owner", "lim", "visitor"})
        EXPECT_EQ(sender.received(who, "ConversationClosed").back(), json::array({conversation})) << who;
    EXPECT_TRUE(sender.received("other", "ConversationClosed").empty());

    // Sending to a closed conversation still returns ok. The refusal arrives as a SendRejected
    // event with a non-empty reason, and no message is broadcast.
    auto before = sender.received("lim", "MessageReceived").size();
    ASSERT_TRUE(hub.invoke("lim", "SendMessage", json::array({conversation, "still there?"})).ok);
    auto rejected = sender.received("lim", "SendRejected");
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0][0]["conversationId"], conversation);
    EXPECT_FALSE(rejected[0][0]["reason"].get<std::string>().empty());
    EXPECT_EQ(sender.received("lim", "MessageReceived").size(), before);
}

// Every refusal here comes back as a failed invocation, not an event. The cases are: lim on a site
// it may not serve, another workspace, a missing body, a blank body, a non-boolean typing flag, an
// unknown method, a visitor connection invoking an agent method, and an unknown connection. None
// of them moves the conversation out of "Queued".
TEST_F(chat_events, refused_invocations) {
    auto v = start_visitor(owner.license_key);
    connect("visitor", v.token);
    auto conversation = visitor_says(v, "hi");
    EXPECT_FALSE(hub.invoke("lim", "SendMessage", json::array({conversation, "not my site"})).ok);
    EXPECT_FALSE(hub.invoke("other", "CloseConversation", json::array({conversation})).ok);
    EXPECT_FALSE(hub.invoke("owner", "SendMessage", json::array({conversation})).ok);
    EXPECT_FALSE(hub.invoke("owner", "SendMessage", json::array({conversation, "   "})).ok);
    EXPECT_FALSE(hub.invoke("owner", "Typing", json::array({conversation, "yes"})).ok);
    EXPECT_FALSE(hub.invoke("owner", "Explode", json::array()).ok);
    EXPECT_FALSE(hub.invoke("visitor", "SendMessage", json::array({conversation, "hi"})).ok);
    EXPECT_FALSE(hub.invoke("never-connected", "Typing", json::array({conversation, true})).ok);
    EXPECT_EQ(call("GET", "/api/agent/conversations/" + conversation, std::nullopt, owner.token)
                  .body["conversation"]["status"],
              "Queued");
    EXPECT_FALSE(hub.authenticate("garbage"));
}

TEST_F(chat_events, drafts_typing_and_visitor_updates_reach_agents) {
    auto v = start_visitor(owner.license_key);
    auto conversation = visitor_says(v, "hi");
    // The draft, typing and visitor updates are plain HTTP calls from the widget, each answered
    // with 204. They reach the agents as hub events.
    EXPECT_EQ(call("PUT", "/api/widget/draft", json{{"body", "I am wri"}}, v.token).status, 204);
    EXPECT_EQ(call("PUT", "/api/widget/typing", json{{"isTyping", true}}, v.token).status, 204);
    EXPECT_EQ(
        call("PUT", "/api/widget/visitor", json{{"name", "Kim"}, {"currentUrl", "https://s.test/b"}}, v.token)
            .status,
        204);
    auto draft = sender.received("owner", "Draft").back()[0];
    EXPECT_EQ(draft["conversationId"], conversation);
    EXPECT_EQ(draft["body"], "I am wri");
    auto typing = sender.received("owner", "Typing").back()[0];
    // A visitor's Typing payload names the visitor and says "visitor" in `who`, where an agent's
    // says "agent".
    EXPECT_EQ(
        typing,
        (json{
            {"conversationId", conversation}, {"visitorId", v.id}, {"who", "visitor"}, {"isTyping", true}}));
    EXPECT_EQ(sender.received("owner", "VisitorUpdated").back()[0]["visitorId"], v.id);
    // The name change shows in two events: VisitorUpdated, and ConversationUpdated with the new
    // visitorName.
    EXPECT_EQ(sender.received("owner", "ConversationUpdated").back()[0]["visitorName"], "Kim");
    EXPECT_TRUE(sender.received("other", "Draft").empty());
}

TEST_F(chat_events, a_removed_or_narrowed_agent_stops_receiving) {
    std::string lim_id;
    // Lim's id is found by email in the owner's agent list, since creating the agent kept no
    // response.
    for (const auto& agent : call("GET", "/api/agent/agents", std::nullopt, owner.token).body)
        if (agent["email"] == "lim@acme.test")
            lim_id = agent["id"];
    // Saving Lim with an empty `allowedSiteIds` lifts the restriction. The default-site
    // conversation below then reaches Lim.
    call("PUT", "/api/agent/agents/" + lim_id,
         json{{"email", "lim@acme.test"}, {"name", "Lim"}, {"allowedSiteIds", json::array()}}, owner.token);
    auto v = start_visitor(owner.license_key);
    auto conversation = visitor_says(v, "one");
    EXPECT_FALSE(sender.received("lim", "MessageReceived").empty()) << "now serves every site";
    // Once Lim is deleted, the still-open "lim" connection gets no further messages, and its
    // invocations fail.
    call("DELETE", "/api/agent/agents/" + lim_id, std::nullopt, owner.token);
    auto count = sender.received("lim", "MessageReceived").size();
    visitor_says(v, "two");
    EXPECT_EQ(sender.received("lim", "MessageReceived").size(), count);
    EXPECT_FALSE(hub.invoke("lim", "SendMessage", json::array({conversation, "x"})).ok);
}

} // namespace
} // namespace telvy::test
