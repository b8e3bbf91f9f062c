/*
 * Decides which requests from the app origin go on to the chat server and builds their target
 * address. It also reduces an absolute address to a lower-case origin for comparison and
 * recognizes hop-by-hop header names. The functions keep no state, so they can be called in any
 * order.
 */
#include "forwarding.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace telvy::core {

namespace {

// Lowers each byte. The cast to unsigned char keeps bytes above 127 from reaching std::tolower as
// negative values.
std::string lower(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

} // namespace

bool is_forwarded_path(std::string_view path)
{
    // The hub path is matched whole or followed by a slash, so "/hubs/chat/negotiate" is forwarded
    // but "/hubs/chatter" is not.
    return path.starts_with("/api/") || path == "/hubs/chat" || path.starts_with("/hubs/chat/");
}

std::string forward_url(std::string_view server_url, std::string_view path, std::string_view query)
{
    while (server_url.ends_with('/'))
        server_url.remove_suffix(1);
    std::string url(server_url);
    url += path;
    if (!query.empty())
        url.append("?").append(query);
    return url;
}

Result<std::string> origin_of(std::string_view url)
{
    auto separator = url.find("://");
    if (separator == std::string_view::npos || separator == 0)
        return Error{"not an absolute address: " + std::string(url)};
    auto scheme = url.substr(0, separator);
    auto rest = url.substr(separator + 3);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.empty())
        return Error{"address without a host: " + std::string(url)};
    return lower(scheme) + "://" + lower(authority);
}

bool is_hop_by_hop_header(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> names{
        "connection", "keep-alive", "proxy-authenticate", "proxy-authorization",
        "te",         "trailer",    "transfer-encoding",  "upgrade",
    };
    auto key = lower(name);
    return std::ranges::find(names, key) != names.end();
}

} // namespace telvy::core
