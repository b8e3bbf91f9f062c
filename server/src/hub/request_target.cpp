/*
 * Reads the path, query parameters and access token from a request target; both keys and values go
 * through net::percent_decode.
 */
#include "hub/request_target.hpp"

#include "net/beast.hpp"
#include "net/percent_decode.hpp"

namespace telvy::hub {
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> query_parameter(std::string_view target, std::string_view name) {
    auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return std::nullopt;
    auto query = target.substr(mark + 1);
    // Pairs are split on '&', and the first matching key wins. A pair whose key fails to decode is
    // skipped rather than ending the search. A key without '=' has an empty value: "/h?a&b=2"
    // asked for "a" gives "".
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        auto eq = pair.find('=');
        auto key = net::percent_decode(pair.substr(0, eq), true);
        if (key && *key == name)
            return net::percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
    }
    return std::nullopt;
}

std::string access_token_of(const net::app_request& req) {
    // An empty access_token query value falls back to the header.
    if (auto token = query_parameter({req.target().data(), req.target().size()}, "access_token"); token && !token->empty())
        return *token;
    auto header = req[http::field::authorization];
    constexpr beast::string_view scheme = "Bearer ";
    // The header must be longer than "Bearer ", so a bare scheme gives an empty token. The scheme
    // is matched case-insensitively.
    if (header.size() > scheme.size() && beast::iequals(header.substr(0, scheme.size()), scheme))
        return std::string(header.substr(scheme.size()));
    return {};
}

} // namespace telvy::hub
