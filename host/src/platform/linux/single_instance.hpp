#pragma once

#include "platform/platform.hpp"

#include <filesystem>
#include <memory>
#include <string>

namespace telvy::platform::linux_backend {

// The single-instance lock: a lock file held with flock for the instance's whole life (the kernel
// drops it when the process dies, so a crash leaves nothing that blocks) and a Unix socket beside it
// on which the instance hears later launches. Both are named after the identifier.
class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The listening socket, or -1 when another process holds the lock without listening.
    int listen_fd() const { return m_listen_fd; }
    // Accepts one connection on the listening socket and reads its launch message.
    Result<Launch> accept_launch() const;

private:
    friend struct SingleInstance;
    InstanceLock() = default;
    int m_lock_fd = -1;
    int m_listen_fd = -1;
    std::filesystem::path m_socket_path;
};

struct SingleInstance {
    struct Outcome {
        // Set when the running instance took the launch; this process ends with exit code 0.
        bool handed_over = false;
        // Set when this process goes on as an instance.
        std::unique_ptr<InstanceLock> lock;
    };

    // Becomes the instance, or hands the launch to the one that holds the lock and listens.
    static Result<Outcome> acquire(const std::filesystem::path& directory, const std::string& identifier,
                                   const Launch& launch);
    // The user's runtime directory.
    static std::filesystem::path default_directory();
};

} // namespace telvy::platform::linux_backend
