#pragma once

#include "result.hpp"

#include <string>
#include <string_view>

// Which requests of the app origin go to the chat server, and where.
namespace telvy::core {

// "/api/..." and the hub "/hubs/chat" with its sub-paths ("/hubs/chat/negotiate").
bool is_forwarded_path(std::string_view path);
// The chat server's address for a forwarded request; query without its "?", empty for none.
std::string forward_url(std::string_view server_url, std::string_view path, std::string_view query);
// "scheme://host[:port]" of an absolute address, in lower case; an error for anything else.
Result<std::string> origin_of(std::string_view url);
// Headers that belong to one connection and are not passed through (Connection, Keep-Alive ...).
bool is_hop_by_hop_header(std::string_view name);

} // namespace telvy::core
