/*
 * Tests the Linux single-instance lock. acquire either makes this process the instance or hands
 * its launch to the instance already listening. The instance holds a lock file and listens on a
 * socket named after the identifier in the given folder. A handed-over launch is reported as
 * handed_over with no lock. The instance reads each later launch with accept_launch.
 */
#include "platform/linux/single_instance.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace telvy;
using platform::linux_backend::SingleInstance;

namespace {

constexpr const char* identifier = "io.telvy.desktop";

struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        // mkdtemp gives each test its own folder, short enough for a Unix socket path.
        char pattern[] = "/tmp/telvy-instance-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

const platform::Launch second_launch{"/home/agent", {"--ignored", "인자"}};

} // namespace

TEST(SingleInstance, FirstProcessBecomesTheInstanceAndHearsLaterLaunches)
{
    TempDir dir;
    auto first = SingleInstance::acquire(dir.path, identifier, {"/", {}});
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_FALSE(first->handed_over);
    ASSERT_GE(first->lock->listen_fd(), 0);

    std::optional<Result<platform::Launch>> received;
    // accept_launch blocks, so it runs on another thread while the second acquire connects and
    // sends.
    std::thread instance([&] { received = first->lock->accept_launch(); });
    auto second = SingleInstance::acquire(dir.path, identifier, second_launch);
    instance.join();

    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(second->handed_over);
    EXPECT_EQ(second->lock, nullptr);
    ASSERT_TRUE(received && *received);
    EXPECT_EQ((*received)->working_directory, "/home/agent");
    EXPECT_EQ((*received)->arguments, second_launch.arguments);
}

TEST(SingleInstance, LockHeldWithoutListenerStartsInFull)
{
    TempDir dir;
    // A separate open file holds the lock the way another running process would. flock locks
    // conflict between open files even inside one process.
    int holder = ::open((dir.path / "io.telvy.desktop.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    auto outcome = SingleInstance::acquire(dir.path, identifier, second_launch);
    ::close(holder);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->handed_over);
    ASSERT_NE(outcome->lock, nullptr);
    // With the lock taken and no socket to reach, the process starts as a full instance anyway but
    // listens on nothing, so listen_fd is -1.
    EXPECT_EQ(outcome->lock->listen_fd(), -1);
}

TEST(SingleInstance, StaleLockAndSocketOfACrashedInstanceDoNotBlock)
{
    TempDir dir;
    // What a killed instance leaves: the lock file (no longer locked) and its socket file.
    ::close(::open((dir.path / "io.telvy.desktop.lock").c_str(), O_RDWR | O_CREAT, 0600));
    int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (dir.path / "io.telvy.desktop.sock").c_str());
    // Binding and then closing leaves a socket file that nobody listens on.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    auto outcome = SingleInstance::acquire(dir.path, identifier, second_launch);
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_FALSE(outcome->handed_over);
    // acquire finds the lock free and listens despite the old socket file.
    EXPECT_GE(outcome->lock->listen_fd(), 0);

    // And once it ends, the next process becomes the instance again.
    outcome->lock.reset();
    auto next = SingleInstance::acquire(dir.path, identifier, second_launch);
    ASSERT_TRUE(next);
    EXPECT_GE(next->lock->listen_fd(), 0);
}

TEST(SingleInstance, BrokenLaunchMessageIsAnErrorForTheInstance)
{
    TempDir dir;
    auto first = SingleInstance::acquire(dir.path, identifier, {"/", {}});
    ASSERT_TRUE(first);
    std::thread sender([&] {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (dir.path / "io.telvy.desktop.sock").c_str());
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::send(fd, "garbage\n", 8, MSG_NOSIGNAL);
        char ack[8];
        ::recv(fd, ack, sizeof ack, 0);
        ::close(fd);
    });
    auto launch = first->lock->accept_launch();
    sender.join();
    EXPECT_FALSE(launch);
}
