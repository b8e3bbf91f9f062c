#pragma once
// Long polling: records wait in an outbox until the client's next GET collects them; a GET with
// nothing to collect is held until records arrive or the poll times out.
#include "hub/hub_options.hpp"
#include "hub/transport.hpp"

#include <memory>
#include <string>

namespace telvy::net {
class http_session;
}

namespace telvy::hub {

class long_polling_transport : public transport {
public:
    explicit long_polling_transport(const hub_options& options) : m_options(options) {}

    transport_kind kind() const override { return transport_kind::long_polling; }
    void deliver(std::string_view records) override;
    std::size_t backlog() const override { return m_outbox.size(); }
    void finish() override;
    void abort() override;
    void tick(std::chrono::steady_clock::time_point now) override;

    // A GET from the client.
    void poll(std::shared_ptr<net::http_session> session);

private:
    void answer_poll();

    const hub_options& m_options;
    std::string m_outbox;
    std::shared_ptr<net::http_session> m_poll;
    std::chrono::steady_clock::time_point m_poll_started;
    bool m_first_poll_answered = false;
    bool m_finished = false;
};

} // namespace telvy::hub
