/*
 * Builds and reads the JSON hub protocol's records. Every outgoing message goes through one
 * serializer that appends the 0x1E separator. Incoming text is split into records, checked once as
 * a handshake, then parsed into the client_message variant. Malformed input throws protocol_error,
 * while requests the server declines become refused values, so the caller can still answer an
 * awaited invocation.
 */
#include "hub/hub_protocol.hpp"

namespace telvy::hub::protocol {
namespace {

using json = nlohmann::json;

// Wire values of the "type" member; the switch in parse_message and every record builder below use
// the same numbers.
enum message_type : int {
    type_invocation = 1,
    type_stream_item = 2,
    type_completion = 3,
    type_stream_invocation = 4,
    type_cancel_invocation = 5,
    type_ping = 6,
    type_close = 7,
};

// Indent -1 gives compact output, so a record is one line. error_handler_t::replace substitutes
// invalid UTF-8 instead of throwing, so no string value can make serialization fail.
std::string record(const json& message) {
    auto text = message.dump(-1, ' ', false, json::error_handler_t::replace);
    text += record_separator;
    return text;
}

// With allow_exceptions false, bad JSON yields a discarded value rather than a parse exception; it
// is turned into protocol_error here instead.
json parse_object(std::string_view text) {
    json value = json::parse(text, nullptr, false);
    if (value.is_discarded())
        throw protocol_error("the message is not valid JSON");
    if (!value.is_object())
        throw protocol_error("the message is not a JSON object");
    return value;
}

// A missing or null invocationId gives nullopt; a number or any other non-string is rejected
// rather than converted.
std::optional<std::string> invocation_id_of(const json& message) {
    auto found = message.find("invocationId");
    if (found == message.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw protocol_error("invocationId must be a string");
    return found->get<std::string>();
}

} // namespace

// Example: "a\x1eb\x1ec" yields "a" and "b" and leaves "c" in buffer. Two separators in a row
// yield an empty record. The buffer is erased once at the end rather than once per record.
std::vector<std::string> take_records(std::string& buffer) {
    std::vector<std::string> records;
    std::size_t start = 0;
    for (auto end = buffer.find(record_separator); end != std::string::npos;
         end = buffer.find(record_separator, start)) {
        records.emplace_back(buffer, start, end - start);
        start = end + 1;
    }
    buffer.erase(0, start);
    return records;
}

// Failures are returned as a refusal record rather than thrown, so the caller can send the error
// before ending the connection.
handshake_outcome answer_handshake(std::string_view text) {
    auto refuse = [](const std::string& error) { return handshake_outcome{false, record(json{{"error", error}})}; };
    json request = json::parse(text, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return refuse("The handshake request is not valid JSON.");
    auto protocol = request.find("protocol");
    auto version = request.find("version");
    if (protocol == request.end() || !protocol->is_string() || version == request.end() ||
        !version->is_number_integer())
        return refuse("The handshake request must name a protocol and its version.");
    if (*protocol != "json")
        return refuse("The protocol '" + protocol->get<std::string>() + "' is not supported.");
    // Version 2 only adds stateful reconnect, which this server never offers at negotiate.
    if (auto v = version->get<long long>(); v < 1 || v > 2)
        return refuse("The server does not support version " + std::to_string(v) + " of the 'json' protocol.");
    return {true, record(json::object())};
}

// Only type 1 and type 4 look at invocationId, so a bad id on a ping or an ignored type passes
// unnoticed.
client_message parse_message(std::string_view text) {
    json message = parse_object(text);
    auto type = message.find("type");
    if (type == message.end() || !type->is_number_integer())
        throw protocol_error("the message has no integer type");

    switch (type->get<int>()) {
    case type_invocation: {
        auto id = invocation_id_of(message);
        auto target = message.find("target");
        // A target that is present but empty counts as missing.
        if (target == message.end() || !target->is_string() || target->get_ref<const std::string&>().empty())
            throw protocol_error("an invocation needs a target");
        auto arguments = message.find("arguments");
        if (arguments == message.end() || !arguments->is_array())
            throw protocol_error("an invocation needs an arguments array");
        // A missing, null or empty streamIds passes. A non-empty one is refused but still carries
        // the id, so an awaiting client gets an error completion instead of a closed connection.
        if (auto streams = message.find("streamIds"); streams != message.end() && !streams->empty())
            return refused{id, "Client streaming is not supported."};
        // The arguments are moved out of the local parsed object, which is discarded afterwards.
        return invocation{id, target->get<std::string>(), std::move(*arguments)};
    }
    case type_stream_invocation:
        return refused{invocation_id_of(message), "Streaming is not supported."};
    case type_ping:
        return ping{};
    case type_close:
        return close_request{};
    // Fall through to default on purpose: none of these needs an answer from this server.
    case type_stream_item:
    case type_completion:
    case type_cancel_invocation:
    default: // newer message types are ignored, as clients do
        return ignored{};
    }
}

std::string invocation_record(std::string_view target, const nlohmann::json& arguments) {
    return record(json{{"type", type_invocation}, {"target", target}, {"arguments", arguments}});
}

// A failed result always becomes an error completion. A successful one omits "result" when it is
// null.
std::string completion_record(std::string_view invocation_id, const invocation_result& result) {
    if (!result.ok)
        return completion_error_record(invocation_id, result.error);
    json message{{"type", type_completion}, {"invocationId", invocation_id}};
    if (!result.result.is_null())
        message["result"] = result.result;
    return record(message);
}

std::string completion_error_record(std::string_view invocation_id, std::string_view error) {
    return record(json{{"type", type_completion}, {"invocationId", invocation_id}, {"error", error}});
}

std::string ping_record() { return record(json{{"type", type_ping}}); }

// Example: close_record("", false) gives {"type":7} followed by the separator, with neither
// optional member.
std::string close_record(std::string_view error, bool allow_reconnect) {
    json message{{"type", type_close}};
    if (!error.empty())
        message["error"] = error;
    if (allow_reconnect)
        message["allowReconnect"] = true;
    return record(message);
}

} // namespace telvy::hub::protocol
