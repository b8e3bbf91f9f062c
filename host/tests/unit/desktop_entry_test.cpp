/*
 * Checks the text desktop_entry_text builds from an identifier, a display name, a comment and an
 * executable path. The identifier serves as both Icon and StartupWMClass, and the path is quoted
 * in Exec.
 */
#include "core/desktop_entry.hpp"

#include <gtest/gtest.h>

namespace telvy::core {
namespace {

TEST(DesktopEntry, NamesTheProgramAndItsIdentity)
{
    auto text = desktop_entry_text({"io.telvy.desktop", "Telvy", "Telvy Agent Console", "/opt/telvy/telvy"});
    EXPECT_EQ(text, "[Desktop Entry]\n"
                    "Type=Application\n"
                    "Version=1.5\n"
                    "Name=Telvy\n"
                    "Comment=Telvy Agent Console\n"
                    "Exec=\"/opt/telvy/telvy\"\n"
                    "Icon=io.telvy.desktop\n"
                    "StartupWMClass=io.telvy.desktop\n"
                    "StartupNotify=true\n"
                    "Terminal=false\n"
                    "Categories=Network;Chat;\n");
}

TEST(DesktopEntry, ExecPathIsQuotedAndEscaped)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    // "%" is doubled as the entry format's own escape. A single quote or a space needs nothing
    // inside the double quotes. A `"` first becomes `\"`, then its backslash is doubled to give
    // `\\"`, and a lone `\` ends up as four.
    for (auto [path, exec] : {
             Case{"/home/o'brien/My Apps/telvy", R"(Exec="/home/o'brien/My Apps/telvy")"},
             Case{"/opt/100%/telvy", R"(Exec="/opt/100%%/telvy")"},
             // Escaped for the quoted argument, then the backslashes once more for the entry's value.
             Case{R"(/opt/a"b$c`d\e/telvy)", R"(Exec="/opt/a\\"b\\$c\\`d\\\\e/telvy")"},
         }) {
        auto text = desktop_entry_text({"io.telvy.desktop", "Telvy", "c", path});
        EXPECT_NE(text.find(std::string(exec) + "\n"), std::string::npos) << path << "\n" << text;
    }
}

} // namespace
} // namespace telvy::core
