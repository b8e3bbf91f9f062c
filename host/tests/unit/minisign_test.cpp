/*
 * Tests the minisign verifier against real minisign output. Each test makes a "trusted" and an
 * "other" key pair and signs a fixed payload. It checks that verify accepts only a matching file,
 * trusted comment and key, in both the prehashed and legacy forms. It also checks that malformed
 * key settings and signature files are refused.
 */
#include "core/minisign.hpp"
#include "minisign_keys.hpp"

#include <gtest/gtest.h>

namespace telvy::core {
namespace {

using telvy::test_support::base64;
using telvy::test_support::bytes;
using telvy::test_support::MinisignKeys;

class Minisign : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_keys.make_key("trusted");
        m_keys.make_key("other");
    }
    MinisignPublicKey key(const std::string& name)
    {
        auto key = MinisignPublicKey::from_file_text(m_keys.public_key_file(name));
        EXPECT_TRUE(key) << key.error().message;
        return *key;
    }

    MinisignKeys m_keys;
    // Script text followed by 1000 bytes of 0x7f, so the payload is not plain text.
    std::string m_data = std::string("#!/bin/sh\necho installing\n") + std::string(1000, '\x7f');
};

TEST_F(Minisign, GoodSignaturesVerify)
{
    for (bool legacy : {false, true}) {
        auto result = key("trusted").verify(m_keys.sign("trusted", m_data, legacy), bytes(m_data));
        EXPECT_TRUE(result) << (legacy ? "legacy: " : "prehashed: ") << result.error().message;
    }
}

TEST_F(Minisign, RefusesWhatDoesNotVerify)
{
    for (bool legacy : {false, true}) {
        const auto signature = m_keys.sign("trusted", m_data, legacy);
        const std::string kind = legacy ? "legacy" : "prehashed";

        auto tampered_data = m_data;
        // Flipping the low bit of one payload byte must be reported as a data mismatch.
        tampered_data[5] ^= 1;
        auto result = key("trusted").verify(signature, bytes(tampered_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_EQ(result.error().message, "the signature does not match the file");

        auto tampered_comment = signature;
        // The 20 characters are "timestamp:" plus ten digits. Bumping the last digit leaves the
        // file's signature valid but breaks the separate signature over the trusted comment.
        tampered_comment.replace(tampered_comment.find("timestamp:1797319276"), 20, "timestamp:1797319277");
        result = key("trusted").verify(tampered_comment, bytes(m_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_EQ(result.error().message, "the trusted comment's signature does not verify");

        // A signature by another key is reported by key id, with a message naming the key.
        result = key("other").verify(signature, bytes(m_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_TRUE(result.error().message.starts_with("the signature was made with the key "))
            << result.error().message;
    }
}

TEST_F(Minisign, WrongKeyWithSameIdIsRefused)
{
    // The trusted key's id with another key's bytes: the signature itself must fail.
    auto key_line = [&](const std::string& name) {
        auto file = m_keys.public_key_file(name);
        // The key line is 56 base64 characters, which decode to 42 bytes: a 2-byte algorithm tag,
        // an 8-byte key id and the 32-byte public key.
        return decode_base64(file.substr(file.find('\n') + 1, 56));
    };
    auto trusted_line = key_line("trusted");
    auto other_line = key_line("other");
    ASSERT_TRUE(trusted_line && other_line);
    // Keeps the trusted key's tag and id (the first 10 bytes) with the other key's 32 key bytes.
    // The id check then passes, and only the signature check itself can refuse the key.
    auto forged = base64(trusted_line->substr(0, 10) + other_line->substr(10));
    auto forged_key = MinisignPublicKey::from_file_text("untrusted comment: forged\n" + forged + "\n");
    ASSERT_TRUE(forged_key) << forged_key.error().message;
    auto result = forged_key->verify(m_keys.sign("trusted", m_data), bytes(m_data));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "the signature does not match the file");
}

TEST_F(Minisign, PublicKeySettingIsBase64OfTheKeyFile)
{
    const auto setting = m_keys.public_key_setting("trusted");
    // Base64 of the whole public-key file text, so 152 characters here stand for 112 to 114 bytes
    // of file.
    EXPECT_EQ(setting.size(), 152u);
    auto key = MinisignPublicKey::from_base64_file(setting);
    ASSERT_TRUE(key) << key.error().message;
    EXPECT_TRUE(key->verify(m_keys.sign("trusted", m_data), bytes(m_data)));

    // Empty text, characters outside base64, and valid base64 that still yields no key are each
    // refused.
    for (std::string_view bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IG5vIGtleQo="})
        EXPECT_FALSE(MinisignPublicKey::from_base64_file(bad)) << bad;
}

TEST_F(Minisign, MalformedSignatureFiles)
{
    const auto good = m_keys.sign("trusted", m_data);
    // The malformed cases are: empty text, only an untrusted comment, a file cut just before the
    // trusted-comment line, and lines whose base64 is far too short for a signature.
    for (std::string bad : {std::string(), std::string("untrusted comment: x\n"), good.substr(0, good.rfind("trusted")),
                            std::string("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n")})
        EXPECT_FALSE(key("trusted").verify(bad, bytes(m_data))) << bad;
}

} // namespace
} // namespace telvy::core
