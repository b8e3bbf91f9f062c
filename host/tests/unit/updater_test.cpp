/*
 * Drives Updater end to end with faked services. The fake fetch serves bytes from an in-memory
 * address table, start_installer records the installer path instead of running it, and exit only
 * counts calls. Each flow calls check first, which fetches and parses the manifest and keeps a
 * pending update. It then calls download_and_install, which fetches the installer, verifies its
 * signature against the configured public key, writes the file, starts it and exits. With these
 * fakes every reply arrives before the operation returns, and the call helper relies on that. A
 * second key signs forged updates.
 */
#include "core/updater.hpp"
#include "minisign_keys.hpp"

#include <gtest/gtest.h>

#include <map>

namespace telvy::core {
namespace {

using telvy::test_support::base64;
using telvy::test_support::MinisignKeys;
using telvy::test_support::read_text;

const std::string endpoint = "https://dl.telvy.test/downloads/latest.json";
const std::string installer_url = "https://dl.telvy.test/downloads/telvy-0.2.0.run";

// An updater whose downloads come from a table of addresses.
class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both keys must exist before serve_release, because it signs with the release key.
        m_keys.make_key("release");
        m_keys.make_key("intruder");
        serve_release();
    }

    // Release 0.2.0, signed with the release key.
    void serve_release()
    {
        serve_manifest("0.2.0", base64(m_keys.sign("release", m_installer)));
        m_files[installer_url] = m_installer;
    }

    void serve_manifest(const std::string& version, const std::string& signature)
    {
        // The manifest lists only linux-x86_64, which matches the platform key that make_updater
        // gives the Updater.
        m_files[endpoint] = Json{{"version", version},
                                 {"notes", "빠른 답장"},
                                 {"pub_date", "2026-12-01T09:30:00Z"},
                                 {"platforms", {{"linux-x86_64", {{"url", installer_url}, {"signature", signature}}}}}}
                                .dump();
    }

    Updater make_updater()
    {
        UpdaterServices services;
        // Unknown addresses fail with a 404 message that the tests expect to find inside the
        // updater's own error text.
        services.fetch = [this](const std::string& url, std::function<void(Result<UpdaterServices::Bytes>)> done) {
            auto file = m_files.find(url);
            if (file == m_files.end())
                return done(Error{"404 Not Found"});
            done(UpdaterServices::Bytes(file->second.begin(), file->second.end()));
        };
        // Records the path instead of running the script, so TearDown can clean up what the
        // updater wrote.
        services.start_installer = [this](const std::filesystem::path& installer) -> Status {
            m_started.push_back(installer);
            return {};
        };
        services.exit = [this] { ++m_exits; };
        // Configured with the https endpoint, the release public key, current version 0.1.0 and
        // platform linux-x86_64.
        return Updater({endpoint, m_keys.public_key_setting("release"), "0.1.0", "linux-x86_64"}, services);
    }

    Result<Json> call(const std::function<void(Reply)>& operation)
    {
        // The answer is set only if the operation replies before it returns; otherwise the test
        // fails with "no reply".
        std::optional<Result<Json>> answer;
        operation([&](Result<Json> result) { answer = std::move(result); });
        EXPECT_TRUE(answer) << "no reply";
        return answer ? *answer : Result<Json>(Error{"no reply"});
    }

    void TearDown() override
    {
        // Removes the directory holding each installer the updater wrote, so test runs leave no
        // files behind.
        for (auto& installer : m_started)
            std::filesystem::remove_all(installer.parent_path());
    }

    MinisignKeys m_keys;
    std::string m_installer = "#!/bin/sh\ntouch installed\n";
    std::map<std::string, std::string> m_files;
    std::vector<std::filesystem::path> m_started;
    int m_exits = 0;
};

TEST_F(UpdaterTest, OffersNewerVersionThenInstallsIt)
{
    auto updater = make_updater();
    auto update = call([&](Reply r) { updater.check(r); });
    ASSERT_TRUE(update) << update.error().message;
    EXPECT_EQ((*update)["version"], "0.2.0");
    EXPECT_EQ((*update)["currentVersion"], "0.1.0");
    EXPECT_EQ((*update)["body"], "빠른 답장");
    EXPECT_EQ((*update)["date"], "2026-12-01T09:30:00Z");
    // rawJson carries the manifest exactly as fetched, parsed back into JSON.
    EXPECT_EQ((*update)["rawJson"], Json::parse(m_files[endpoint]));

    auto installed = call([&](Reply r) { updater.download_and_install("0.2.0", r); });
    ASSERT_TRUE(installed) << installed.error().message;
    // A successful install replies with null after starting the installer once and calling exit
    // once.
    EXPECT_EQ(*installed, Json(nullptr));
    ASSERT_EQ(m_started.size(), 1u);
    EXPECT_EQ(m_started[0].filename(), "telvy-0.2.0.run");
    EXPECT_EQ(read_text(m_started[0]), m_installer);
    // The written installer must be executable by its owner and must carry no group or other
    // permissions.
    auto perms = std::filesystem::status(m_started[0]).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_EQ(m_exits, 1);
}

