/*
 * Answers the GET and HEAD requests that are not part of the API. The root redirects to /console/.
 * favicon.ico, widget.js and the demo page come from the built-in widget assets, /console/ serves
 * files from the console build directory, and /demo/ fills the demo page from the database. handle
 * routes by the target segments it is given and uses the raw path only to tell "/console" from
 * "/console/". Every body passes through body_response, which sets the caching and nosniff headers
 * and empties the body for HEAD.
 */
#include "web/static_site.hpp"

#include "web/content_types.hpp"
#include "web/widget_assets.hpp"

#include <fstream>
#include <sstream>

namespace telvy::web {

namespace http = api::http;
using api::app_request;
using api::app_response;

namespace {
app_response body_response(const app_request& req, http::status status, std::string content_type,
                           std::string body, std::string_view cache_control) {
    app_response res{status, req.version()};
    res.keep_alive(req.keep_alive());
    res.set(http::field::content_type, content_type);
    res.set(http::field::cache_control, std::string(cache_control));
    res.set("X-Content-Type-Options", "nosniff");
    res.body() = std::move(body);
    res.prepare_payload();
    // For HEAD the Content-Length stays that of the full body while no body is sent, so it matches
    // what GET would return.
    if (req.method() == http::verb::head) {
        auto size = res.body().size();
        res.body().clear();
        res.content_length(size);
    }
    return res;
}

app_response text_page(const app_request& req, http::status status, const std::string& text) {
    return body_response(req, status, "text/plain; charset=utf-8", text + "\n", "no-store");
}

app_response redirect(const app_request& req, std::string_view location) {
    app_response res{http::status::moved_permanently, req.version()};
    res.keep_alive(req.keep_alive());
    res.set(http::field::location, std::string(location));
    res.prepare_payload();
    return res;
}

std::string asset(const std::string& name) {
    // at throws std::out_of_range for a name that is not among the assets.
    const auto& bytes = widget_assets().at(name);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Rejects "." and "..", and any segment that contains a backslash or a NUL byte; any rejected
// segment makes the request fall back to index.html.
bool safe_segment(const std::string& segment) {
    return segment != "." && segment != ".." &&
           segment.find_first_of(std::string("\\\0", 2)) == std::string::npos;
}

std::string html_escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void replace_all(std::string& text, std::string_view from, const std::string& to) {
    // Searching resumes after the inserted text, so a replacement that itself contains the
    // placeholder is not expanded again.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

static_site::static_site(db::database& db, std::optional<std::filesystem::path> console_dir) : m_db(db) {
    // Stored in canonical form so that the prefix check in console_file compares resolved paths
    // with a resolved root.
    if (console_dir)
        m_console_dir = std::filesystem::weakly_canonical(*console_dir);
}

app_response static_site::handle(const app_request& req, const api::target_parts& target) {
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        auto res = text_page(req, http::status::method_not_allowed, "method not allowed");
        res.set(http::field::allow, "GET, HEAD");
        return res;
    }
    const auto& s = target.segments;
    std::string_view path(req.target().data(), req.target().size());
    // Drops the query, so "/demo?x=1" is judged as "/demo".
    path = path.substr(0, path.find('?'));
    if (s.empty())
        return redirect(req, "/console/");
    if (s.size() == 1 && s[0] == "favicon.ico")
        return body_response(req, http::status::ok, "image/x-icon", asset("favicon.ico"),
                             "public, max-age=86400");
    if (s.size() == 1 && s[0] == "widget.js")
        return body_response(req, http::status::ok, "text/javascript; charset=utf-8", asset("widget.js"),
                             "public, max-age=300");
    if (s[0] == "demo" && s.size() == 1) {
        // "/demo" redirects to "/demo/"; the page itself is served only at the path with the
        // trailing slash.
        if (!path.ends_with("/"))
            return redirect(req, "/demo/");
        return demo_page(req);
    }
    if (s[0] == "console") {
        if (s.size() == 1 && !path.ends_with("/"))
            return redirect(req, "/console/");
        // Everything under /console/ goes to console_file with the leading "console" segment
        // removed.
        return console_file(req, {s.begin() + 1, s.end()});
    }
    return text_page(req, http::status::not_found, "not found");
}

app_response static_site::console_file(const app_request& req, const std::vector<std::string>& segments) {
    if (!m_console_dir)
        return text_page(
            req, http::status::not_found,
            "The console is not served: start telvy-server with --console DIR (the console build).");
    std::filesystem::path path = *m_console_dir;
    bool safe = true;
    for (const auto& segment : segments) {
        safe = safe && safe_segment(segment);
        path /= segment;
    }
    std::error_code ec;
    // Only an existing regular file is served directly. Anything else, including a directory,
    // falls through to index.html, so a client-side route such as /console/chats/5 still loads the
    // app.
    if (safe && !segments.empty() && std::filesystem::is_regular_file(path, ec)) {
        auto resolved = std::filesystem::weakly_canonical(path, ec);
        auto [root_end, inside] =
            std::mismatch(m_console_dir->begin(), m_console_dir->end(), resolved.begin(), resolved.end());
        if (!ec && root_end == m_console_dir->end())
            if (auto body = read_file(resolved)) {
                // Files under assets/ are cached for a year as immutable; every other file is sent
                // with no-cache.
                bool hashed = segments.size() > 1 && segments[0] == "assets";
                return body_response(req, http::status::ok, content_type_for(resolved.filename().string()),
                                     std::move(*body),
                                     hashed ? "public, max-age=31536000, immutable" : "no-cache");
            }
    }
    auto index = read_file(*m_console_dir / "index.html");
    if (!index)
        return text_page(req, http::status::not_found, "The console build has no index.html.");
    return body_response(req, http::status::ok, "text/html; charset=utf-8", std::move(*index), "no-cache");
}

app_response static_site::demo_page(const app_request& req) {
    // The page needs the workspace with slug 'demo' and its site 'default'; having no such row
    // means the demo was never seeded.
    auto st =
        m_db.query("SELECT w.name, s.license_key FROM sites s JOIN workspaces w ON w.id = s.workspace_id "
                   "WHERE w.slug = 'demo' AND s.id = 'default'");
    if (!st.step())
        return text_page(req, http::status::not_found,
                         "No demo workspace here: start telvy-server with --demo to create one.");
    auto page = asset("demo.html");
    // Values from the database are HTML-escaped before they go into the page.
    replace_all(page, "{{WORKSPACE_NAME}}", html_escape(st.text(0)));
    replace_all(page, "{{LICENSE_KEY}}", html_escape(st.text(1)));
    return body_response(req, http::status::ok, "text/html; charset=utf-8", std::move(page), "no-cache");
}

} // namespace telvy::web
