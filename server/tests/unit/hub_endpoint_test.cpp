// The hub over real sockets: negotiate, the three transports, and the rules of a connection's life.
#include "hub/hub_endpoint.hpp"
#include "net/listener.hpp"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace telvy;
using namespace std::chrono_literals;
using nlohmann::json;
// Every hub protocol message, both sent and expected, ends with this record separator.
constexpr char rs = '\x1e';

// `fake_service` stands in for the chat service behind the endpoint. Only "token-a" and "token-b"
// authenticate: `substr(6)` of "token-a" is "a", giving user "agent:a". Connect and disconnect
// events are kept under a mutex, because the endpoint calls the service on the io thread while the
// test reads from its own thread.
class fake_service : public hub::hub_service {
public:
    hub::hub_sender* sender = nullptr;

    std::optional<hub::principal> authenticate(const std::string& token) override {
        if (token == "token-a" || token == "token-b")
            return hub::principal{"agent:" + token.substr(6)};
        return std::nullopt;
    }
    void on_connected(const hub::connection_id&, const hub::principal& who) override { record("connected " + who.user); }
    void on_disconnected(const hub::connection_id&) override { record("disconnected"); }
    // Echo completes with its first argument. Refuse fails with "nope". Throw lets an exception
    // reach the endpoint. Notify and Flood push records to the caller through the sender and then
    // return the default result. Flood's 100 records of 10000 characters, about 1 MB, far exceed
    // the fixture's 64 KiB backlog.
    hub::invocation_result invoke(const hub::connection_id& id, const std::string& target,
                                  const json& arguments) override {
        if (target == "Echo")
            return {true, arguments.at(0), {}};
        if (target == "Refuse")
            return {false, nullptr, "nope"};
        if (target == "Notify")
            sender->send(id, "Notified", arguments);
        if (target == "Flood")
            for (int i = 0; i < 100; ++i)
                sender->send(id, "Bulk", json::array({std::string(10000, 'x')}));
        if (target == "Throw")
            throw std::runtime_error("boom");
        return {};
    }

    std::vector<std::string> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void record(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// Polls every 10 ms until the limit. It then checks once more, so a condition that turns true
// right at the deadline still counts.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return condition();
}

std::string record(const json& message) { return message.dump() + rs; }
// An invocation without an id expects no completion. The long-polling test confirms this: Notify
// sent without an id yields only the Notified record.
std::string invocation(const std::string& target, json arguments, const std::string& id = {}) {
    json message{{"type", 1}, {"target", target}, {"arguments", std::move(arguments)}};
    if (!id.empty())
        message["invocationId"] = id;
    return record(message);
}
const std::string handshake = record({{"protocol", "json"}, {"version", 1}});

class hub_endpoint_test : public testing::Test {
protected:
    // The timings are shortened so the tests run in about a second. Pings come after 200 ms idle,
    // a silent client is dropped after 800 ms, and an empty poll is held for at most 300 ms. Port
    // 0 lets the system pick a free port, which is read back. The sender is wired in before the io
    // thread starts.
    void SetUp() override {
        hub::hub_options options;
        options.housekeeping_interval = 50ms;
        options.keep_alive = 200ms;
        options.client_timeout = 800ms;
        options.poll_timeout = 300ms;
        options.max_backlog_bytes = 64 * 1024;
        m_endpoint = std::make_shared<hub::hub_endpoint>(m_io, m_service, options);
        m_service.sender = m_endpoint.get();
        auto state = std::make_shared<net::server_state>();
        // The lambda holds its own shared_ptr to the endpoint, so the endpoint stays alive for as
        // long as the listener can route hub requests to it.
        state->hub = [endpoint = m_endpoint](const std::shared_ptr<net::http_session>& session,
                                             net::app_request&& req) { endpoint->handle(session, std::move(req)); };
        m_listener = std::make_shared<net::listener>(m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0),
                                                     std::move(state));
        m_port = m_listener->local_endpoint().port();
        m_listener->run();
        m_endpoint->start();
        // The server runs on its own thread. Client calls use the separate `m_client_io`
        // synchronously on the test thread, so a held poll cannot block the server.
        m_thread = std::thread([this] { m_io.run(); });
    }
    void TearDown() override {
        // Stopping the listener and the endpoint is posted so that it runs on the io thread that
        // owns their state. Then the loop is stopped and joined.
        asio::post(m_io, [this] {
            m_listener->stop();
            m_endpoint->shutdown();
        });
        m_io.stop();
        m_thread.join();
    }

