#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <array>
#include <utility>

namespace telvy::core {

AssetIndex::AssetIndex(std::vector<AssetEntry> entries) : m_entries(std::move(entries))
{
    std::ranges::sort(m_entries, {}, &AssetEntry::key);
}

const AssetEntry* AssetIndex::find(std::string_view key) const
{
    auto it = std::ranges::lower_bound(m_entries, key, {}, &AssetEntry::key);
    return it != m_entries.end() && it->key == key ? &*it : nullptr;
}

Result<Asset> AssetIndex::serve(std::string_view request_path) const
{
    std::string_view raw = request_path;
    if (raw.ends_with('/'))
        raw.remove_suffix(1);
    auto path = percent_decode(raw);
    if (path.empty())
        path = "index.html";
    else if (path.starts_with('/'))
        path.erase(0, 1);

    for (auto candidate : {path, path + ".html", path + "/index.html", std::string("index.html")}) {
        auto* entry = find("/" + candidate);
        if (!entry)
            continue;
        auto body = brotli_decompress(entry->compressed, entry->size);
        if (!body)
            return Error{"asset " + std::string(entry->key) + ": " + body.error().message};
        return Asset{std::string(entry->key), std::string(content_type_for(entry->key)), std::move(*body)};
    }
    return Error{"asset not found: " + path};
}

std::string percent_decode(std::string_view text)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}

std::string_view content_type_for(std::string_view path)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    }};
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    auto extension = name.substr(dot);
    for (auto& [suffix, type] : types) {
        if (std::ranges::equal(extension, suffix, [](char a, char b) { return std::tolower(a) == b; }))
            return type;
    }
    return "application/octet-stream";
}

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t size)
{
    std::vector<std::uint8_t> body(size);
    if (size == 0)
        return body;
    std::size_t decoded_size = size;
    auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded_size, body.data());
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != size)
        return Error{"corrupt compressed body"};
    return body;
}

} // namespace telvy::core
