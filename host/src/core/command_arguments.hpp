#pragma once

#include "expected.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string_view>

namespace telvy {

// Reads the whole number `key` (0 to 4294967295) from a command's argument map.
// A missing key or any other JSON value is refused with the bridge's
// invalid-arguments text, which names the key and the command.
Expected<std::uint32_t> read_u32_argument(const nlohmann::json& args, std::string_view command, std::string_view key);

}
