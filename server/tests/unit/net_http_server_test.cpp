// The HTTP layer against a real socket: keep-alive, limits, timeouts and bad input.
#include "net/http_server.hpp"

#include <boost/asio.hpp>
#include <boost/beast.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A hub stub: authenticate always returns nullopt and invoke returns a default result. It
// satisfies the server's hub dependency while accepting no hub client.
class refusing_hub : public telvy::hub::hub_service {
public:
    std::optional<telvy::hub::principal> authenticate(const std::string&) override { return std::nullopt; }
    void on_connected(const telvy::hub::connection_id&, const telvy::hub::principal&) override {}
    void on_disconnected(const telvy::hub::connection_id&) override {}
    telvy::hub::invocation_result invoke(const telvy::hub::connection_id&, const std::string&,
                                         const nlohmann::json&) override {
        return {};
    }
};

class http_server_test : public testing::Test {
protected:
    // The server gets a 64-byte body limit and a 300 ms request timeout. The handler throws for
    // /throw; otherwise it counts the call and echoes the target, the body and the peer address.
    void SetUp() override {
        telvy::net::server_limits limits;
        limits.max_body_bytes = 64;
        limits.request_timeout = 300ms;
        // Binding port 0 lets the operating system pick a free port, which is read back through
        // local_endpoint.
        m_server = std::make_unique<telvy::net::http_server>(
            m_io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0),
            [this](const telvy::net::app_request& req, const telvy::net::request_context& ctx) {
                if (req.target() == "/throw")
                    throw std::runtime_error("boom");
                ++m_app_calls;
                telvy::net::app_response res{http::status::ok, req.version()};
                res.body() = std::string(req.target()) + " " + req.body() + " from " + ctx.remote_ip;
                return res;
            },
            m_hub, limits);
        m_port = m_server->local_endpoint().port();
        // The server's io_context runs on its own thread. The test client makes blocking calls on
        // the separate m_client_io, which never has to be run.
        m_thread = std::thread([this] { m_io.run(); });
    }
    // The server context is stopped and its thread joined before the server is destroyed, so no
    // handler can still be running on a destroyed server.
    void TearDown() override {
        m_io.stop();
        m_thread.join();
        m_server.reset();
    }

    tcp::socket connect() {
        tcp::socket socket(m_client_io);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), m_port));
        return socket;
    }

    // http::read may pull bytes beyond this response into the buffer. Reusing one buffer per
    // connection keeps those bytes for the next read.
    static http::response<http::string_body> read_response(tcp::socket& socket, beast::flat_buffer& buffer) {
        http::response<http::string_body> res;
        http::read(socket, buffer, res);
        return res;
    }

    // True when the server closed the connection (EOF) rather than waiting for more.
    static bool closed_by_server(tcp::socket& socket, beast::flat_buffer& buffer) {
        // Bytes still left in the buffer mean the server sent more data, so that case counts as
        // not closed.
        if (buffer.size() > 0)
            return false;
        char byte;
        beast::error_code ec;
        // This blocks until one byte arrives or the connection ends. A reset counts as closing,
        // just as a clean EOF does.
        socket.read_some(asio::buffer(&byte, 1), ec);
        return ec == asio::error::eof || ec == asio::error::connection_reset;
    }

    asio::io_context m_io;
    asio::io_context m_client_io;
    refusing_hub m_hub;
    std::unique_ptr<telvy::net::http_server> m_server;
    std::thread m_thread;
    unsigned short m_port = 0;
    // Atomic because the handler increments it on the server thread while the test reads it on the
    // main thread.
    std::atomic<int> m_app_calls = 0;
};

TEST_F(http_server_test, keeps_the_connection_for_several_requests_and_names_the_peer) {
    auto socket = connect();
    beast::flat_buffer buffer;
    for (std::string body : {"one", "two"}) {
        // Version 11 means HTTP/1.1, where keep-alive is the default. prepare_payload sets
        // Content-Length from the body.
        http::request<http::string_body> req{http::verb::post, "/api/echo", 11};
        req.set(http::field::host, "localhost");
        req.body() = body;
        req.prepare_payload();
        http::write(socket, req);
        auto res = read_response(socket, buffer);
        EXPECT_EQ(res.result(), http::status::ok);
        EXPECT_EQ(res.body(), "/api/echo " + body + " from 127.0.0.1");
        EXPECT_TRUE(res.keep_alive());
    }
}

