/*
 * Helpers that run the minisign command-line tool to make key pairs and signatures in a per-object
 * temporary folder. They also provide base64 and byte-view helpers for feeding that output to the
 * verifier. Each MinisignKeys owns its folder from construction to destruction. make_key must run
 * for a name before sign or public_key_file uses it.
 */
#pragma once

// Key pairs and signatures made by Debian's minisign program, in a private temporary folder.

#include <gtest/gtest.h>
#include <sodium.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

namespace telvy::test_support {

inline std::string read_text(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::string base64(std::string_view bytes)
{
    // sodium's encoded length counts a terminating NUL, which pop_back removes after encoding.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.pop_back();
    return text;
}

// Returns a view over the string's storage, so the string must outlive the span.
inline std::span<const std::uint8_t> bytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class MinisignKeys {
public:
    MinisignKeys()
    {
        // The process id separates concurrent test processes and the serial separates objects
        // within one process, so no two share a folder. A leftover folder from an earlier process
        // with the same id is cleared first.
        static std::atomic<int> serial;
        m_dir = std::filesystem::temp_directory_path() /
                ("telvy-minisign-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~MinisignKeys() { std::filesystem::remove_all(m_dir); }
    // Copying is refused because each copy's destructor would remove the same folder.
    MinisignKeys(const MinisignKeys&) = delete;
    MinisignKeys& operator=(const MinisignKeys&) = delete;

    // -W makes the secret key without a password, so no prompt blocks the test.
    void make_key(const std::string& name) { run("minisign -G -W -p " + name + ".pub -s " + name + ".key"); }

    // The public-key file's text, and the updater's setting made from it.
    std::string public_key_file(const std::string& name) const { return read_text(m_dir / (name + ".pub")); }
    std::string public_key_setting(const std::string& name) const { return base64(public_key_file(name)); }

    // The text of a .minisig file for `data`, signed with key `name`; `legacy` signs the data
    // itself instead of its BLAKE2b-512 hash.
    std::string sign(const std::string& name, std::string_view data, bool legacy = false)
    {
        std::ofstream(m_dir / "data", std::ios::binary) << data;
        // The trusted comment is fixed so tests can find and alter it. -l makes a legacy
        // signature.
        run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + name +
            ".key -m data -x data.minisig -t 'timestamp:1797319276\tfile:data'");
        return read_text(m_dir / "data.minisig");
    }

    const std::filesystem::path& dir() const { return m_dir; }

private:
    void run(const std::string& command)
    {
        // Commands run inside the folder so relative key and data names resolve, and their output
        // is discarded. A failing ASSERT_EQ returns only from run, so the caller carries on.
        auto line = "cd '" + m_dir.string() + "' && " + command + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }

    std::filesystem::path m_dir;
};

} // namespace telvy::test_support
