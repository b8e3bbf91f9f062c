/*
 * Tests the pure part of the Start Menu shortcut. start_menu_shortcut_command returns the
 * powershell argument list that creates Telvy.lnk under APPDATA's Programs folder. It returns
 * nothing when APPDATA is absent or not Unicode, when the executable is unknown, or when something
 * already has the shortcut's name.
 */
#include "core/start_menu_shortcut.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace telvy::core {
namespace {

namespace fs = std::filesystem;

// An executable-path source that always reports path; unknown below always reports none.
ExecutablePath known(std::string path)
{
    return [path] { return std::optional(path); };
}

const ExecutablePath unknown = [] { return std::optional<std::string>(); };

class StartMenuShortcut : public testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("telvy-shortcut-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path m_root;
};

TEST_F(StartMenuShortcut, ScriptQuotesEveryPathOnce)
{
    const std::string appdata = (m_root / "Ro'ami Data").string();
    const auto exe = [] { return std::optional<std::string>("/opt/O'Brien apps/telvy"); };
    // Every single quote is doubled inside PowerShell single-quoted strings, so "Ro'ami" becomes
    // "Ro''ami" and "O'Brien" becomes "O''Brien". The icon is the executable followed by ",0".
    auto launch = start_menu_shortcut_command(appdata.c_str(), exe);
    ASSERT_TRUE(launch);
    const std::string lnk = m_root.string() + "/Ro''ami Data/Microsoft/Windows/Start Menu/Programs/Telvy.lnk";
    EXPECT_EQ(*launch,
              (std::vector<std::string>{
                  "powershell", "-NoProfile", "-WindowStyle", "Hidden", "-Command",
                  "$ws = New-Object -ComObject WScript.Shell; $sc = $ws.CreateShortcut('" + lnk
                      + "'); $sc.TargetPath = '/opt/O''Brien apps/telvy'; $sc.WorkingDirectory = '/opt/O''Brien apps'; "
                        "$sc.IconLocation = '/opt/O''Brien apps/telvy,0'; $sc.Save()"}));
}

TEST_F(StartMenuShortcut, ExecutableWithoutFolderHasEmptyWorkingDirectory)
{
    const std::string appdata = m_root.string();
    auto launch = start_menu_shortcut_command(appdata.c_str(), known("telvy"));
    ASSERT_TRUE(launch);
    // Index 5 is the script, after "powershell" and the four flags. "telvy" has no parent folder,
    // so the working directory is ''.
    EXPECT_NE((*launch)[5].find("$sc.WorkingDirectory = ''; "), std::string::npos);
}

TEST_F(StartMenuShortcut, NothingToDo)
{
    const std::string appdata = m_root.string();
    EXPECT_FALSE(start_menu_shortcut_command(nullptr, known("/opt/telvy"))) << "APPDATA missing";
    // The bytes 0xff and 0xfe cannot appear in valid UTF-8.
    EXPECT_FALSE(start_menu_shortcut_command("/tmp/\xff\xfe", known("/opt/telvy"))) << "APPDATA not Unicode";
    EXPECT_FALSE(start_menu_shortcut_command(appdata.c_str(), unknown)) << "executable unknown";
}

TEST_F(StartMenuShortcut, AnythingAlreadyThereIsLeftAlone)
{
    const auto programs = m_root / "Microsoft" / "Windows" / "Start Menu" / "Programs";
    fs::create_directories(programs);
    const std::string appdata = m_root.string();

    // A regular file of any content already counts as the shortcut and is left untouched.
    std::ofstream(programs / "Telvy.lnk") << "not a shortcut";
    EXPECT_FALSE(start_menu_shortcut_command(appdata.c_str(), known("/opt/telvy")));
    std::ifstream in(programs / "Telvy.lnk");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a shortcut");

    fs::remove(programs / "Telvy.lnk");
    // A link whose target is missing still counts as taken.
    fs::create_symlink(m_root / "nowhere", programs / "Telvy.lnk");
    EXPECT_FALSE(start_menu_shortcut_command(appdata.c_str(), known("/opt/telvy"))) << "dangling link";
}

} // namespace
} // namespace telvy::core
