#pragma once
// Readers for members of JSON request bodies. A missing or mistyped member throws api_error 400.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace telvy::chat {

using json = nlohmann::json;

const json& require_object(const json& value, const std::string& what = "요청 본문");

// A string member; `max_length` counts bytes of UTF-8.
std::string required_string(const json& object, const char* name, std::size_t max_length = 4000);
// Present, a string, and not blank; trimmed.
std::string required_text(const json& object, const char* name, std::size_t max_length = 4000);
// Absent or null yields nullopt.
std::optional<std::string> optional_string(const json& object, const char* name,
                                           std::size_t max_length = 4000);
std::optional<bool> optional_bool(const json& object, const char* name);
bool required_bool(const json& object, const char* name);
std::optional<std::int64_t> optional_integer(const json& object, const char* name);
std::optional<std::vector<std::string>> optional_string_list(const json& object, const char* name);

// A member of a stored settings object as text: "" when it is absent or not a string.
std::string string_member(const json& object, const char* name);

std::string trim(std::string_view text);
std::string ascii_lower(std::string_view text);

} // namespace telvy::chat
