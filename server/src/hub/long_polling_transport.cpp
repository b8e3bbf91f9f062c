/*
 * Holds outgoing records in an outbox and at most one client GET at a time. deliver appends and
 * answers a held poll at once. finish and abort mark the end. tick releases a poll held past
 * poll_timeout with an empty 200.
 */
#include "hub/long_polling_transport.hpp"

#include "net/http_session.hpp"

namespace telvy::hub {
namespace {

// Only a 200 gets a content type; the 204 that reports the end has no body.
net::app_response poll_answer(http::status status, std::string body) {
    net::app_response res{status, 11};
    res.set(http::field::cache_control, "no-store");
    if (status == http::status::ok)
        res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = std::move(body);
    return res;
}

} // namespace

void long_polling_transport::deliver(std::string_view records) {
    if (m_finished)
        return;
    m_outbox += records;
    if (m_poll)
        answer_poll();
}

void long_polling_transport::finish() {
    m_finished = true;
    if (m_poll)
        answer_poll();
}

void long_polling_transport::abort() {
    m_outbox.clear();
    finish();
}

void long_polling_transport::tick(std::chrono::steady_clock::time_point now) {
    if (m_poll && now - m_poll_started >= m_options.poll_timeout)
        answer_poll();
}

void long_polling_transport::poll(std::shared_ptr<net::http_session> session) {
    if (m_poll) // a newer poll replaces a held one, which the client no longer waits for
        std::exchange(m_poll, nullptr)->respond(poll_answer(http::status::ok, {}));
    m_poll = std::move(session);
    m_poll_started = std::chrono::steady_clock::now();
    // The first poll only confirms the connection, so it is answered at once.
    if (!m_outbox.empty() || m_finished || !m_first_poll_answered)
        answer_poll();
}

// Callers only invoke this with a held poll. Queued records are sent before the 204, so a finished
// connection still hands over its last records on one more poll.
void long_polling_transport::answer_poll() {
    m_first_poll_answered = true;
    auto session = std::exchange(m_poll, nullptr);
    if (!m_outbox.empty())
        session->respond(poll_answer(http::status::ok, std::exchange(m_outbox, {})));
    else if (m_finished)
        session->respond(poll_answer(http::status::no_content, {}));
    else
        session->respond(poll_answer(http::status::ok, {}));
}

} // namespace telvy::hub
