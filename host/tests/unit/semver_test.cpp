/*
 * Tests semantic-version parsing, ordering and printing.
 */
#include "core/semver.hpp"

#include <gtest/gtest.h>

namespace telvy::core {
namespace {

// On a parse failure the test is marked failed and a default SemVer is returned, so the
// comparisons still run.
SemVer v(std::string_view text)
{
    auto version = SemVer::parse(text);
    EXPECT_TRUE(version) << text << ": " << version.error().message;
    return version ? *version : SemVer{};
}

TEST(SemVer, PrecedenceAscending)
{
    // Each is lower than the next (the semantic-versioning precedence example, extended).
    const std::vector<std::string_view> ordered = {
        "0.0.9",       "0.1.0-alpha",  "0.1.0-alpha.1", "0.1.0-alpha.beta", "0.1.0-beta",
        "0.1.0-beta.2", "0.1.0-beta.11", "0.1.0-rc.1",   "0.1.0",            "0.1.1",
        "0.2.0",       "0.10.0",       "1.0.0",         "2.0.0",            "10.0.0",
    };
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        // Numeric identifiers compare as numbers (beta.2 before beta.11), and numbers come before
        // words (alpha.1 before alpha.beta). Any pre-release comes before its release.
        EXPECT_LT(v(ordered[i]), v(ordered[i + 1])) << ordered[i] << " < " << ordered[i + 1];
        EXPECT_GT(v(ordered[i + 1]), v(ordered[i]));
    }
}

TEST(SemVer, BuildMetadataAndPrefixDoNotChangeOrder)
{
    // Build metadata and a leading "v" do not affect equality, yet to_string keeps the metadata.
    EXPECT_EQ(v("0.1.0+build.5"), v("0.1.0"));
    EXPECT_EQ(v("v0.1.0"), v("0.1.0"));
    EXPECT_EQ(v("1.2.3-rc.1+sha.abc").to_string(), "1.2.3-rc.1+sha.abc");
    // The largest 64-bit value is accepted; one more is rejected below as overflow.
    EXPECT_EQ(v("18446744073709551615.0.0").major, 18446744073709551615u);
}

TEST(SemVer, RejectsMalformed)
{
    // Also rejected: wrong part counts, leading zeros, empty or non-ASCII identifiers, and leading
    // spaces.
    for (std::string_view text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.x", "1.2.3-", "1.2.3-01",
                                  "1.2.3+", "1.2.3-a..b", "1.2.3-é", " 1.2.3", "18446744073709551616.0.0"}) {
        auto version = SemVer::parse(text);
        EXPECT_FALSE(version) << '"' << text << '"';
        if (!version) {
            EXPECT_FALSE(version.error().message.empty());
        }
    }
}

} // namespace
} // namespace telvy::core
