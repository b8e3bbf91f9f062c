/*
 * Parses and checks an update manifest, then picks one platform's installer from it. parse
 * requires a SemVer version and accepts optional notes and an optional RFC 3339 pub_date. If
 * platforms is present it must be an object, and parse then keeps the whole document in raw.
 * artifact_for later reads url and signature from raw: from the platform's entry when platforms
 * exists, otherwise from the top level. update_platform_key builds this build's key as os followed
 * by "-arch".
 */
#include "update_manifest.hpp"

#include "rfc3339.hpp"

namespace telvy::core {

namespace {

// Absent and null both mean "no value" and give an empty optional. Any other non-string is an
// error that names the field.
Result<std::optional<std::string>> optional_text(const nlohmann::json& object, const char* field)
{
    auto found = object.find(field);
    if (found == object.end() || found->is_null())
        return std::optional<std::string>{};
    if (!found->is_string())
        return Error{std::string("invalid type for `") + field + "`: expected a string"};
    return std::optional<std::string>(found->get<std::string>());
}

Result<UpdateArtifact> read_artifact(const nlohmann::json& object, std::string_view where)
{
    UpdateArtifact artifact;
    // url is checked before signature, so a manifest missing both reports url. `where` places the
    // object in the message.
    for (auto [field, out] : {std::pair{"url", &artifact.url}, std::pair{"signature", &artifact.signature}}) {
        auto found = object.find(field);
        if (found == object.end())
            return Error{std::string("missing field `") + field + "` " + std::string(where)};
        if (!found->is_string())
            return Error{std::string("invalid type for `") + field + "` " + std::string(where) + ": expected a string"};
        *out = found->get<std::string>();
    }
    return artifact;
}

}

Result<UpdateManifest> UpdateManifest::parse(std::string_view json_text)
{
    // The third argument, false, makes parse return a discarded value instead of throwing on
    // malformed JSON.
    auto raw = nlohmann::json::parse(json_text, nullptr, false);
    if (raw.is_discarded())
        return Error{"the update manifest is not valid JSON"};
    if (!raw.is_object())
        return Error{"the update manifest is not a JSON object"};

    UpdateManifest manifest;
    auto version_text = optional_text(raw, "version");
    if (!version_text)
        return version_text.error();
    // Because version goes through optional_text, a null version is reported here as missing, the
    // same as an absent one.
    if (!*version_text)
        return Error{"missing field `version`"};
    auto version = SemVer::parse(**version_text);
    if (!version)
        return Error{"invalid value for `version`: " + version.error().message};
    manifest.version = std::move(*version);

    auto notes = optional_text(raw, "notes");
    if (!notes)
        return notes.error();
    manifest.notes = std::move(*notes);

    // An absent or null pub_date stays empty. A string is kept verbatim, and only after it passes
    // the RFC 3339 check.
    if (auto found = raw.find("pub_date"); found != raw.end() && !found->is_null()) {
        if (!found->is_string())
            return Error{"invalid value for `pub_date`: expected an RFC 3339 date-time text"};
        auto text = found->get<std::string>();
        if (auto valid = check_rfc3339(text); !valid)
            return Error{"invalid value for `pub_date`: " + valid.error().message};
        manifest.pub_date = std::move(text);
    }

    // Only the container's type is checked here. Entries are checked later by artifact_for, so a
    // malformed entry for another platform does not reject the manifest.
    if (auto platforms = raw.find("platforms"); platforms != raw.end() && !platforms->is_object())
        return Error{"invalid type for `platforms`: expected an object"};
    manifest.raw = std::move(raw);
    return manifest;
}

Result<UpdateArtifact> UpdateManifest::artifact_for(std::string_view platform) const
{
    // parse already made sure platforms, when present, is an object, so the lookup below searches
    // an object.
    auto platforms = raw.find("platforms");
    if (platforms == raw.end())
        return read_artifact(raw, "in the update manifest");

    // For example, "linux-x86_64" looks up platforms["linux-x86_64"]. A missing entry, or one that
    // is not an object, is an error and never falls back to the flat fields.
    auto entry = platforms->find(std::string(platform));
    if (entry == platforms->end())
        return Error{"the platform `" + std::string(platform) + "` was not found in the manifest's `platforms`"};
    if (!entry->is_object())
        return Error{"invalid type for the platform `" + std::string(platform) + "`: expected an object"};
    return read_artifact(*entry, "for the platform `" + std::string(platform) + "`");
}

std::string_view update_platform_key()
{
#if defined(_WIN32)
    constexpr std::string_view os = "windows";
#elif defined(__APPLE__)
    constexpr std::string_view os = "darwin";
#else
    constexpr std::string_view os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    constexpr std::string_view arch = "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    constexpr std::string_view arch = "-aarch64";
#else
#error "no update platform key for this architecture"
#endif
    // Built once on first use. Because it is static, the returned view stays valid. An x86_64
    // Linux build gives "linux-x86_64".
    static const std::string key = std::string(os) + std::string(arch);
    return key;
}

} // namespace telvy::core
