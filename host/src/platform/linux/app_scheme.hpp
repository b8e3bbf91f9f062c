#pragma once

#include "core/assets.hpp"
#include "forwarder.hpp"

#include <webkit2/webkit2.h>

#include <string>

namespace telvy::platform::linux_backend {

inline constexpr const char* app_scheme = "telvy";
inline constexpr const char* app_origin = "telvy://app";

// Serves the app origin: the embedded console files, and /api/ and /hubs/chat from the chat server.
class AppScheme {
public:
    AppScheme(const core::AssetIndex& assets, std::string server_url);
    AppScheme(const AppScheme&) = delete;
    AppScheme& operator=(const AppScheme&) = delete;

    // Registers the scheme on the context as secure and CORS-enabled; this object must outlive it.
    void register_on(WebKitWebContext* context);

private:
    static void on_request(WebKitURISchemeRequest* request, gpointer self);
    void handle(WebKitURISchemeRequest* request);
    void serve_file(WebKitURISchemeRequest* request, const std::string& path);

    const core::AssetIndex& m_assets;
    std::string m_server_url;
    Forwarder m_forwarder;
};

} // namespace telvy::platform::linux_backend
