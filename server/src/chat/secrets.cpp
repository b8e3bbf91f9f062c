/*
 * Wraps libsodium for argon2id password hashes, random tokens, their BLAKE2b digests and random
 * identifiers; init_secrets has to succeed before any of the rest is used.
 */
#include "chat/secrets.hpp"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace telvy::chat {

namespace {
std::string random_hex(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex writes a terminating NUL, so the buffer holds two characters per byte plus
    // one and pop_back drops the NUL: 16 bytes give 32 hex characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}
} // namespace

void init_secrets() {
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
}

std::string hash_password(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    // The NUL-terminated string carries algorithm and parameters with the hash, so verify_password
    // needs only it and the password.
    return out;
}

bool verify_password(const std::string& hash, std::string_view password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string new_token(std::string_view prefix) {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // 32 bytes encode to 43 characters without padding; the length macro also counts the NUL that
    // ends the array copied below.
    char b64[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(b64, sizeof b64, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    return std::string(prefix) + b64;
}

std::string token_digest(std::string_view token) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string new_id(std::string_view prefix) {
    return std::string(prefix) + random_hex(16);
}

std::string new_license_key() {
    return "tvk_" + random_hex(20);
}

std::string new_password() {
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i && i % 4 == 0)
            out += '-';
        // Subtracting 1 leaves out the array's terminating NUL; sixteen uniform picks with a
        // hyphen before every fourth after the first give the form xxxx-xxxx-xxxx-xxxx, 19
        // characters.
        out += alphabet[randombytes_uniform(sizeof alphabet - 1)];
    }
    return out;
}

} // namespace telvy::chat
