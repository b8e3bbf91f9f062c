#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace telvy::net {

// Decodes %XX escapes (and '+' as a space in query text); nullopt when the text holds a broken escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

} // namespace telvy::net
