/*
 * Reads minisign public keys and signature files and checks signatures with libsodium. A key comes
 * from its file text, or from base64 of that text. The key line is decoded into an algorithm tag,
 * an 8-byte key id and a 32-byte key. verify works in a set order. It splits the signature file
 * into lines and decodes the signature line. It then matches the key id and checks the signature
 * over the data, or over its BLAKE2b hash. Last, it checks the global signature over the trusted
 * comment.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace telvy::core {

namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment: ";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::string_view legacy_algorithm = "Ed";
constexpr std::string_view prehashed_algorithm = "ED";

struct SignatureLine {
    std::string algorithm;
    std::array<std::uint8_t, 8> key_id;
    std::array<std::uint8_t, crypto_sign_BYTES> signature;
};

// The file's lines without their line ends ("\n" or "\r\n").
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final line end adds no empty line: "a\n" gives ["a"], while "a\n\nb" keeps the empty
    // middle line.
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string hex(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Key ids are stored little-endian and shown as a 64-bit number.
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        static constexpr char digits[] = "0123456789ABCDEF";
        // Each byte is printed high nibble first. Key id bytes 01 00 00 00 00 00 00 00 therefore
        // print as 0000000000000001.
        text += digits[*it >> 4];
        text += digits[*it & 0xf];
    }
    return text;
}

Result<SignatureLine> read_signature_line(std::string_view line)
{
    // The line must decode to exactly 74 bytes: a 2-byte algorithm tag, an 8-byte key id and a
    // 64-byte signature.
    auto bytes = decode_base64(line);
    if (!bytes || bytes->size() != 2 + 8 + crypto_sign_BYTES)
        return Error{"the signature line is not a minisign signature"};
    SignatureLine sig;
    sig.algorithm = bytes->substr(0, 2);
    std::memcpy(sig.key_id.data(), bytes->data() + 2, 8);
    std::memcpy(sig.signature.data(), bytes->data() + 10, crypto_sign_BYTES);
    return sig;
}

bool ed25519_verify(std::span<const std::uint8_t> signature, std::span<const std::uint8_t> message,
                    const std::array<std::uint8_t, 32>& key)
{
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}

Result<std::string> decode_base64(std::string_view text)
{
    // Every 4 characters give at most 3 bytes, so 8 characters get a 9-byte buffer. The buffer is
    // trimmed to the decoded length afterwards.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are skipped, and decoding must end exactly at the end of the text. Whitespace
    // or anything after the base64 therefore fails.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != text.data() + text.size())
        return Error{"invalid base64"};
    out.resize(length);
    return out;
}

Result<MinisignPublicKey> MinisignPublicKey::from_base64_file(std::string_view base64)
{
    auto text = decode_base64(base64);
    if (!text)
        return Error{"the public key is not base64 text"};
    return from_file_text(*text);
}

Result<MinisignPublicKey> MinisignPublicKey::from_file_text(std::string_view text)
{
    auto lines = lines_of(text);
    // The key line is the first line that is neither empty nor an untrusted comment. Blank lines
    // and the comment may come before it.
    auto key_line = std::find_if(lines.begin(), lines.end(),
                                 [](std::string_view line) { return !line.empty() && !line.starts_with(untrusted_prefix); });
    if (key_line == lines.end())
        return Error{"the public key has no key line"};
    auto bytes = decode_base64(*key_line);
    // The line must decode to 42 bytes: the "Ed" tag, the key id and the 32-byte public key.
    if (!bytes || bytes->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || bytes->substr(0, 2) != legacy_algorithm)
        return Error{"the public key is not a minisign Ed25519 key"};
    MinisignPublicKey key;
    std::memcpy(key.m_key_id.data(), bytes->data() + 2, 8);
    std::memcpy(key.m_key.data(), bytes->data() + 10, crypto_sign_PUBLICKEYBYTES);
    return key;
}

Status MinisignPublicKey::verify(std::string_view signature_file, std::span<const std::uint8_t> data) const
{
    // Every libsodium call below needs this to succeed first. A repeated call returns 1, which
    // passes this check.
    if (sodium_init() < 0)
        return Error{"the signature library could not start"};

    auto lines = lines_of(signature_file);
    // Only the first four lines are used; any later lines are ignored.
    if (lines.size() < 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return Error{"the signature is not a minisign signature file"};
    auto sig = read_signature_line(lines[1]);
    if (!sig)
        return sig.error();
    // Checking the key id first turns a file signed with another key into a clear error instead of
    // a plain mismatch.
    if (sig->key_id != m_key_id)
        return Error{"the signature was made with the key " + hex(sig->key_id) + ", not with the trusted key "
                     + hex(m_key_id)};

    if (sig->algorithm == prehashed_algorithm) {
        // Pre-hashed signatures cover the 64-byte BLAKE2b hash of the data, crypto_generichash at
        // its largest output, not the data itself.
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash;
        crypto_generichash(hash.data(), hash.size(), data.data(), data.size(), nullptr, 0);
        if (!ed25519_verify(sig->signature, hash, m_key))
            return Error{"the signature does not match the file"};
    } else if (sig->algorithm == legacy_algorithm) {
        if (!ed25519_verify(sig->signature, data, m_key))
            return Error{"the signature does not match the file"};
    } else {
        return Error{"unsupported signature algorithm"};
    }

    auto global = decode_base64(lines[3]);
    if (!global || global->size() != crypto_sign_BYTES)
        return Error{"the trusted comment's signature is malformed"};
    // The global signature covers the data signature followed by the comment text. This ties the
    // trusted comment to this particular signature.
    const auto comment = lines[2].substr(trusted_prefix.size());
    std::vector<std::uint8_t> signed_comment(sig->signature.begin(), sig->signature.end());
    signed_comment.insert(signed_comment.end(), comment.begin(), comment.end());
    if (!ed25519_verify(std::span(reinterpret_cast<const std::uint8_t*>(global->data()), global->size()),
                        signed_comment, m_key))
        return Error{"the trusted comment's signature does not verify"};
    return {};
}

} // namespace telvy::core
