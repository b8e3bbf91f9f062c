#include "autostart.hpp"

#include <glib.h>

#include <fstream>

namespace telvy::platform::linux_backend {

namespace {

// Exec quoting of desktop entries: the path in double quotes with the characters ", `, $ and the
// backslash escaped, and each of those escapes escaped once more for the string level of the file.
std::string quote_exec(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        if (c == '\\')
            quoted += "\\\\\\";
        quoted += c;
    }
    return quoted + "\"";
}

} // namespace

XdgAutostart::XdgAutostart(std::string identifier, std::string product_name, std::filesystem::path executable)
    : m_identifier(std::move(identifier)), m_product_name(std::move(product_name)),
      m_executable(std::move(executable))
{
}

std::filesystem::path XdgAutostart::entry_path() const
{
    return std::filesystem::path(g_get_user_config_dir()) / "autostart" / (m_identifier + ".desktop");
}

Status XdgAutostart::enable()
{
    std::error_code error;
    std::filesystem::create_directories(entry_path().parent_path(), error);
    if (error)
        return Error{"autostart: " + error.message()};
    std::ofstream entry(entry_path(), std::ios::trunc);
    entry << "[Desktop Entry]\nType=Application\nName=" << m_product_name
          << "\nExec=" << quote_exec(m_executable.string()) << "\nX-GNOME-Autostart-enabled=true\n";
    if (!entry)
        return Error{"autostart: cannot write " + entry_path().string()};
    return {};
}

Status XdgAutostart::disable()
{
    std::error_code error;
    std::filesystem::remove(entry_path(), error);
    if (error)
        return Error{"autostart: " + error.message()};
    return {};
}

Result<bool> XdgAutostart::is_enabled() const
{
    std::error_code error;
    return std::filesystem::exists(entry_path(), error);
}

} // namespace telvy::platform::linux_backend
