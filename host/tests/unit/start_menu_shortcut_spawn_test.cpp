// ensure_start_menu_shortcut through the Linux backend's process spawn, with a fake "powershell"
// first on the search path that records its arguments.
#include "core/start_menu_shortcut.hpp"
#include "platform/platform.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace telvy::core {
namespace {

namespace fs = std::filesystem;

class ShortcutSpawn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A per-process folder with a "bin" for the fake and an "App'Data" whose quote tests
        // quoting along the real spawn path.
        m_dir = fs::temp_directory_path() / ("telvy-shortcut-spawn-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        fs::create_directories(m_dir / "App'Data");
        m_record = m_dir / "powershell.args";
        // The fake writes each argument on its own line to a ".new" file, then renames it. The
        // record appears only when complete, so recorded never reads half a file.
        std::ofstream(m_dir / "bin" / "powershell")
            << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << m_record.string() << ".new'\n"
            << "mv '" << m_record.string() << ".new' '" << m_record.string() << "'\n";
        fs::permissions(m_dir / "bin" / "powershell", fs::perms::owner_all);
        m_old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", ((m_dir / "bin").string() + ":" + m_old_path).c_str(), 1);
        ::setenv("APPDATA", (m_dir / "App'Data").string().c_str(), 1);
        // A real platform, so ensure_start_menu_shortcut goes through its actual process spawn.
        auto platform = platform::create_platform({.identifier = "io.telvy.test", .product_name = "Telvy"});
        ASSERT_TRUE(platform) << platform.error().message;
        m_platform = std::move(*platform);
    }
    // Restores PATH and removes APPDATA so later tests see the environment as before.
    void TearDown() override
    {
        ::setenv("PATH", m_old_path.c_str(), 1);
        ::unsetenv("APPDATA");
        fs::remove_all(m_dir);
    }

    // The recorded arguments, once the fake has run.
    std::vector<std::string> recorded(std::chrono::milliseconds wait)
    {
        // Polls every 20 ms because the spawned fake runs on its own. If nothing appears by the
        // deadline, the result is empty.
        auto deadline = std::chrono::steady_clock::now() + wait;
        while (!fs::exists(m_record) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path m_dir;
    fs::path m_record;
    std::string m_old_path;
    std::unique_ptr<platform::Platform> m_platform;
};

TEST_F(ShortcutSpawn, StartsPowershellWithTheFiveArguments)
{
    ensure_start_menu_shortcut(*m_platform);
    auto args = recorded(std::chrono::seconds(10));
    ASSERT_EQ(args.size(), 5u);
    // The expected script is built from the unescaped path, so the quote doubling to App''Data
    // happens inside start_menu_shortcut_script. The working directory is the executable's folder.
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
              (std::vector<std::string>{"-NoProfile", "-WindowStyle", "Hidden", "-Command"}));
    auto exe = *m_platform->executable_path();
    auto lnk = m_dir.string() + "/App''Data/Microsoft/Windows/Start Menu/Programs/Telvy.lnk";
    EXPECT_EQ(args[4], start_menu_shortcut_script(m_dir.string() + "/App'Data/Microsoft/Windows/Start Menu/Programs/Telvy.lnk",
                                                  exe, fs::path(exe).parent_path().string()));
    EXPECT_NE(args[4].find("CreateShortcut('" + lnk + "')"), std::string::npos) << args[4];
}

TEST_F(ShortcutSpawn, ExistingShortcutOrNoAppdataStartsNothing)
{
    ::unsetenv("APPDATA");
    ensure_start_menu_shortcut(*m_platform);
    ::setenv("APPDATA", (m_dir / "App'Data").string().c_str(), 1);
    auto programs = m_dir / "App'Data" / "Microsoft" / "Windows" / "Start Menu" / "Programs";
    fs::create_directories(programs);
    // An existing Telvy.lnk, whatever its content, means no spawn and no overwrite.
    std::ofstream(programs / "Telvy.lnk") << "someone else's";
    ensure_start_menu_shortcut(*m_platform);
    // Waits 1.5 s to give a wrongly started fake time to write its record.
    EXPECT_TRUE(recorded(std::chrono::milliseconds(1500)).empty());
    std::ifstream in(programs / "Telvy.lnk");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
}

} // namespace
} // namespace telvy::core
