/*
 * Names notification permissions and keeps a decision in one file. load reads only the first word
 * and falls back to Default. save removes the file for Default. For any other decision it writes a
 * temporary file beside the target and renames it over the target.
 */
#include "notification_permission.hpp"

#include <fstream>
#include <string>
#include <system_error>

namespace telvy::core {

std::string_view permission_name(NotificationPermission permission)
{
    switch (permission) {
    case NotificationPermission::Granted:
        return "granted";
    case NotificationPermission::Denied:
        return "denied";
    default:
        // Default, and any value outside the three named ones, map to "default".
        return "default";
    }
}

NotificationPermissionStore::NotificationPermissionStore(std::filesystem::path file) : m_file(std::move(file)) {}

NotificationPermission NotificationPermissionStore::load() const
{
    // A missing or unreadable file leaves word empty, which falls through to Default.
    std::ifstream in(m_file);
    std::string word;
    in >> word;
    if (word == permission_name(NotificationPermission::Granted))
        return NotificationPermission::Granted;
    if (word == permission_name(NotificationPermission::Denied))
        return NotificationPermission::Denied;
    return NotificationPermission::Default;
}

Status NotificationPermissionStore::save(NotificationPermission decision) const
{
    std::error_code error;
    if (decision == NotificationPermission::Default) {
        // Removing a file that does not exist is not an error, so saving Default twice succeeds.
        std::filesystem::remove(m_file, error);
        return error ? Status(Error{error.message()}) : Status();
    }
    // The parent directory is created on first save, since it may not exist yet.
    std::filesystem::create_directories(m_file.parent_path(), error);
    if (error)
        return Error{error.message()};
    // Written beside and renamed over, so a crash never leaves half a decision.
    auto temporary = m_file;
    temporary += ".new";
    {
        // The inner scope closes the stream before the rename below.
        std::ofstream out(temporary, std::ios::trunc);
        out << permission_name(decision) << "\n";
        if (!out.flush())
            return Error{"cannot write " + temporary.string()};
    }
    // The rename replaces any earlier decision file.
    std::filesystem::rename(temporary, m_file, error);
    return error ? Status(Error{error.message()}) : Status();
}

} // namespace telvy::core
