#pragma once
// Times are microseconds since the Unix epoch, UTC; on the wire ISO 8601 with microseconds and "Z".
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace telvy::chat {

using micros = std::int64_t;
using clock_fn = std::function<micros()>;

micros system_now();
std::string format_timestamp(micros t);
// Accepts "YYYY-MM-DDTHH:MM:SS", an optional fraction and "Z" or a "+HH:MM"/"-HH:MM" offset.
std::optional<micros> parse_timestamp(std::string_view text);

} // namespace telvy::chat
