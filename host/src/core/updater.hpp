#pragma once

#include "bridge.hpp"
#include "result.hpp"
#include "update_manifest.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace telvy::core {

struct UpdaterSettings {
    // The update manifest's https address.
    std::string endpoint;
    // The minisign public key: base64 of the public-key file's text.
    std::string pubkey;
    std::string current_version;
    std::string platform_key;
};

// What the updater needs from the system.
struct UpdaterServices {
    using Bytes = std::vector<std::uint8_t>;
    // GETs an https address; `done` runs on the UI thread with the body or the error.
    std::function<void(const std::string& url, std::function<void(Result<Bytes>)> done)> fetch;
    // Starts the downloaded installer without waiting for it.
    std::function<Status(const std::filesystem::path& installer)> start_installer;
    // Ends the program once the installer runs.
    std::function<void()> exit;
};

// The updater facility: checks the manifest, and on request downloads the
// pending update, verifies its signature and hands over to its installer.
// Runs on the UI thread; the downloads are the fetcher's.
class Updater {
public:
    Updater(UpdaterSettings settings, UpdaterServices services);

    // Replies null when up to date, else {version, currentVersion, body, date, rawJson}.
    void check(Reply reply);
    // Downloads and verifies the update `version` that check reported, starts
    // its installer and ends the program; refuses anything that does not verify.
    void download_and_install(const std::string& version, Reply reply);

private:
    struct Pending {
        UpdateManifest manifest;
        UpdateArtifact artifact;
    };

    Status verify(const UpdaterServices::Bytes& installer, const std::string& signature) const;
    Result<std::filesystem::path> save_installer(const UpdaterServices::Bytes& installer, const std::string& url) const;

    UpdaterSettings m_settings;
    UpdaterServices m_services;
    std::optional<Pending> m_pending;
    bool m_busy = false;
};

// Whether `url` is an https address (the updater speaks nothing else).
bool is_https_url(std::string_view url);

} // namespace telvy::core
