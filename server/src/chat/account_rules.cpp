/*
 * Checks the e-mail and password members of a request body, throwing a 400 api_error with a
 * user-facing message when either is unacceptable.
 */
#include "chat/account_rules.hpp"

#include "chat/api_error.hpp"
#include "chat/json_input.hpp"

namespace telvy::chat {

std::string valid_email(const nlohmann::json& body) {
    auto email = required_text(body, "email", 254);
    auto at = email.find('@');
    // Only the first '@' is checked: it may not open or end the address, and no space, tab or line
    // break may appear anywhere.
    if (at == std::string::npos || at == 0 || at + 1 == email.size() ||
        email.find_first_of(" \t\r\n") != std::string::npos)
        throw bad_request("이메일 주소 형식이 올바르지 않습니다");
    return email;
}

std::string valid_password(const nlohmann::json& body, bool required) {
    auto password = required ? required_string(body, "password", 1024)
                             : optional_string(body, "password", 1024).value_or("");
    std::size_t characters = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). For example, "비밀번호1234"
    // is 16 bytes but 8 characters, so it passes.
    for (unsigned char c : password)
        characters += (c & 0xC0) != 0x80;
    if ((required || !password.empty()) && characters < 8)
        throw bad_request("비밀번호는 8자 이상이어야 합니다");
    return password;
}

} // namespace telvy::chat
