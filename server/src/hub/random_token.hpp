#pragma once
#include <string>

namespace telvy::hub {

// `bytes` random bytes from libsodium, as URL-safe base64 without padding.
std::string random_token(std::size_t bytes);

} // namespace telvy::hub
