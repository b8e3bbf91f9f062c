/*
 * Makes random tokens from libsodium bytes, encoded as URL-safe base64 without padding.
 */
#include "hub/random_token.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace telvy::hub {

std::string random_token(std::size_t bytes) {
    // sodium_init returns 1 when already initialised, so calling it for every token is harmless;
    // only a negative result fails.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium cannot be initialised");
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    const auto variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(bytes, variant), '\0');
    sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(), variant);
    // The encoded-length macro counts a terminating NUL, which is cut off here.
    text.resize(text.find('\0'));
    return text;
}

} // namespace telvy::hub
