/*
 * Builds and starts a hidden PowerShell command that creates a per-user Start-menu shortcut to the
 * running executable. The shortcut's path comes from the APPDATA value. If anything is already at
 * that path, no command is built. The executable path is asked for only after that check. Every
 * path reaches the script inside a single-quoted literal whose quotes are doubled.
 */
#include "start_menu_shortcut.hpp"

#include <utf8cpp/utf8.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace telvy::core {

namespace {

// The inside of a single-quoted PowerShell string: each quote is written twice.
std::string single_quoted_body(std::string_view text)
{
    // Doubling keeps a quote from ending the literal. For example, "it's" becomes "it''s", and
    // PowerShell reads it back as "it's".
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

// An error reading the attributes counts as absence.
bool anything_at(const std::filesystem::path& path)
{
    // symlink_status rather than status means a dangling link at the shortcut's place still counts
    // as present, so it is left alone.
    std::error_code error;
    auto status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

} // namespace

std::string start_menu_shortcut_script(std::string_view lnk, std::string_view exe, std::string_view dir)
{
    const auto l = single_quoted_body(lnk);
    const auto e = single_quoted_body(exe);
    const auto d = single_quoted_body(dir);
    // The executable is used twice: as the target and, with ",0" appended, as the icon source.
    return "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" + l + "'); $sc.TargetPath = '" +
           e + "'; $sc.WorkingDirectory = '" + d + "'; $sc.IconLocation = '" + e + ",0'; $sc.Save()";
}

std::optional<std::vector<std::string>> start_menu_shortcut_command(const char* appdata,
                                                                    const ExecutablePath& executable_path)
{
    // A null APPDATA, or one that is not valid UTF-8, gives no command before any file-system
    // access.
    if (!appdata || !utf8::is_valid(appdata, appdata + std::strlen(appdata)))
        return std::nullopt;
    const auto lnk =
        std::filesystem::path(appdata) / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Telvy.lnk";
    if (anything_at(lnk))
        return std::nullopt;
    auto executable = executable_path();
    if (!executable)
        return std::nullopt;

    // For example, "C:\App\x.exe" gives "C:\App", which becomes the shortcut's working directory.
    const auto dir = std::filesystem::path(*executable).parent_path().string();
    return std::vector<std::string>{"powershell", "-NoProfile", "-WindowStyle", "Hidden", "-Command",
                                    start_menu_shortcut_script(lnk.string(), *executable, dir)};
}

void ensure_start_menu_shortcut(platform::Platform& platform)
{
    // A missing platform path becomes nullopt, so no command is built.
    auto command = start_menu_shortcut_command(std::getenv("APPDATA"), [&platform]() -> std::optional<std::string> {
        auto path = platform.executable_path();
        return path ? std::optional(*path) : std::nullopt;
    });
    // The spawn result is discarded, so a failure to start PowerShell goes unreported.
    if (command)
        (void)platform.spawn(*command);
}

} // namespace telvy::core
