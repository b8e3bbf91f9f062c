// The console files, the widget script, the demo page and the favicon.
#include "chat/demo_seed.hpp"
#include "server_fixture.hpp"

#include <fstream>

namespace telvy::test {
namespace {

class static_files : public server_fixture {
  protected:
    // The console directory is named by process id under the system temp directory and holds an
    // index page and two assets. secret.txt goes in its parent, outside the console, so any
    // response containing its text shows that a request escaped the directory.
    static_files()
        : console(std::filesystem::temp_directory_path() / ("telvy-console-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(console / "assets");
        std::ofstream(console / "index.html") << "<!doctype html><title>console</title>";
        std::ofstream(console / "assets" / "app-1234.js") << "console.log(1)";
        std::ofstream(console / "assets" / "style.css") << "body{}";
        std::ofstream(console.parent_path() / "secret.txt") << "secret";
    }
    ~static_files() override { std::filesystem::remove_all(console); }

    // Builds a handler around the given site on each call, so one test can compare sites with and
    // without a console directory; the body is left unparsed.
    reply get(web::static_site& s, const std::string& target) {
        net::app_request req{net::http::verb::get, target, 11};
        auto handler = api::make_app_handler(rest, s);
        auto res = handler(req, {"127.0.0.1"});
        return {static_cast<int>(res.result_int()), nullptr, res.body(), res};
    }
    std::filesystem::path console;
};

TEST_F(static_files, console_files_types_and_fallback) {
    web::static_site s(db, console);
    // Paths that name only a console route, and paths that try to climb out with .. or its
    // percent-encoded forms, all fall back to index.html; bare /console and / redirect with 301.
    struct {
        const char* target;
        int status;
        const char* type;
        const char* body_starts;
    } cases[] = {
        {"/console/", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console/assets/app-1234.js", 200, "text/javascript; charset=utf-8", "console.log"},
        {"/console/assets/style.css", 200, "text/css; charset=utf-8", "body"},
        {"/console/inbox", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console/settings/agents?x=1", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console/../secret.txt", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console/%2e%2e/secret.txt", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console/assets/..%2f..%2fsecret.txt", 200, "text/html; charset=utf-8", "<!doctype html>"},
        {"/console", 301, nullptr, ""},
        {"/", 301, nullptr, ""},
        {"/widget.js", 200, "text/javascript; charset=utf-8", ""},
        {"/favicon.ico", 200, "image/x-icon", ""},
        {"/nothing", 404, nullptr, ""},
    };
    for (const auto& c : cases) {
        auto r = get(s, c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        if (c.type) {
            EXPECT_EQ(r.raw[net::http::field::content_type], c.type) << c.target;
        }
        // rfind at position 0 tests that the body starts with the expected text; an empty expected
        // text always matches.
        EXPECT_EQ(r.text.rfind(c.body_starts, 0), 0u) << c.target;
        EXPECT_EQ(r.text.find("secret"), std::string::npos) << c.target;
    }
    EXPECT_FALSE(get(s, "/widget.js").text.empty());
    EXPECT_EQ(get(s, "/favicon.ico").text.substr(0, 4), std::string("\0\0\1\0", 4));
    // A site given no console directory has no console routes at all.
    web::static_site without(db, std::nullopt);
    EXPECT_EQ(get(without, "/console/").status, 404);
}

TEST_F(static_files, demo_page_embeds_the_demo_workspace_widget) {
    // Before seeding there is no demo workspace, so the page is 404.
    EXPECT_EQ(get(site, "/demo/").status, 404);
    chat::seed_demo(chat, "demo-password-1");
    // Looks up the license key of the seeded demo workspace's default site, which the page must
    // carry as its data-license attribute.
    auto key = db.query("SELECT s.license_key FROM sites s JOIN workspaces w ON w.id = s.workspace_id "
                        "WHERE w.slug = 'demo' AND s.id = 'default'");
    ASSERT_TRUE(key.step());
    auto page = get(site, "/demo/");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.text.find("data-license=\"" + key.text(0) + "\""), std::string::npos);
    EXPECT_NE(page.text.find("/widget.js"), std::string::npos);
    EXPECT_EQ(get(site, "/demo").status, 301);
}

} // namespace
} // namespace telvy::test
