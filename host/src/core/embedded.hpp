#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Files compiled into the program by the build (host/CMakeLists.txt).
namespace telvy::embedded {

extern const std::string_view app_config_json;
extern const std::string_view capability_json;
extern const std::span<const std::uint8_t> app_icon_png;

struct Script {
    std::string_view name;
    std::string_view source;
};
// The scripts injected into pages of the app origin before their own scripts, in injection order:
// bridge.js first, then the others of host/src/scripts by name.
extern const std::vector<Script> injected_scripts;

} // namespace telvy::embedded
