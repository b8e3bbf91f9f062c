#pragma once

#include "core/desktop_entry.hpp"
#include "core/image.hpp"

#include <cstdint>
#include <span>

namespace telvy::platform::linux_backend {

// Creates the user's "{identifier}.desktop" under $XDG_DATA_HOME/applications,
// and the icon it names, when they are missing; an existing file is never
// rewritten. Failures are silent: the entry only helps docks and notification
// servers recognise the program.
void ensure_desktop_entry(const core::DesktopEntry& entry, std::span<const std::uint8_t> icon_png);

} // namespace telvy::platform::linux_backend
