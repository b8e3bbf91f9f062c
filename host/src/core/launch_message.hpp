#pragma once

#include "platform/platform.hpp"
#include "result.hpp"

#include <string>
#include <string_view>

// What a second launch sends to the running instance: its working directory and arguments,
// one JSON object on one line.
namespace telvy::core {

std::string encode_launch(const platform::Launch& launch);
Result<platform::Launch> decode_launch(std::string_view line);

} // namespace telvy::core
