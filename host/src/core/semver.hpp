#pragma once

#include "result.hpp"

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::core {

// A semantic version (major.minor.patch, optional pre-release and build
// metadata), ordered by semantic-version precedence: build metadata is ignored
// and a pre-release sorts before its release.
struct SemVer {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::string build;

    // Reads "1.2.3", "1.2.3-beta.1+abc"; a leading "v" is allowed.
    static Result<SemVer> parse(std::string_view text);
    std::string to_string() const;

    std::strong_ordering operator<=>(const SemVer& other) const;
    bool operator==(const SemVer& other) const { return (*this <=> other) == 0; }
};

} // namespace telvy::core