    tcp::socket connect() {
        tcp::socket socket(m_client_io);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_port));
        return socket;
    }

    // Each call opens a fresh connection for one request and one response. An empty token or
    // origin leaves its header out entirely, which the refusal and CORS cases depend on.
    http::response<http::string_body> call(http::verb method, const std::string& target, const std::string& token,
                                           const std::string& body = {}, const std::string& origin = {}) {
        auto socket = connect();
        http::request<http::string_body> req{method, target, 11};
        req.set(http::field::host, "127.0.0.1");
        if (!token.empty())
            req.set(http::field::authorization, "Bearer " + token);
        if (!origin.empty())
            req.set(http::field::origin, origin);
        req.body() = body;
        req.prepare_payload();
        http::write(socket, req);
        beast::flat_buffer buffer;
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        return res;
    }

    // The connection token of a fresh negotiation.
    std::string negotiate(const std::string& token = "token-a") {
        auto res = call(http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", token);
        EXPECT_EQ(res.result(), http::status::ok);
        return json::parse(res.body())["connectionToken"];
    }

    // The bearer token goes in the query as `access_token`, because this handshake sets no
    // Authorization header. Text frames match the JSON protocol.
    std::unique_ptr<websocket::stream<tcp::socket>> open_websocket(const std::string& connection_token) {
        auto ws = std::make_unique<websocket::stream<tcp::socket>>(connect());
        ws->handshake("127.0.0.1", "/hubs/chat?id=" + connection_token + "&access_token=token-a");
        ws->text(true);
        return ws;
    }

    // Expects each frame to hold exactly one record ending with the separator. It parses the text
    // up to the first separator.
    static json read_record(websocket::stream<tcp::socket>& ws) {
        beast::flat_buffer buffer;
        ws.read(buffer);
        auto text = beast::buffers_to_string(buffer.data());
        EXPECT_EQ(text.back(), rs);
        return json::parse(text.substr(0, text.find(rs)));
    }

    long count(const std::string& event) {
        auto events = m_service.events();
        return std::count(events.begin(), events.end(), event);
    }

    asio::io_context m_io;
    asio::io_context m_client_io;
    fake_service m_service;
    std::shared_ptr<hub::hub_endpoint> m_endpoint;
    std::shared_ptr<net::listener> m_listener;
    std::thread m_thread;
    unsigned short m_port = 0;
};

