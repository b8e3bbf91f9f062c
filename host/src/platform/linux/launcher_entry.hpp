#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>

namespace telvy::platform::linux_backend {

// The unread count for docks that draw their own badges (Plank, Dash to Dock,
// KDE's task manager): com.canonical.Unity.LauncherEntry updates on the session bus.
class LauncherEntry {
public:
    explicit LauncherEntry(const std::string& identifier);

    // 0 hides the dock's badge.
    void set_count(std::uint32_t count);

private:
    std::string m_app_uri;
    std::string m_object_path;
};

} // namespace telvy::platform::linux_backend
