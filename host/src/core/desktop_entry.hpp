#pragma once

#include <string>
#include <string_view>

namespace telvy::core {

// What the XDG desktop entry of the program says: docks match windows
// (WM_CLASS) and notification servers match `desktop-entry` hints with it.
struct DesktopEntry {
    std::string identifier;
    std::string name;
    std::string comment;
    std::string executable;
};

// The text of "{identifier}.desktop".
std::string desktop_entry_text(const DesktopEntry& entry);

// One argument of an Exec line: quoted, with the characters that are special
// inside quotes escaped, and "%" doubled (field codes).
std::string desktop_exec_argument(std::string_view argument);

} // namespace telvy::core