struct bad_request_case {
    const char* name;
    std::string raw;
    http::status status;
};

TEST_F(http_server_test, answers_bad_requests_with_an_error_and_closes) {
    // The limit is 64 bytes, so Content-Length 65 is one byte over. A chunk size of hex 41 is 65
    // bytes, which shows the limit also applies to chunked bodies, not only to declared lengths.
    // "Host localhost" lacks its colon.
    const std::vector<bad_request_case> cases = {
        {"garbage request line", "NOT HTTP AT ALL\r\n\r\n", http::status::bad_request},
        {"bad header", "GET / HTTP/1.1\r\nHost localhost\r\n\r\n", http::status::bad_request},
        {"bad content length", "POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n", http::status::bad_request},
        {"declared body over the limit", "POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n",
         http::status::payload_too_large},
        {"chunked body over the limit",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n41\r\n" + std::string(65, 'x') + "\r\n0\r\n\r\n",
         http::status::payload_too_large},
        {"headers over the limit", "GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'x') + "\r\n\r\n",
         http::status::request_header_fields_too_large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh connection because every one is expected to end with the server
        // closing it.
        auto socket = connect();
        asio::write(socket, asio::buffer(c.raw));
        beast::flat_buffer buffer;
        auto res = read_response(socket, buffer);
        EXPECT_EQ(res.result(), c.status);
        EXPECT_TRUE(nlohmann::json::parse(res.body()).contains("error"));
        EXPECT_TRUE(closed_by_server(socket, buffer));
    }
    // None of the bad requests reached the application handler.
    EXPECT_EQ(m_app_calls, 0);
}

TEST_F(http_server_test, drops_a_client_that_sends_too_slowly) {
    auto socket = connect();
    // The header is cut off mid-line and nothing more is sent. The 300 ms request timeout must
    // close the connection, and closed_by_server blocks until it does.
    asio::write(socket, asio::buffer(std::string("GET / HTTP/1.1\r\nHost: loc")));
    beast::flat_buffer buffer;
    EXPECT_TRUE(closed_by_server(socket, buffer));

    // The buffer can be reused because closed_by_server returned true only with an empty buffer.
    // This request sends no Host header and still gets 200.
    auto other = connect(); // the server still serves others meanwhile
    http::request<http::string_body> req{http::verb::get, "/still-here", 11};
    http::write(other, req);
    EXPECT_EQ(read_response(other, buffer).result(), http::status::ok);
}

TEST_F(http_server_test, answers_a_failing_handler_with_500_and_stays_up) {
    auto socket = connect();
    beast::flat_buffer buffer;
    http::request<http::string_body> req{http::verb::get, "/throw", 11};
    http::write(socket, req);
    auto res = read_response(socket, buffer);
    // The handler's exception becomes a JSON 500, and the same connection then serves the next
    // request.
    EXPECT_EQ(res.result(), http::status::internal_server_error);
    EXPECT_EQ(nlohmann::json::parse(res.body())["error"], "internal error");
    req.target("/after");
    http::write(socket, req);
    EXPECT_EQ(read_response(socket, buffer).result(), http::status::ok);
}

TEST_F(http_server_test, honours_expect_continue) {
    auto socket = connect();
    asio::write(socket, asio::buffer(std::string("POST /upload HTTP/1.1\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n")));
    beast::flat_buffer buffer;
    // Only the interim header is read, with an empty-body parser. Reading a full response here
    // would wait for a body that a 100 response never has.
    http::response_parser<http::empty_body> interim;
    http::read_header(socket, buffer, interim);
    EXPECT_EQ(interim.get().result(), http::status::continue_);
    asio::write(socket, asio::buffer(std::string("hello")));
    auto res = read_response(socket, buffer);
    // The echoed "hello" shows the body was read after the interim response, on the same
    // connection and buffer.
    EXPECT_EQ(res.body(), "/upload hello from 127.0.0.1");
}

} // namespace
