#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telvy {

// A program to start, found through the search path, and its arguments.
struct ProcessLaunch {
    std::string program;
    std::vector<std::string> arguments;
};

// The one-line PowerShell script that saves the shortcut `lnk` to `exe`,
// starting in `dir`, with the executable's first icon.
std::string start_menu_shortcut_script(std::string_view lnk, std::string_view exe, std::string_view dir);

// The PowerShell start that creates the per-user Start-menu shortcut
// "Telvy.lnk" under `appdata`, or nothing when there is nothing to do: no
// (Unicode) `appdata`, a file already at the shortcut's place, or no known
// executable path.
std::optional<ProcessLaunch> start_menu_shortcut_launch(const char* appdata,
                                                        const std::optional<std::filesystem::path>& executable);

}
