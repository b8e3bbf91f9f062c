#pragma once

#include "platform/platform.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::core {

// The one-line PowerShell script that saves the shortcut `lnk` to `exe`,
// starting in `dir`, with the executable's first icon.
std::string start_menu_shortcut_script(std::string_view lnk, std::string_view exe, std::string_view dir);

// The running program's full path, when it can be found.
using ExecutablePath = std::function<std::optional<std::string>()>;

// The command line ("powershell" and its five arguments) that creates the
// per-user Start-menu shortcut "Telvy.lnk" under `appdata`, or nothing when
// there is nothing to do: no Unicode `appdata`, anything already at the
// shortcut's place, or no known executable path (asked for only then).
std::optional<std::vector<std::string>> start_menu_shortcut_command(const char* appdata,
                                                                    const ExecutablePath& executable_path);

// Starts that command, not waiting for it, when the shortcut is missing.
// Every failure is silent: the shortcut is only a convenience.
void ensure_start_menu_shortcut(platform::Platform& platform);

} // namespace telvy::core
