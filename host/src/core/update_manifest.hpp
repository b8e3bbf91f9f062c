#pragma once

#include "result.hpp"
#include "semver.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace telvy::core {

// Where one platform's installer lies and its minisign signature (the
// base64-encoded text of the .minisig file).
struct UpdateArtifact {
    std::string url;
    std::string signature;
};

// The update manifest served at "/downloads/latest.json".
struct UpdateManifest {
    SemVer version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    nlohmann::json raw;

    static Result<UpdateManifest> parse(std::string_view json_text);

    // The installer for `platform` ("linux-x86_64", "windows-x86_64"): its
    // entry under `platforms`, or the flat `url` and `signature` when the
    // manifest has no `platforms`.
    Result<UpdateArtifact> artifact_for(std::string_view platform) const;
};

// The platform key of this build in update manifests.
std::string_view update_platform_key();

} // namespace telvy::core
