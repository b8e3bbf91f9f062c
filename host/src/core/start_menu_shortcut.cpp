#include "start_menu_shortcut.hpp"

#include <utf8cpp/utf8.h>

#include <cstring>
#include <system_error>

namespace telvy {

namespace {

// One single-quoted PowerShell string: a quote inside is written twice.
std::string single_quoted_body(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

bool anything_at(const std::filesystem::path& path)
{
    std::error_code error;
    auto status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

}

std::string start_menu_shortcut_script(std::string_view lnk, std::string_view exe, std::string_view dir)
{
    const auto l = single_quoted_body(lnk);
    const auto e = single_quoted_body(exe);
    const auto d = single_quoted_body(dir);
    return "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" + l + "'); $sc.TargetPath = '" + e
           + "'; $sc.WorkingDirectory = '" + d + "'; $sc.IconLocation = '" + e + ",0'; $sc.Save()";
}

std::optional<ProcessLaunch> start_menu_shortcut_launch(const char* appdata,
                                                        const std::optional<std::filesystem::path>& executable)
{
    if (!appdata || !utf8::is_valid(appdata, appdata + std::strlen(appdata)))
        return std::nullopt;
    const auto lnk = std::filesystem::path(appdata) / "Microsoft" / "Windows" / "Start Menu" / "Programs" / "Telvy.lnk";
    if (anything_at(lnk) || !executable)
        return std::nullopt;

    const auto exe = executable->string();
    const auto dir = executable->parent_path().string();
    return ProcessLaunch{"powershell",
                         {"-NoProfile", "-WindowStyle", "Hidden", "-Command",
                          start_menu_shortcut_script(lnk.string(), exe, dir)}};
}

}
