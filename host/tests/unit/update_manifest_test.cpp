/*
 * Tests UpdateManifest::parse and artifact_for on manifests given as JSON text. The cases cover a
 * per-platform "platforms" table, a flat url and signature with no table, rejected documents, and
 * pub_date values checked as RFC 3339 date-times. Each case parses the text and then asserts
 * either on the parsed fields or on the exact error message, so any change to the parser's wording
 * breaks these tests. artifact_for is called only on a manifest that parsed, and its failures come
 * back as error results rather than as parse errors.
 */
#include "core/update_manifest.hpp"

#include <gtest/gtest.h>

namespace telvy::core {
namespace {

TEST(UpdateManifest, PlatformsEntry)
{
    // Two platforms are listed so that the lookup below must choose the Windows entry by its key
    // rather than take the first entry.
    auto manifest = UpdateManifest::parse(R"({
        "version": "0.2.0", "notes": "빠른 답장", "pub_date": "2026-12-01T09:30:00.125+09:00",
        "platforms": {
            "linux-x86_64": {"url": "https://dl.example/telvy-0.2.0.run", "signature": "c2ln"},
            "windows-x86_64": {"url": "https://dl.example/telvy-0.2.0.msi", "signature": "d2lu"}
        }})");
    // Streaming the error message shows the parser's reason when the test fails, and ASSERT stops
    // the test before the dereferences below.
    ASSERT_TRUE(manifest) << manifest.error().message;
    EXPECT_EQ(manifest->version.to_string(), "0.2.0");
    EXPECT_EQ(manifest->notes, "빠른 답장");
    // pub_date is kept as the original text, fractional seconds and offset included, rather than
    // reformatted.
    EXPECT_EQ(manifest->pub_date, "2026-12-01T09:30:00.125+09:00");
    auto artifact = manifest->artifact_for("windows-x86_64");
    ASSERT_TRUE(artifact) << artifact.error().message;
    EXPECT_EQ(artifact->url, "https://dl.example/telvy-0.2.0.msi");
    EXPECT_EQ(artifact->signature, "d2lu");

    // A key that is absent from "platforms" gives an error result naming that key, not an empty
    // artifact.
    auto missing = manifest->artifact_for("linux-aarch64");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "the platform `linux-aarch64` was not found in the manifest's `platforms`");
}

TEST(UpdateManifest, FlatUrlAndSignatureWithoutPlatforms)
{
    // A leading "v" on the version is accepted, and with no "platforms" table the flat url and
    // signature stand for whichever platform key is asked for.
    auto manifest = UpdateManifest::parse(R"({"version": "v1.0.0", "url": "https://dl.example/t", "signature": "c2ln"})");
    ASSERT_TRUE(manifest) << manifest.error().message;
    // Absent optional fields read as empty optionals, not as empty strings.
    EXPECT_FALSE(manifest->notes);
    EXPECT_FALSE(manifest->pub_date);
    auto artifact = manifest->artifact_for(update_platform_key());
    ASSERT_TRUE(artifact) << artifact.error().message;
    EXPECT_EQ(artifact->url, "https://dl.example/t");

    // A missing signature does not fail parse; it surfaces only when an artifact is requested.
    auto no_signature = UpdateManifest::parse(R"({"version": "1.0.0", "url": "https://dl.example/t"})");
    ASSERT_TRUE(no_signature);
    EXPECT_EQ(no_signature->artifact_for("linux-x86_64").error().message,
              "missing field `signature` in the update manifest");
}

TEST(UpdateManifest, Errors)
{
    // Each case pairs an input with the exact message parse must return; messages name the
    // offending field, and for pub_date they add the date parser's reason.
    struct Case {
        const char* json;
        const char* error;
    };
    for (auto [json, error] : {
             Case{"not json", "the update manifest is not valid JSON"},
             Case{"[]", "the update manifest is not a JSON object"},
             Case{R"({"notes": "x"})", "missing field `version`"},
             Case{R"({"version": "1.0"})", "invalid value for `version`: expected major.minor.patch, found \"1.0\""},
             Case{R"({"version": 2})", "invalid type for `version`: expected a string"},
             Case{R"({"version": "1.0.0", "notes": 5})", "invalid type for `notes`: expected a string"},
             Case{R"({"version": "1.0.0", "pub_date": "yesterday"})",
                  "invalid value for `pub_date`: the 'year' component could not be parsed"},
             Case{R"({"version": "1.0.0", "pub_date": 1700000000})",
                  "invalid value for `pub_date`: expected an RFC 3339 date-time text"},
             Case{R"({"version": "1.0.0", "platforms": []})", "invalid type for `platforms`: expected an object"},
         }) {
        auto manifest = UpdateManifest::parse(json);
        ASSERT_FALSE(manifest) << json;
        EXPECT_EQ(manifest.error().message, error) << json;
    }
}

TEST(UpdateManifest, PubDateReasons)
{
    // When reason is set, it is the text that must follow the "invalid value for pub_date" prefix.
    struct Case {
        const char* date;
        const char* reason; // nullptr: valid
    };
    for (auto [date, reason] : {
             Case{"2026-12-01T09:30:00Z", nullptr},
             Case{"2024-02-29t23:59:60z", nullptr},
             Case{"2026-12-01 09:30:00-05:30", nullptr},
             Case{"2026-13-01T09:30:00Z", "the 'month' component is out of range"},
             Case{"2025-02-29T09:30:00Z", "the 'day' component is out of range"},
             Case{"2026-12-01T24:00:00Z", "the 'hour' component is out of range"},
             Case{"2026-12-01T09:30:5Z", "the 'second' component could not be parsed"},
             Case{"2026-12-01T09:30:00", "the 'offset hour' component could not be parsed"},
             Case{"2026-12-01T09:30:00.Z", "the 'subsecond' component could not be parsed"},
             Case{"2026-12-01T09:30:00+09:60", "the 'offset minute' component is out of range"},
             Case{"2026-12-01", "a character literal was not valid"},
             Case{"2026-12-01T09:30:00Zjunk", "unexpected trailing characters"},
         }) {
        // Each date is embedded in a minimal manifest so that its reason arrives through parse
        // with the pub_date prefix.
        auto manifest = UpdateManifest::parse(std::string(R"({"version": "1.0.0", "pub_date": ")") + date + "\"}");
        if (!reason) {
            EXPECT_TRUE(manifest) << date << ": " << manifest.error().message;
            continue;
        }
        ASSERT_FALSE(manifest) << date;
        EXPECT_EQ(manifest.error().message, std::string("invalid value for `pub_date`: ") + reason) << date;
    }
}

} // namespace
} // namespace telvy::core
