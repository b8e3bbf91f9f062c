#pragma once
// Password hashing (argon2id), random tokens and identifiers, all from libsodium.
#include <string>
#include <string_view>

namespace telvy::chat {

// Must be called once before any other function here.
void init_secrets();

std::string hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);

// A bearer token: the prefix followed by 32 random bytes in URL-safe base64.
std::string new_token(std::string_view prefix);
// What the database keeps of a token: a hex BLAKE2b digest.
std::string token_digest(std::string_view token);

// A random identifier: the prefix followed by 16 random bytes in hex.
std::string new_id(std::string_view prefix);
// A widget licence key: "tvk_" followed by 20 random bytes in hex.
std::string new_license_key();
// A readable random password for generated accounts.
std::string new_password();

} // namespace telvy::chat
