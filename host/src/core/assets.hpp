#pragma once

#include "result.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace telvy::core {

// One embedded console file: its key (an absolute path such as "/assets/app.js") and its body,
// brotli-compressed. Keys that had identical files share one body.
struct AssetEntry {
    std::string_view key;
    std::span<const std::uint8_t> compressed;
    std::size_t size = 0;
};

struct Asset {
    std::string key;
    std::string content_type;
    std::vector<std::uint8_t> body;
};

class AssetIndex {
public:
    explicit AssetIndex(std::vector<AssetEntry> entries);
    // The console build compiled into the program.
    static const AssetIndex& embedded();

    const AssetEntry* find(std::string_view key) const;
    // Serves a request path of the app origin by the lookup rules: trailing slash, percent-escapes,
    // ".html" and "/index.html" fallbacks, then the start page.
    Result<Asset> serve(std::string_view request_path) const;
    const std::vector<AssetEntry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<AssetEntry> m_entries;
};

std::string percent_decode(std::string_view text);
std::string_view content_type_for(std::string_view path);
Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t size);

} // namespace telvy::core
