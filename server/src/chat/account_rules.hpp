#pragma once
// What the server accepts as an agent's e-mail address and password.
#include <nlohmann/json.hpp>

#include <string>

namespace telvy::chat {

// The trimmed `email` member; throws api_error 400 when it is not an address.
std::string valid_email(const nlohmann::json& body);
// The `password` member: at least 8 characters. When not required, an absent or empty one yields "".
std::string valid_password(const nlohmann::json& body, bool required);

} // namespace telvy::chat
