#pragma once

#include "core/result.hpp"

#include <libsoup/soup.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace telvy::platform::linux_backend {

// GETs over HTTPS with libsoup: certificates checked against the system's
// authorities, or only against `ca_file` when one is given (test builds).
// Plain http and every TLS error are refused.
class HttpsFetch {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Done = std::function<void(Result<Bytes>)>;

    static Result<std::unique_ptr<HttpsFetch>> create(const std::string& user_agent,
                                                      const std::optional<std::string>& ca_file);
    ~HttpsFetch();
    HttpsFetch(const HttpsFetch&) = delete;
    HttpsFetch& operator=(const HttpsFetch&) = delete;

    // `done` runs on the UI thread (GLib's default main context).
    void get(const std::string& url, Done done);

private:
    explicit HttpsFetch(SoupSession* session) : m_session(session) {}
    static void on_read(GObject* session, GAsyncResult* result, gpointer request);

    SoupSession* m_session;
};

} // namespace telvy::platform::linux_backend
