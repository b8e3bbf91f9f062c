/*
 * Carries out a two-step update. check fetches and parses the manifest and, when its version is
 * newer, stores it with this platform's artifact as pending. download_and_install then fetches
 * that installer and verifies its minisign signature with the configured key. It writes the
 * installer into a fresh owner-only temporary folder, starts it and ends the program. m_pending
 * links the two calls, and m_busy refuses checks and installs while an installer download is in
 * flight. Every result, success or error, is answered through the reply.
 */
#include "updater.hpp"

#include "minisign.hpp"

#include <sodium.h>

#include <fstream>
#include <memory>
#include <system_error>

namespace telvy::core {

namespace {

// The last path segment of an address, safe as a file name.
std::string installer_name(const std::string& url)
{
    auto path = url.substr(0, url.find_first_of("?#"));
    auto name = path.substr(path.find_last_of('/') + 1);
    // Rejecting "", ".", ".." and backslashes keeps the name a single entry inside the folder. No
    // '/' can remain after the split.
    bool safe = !name.empty() && name != "." && name != ".." && name.find('\\') == std::string::npos;
    return safe ? name : "installer";
}

std::string random_hex(std::size_t bytes)
{
    std::vector<unsigned char> random(bytes);
    randombytes_buf(random.data(), random.size());
    // Two hex digits per byte plus the terminator that sodium_bin2hex writes, which pop_back
    // removes. For example, 8 bytes give 16 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), random.data(), random.size());
    hex.pop_back();
    return hex;
}

} // namespace

bool is_https_url(std::string_view url)
{
    constexpr std::string_view scheme = "https://";
    return url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme;
}

Updater::Updater(UpdaterSettings settings, UpdaterServices services)
    : m_settings(std::move(settings)), m_services(std::move(services))
{
    // Safe to call more than once; makes randombytes and the verifier ready.
    if (sodium_init() < 0)
        m_settings.pubkey.clear();
}

void Updater::check(Reply reply)
{
    // The check runs on every call. An endpoint left empty because none was configured fails here
    // without any fetch.
    if (!is_https_url(m_settings.endpoint))
        return reply(Error{"the update endpoint is not an https address"});
    if (m_busy)
        return reply(Error{"an update is being installed"});

    // The callback captures this, so the Updater must outlive the fetch.
    m_services.fetch(m_settings.endpoint, [this, reply = std::move(reply)](Result<UpdaterServices::Bytes> body) {
        if (!body)
            return reply(Error{"could not fetch the update manifest: " + body.error().message});
        auto manifest =
            UpdateManifest::parse(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
        if (!manifest)
            return reply(manifest.error());
        auto current = SemVer::parse(m_settings.current_version);
        if (!current)
            return reply(Error{"invalid current version: " + current.error().message});

        // An equal or older version clears any earlier pending update, so a later
        // download_and_install is refused.
        if (manifest->version <= *current) {
            m_pending.reset();
            return reply(Json(nullptr));
        }
        auto artifact = manifest->artifact_for(m_settings.platform_key);
        if (!artifact)
            return reply(artifact.error());

        auto optional = [](const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); };
        // rawJson passes the whole manifest through, including fields that parse does not read.
        Json description = {
            {"version", manifest->version.to_string()},
            {"currentVersion", m_settings.current_version},
            {"body", optional(manifest->notes)},
            {"date", optional(manifest->pub_date)},
            {"rawJson", manifest->raw},
        };
        // The update is stored only after every check has passed. download_and_install matches
        // against this version.
        m_pending = Pending{std::move(*manifest), std::move(*artifact)};
        reply(std::move(description));
    });
}

void Updater::download_and_install(const std::string& version, Reply reply)
{
    if (m_busy)
        return reply(Error{"an update is being installed"});
    if (!m_pending)
        return reply(Error{"no update is pending: check for updates first"});
    // The match is textual, against to_string of the parsed version.
    if (m_pending->manifest.version.to_string() != version)
        return reply(Error{"the update " + version + " is not the pending update"});
    if (!is_https_url(m_pending->artifact.url))
        return reply(Error{"the installer's address is not an https address"});

    // m_busy is set before the fetch and cleared first thing in its callback, so every exit path
    // from the callback releases it.
    m_busy = true;
    // Copied into the callback instead of being read from m_pending when the download finishes.
    auto artifact = m_pending->artifact;
    m_services.fetch(artifact.url, [this, artifact, reply = std::move(reply)](Result<UpdaterServices::Bytes> body) {
        m_busy = false;
        if (!body)
            return reply(Error{"could not download the update: " + body.error().message});
        // The bytes are verified before anything is written to disk, and saved before the
        // installer starts.
        if (auto verified = verify(*body, artifact.signature); !verified)
            return reply(Error{"the update's signature does not verify: " + verified.error().message});
        auto installer = save_installer(*body, artifact.url);
        if (!installer)
            return reply(Error{"could not save the installer: " + installer.error().message});
        if (auto started = m_services.start_installer(*installer); !started)
            return reply(Error{"could not start the installer: " + started.error().message});
        // The reply goes out before exit, so the caller hears of success before the program ends.
        reply(Json(nullptr));
        m_services.exit();
    });
}

Status Updater::verify(const UpdaterServices::Bytes& installer, const std::string& signature) const
{
    // The key is decoded on every call, so an unusable key surfaces only when an install is
    // attempted.
    auto key = MinisignPublicKey::from_base64_file(m_settings.pubkey);
    if (!key)
        return Error{"the updater's public key is unusable: " + key.error().message};
    // The signature is base64 of the whole .minisig file text. The decoded bytes are that file.
    auto signature_file = decode_base64(signature);
    if (!signature_file)
        return Error{"the signature is not base64 text"};
    return key->verify(*signature_file, installer);
}

Result<std::filesystem::path> Updater::save_installer(const UpdaterServices::Bytes& installer,
                                                      const std::string& url) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A fresh folder only we can enter: nobody can swap the installer before it starts.
    auto folder = fs::temp_directory_path(error) / ("telvy-update-" + random_hex(8));
    // If the temp directory lookup fails, the || skips create_directory. create_directory returns
    // false without an error when the folder already exists, and that case is refused rather than
    // reused.
    if (error || !fs::create_directory(folder, error))
        return Error{error ? error.message() : "the folder exists already"};
    // Set without an options argument, these permissions replace the old ones, so group and others
    // lose all access.
    fs::permissions(folder, fs::perms::owner_all, error);
    if (error)
        return Error{error.message()};

    auto path = folder / installer_name(url);
    {
        // The inner scope closes the stream before the permission change and the start. A failed
        // write leaves the stream failed, so flush reports it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(installer.data()), static_cast<std::streamsize>(installer.size()));
        if (!out.flush())
            return Error{"writing " + path.string() + " failed"};
    }
    // Owner execute is added so the installer can be spawned directly.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec, error);
    if (error)
        return Error{error.message()};
    return path;
}

} // namespace telvy::core
