/*
 * Reads typed members out of parsed JSON request bodies and turns every missing, null, mistyped or
 * oversized member into a bad_request error that names the member in quotes. Every reader goes
 * through member(), so a null member counts the same as an absent one: optional readers return
 * nullopt and required ones report the member as needed. Lengths are checked in bytes before any
 * trimming. string_member is the lenient exception for settings already stored: it returns an
 * empty string instead of throwing.
 */
#include "chat/json_input.hpp"

#include "chat/api_error.hpp"

namespace telvy::chat {

namespace {
std::string quoted(const char* name) {
    return std::string("'") + name + "'";
}

// Null is folded into absence here, so {"title": null} reads exactly like a body without "title".
const json* member(const json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

void check_length(const std::string& value, const char* name, std::size_t max_length) {
    if (value.size() > max_length)
        throw bad_request(quoted(name) + " 값이 너무 깁니다");
}
} // namespace

const json& require_object(const json& value, const std::string& what) {
    if (!value.is_object())
        throw bad_request(what + "은(는) JSON 객체여야 합니다");
    return value;
}

std::string required_string(const json& object, const char* name, std::size_t max_length) {
    const json* m = member(object, name);
    if (!m)
        throw bad_request(quoted(name) + " 항목이 필요합니다");
    if (!m->is_string())
        throw bad_request(quoted(name) + " 항목은 문자열이어야 합니다");
    auto value = m->get<std::string>();
    check_length(value, name, max_length);
    return value;
}

std::string required_text(const json& object, const char* name, std::size_t max_length) {
    // The byte limit applies to the untrimmed text, so surrounding whitespace counts against it;
    // only after that is the value trimmed and checked for emptiness.
    auto value = trim(required_string(object, name, max_length));
    if (value.empty())
        throw bad_request(quoted(name) + " 항목이 비어 있습니다");
    return value;
}

std::optional<std::string> optional_string(const json& object, const char* name, std::size_t max_length) {
    const json* m = member(object, name);
    if (!m)
        return std::nullopt;
    if (!m->is_string())
        throw bad_request(quoted(name) + " 항목은 문자열이어야 합니다");
    auto value = m->get<std::string>();
    check_length(value, name, max_length);
    return value;
}

std::optional<bool> optional_bool(const json& object, const char* name) {
    const json* m = member(object, name);
    if (!m)
        return std::nullopt;
    if (!m->is_boolean())
        throw bad_request(quoted(name) + " 항목은 true 또는 false여야 합니다");
    return m->get<bool>();
}

bool required_bool(const json& object, const char* name) {
    auto value = optional_bool(object, name);
    if (!value)
        throw bad_request(quoted(name) + " 항목이 필요합니다");
    return *value;
}

std::optional<std::int64_t> optional_integer(const json& object, const char* name) {
    const json* m = member(object, name);
    if (!m)
        return std::nullopt;
    if (m->is_number_integer() || m->is_number_unsigned()) {
        // A value above INT64_MAX, such as 2^63, is rejected here rather than being read into a
        // negative int64.
        if (m->is_number_unsigned() && m->get<std::uint64_t>() > INT64_MAX)
            throw bad_request(quoted(name) + " 값이 너무 큽니다");
        return m->get<std::int64_t>();
    }
    // A float passes only when it has no fractional part and lies strictly between -1e15 and 1e15:
    // 3.0 reads as 3, while 3.5 falls through to the error.
    if (m->is_number_float()) {
        double d = m->get<double>();
        if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d > -1e15 && d < 1e15)
            return static_cast<std::int64_t>(d);
    }
    throw bad_request(quoted(name) + " 항목은 정수여야 합니다");
}

std::optional<std::vector<std::string>> optional_string_list(const json& object, const char* name) {
    const json* m = member(object, name);
    if (!m)
        return std::nullopt;
    if (!m->is_array())
        throw bad_request(quoted(name) + " 항목은 문자열 목록이어야 합니다");
    std::vector<std::string> out;
    for (const auto& item : *m) {
        if (!item.is_string())
            throw bad_request(quoted(name) + " 항목은 문자열 목록이어야 합니다");
        out.push_back(item.get<std::string>());
    }
    return out;
}

// Never throws: a non-object, an absent key or a non-string value all give "".
std::string string_member(const json& object, const char* name) {
    if (!object.is_object())
        return {};
    auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Strips only the six ASCII whitespace characters from both ends; every other byte, including
// non-ASCII spaces, is kept.
std::string trim(std::string_view text) {
    auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    std::size_t b = 0, e = text.size();
    while (b < e && is_space(text[b]))
        ++b;
    while (e > b && is_space(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

// Only the bytes A to Z change, so multi-byte UTF-8 sequences pass through untouched.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace telvy::chat
