#pragma once
#include <stdexcept>
#include <string>

namespace telvy::chat {

// A refused request: becomes an HTTP answer with this status and {"error": message}.
struct api_error : std::runtime_error {
    int status;
    api_error(int status, const std::string& message) : std::runtime_error(message), status(status) {}
};

inline api_error bad_request(const std::string& message) {
    return {400, message};
}
inline api_error unauthorized() {
    return {401, "unauthorized"};
}
inline api_error forbidden(const std::string& message) {
    return {403, message};
}
inline api_error not_found(const std::string& message) {
    return {404, message};
}
inline api_error conflict(const std::string& message) {
    return {409, message};
}

} // namespace telvy::chat
