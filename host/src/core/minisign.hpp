#pragma once

#include "result.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace telvy::core {

// An Ed25519 minisign public key and its key id.
class MinisignPublicKey {
public:
    // Reads the text of a minisign public-key file (an untrusted-comment line,
    // then the key line), or the base64 encoding of that text.
    static Result<MinisignPublicKey> from_file_text(std::string_view text);
    static Result<MinisignPublicKey> from_base64_file(std::string_view base64);

    // Checks a minisign signature file's text (four lines: untrusted comment,
    // signature, trusted comment, global signature) over `data`: the signature
    // over the data (legacy) or over its BLAKE2b-512 hash (pre-hashed), as its
    // algorithm says, and the global signature over the trusted comment.
    Status verify(std::string_view signature_file, std::span<const std::uint8_t> data) const;

private:
    std::array<std::uint8_t, 8> m_key_id{};
    std::array<std::uint8_t, 32> m_key{};
};

// Decodes standard base64 (with padding); nothing else may follow.
Result<std::string> decode_base64(std::string_view text);

} // namespace telvy::core
