#include "hub/request_target.hpp"

#include "net/beast.hpp"

namespace telvy::hub {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<std::string> query_parameter(std::string_view target, std::string_view name) {
    auto mark = target.find('?');
    if (mark == std::string_view::npos)
        return std::nullopt;
    auto query = target.substr(mark + 1);
    while (!query.empty()) {
        auto amp = query.find('&');
        auto pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        auto eq = pair.find('=');
        auto key = percent_decode(pair.substr(0, eq));
        if (key && *key == name)
            return percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1));
    }
    return std::nullopt;
}

std::string access_token_of(const net::app_request& req) {
    if (auto token = query_parameter({req.target().data(), req.target().size()}, "access_token"); token && !token->empty())
        return *token;
    auto header = req[http::field::authorization];
    constexpr beast::string_view scheme = "Bearer ";
    if (header.size() > scheme.size() && beast::iequals(header.substr(0, scheme.size()), scheme))
        return std::string(header.substr(scheme.size()));
    return {};
}

} // namespace telvy::hub
