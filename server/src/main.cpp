// telvy-server: the reference chat server.
//   --listen HOST:PORT  (port 0 picks a free port; default 127.0.0.1:8080)
//   --db PATH           (SQLite file, or :memory:; default telvy.db)
//   --console DIR       (the console build, served under /console/)
//   --demo              (seeds the demo workspace and prints how to sign in)
#include "api/app_handler.hpp"
#include "chat/chat_hub.hpp"
#include "chat/demo_seed.hpp"
#include "chat/secrets.hpp"
#include "db/schema.hpp"
#include "net/http_server.hpp"

#include <boost/asio/signal_set.hpp>

#include <cstdlib>
#include <iostream>

namespace {

// Command-line settings. Each default holds when its flag is absent, and parse overwrites fields
// in argument order, so a repeated flag keeps its last value.
struct options {
    std::string host = "127.0.0.1";
    unsigned short port = 8080;
    std::string db = "telvy.db";
    std::optional<std::filesystem::path> console;
    bool demo = false;
};

// Prints the problem and the usage line to stderr, then exits with status 2, so argument errors
// never reach the try block in main.
[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "telvy-server: " << problem << "\n"
              << "usage: telvy-server [--listen HOST:PORT] [--db PATH] [--console DIR] [--demo]\n";
    std::exit(2);
}

options parse(int argc, char** argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Returns the argument after the current flag and advances i past it, so the loop does not
        // read it again as a flag; a flag in last position ends the program through usage.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--listen") {
            auto text = value();
            // Splits at the last colon so an IPv6 host keeps its inner colons: "[::1]:9000" gives
            // host "[::1]", which loses its brackets below to become "::1", and port "9000".
            auto colon = text.rfind(':');
            if (colon == std::string::npos)
                usage("--listen wants HOST:PORT");
            o.host = text.substr(0, colon);
            if (o.host.size() > 1 && o.host.front() == '[' && o.host.back() == ']')
                o.host = o.host.substr(1, o.host.size() - 2);
            auto port = text.substr(colon + 1);
            // Checks length and digits before stoi, so stoi never sees text like "80a"; five
            // digits still allow 99999, which the range check then rejects.
            if (port.empty() || port.size() > 5 ||
                port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
                usage("bad port in --listen: " + port);
            o.port = static_cast<unsigned short>(std::stoi(port));
        } else if (arg == "--db") {
            o.db = value();
        } else if (arg == "--console") {
            o.console = value();
            // Checking the directory here stops a mistyped path at start-up, before the database
            // or the listener is opened.
            if (!std::filesystem::is_directory(*o.console))
                usage("--console: no such directory: " + o.console->string());
        } else if (arg == "--demo") {
            o.demo = true;
        } else {
            usage("unknown option " + arg);
        }
    }
    return o;
}

// Uses TELVY_DEMO_PASSWORD when it has at least 8 characters. Otherwise it generates a password
// and sets generated to true, warning only when a too-short value was actually set.
std::string demo_password(bool& generated) {
    const char* set = std::getenv("TELVY_DEMO_PASSWORD");
    generated = !set || std::string(set).size() < 8;
    if (set && !generated)
        return set;
    if (set)
        std::cerr << "telvy-server: TELVY_DEMO_PASSWORD is shorter than 8 characters; generating one\n";
    return telvy::chat::new_password();
}

// Wraps an address that contains a colon (IPv6) in brackets so it can be followed by ":port" in a
// URL.
std::string url_host(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

} // namespace

int main(int argc, char** argv) {
    using namespace telvy;
    // Parsing runs outside the try block, so bad arguments exit with status 2 through usage, while
    // failures below print the exception and return 1.
    auto opts = parse(argc, argv);
    try {
        // Each object is built from the ones before it: the schema exists before the services use
        // the database, and the hub sits on the chat service and the connection registry.
        chat::init_secrets();
        db::database database(opts.db);
        db::create_schema(database);
        chat::connection_registry connections;
        chat::chat_service chat(database, connections);
        chat::chat_hub hub(chat, connections);

        std::optional<chat::demo_workspace> demo;
        std::string password;
        bool generated = false;
        if (opts.demo) {
            password = demo_password(generated);
            // Seeding happens before the server is built, so the demo workspace is in the database
            // before the first request arrives.
            demo = chat::seed_demo(chat, password);
        }

        api::rest_api rest(chat);
        web::static_site site(database, opts.console);
        boost::asio::io_context io;
        // A port of 0 here lets the operating system choose one; the port actually bound is read
        // back from local_endpoint below.
        boost::asio::ip::tcp::endpoint where(boost::asio::ip::make_address(opts.host), opts.port);
        net::http_server server(io, where, api::make_app_handler(rest, site), hub);
        // The registry can be given the hub sender only after the server exists, because the
        // server's constructor is what creates the hub endpoint.
        connections.attach(&server.hub());

        auto bound = server.local_endpoint();
        std::string base =
            "http://" + url_host(bound.address().to_string()) + ":" + std::to_string(bound.port());
        if (demo) {
            std::cout << "demo workspace \"" << demo->name << "\" " << (demo->created ? "created" : "ready")
                      << "\n"
                      << "  console:   " << base << "/console/\n"
                      << "  sign in:   " << demo->agent_emails[0] << "  (also";
            for (std::size_t i = 1; i < demo->agent_emails.size(); ++i)
                std::cout << ' ' << demo->agent_emails[i];
            std::cout << ")\n  password:  " << password
                      << (generated ? "  (generated; set TELVY_DEMO_PASSWORD to choose one)" : "") << "\n"
                      << "  widget:    " << base << "/demo/\n";
        }
        std::cout << "listening on " << base << std::endl;

        // SIGINT or SIGTERM stops the io_context, so run returns and the try block ends,
        // destroying the server, hub, services and database in reverse order of construction.
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
        // Every accept, session, timer and hub operation runs on this one thread until the
        // io_context is stopped.
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "telvy-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
