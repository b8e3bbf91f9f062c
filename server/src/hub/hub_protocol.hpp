#pragma once
// The JSON hub protocol: records ended by 0x1E, the handshake, and the messages a client sends.
#include "hub/hub_service.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace telvy::hub::protocol {

inline constexpr char record_separator = '\x1e';

// A frame the server cannot make sense of; the connection ends with this text as its error.
class protocol_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Moves every complete record (without its separator) out of `buffer`, leaving an incomplete tail.
std::vector<std::string> take_records(std::string& buffer);

// Checks {"protocol":"json","version":N}; answers the handshake response record to send back and
// whether the handshake succeeded.
struct handshake_outcome {
    bool ok = false;
    std::string response; // "{}\x1e" or {"error": ...}\x1e
};
handshake_outcome answer_handshake(std::string_view record);

struct invocation {
    std::optional<std::string> invocation_id;
    std::string target;
    nlohmann::json arguments; // always an array
};
struct ping {};
struct close_request {};
// A message this server does not act on (stream items, client results, cancel, unknown types).
struct ignored {};
// A request this server refuses; answered with an error completion when it carries an id.
struct refused {
    std::optional<std::string> invocation_id;
    std::string reason;
};

using client_message = std::variant<invocation, ping, close_request, ignored, refused>;

// Throws protocol_error when the record is not a well-formed hub message.
client_message parse_message(std::string_view record);

std::string invocation_record(std::string_view target, const nlohmann::json& arguments);
std::string completion_record(std::string_view invocation_id, const invocation_result& result);
std::string completion_error_record(std::string_view invocation_id, std::string_view error);
std::string ping_record();
// An empty error closes cleanly; allow_reconnect tells the client that reconnecting makes sense.
std::string close_record(std::string_view error, bool allow_reconnect);

} // namespace telvy::hub::protocol
