/*
 * Tests which request paths are passed on to the chat server and how the forwarded URL and an
 * origin are built. It also covers which headers count as hop-by-hop and the one-line launch
 * message handed to a running instance.
 */
#include "core/forwarding.hpp"
#include "core/launch_message.hpp"

#include <gtest/gtest.h>

using namespace telvy;
using namespace telvy::core;

TEST(Forwarding, WhichPathsGoToTheChatServer)
{
    // Forwarded paths are anything under "/api/" and "/hubs/chat" itself or below it. Bare "/api",
    // "/apis" and "/hubs/chatter" share a prefix but not a whole segment.
    for (auto path : {"/api/auth/login", "/api/", "/hubs/chat", "/hubs/chat/negotiate", "/hubs/chat/"})
        EXPECT_TRUE(is_forwarded_path(path)) << path;
    for (auto path : {"/", "/api", "/apis/x", "/hubs/chatter", "/hubs/other", "/inbox", "/assets/api/x.js"})
        EXPECT_FALSE(is_forwarded_path(path)) << path;
}

TEST(Forwarding, Addresses)
{
    // One trailing slash on the base is dropped so the path separator is not doubled, and "?" is
    // added only when the query is non-empty.
    EXPECT_EQ(forward_url("http://127.0.0.1:5080", "/api/conversations", "status=Open&limit=50"),
              "http://127.0.0.1:5080/api/conversations?status=Open&limit=50");
    EXPECT_EQ(forward_url("http://127.0.0.1:5080/", "/hubs/chat/negotiate", "negotiateVersion=1"),
              "http://127.0.0.1:5080/hubs/chat/negotiate?negotiateVersion=1");
    EXPECT_EQ(forward_url("https://chat.example.com", "/hubs/chat", ""), "https://chat.example.com/hubs/chat");

    // An origin keeps scheme, host and port, lowercased, and drops user info, path and query. A
    // URL without a host has no origin.
    EXPECT_EQ(*origin_of("telvy://app/inbox?x=1"), "telvy://app");
    EXPECT_EQ(*origin_of("HTTPS://Chat.Example.com:8443/x"), "https://chat.example.com:8443");
    EXPECT_EQ(*origin_of("https://user:pw@chat.example.com"), "https://chat.example.com");
    EXPECT_EQ(*origin_of("http://127.0.0.1:5080"), "http://127.0.0.1:5080");
    EXPECT_FALSE(origin_of("about:blank"));
    EXPECT_FALSE(origin_of("https:///x"));

    // Header names match regardless of case.
    EXPECT_TRUE(is_hop_by_hop_header("Connection"));
    EXPECT_TRUE(is_hop_by_hop_header("transfer-encoding"));
    EXPECT_FALSE(is_hop_by_hop_header("Authorization"));
    EXPECT_FALSE(is_hop_by_hop_header("Content-Type"));
}

TEST(LaunchMessage, RoundTripAndRejects)
{
    platform::Launch launch{"/home/agent/작업", {"--flag", "x y", ""}};
    // A message is one line whose only newline is its terminator, even with arguments containing
    // spaces or empty arguments.
    auto line = encode_launch(launch);
    ASSERT_TRUE(line.ends_with("\n"));
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    auto decoded = decode_launch(line.substr(0, line.size() - 1));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded->working_directory, launch.working_directory);
    EXPECT_EQ(decoded->arguments, launch.arguments);

    // Arguments that are not UTF-8 still hand over.
    EXPECT_TRUE(decode_launch(encode_launch({"/", {"\xff\xfe"}})));
    // Rejected inputs are empty text, an object missing its fields, fields of the wrong type, and
    // a JSON array.
    for (auto bad : {"", "{}", R"({"cwd":1,"args":[]})", R"({"cwd":"/","args":[1]})", "[]"})
        EXPECT_FALSE(decode_launch(bad)) << bad;
}
