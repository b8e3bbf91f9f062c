# Writes badge_images.cpp: the ten badge PNGs of this folder as byte arrays, in
# the order numeral 1 to 9, then "9+". Run as: cmake -DOUTPUT=<file> -P embed_badges.cmake
set(names 1 2 3 4 5 6 7 8 9 9plus)
set(arrays "")
set(spans "")
foreach(name IN LISTS names)
  file(READ "${CMAKE_CURRENT_LIST_DIR}/badge_${name}.png" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr std::uint8_t badge_${name}[] = {${bytes}};\n")
  string(APPEND spans "    std::span<const std::uint8_t>(badge_${name}),\n")
endforeach()
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT [[
// Generated from host/icons/badges by embed_badges.cmake.
#include "core/badge_images.hpp"

namespace telvy::core {
namespace {
@arrays@}

const std::array<std::span<const std::uint8_t>, 10> badge_pngs = {
@spans@};

} // namespace telvy::core
]] @ONLY)
