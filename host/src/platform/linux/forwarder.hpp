#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <string>

namespace telvy::platform::linux_backend {

// Passes requests of the app origin on to the chat server: method, headers and body out; status,
// headers and the body stream back as they arrive (Server-Sent Events flow).
class Forwarder {
public:
    Forwarder();
    ~Forwarder();
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    void forward(WebKitURISchemeRequest* request, const std::string& url);

private:
    SoupSession* m_session;
};

} // namespace telvy::platform::linux_backend
