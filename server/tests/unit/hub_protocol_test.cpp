// The JSON hub protocol: record framing, the handshake and client messages, good and malformed.
#include "hub/hub_protocol.hpp"

#include <gtest/gtest.h>

namespace {

using namespace telvy::hub;
using nlohmann::json;
// The record separator character; the tests use it both to build framed input and to check that
// every written record ends with exactly one.
constexpr char rs = protocol::record_separator;

// Checks the framing of one written record, then parses only the text before the trailing
// separator. Callers therefore compare JSON values, so key order and spacing in the output do not
// matter.
json record_json(const std::string& record) {
    EXPECT_FALSE(record.empty());
    EXPECT_EQ(record.back(), rs);
    return json::parse(record.substr(0, record.size() - 1));
}

// The buffer holds two complete records, an empty record made by two separators in a row, and an
// unfinished tail. Only the completed records are taken; the tail waits for the next read.
TEST(hub_protocol, splits_records_and_keeps_an_incomplete_tail) {
    std::string buffer = std::string("{\"a\":1}") + rs + "{\"b\":2}" + rs + rs + "{\"c\":";
    auto records = protocol::take_records(buffer);
    // An empty record is still returned as an empty string. Rejecting it is left to parse_message,
    // which throws on "" in the malformed-message test.
    EXPECT_EQ(records, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", ""}));
    EXPECT_EQ(buffer, "{\"c\":");
    // Appending the rest of the tail plus its separator completes it, and the second call then
    // empties the buffer.
    buffer += std::string("3}") + rs;
    EXPECT_EQ(protocol::take_records(buffer), std::vector<std::string>{"{\"c\":3}"});
    EXPECT_TRUE(buffer.empty());
}

TEST(hub_protocol, answers_handshakes) {
    struct handshake_case {
        const char* request;
        bool ok;
    };
    // Accepted: the json protocol at version 1 or 2. Refused: another protocol, version 3, no
    // version, a version given as a string, an array instead of an object, and truncated JSON.
    const handshake_case cases[] = {
        {R"({"protocol":"json","version":1})", true},
        {R"({"protocol":"json","version":2})", true}, // what the 10.x JavaScript client sends
        {R"({"protocol":"messagepack","version":1})", false},
        {R"({"protocol":"json","version":3})", false},
        {R"({"protocol":"json"})", false},
        {R"({"protocol":"json","version":"1"})", false},
        {R"(["json",1])", false},
        {R"({"protocol":"json",)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto outcome = protocol::answer_handshake(c.request);
        EXPECT_EQ(outcome.ok, c.ok);
        // A response record is produced even when the handshake fails. Success answers with an
        // empty object; failure answers with an object whose "error" is a string.
        auto response = record_json(outcome.response);
        if (c.ok)
            EXPECT_EQ(response, json::object());
        else
            EXPECT_TRUE(response["error"].is_string());
    }
}

TEST(hub_protocol, reads_client_messages) {
    // std::get throws if parse_message chose a different alternative, so a wrong kind of message
    // fails the test with an exception.
    auto call = std::get<protocol::invocation>(
        protocol::parse_message(R"({"type":1,"invocationId":"7","target":"SendMessage","arguments":[12,"hi"]})"));
    EXPECT_EQ(call.invocation_id, "7");
    EXPECT_EQ(call.target, "SendMessage");
    EXPECT_EQ(call.arguments, json::array({12, "hi"}));

    // Without an invocationId the id is an empty optional. The extra "headers" field is accepted
    // rather than rejected.
    auto fire_and_forget = std::get<protocol::invocation>(
        protocol::parse_message(R"({"type":1,"target":"Typing","arguments":[],"headers":{}})"));
    EXPECT_FALSE(fire_and_forget.invocation_id);

    EXPECT_TRUE(std::holds_alternative<protocol::ping>(protocol::parse_message(R"({"type":6})")));
    EXPECT_TRUE(std::holds_alternative<protocol::close_request>(protocol::parse_message(R"({"type":7})")));
    // Types 3, 5 and 8, and an unknown type 99, all map to ignored rather than throwing
    // protocol_error.
    for (auto ignored : {R"({"type":3,"invocationId":"1","result":1})", R"({"type":5,"invocationId":"1"})",
                         R"({"type":8,"sequenceId":1})", R"({"type":99})"})
        EXPECT_TRUE(std::holds_alternative<protocol::ignored>(protocol::parse_message(ignored))) << ignored;

    // A type 4 message and a type 1 message that carries streamIds are both refused, and each
    // refusal keeps its invocation id.
    auto stream = std::get<protocol::refused>(
        protocol::parse_message(R"({"type":4,"invocationId":"3","target":"Counter","arguments":[]})"));
    EXPECT_EQ(stream.invocation_id, "3");
    auto upload = std::get<protocol::refused>(
        protocol::parse_message(R"({"type":1,"invocationId":"4","target":"Up","arguments":[],"streamIds":["1"]})"));
    EXPECT_EQ(upload.invocation_id, "4");
}

TEST(hub_protocol, rejects_malformed_messages) {
    // Each input must throw protocol_error: empty text, non-JSON, a non-object, a missing or
    // string type, a missing, empty or non-string target, missing or non-array arguments, and a
    // numeric invocationId.
    for (auto bad : {
             "",
             "not json",
             R"([1,2])",
             R"({"target":"X","arguments":[]})",
             R"({"type":"1","target":"X","arguments":[]})",
             R"({"type":1,"arguments":[]})",
             R"({"type":1,"target":"","arguments":[]})",
             R"({"type":1,"target":5,"arguments":[]})",
             R"({"type":1,"target":"X"})",
             R"({"type":1,"target":"X","arguments":{}})",
             R"({"type":1,"invocationId":5,"target":"X","arguments":[]})",
         })
        EXPECT_THROW(protocol::parse_message(bad), protocol::protocol_error) << bad;
}

TEST(hub_protocol, writes_server_messages) {
    EXPECT_EQ(record_json(protocol::invocation_record("MessageReceived", json::array({json{{"id", 1}}}))),
              (json{{"type", 1}, {"target", "MessageReceived"}, {"arguments", {{{"id", 1}}}}}));
    // The completion takes {ok, result, error}. A non-null result adds "result", a null result
    // leaves the key out, and a failure writes only "error".
    EXPECT_EQ(record_json(protocol::completion_record("1", {true, json{{"id", 9}}, {}})),
              (json{{"type", 3}, {"invocationId", "1"}, {"result", {{"id", 9}}}}));
    EXPECT_EQ(record_json(protocol::completion_record("2", {true, nullptr, {}})),
              (json{{"type", 3}, {"invocationId", "2"}}));
    EXPECT_EQ(record_json(protocol::completion_record("3", {false, nullptr, "Conversation is closed"})),
              (json{{"type", 3}, {"invocationId", "3"}, {"error", "Conversation is closed"}}));
    EXPECT_EQ(record_json(protocol::ping_record()), (json{{"type", 6}}));
    // An empty error with allowReconnect false leaves both fields out, so the record carries only
    // its type.
    EXPECT_EQ(record_json(protocol::close_record({}, false)), (json{{"type", 7}}));
    EXPECT_EQ(record_json(protocol::close_record("timeout", true)),
              (json{{"type", 7}, {"error", "timeout"}, {"allowReconnect", true}}));
    // A record separator or line break inside a value never leaks into the framing.
    auto text = protocol::invocation_record("X", json::array({std::string("a\x1e\nb")}));
    EXPECT_EQ(text.find(rs), text.size() - 1);
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

} // namespace
