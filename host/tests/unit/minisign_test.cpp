#include "core/minisign.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace telvy::core {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::span<const std::uint8_t> bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Key pairs and signatures made by the minisign program itself.
class Minisign : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("telvy-minisign-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        std::ofstream(m_dir / "installer", std::ios::binary) << m_data;
        make_key("trusted");
        make_key("other");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    void make_key(const std::string& name)
    {
        run("minisign -G -W -p " + name + ".pub -s " + name + ".key");
    }
    // Signs the installer with key `name`; `legacy` makes a signature over the file itself.
    std::string sign(const std::string& name, bool legacy = false)
    {
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + name + ".key -m installer -x installer.minisig "
            "-t 'timestamp:1797319276\tfile:installer'");
        return read_text(m_dir / "installer.minisig");
    }
    MinisignPublicKey key(const std::string& name)
    {
        auto key = MinisignPublicKey::from_file_text(read_text(m_dir / (name + ".pub")));
        EXPECT_TRUE(key) << key.error().message;
        return *key;
    }
    void run(const std::string& command)
    {
        ASSERT_EQ(std::system(("cd " + m_dir.string() + " && " + command + " >/dev/null 2>&1").c_str()), 0) << command;
    }

    fs::path m_dir;
    std::string m_data = std::string("#!/bin/sh\necho installing\n") + std::string(1000, '\x7f');
};

TEST_F(Minisign, GoodSignaturesVerify)
{
    for (bool legacy : {false, true}) {
        auto result = key("trusted").verify(sign("trusted", legacy), bytes(m_data));
        EXPECT_TRUE(result) << (legacy ? "legacy: " : "prehashed: ") << result.error().message;
    }
}

TEST_F(Minisign, RefusesWhatDoesNotVerify)
{
    for (bool legacy : {false, true}) {
        const auto signature = sign("trusted", legacy);
        const std::string kind = legacy ? "legacy" : "prehashed";

        auto tampered_data = m_data;
        tampered_data[5] ^= 1;
        auto result = key("trusted").verify(signature, bytes(tampered_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_EQ(result.error().message, "the signature does not match the file");

        auto tampered_comment = signature;
        tampered_comment.replace(tampered_comment.find("timestamp:1797319276"), 20, "timestamp:1797319277");
        result = key("trusted").verify(tampered_comment, bytes(m_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_EQ(result.error().message, "the trusted comment's signature does not verify");

        result = key("other").verify(signature, bytes(m_data));
        ASSERT_FALSE(result) << kind;
        EXPECT_TRUE(result.error().message.starts_with("the signature was made with the key ")) << result.error().message;
    }
}

TEST_F(Minisign, WrongKeyWithSameIdIsRefused)
{
    // A key line with the trusted key's id but another key's bytes: the signature itself must fail.
    auto trusted = read_text(m_dir / "trusted.pub");
    auto other = read_text(m_dir / "other.pub");
    auto trusted_line = decode_base64(trusted.substr(trusted.find('\n') + 1, 56));
    auto other_line = decode_base64(other.substr(other.find('\n') + 1, 56));
    ASSERT_TRUE(trusted_line && other_line);
    auto forged = trusted_line->substr(0, 10) + other_line->substr(10);
    std::string encoded(sodium_base64_ENCODED_LEN(forged.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(forged.data()),
                      forged.size(), sodium_base64_VARIANT_ORIGINAL);
    auto forged_key = MinisignPublicKey::from_file_text("untrusted comment: forged\n" + encoded.substr(0, 56) + "\n");
    ASSERT_TRUE(forged_key) << forged_key.error().message;
    auto result = forged_key->verify(sign("trusted"), bytes(m_data));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "the signature does not match the file");
}

TEST_F(Minisign, PublicKeySettingIsBase64OfTheKeyFile)
{
    const auto file = read_text(m_dir / "trusted.pub");
    std::string setting(sodium_base64_ENCODED_LEN(file.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(setting.data(), setting.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    setting.resize(setting.size() - 1);
    EXPECT_EQ(setting.size(), 152u);

    auto key = MinisignPublicKey::from_base64_file(setting);
    ASSERT_TRUE(key) << key.error().message;
    EXPECT_TRUE(key->verify(sign("trusted"), bytes(m_data)));

    for (std::string_view bad : {"", "not base64!", "dW50cnVzdGVkIGNvbW1lbnQ6IG5vIGtleQo="})
        EXPECT_FALSE(MinisignPublicKey::from_base64_file(bad)) << bad;
}

TEST_F(Minisign, MalformedSignatureFiles)
{
    const auto good = sign("trusted");
    for (std::string bad : {std::string(), std::string("untrusted comment: x\n"), good.substr(0, good.rfind("trusted")),
                            std::string("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n")})
        EXPECT_FALSE(key("trusted").verify(bad, bytes(m_data))) << bad;
}

}
}
