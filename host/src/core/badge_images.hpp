#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace telvy::core {

// The ten badge images of host/icons/badges, compiled in (32x32 RGBA PNGs):
// numerals 1 to 9 at indices 0 to 8, then "9+".
extern const std::array<std::span<const std::uint8_t>, 10> badge_pngs;

} // namespace telvy::core
