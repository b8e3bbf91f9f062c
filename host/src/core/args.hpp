#pragma once

#include "bridge.hpp"
#include "result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Readers for the named arguments of a bridge call. Their errors name the argument and the operation:
// "invalid args `count` for command `update_unread_badge`: missing required key `count`".
namespace telvy::core::args {

Result<std::uint32_t> whole_u32(const Json& args, std::string_view key, std::string_view operation);
Result<std::int64_t> whole_i64(const Json& args, std::string_view key, std::string_view operation);
Result<std::string> text(const Json& args, std::string_view key, std::string_view operation);
Result<std::optional<std::string>> optional_text(const Json& args, std::string_view key,
                                                 std::string_view operation);

// How the JSON reader describes a value: `-1`, `2.5`, `"3"`, `null`, `an object` ...
std::string describe(const Json& value);

} // namespace telvy::core::args