TEST_F(UpdaterTest, SameOrOlderVersionIsNoUpdate)
{
    // An equal version, the same version with build metadata, its prerelease, and an older version
    // each count as no update, so the reply is null rather than an error; the signature is never
    // checked on this path.
    for (auto version : {"0.1.0", "0.1.0+rebuild", "0.1.0-rc.1", "0.0.9"}) {
        serve_manifest(version, "c2ln");
        auto updater = make_updater();
        auto update = call([&](Reply r) { updater.check(r); });
        ASSERT_TRUE(update) << version << ": " << update.error().message;
        EXPECT_EQ(*update, Json(nullptr)) << version;
    }
}

TEST_F(UpdaterTest, RefusesUpdatesThatDoNotVerify)
{
    struct Case {
        std::string name;
        std::function<void()> tamper;
    };
    // Three ways verification can fail: changed installer bytes, a signature from another key, and
    // a signature that does not decode.
    const std::vector<Case> cases = {
        {"tampered installer", [&] { m_files[installer_url] += "rm -rf ~\n"; }},
        {"signed by another key",
         [&] { serve_manifest("0.2.0", base64(m_keys.sign("intruder", m_installer))); }},
        {"signature not base64", [&] { serve_manifest("0.2.0", "not base64!"); }},
    };
    for (const auto& c : cases) {
        // Each case starts from an untouched release, because the previous tamper changed m_files.
        serve_release();
        c.tamper();
        auto updater = make_updater();
        // check still succeeds, since verification happens only at install, and a failed install
        // must neither start anything nor exit.
        ASSERT_TRUE(call([&](Reply r) { updater.check(r); })) << c.name;
        auto installed = call([&](Reply r) { updater.download_and_install("0.2.0", r); });
        ASSERT_FALSE(installed) << c.name;
        EXPECT_TRUE(installed.error().message.starts_with("the update's signature does not verify: "))
            << c.name << ": " << installed.error().message;
        EXPECT_TRUE(m_started.empty()) << c.name;
        EXPECT_EQ(m_exits, 0) << c.name;
    }
}

TEST_F(UpdaterTest, Errors)
{
    auto updater = make_updater();
    // Installing before any check fails because no update is pending yet.
    auto install = call([&](Reply r) { updater.download_and_install("0.2.0", r); });
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error().message, "no update is pending: check for updates first");

    ASSERT_TRUE(call([&](Reply r) { updater.check(r); }));
    // The version asked for must equal the pending update's version.
    install = call([&](Reply r) { updater.download_and_install("0.3.0", r); });
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error().message, "the update 0.3.0 is not the pending update");

    m_files.erase(installer_url);
    install = call([&](Reply r) { updater.download_and_install("0.2.0", r); });
    ASSERT_FALSE(install);
    // Download failures wrap the fetch error in the updater's own message.
    EXPECT_EQ(install.error().message, "could not download the update: 404 Not Found");

    m_files.erase(endpoint);
    auto check = call([&](Reply r) { updater.check(r); });
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message, "could not fetch the update manifest: 404 Not Found");

    m_files[endpoint] = R"({"version": "0.2.0", "pub_date": "soon"})";
    // A bad pub_date fails the check itself, using the manifest parser's message.
    check = call([&](Reply r) { updater.check(r); });
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message, "invalid value for `pub_date`: the 'year' component could not be parsed");
    EXPECT_TRUE(m_started.empty());
}

TEST_F(UpdaterTest, SpeaksOnlyHttps)
{
    UpdaterServices services;
    // Any fetch fails the test, which shows that the http endpoint is refused before anything is
    // fetched.
    services.fetch = [](const std::string&, auto) { FAIL() << "fetched over plain http"; };
    Updater plain({"http://dl.telvy.test/downloads/latest.json", m_keys.public_key_setting("release"), "0.1.0",
                   "linux-x86_64"},
                  services);
    auto check = call([&](Reply r) { plain.check(r); });
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().message, "the update endpoint is not an https address");

    // An http installer url in a flat manifest passes check but is refused at install time.
    m_files[endpoint] = Json{{"version", "0.2.0"}, {"url", "http://dl.telvy.test/t.run"}, {"signature", "c2ln"}}.dump();
    auto updater = make_updater();
    ASSERT_TRUE(call([&](Reply r) { updater.check(r); }));
    auto install = call([&](Reply r) { updater.download_and_install("0.2.0", r); });
    ASSERT_FALSE(install);
    EXPECT_EQ(install.error().message, "the installer's address is not an https address");
}

} // namespace
} // namespace telvy::core
