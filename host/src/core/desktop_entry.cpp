#include "desktop_entry.hpp"

namespace telvy::core {

namespace {

// A desktop entry value on one line: backslash and line breaks escaped.
std::string value(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string desktop_exec_argument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::string desktop_entry_text(const DesktopEntry& entry)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.5\n"
           "Name=" + value(entry.name) + "\n"
           "Comment=" + value(entry.comment) + "\n"
           "Exec=" + value(desktop_exec_argument(entry.executable)) + "\n"
           "Icon=" + value(entry.identifier) + "\n"
           "StartupWMClass=" + value(entry.identifier) + "\n"
           "StartupNotify=true\n"
           "Terminal=false\n"
           "Categories=Network;Chat;\n";
}

} // namespace telvy::core
