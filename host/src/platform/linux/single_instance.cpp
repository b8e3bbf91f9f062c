/*
 * Makes one process the instance per identifier by taking an flock on a lock file. The holder then
 * listens on a Unix socket in the same directory. A later launch that finds the lock taken
 * connects, sends its encoded Launch as one line, and waits for an acknowledgement line before
 * reporting the hand-over. If that fails, it runs on without a lock of its own. Each socket read
 * and write waits at most `io_timeout_ms` per step.
 */
#include "single_instance.hpp"

#include "core/launch_message.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace telvy::platform::linux_backend {

namespace {

// Each poll waits up to 2 s, so a stalled peer cannot block an exchange forever.
constexpr int io_timeout_ms = 2000;
// Upper bound on a launch line, 1 MiB; `read_line` gives up once it holds that much without a
// newline.
constexpr std::size_t max_message = 1 << 20;

Error system_error(const std::string& what) { return Error{what + ": " + std::strerror(errno)}; }

Result<sockaddr_un> socket_address(const std::filesystem::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    auto text = path.string();
    // sun_path must also hold the terminating NUL, hence `>=`.
    if (text.size() >= sizeof address.sun_path)
        return Error{"single instance: socket path too long: " + text};
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

bool wait_for(int fd, short events)
{
    pollfd entry{fd, events, 0};
    // Returns false on timeout, on a poll error, or when only other flags such as POLLHUP are set.
    return poll(&entry, 1, io_timeout_ms) == 1 && (entry.revents & events);
}

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        if (!wait_for(fd, POLLOUT))
            return false;
        // MSG_NOSIGNAL makes a closed peer produce an error here instead of a SIGPIPE.
        auto written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // A short send is normal; the rest is sent on the next pass.
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads up to and including the first newline; the text without it.
std::optional<std::string> read_line(int fd)
{
    std::string line;
    char buffer[4096];
    while (line.size() < max_message) {
        if (!wait_for(fd, POLLIN))
            return std::nullopt;
        auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(got));
        // Any bytes after the first newline are dropped.
        if (auto end = line.find('\n'); end != std::string::npos)
            return line.substr(0, end);
    }
    return std::nullopt;
}

// Sends the launch to a listening instance and waits for its acknowledgement.
bool hand_over(const sockaddr_un& address, const Launch& launch)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Counts as delivered only if connect, the full write and a reply line all succeed; the
    // reply's content is not checked.
    bool delivered = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     write_all(fd, core::encode_launch(launch)) && read_line(fd).has_value();
    ::close(fd);
    return delivered;
}

} // namespace

InstanceLock::~InstanceLock()
{
    if (m_listen_fd >= 0) {
        ::close(m_listen_fd);
        ::unlink(m_socket_path.c_str());
    }
    if (m_lock_fd >= 0)
        ::close(m_lock_fd);
}

Result<Launch> InstanceLock::accept_launch() const
{
    // Returns an error when there is no listening socket (`m_listen_fd` is -1).
    int fd = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return system_error("single instance: accept");
    auto line = read_line(fd);
    // The acknowledgement is sent for any complete line, even one that `decode_launch` then
    // rejects.
    if (line)
        write_all(fd, "ok\n");
    ::close(fd);
    if (!line)
        return Error{"single instance: no launch message"};
    return core::decode_launch(*line);
}

Result<SingleInstance::Outcome> SingleInstance::acquire(const std::filesystem::path& directory,
                                                        const std::string& identifier, const Launch& launch)
{
    std::error_code ignored;
    // Errors are ignored here; the `open` below reports an unusable directory.
    std::filesystem::create_directories(directory, ignored);
    auto lock_path = directory / (identifier + ".lock");
    auto socket_path = directory / (identifier + ".sock");
    auto address = socket_address(socket_path);
    if (!address)
        return address.error();

    int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_fd < 0)
        return system_error("single instance: " + lock_path.string());

    // Made before the flock so the failure path can return an instance with no lock and no socket.
    std::unique_ptr<InstanceLock> lock(new InstanceLock);
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock_fd);
        // EWOULDBLOCK means another process holds the lock; any other error is real.
        if (errno != EWOULDBLOCK)
            return system_error("single instance: lock " + lock_path.string());
        if (hand_over(*address, launch))
            return Outcome{true, nullptr};
        // The holder does not listen: start in full, without a lock of our own.
        return Outcome{false, std::move(lock)};
    }
    lock->m_lock_fd = lock_fd;

    // We hold the lock, so a socket file left at the path is from an instance that died.
    ::unlink(socket_path.c_str());
    int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Returning here destroys `lock`, which closes `lock_fd` and so releases the flock.
    if (listen_fd < 0)
        return system_error("single instance: socket");
    // Backlog 8: up to eight launches can wait to be accepted.
    if (::bind(listen_fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::listen(listen_fd, 8) != 0) {
        auto error = system_error("single instance: listen on " + socket_path.string());
        ::close(listen_fd);
        return error;
    }
    ::chmod(socket_path.c_str(), 0600);
    lock->m_listen_fd = listen_fd;
    lock->m_socket_path = socket_path;
    return Outcome{false, std::move(lock)};
}

std::filesystem::path SingleInstance::default_directory() { return g_get_user_runtime_dir(); }

} // namespace telvy::platform::linux_backend
