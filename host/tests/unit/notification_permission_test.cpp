/*
 * Checks that the notification permission decision is saved to a file and read back, with Default
 * whenever nothing usable is stored.
 */
#include "core/notification_permission.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace telvy::core {
namespace {

namespace fs = std::filesystem;

TEST(NotificationPermissionStore, KeepsTheDecision)
{
    const auto dir = fs::temp_directory_path() / ("telvy-permission-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The folders under dir do not exist yet, so save has to create them.
    NotificationPermissionStore store(dir / "io.telvy.desktop" / "notification-permission");
    EXPECT_EQ(store.load(), NotificationPermission::Default);

    for (auto decision : {NotificationPermission::Granted, NotificationPermission::Denied}) {
        ASSERT_TRUE(store.save(decision));
        // A fresh store reads the file, so the value comes from disk rather than from the first
        // store.
        EXPECT_EQ(NotificationPermissionStore(dir / "io.telvy.desktop" / "notification-permission").load(), decision);
    }
    ASSERT_TRUE(store.save(NotificationPermission::Default));
    EXPECT_EQ(store.load(), NotificationPermission::Default);

    // Unrecognized file contents read as Default.
    std::ofstream(dir / "io.telvy.desktop" / "notification-permission") << "maybe\n";
    EXPECT_EQ(store.load(), NotificationPermission::Default);
    fs::remove_all(dir);
}

} // namespace
} // namespace telvy::core
