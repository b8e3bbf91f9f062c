#pragma once

#include "result.hpp"

#include <string_view>

namespace telvy::core {

// Checks that `text` is an RFC 3339 date-time ("2026-12-01T09:30:00Z",
// "2026-12-01T18:30:00.5+09:00"); the error names the first part that is wrong.
Status check_rfc3339(std::string_view text);

} // namespace telvy::core