// The connection token is at least 40 characters, differs from the connectionId, and is new on
// each negotiation. The last call shows that `access_token` in the query is accepted in place of
// the header.
TEST_F(hub_endpoint_test, negotiate_answers_a_fresh_unguessable_connection) {
    auto res = call(http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", "token-a");
    ASSERT_EQ(res.result(), http::status::ok);
    auto answer = json::parse(res.body());
    EXPECT_EQ(answer["negotiateVersion"], 1);
    EXPECT_GE(answer["connectionToken"].get<std::string>().size(), 40u);
    EXPECT_NE(answer["connectionId"], answer["connectionToken"]);
    EXPECT_EQ(answer["availableTransports"],
              json::parse(R"([{"transport":"WebSockets","transferFormats":["Text","Binary"]},
                              {"transport":"ServerSentEvents","transferFormats":["Text"]},
                              {"transport":"LongPolling","transferFormats":["Text","Binary"]}])"));
    EXPECT_NE(negotiate(), negotiate());

    auto by_query = call(http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1&access_token=token-b", "");
    EXPECT_EQ(by_query.result(), http::status::ok);
}

// The preflight is answered with 204 and echoes the origin. Even the 401 for a missing token
// carries Access-Control-Allow-Origin, so a page on another site can read the refusal.
TEST_F(hub_endpoint_test, lets_a_widget_on_another_site_in) {
    auto preflight = call(http::verb::options, "/hubs/chat/negotiate?negotiateVersion=1", "", {},
                          "https://shop.example");
    EXPECT_EQ(preflight.result(), http::status::no_content);
    EXPECT_EQ(preflight[http::field::access_control_allow_origin], "https://shop.example");
    EXPECT_NE(preflight[http::field::access_control_allow_headers].find("authorization"), std::string::npos);

    auto res = call(http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", "token-a", {}, "https://shop.example");
    EXPECT_EQ(res.result(), http::status::ok);
    EXPECT_EQ(res[http::field::access_control_allow_origin], "https://shop.example");
    EXPECT_EQ(res[http::field::access_control_allow_credentials], "true");
    auto refused = call(http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", "", {}, "https://shop.example");
    EXPECT_EQ(refused[http::field::access_control_allow_origin], "https://shop.example");
}

TEST_F(hub_endpoint_test, refuses_requests_it_cannot_trust_or_place) {
    auto token = negotiate();
    struct refusal {
        const char* name;
        http::verb method;
        std::string target;
        std::string access_token;
        http::status status;
    };
    // Each case fails before any connection is made. Every refusal has a JSON body with a string
    // error, and the service never sees a connect.
    const refusal cases[] = {
        {"negotiate without a token", http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", "", http::status::unauthorized},
        {"negotiate with a bad token", http::verb::post, "/hubs/chat/negotiate?negotiateVersion=1", "forged", http::status::unauthorized},
        {"negotiate by GET", http::verb::get, "/hubs/chat/negotiate", "token-a", http::status::method_not_allowed},
        {"transport without a token", http::verb::get, "/hubs/chat?id=" + token, "", http::status::unauthorized},
        {"transport with a bad token", http::verb::get, "/hubs/chat?id=" + token, "forged", http::status::unauthorized},
        {"someone else's connection", http::verb::get, "/hubs/chat?id=" + token, "token-b", http::status::forbidden},
        {"unknown connection", http::verb::get, "/hubs/chat?id=nope", "token-a", http::status::not_found},
        {"no connection id", http::verb::get, "/hubs/chat", "token-a", http::status::bad_request},
        {"other hub paths", http::verb::get, "/hubs/chat/other", "token-a", http::status::not_found},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto res = call(c.method, c.target, c.access_token);
        EXPECT_EQ(res.result(), c.status);
        EXPECT_TRUE(json::parse(res.body())["error"].is_string());
    }
    EXPECT_TRUE(m_service.events().empty());
}

TEST_F(hub_endpoint_test, long_polling_carries_a_whole_conversation) {
    auto target = "/hubs/chat?id=" + negotiate();
    // The first GET on a fresh long-polling connection returns at once, with 200 and an empty
    // body, before any handshake.
    auto first = call(http::verb::get, target, "token-a");
    EXPECT_EQ(first.result(), http::status::ok);
    EXPECT_EQ(first.body(), "");

    EXPECT_EQ(call(http::verb::post, target, "token-a", handshake).result(), http::status::ok);
    // The handshake reply is the empty object followed by the separator. Only after it does the
    // service see the connection.
    EXPECT_EQ(call(http::verb::get, target, "token-a").body(), "{}" + std::string(1, rs));
    EXPECT_EQ(m_service.events(), std::vector<std::string>{"connected agent:a"});

    // Both records go in one POST body. One poll then collects the Echo completion (type 3, with
    // its id) and the Notified invocation (type 1), in that order.
    call(http::verb::post, target, "token-a", invocation("Echo", {"hi"}, "1") + invocation("Notify", {42}));
    EXPECT_EQ(call(http::verb::get, target, "token-a").body(),
              record({{"type", 3}, {"invocationId", "1"}, {"result", "hi"}}) +
                  record({{"type", 1}, {"target", "Notified"}, {"arguments", {42}}}));

    // A poll with nothing to collect is held until something comes: here from another request.
    auto held = std::async(std::launch::async, [&] { return call(http::verb::get, target, "token-a").body(); });
    // A 100 ms timeout shows that the poll is being held open.
    EXPECT_EQ(held.wait_for(100ms), std::future_status::timeout);
    call(http::verb::post, target, "token-a", invocation("Notify", {"later"}));
    EXPECT_EQ(held.get(), record({{"type", 1}, {"target", "Notified"}, {"arguments", {"later"}}}));
    // Idle: a ping keeps the client from timing out.
    EXPECT_EQ(call(http::verb::get, target, "token-a").body(), record({{"type", 6}}));

    // DELETE is answered 202 and disconnects exactly once. The next poll may see 204 or 404,
    // depending on whether the connection is already gone.
    EXPECT_EQ(call(http::verb::delete_, target, "token-a").result(), http::status::accepted);
    auto after = call(http::verb::get, target, "token-a").result();
    EXPECT_TRUE(after == http::status::no_content || after == http::status::not_found);
    EXPECT_EQ(count("disconnected"), 1);
}

TEST_F(hub_endpoint_test, websockets_carry_calls_completions_and_pings) {
    auto ws = open_websocket(negotiate());
    ws->write(asio::buffer(handshake));
    EXPECT_EQ(read_record(*ws), json::object());
    ASSERT_TRUE(eventually([&] { return count("connected agent:a") == 1; }));

    ws->write(asio::buffer(invocation("Refuse", json::array(), "2")));
    // A failed invocation comes back as a completion carrying the service's error text.
    EXPECT_EQ(read_record(*ws), (json{{"type", 3}, {"invocationId", "2"}, {"error", "nope"}}));
    ws->write(asio::buffer(invocation("Throw", json::array(), "3")));
    // The exception's own text "boom" is replaced by a generic message naming the target.
    EXPECT_EQ(read_record(*ws)["error"], "An unexpected error occurred invoking 'Throw' on the server.");
    // Type 4 is a streaming invocation, and it is answered with an error completion.
    ws->write(asio::buffer(record({{"type", 4}, {"invocationId", "4"}, {"target", "Counter"}, {"arguments", json::array()}})));
    EXPECT_TRUE(read_record(*ws)["error"].is_string());

    // Idle: the server pings.
    EXPECT_EQ(read_record(*ws), (json{{"type", 6}}));

    // The client's close message (type 7) makes the server close the socket and disconnect the
    // connection.
    ws->write(asio::buffer(record({{"type", 7}})));
    beast::flat_buffer rest;
    beast::error_code ec;
    ws->read(rest, ec);
    EXPECT_EQ(ec, websocket::error::closed);
    EXPECT_TRUE(eventually([&] { return count("disconnected") == 1; }));
}

TEST_F(hub_endpoint_test, drops_a_silent_client_with_a_close_message_that_allows_reconnecting) {
    auto ws = open_websocket(negotiate());
    ws->write(asio::buffer(handshake));
    EXPECT_EQ(read_record(*ws), json::object());
    // The client only reads and never answers. Pings (type 6) are skipped until the close, which
    // comes once the 800 ms client timeout passes and which allows reconnecting.
    json message;
    do
        message = read_record(*ws);
    while (message["type"] == 6);
    EXPECT_EQ(message["type"], 7);
    EXPECT_EQ(message["allowReconnect"], true);
    EXPECT_TRUE(message["error"].is_string());
    EXPECT_TRUE(eventually([&] { return count("disconnected") == 1; }));
}

TEST_F(hub_endpoint_test, refuses_a_bad_handshake_without_connecting) {
    auto ws = open_websocket(negotiate());
    // Only the "json" protocol is accepted. Another protocol gets an error reply and the socket is
    // closed, and the service never sees a connect.
    ws->write(asio::buffer(record({{"protocol", "messagepack"}, {"version", 1}})));
    EXPECT_TRUE(read_record(*ws)["error"].is_string());
    beast::flat_buffer rest;
    beast::error_code ec;
    ws->read(rest, ec);
    EXPECT_TRUE(ec);
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(m_service.events().empty());
}

// Without a pending poll, Flood's records pile up past the 64 KiB backlog, and the connection is
// dropped within the POST itself. So the disconnect is checked without `eventually`, and later
// POSTs get 404.
TEST_F(hub_endpoint_test, drops_a_connection_whose_records_nobody_collects) {
    auto target = "/hubs/chat?id=" + negotiate();
    call(http::verb::get, target, "token-a");
    call(http::verb::post, target, "token-a", handshake);
    call(http::verb::post, target, "token-a", invocation("Flood", json::array()));
    EXPECT_EQ(count("disconnected"), 1);
    auto after = call(http::verb::get, target, "token-a");
    EXPECT_TRUE(after.result() == http::status::no_content || after.result() == http::status::not_found);
    EXPECT_EQ(call(http::verb::post, target, "token-a", invocation("Notify", {1})).result(), http::status::not_found);
}

TEST_F(hub_endpoint_test, server_sent_events_stream_records_until_the_client_leaves) {
    auto connection_token = negotiate();
    auto target = "/hubs/chat?id=" + connection_token;
    auto stream = connect();
    // The request is written by hand because the event stream never ends. A one-shot read of the
    // response would not return.
    asio::write(stream, asio::buffer("GET " + target + "&access_token=token-a HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                                       "Accept: text/event-stream\r\n\r\n"));
    std::string received;
    // Keeps reading into `received` until the text appears anywhere in what has arrived so far.
    // Text that came earlier also matches.
    auto read_until = [&](const std::string& text) {
        char chunk[4096];
        while (received.find(text) == std::string::npos)
            received.append(chunk, stream.read_some(asio::buffer(chunk)));
    };
    read_until("\r\n\r\n");
    EXPECT_NE(received.find("Content-Type: text/event-stream"), std::string::npos);
    // The response is chunked. "3\r\n" is the size of a chunk holding the three bytes ":\r\n", and
    // the trailing "\r\n" ends the chunk.
    read_until("3\r\n:\r\n\r\n"); // the opening comment, before any handshake

    call(http::verb::post, target, "token-a", handshake);
    read_until("data: {}\x1e\n\n");
    call(http::verb::post, target, "token-a", invocation("Notify", {"x"}));
    // Keys appear in alphabetical order because nlohmann::json keeps object keys sorted when it
    // dumps them.
    read_until(R"(data: {"arguments":["x"],"target":"Notified","type":1})" "\x1e\n\n");
    EXPECT_EQ(call(http::verb::get, target, "token-a").result(), http::status::bad_request); // no mixing transports

    // Closing the client side is the only way an event stream ends. The service sees exactly one
    // disconnect, after the connect.
    stream.close();
    EXPECT_TRUE(eventually([&] { return count("disconnected") == 1; }));
    EXPECT_EQ(m_service.events().front(), "connected agent:a");
}

} // namespace
