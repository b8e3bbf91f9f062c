#pragma once

#include "platform/platform.hpp"
#include "result.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace telvy::core {

using platform::NotificationPermission;

// "granted", "denied" or "default".
std::string_view permission_name(NotificationPermission permission);

// The agent's answer to the notification question, kept per user in one small
// file. Only a decision (granted or denied) is kept; an open question is no file.
class NotificationPermissionStore {
public:
    explicit NotificationPermissionStore(std::filesystem::path file);

    // Default when nothing was decided or the file cannot be read.
    NotificationPermission load() const;
    Status save(NotificationPermission decision) const;

private:
    std::filesystem::path m_file;
};

} // namespace telvy::core
