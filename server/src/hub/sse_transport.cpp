#include "hub/sse_transport.hpp"

#include "net/http_session.hpp"

namespace telvy::hub {

sse_transport::sse_transport(std::shared_ptr<net::http_session> session, std::function<void()> on_lost)
    : m_session(std::move(session)) {
    http::response<http::empty_body> header{http::status::ok, 11};
    header.set(http::field::content_type, "text/event-stream");
    header.set(http::field::cache_control, "no-cache");
    header.set("X-Accel-Buffering", "no"); // proxies must not hold events back
    m_session->begin_stream(std::move(header), std::move(on_lost));
    // A comment opens the body at once: some clients (WebKit's custom-scheme loads among them) hand
    // the response to EventSource only with its first bytes, and the handshake waits for the open event.
    m_session->stream(":\r\n");
}

void sse_transport::deliver(std::string_view records) {
    if (!m_session)
        return;
    // Records never hold a line break (JSON escapes them), so one data line carries them all.
    std::string event;
    event.reserve(records.size() + 8);
    event += "data: ";
    event += records;
    event += "\n\n";
    m_session->stream(event);
}

std::size_t sse_transport::backlog() const { return m_session ? m_session->unsent_bytes() : 0; }

void sse_transport::finish() {
    if (auto session = std::exchange(m_session, nullptr))
        session->end_stream();
}

void sse_transport::abort() {
    if (auto session = std::exchange(m_session, nullptr))
        session->abort_stream();
}

} // namespace telvy::hub
