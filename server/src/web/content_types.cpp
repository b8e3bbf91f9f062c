/*
 * Maps a file name to a Content-Type by the text from its last dot onward, comparing
 * case-insensitively against a fixed table; a name with no dot, or an extension not in the table,
 * gets application/octet-stream.
 */
#include "web/content_types.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace telvy::web {

std::string content_type_for(std::string_view file_name) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    // Only the last dot counts, so "app.min.js" is looked up as ".js".
    auto dot = file_name.rfind('.');
    if (dot != std::string_view::npos) {
        auto ext = file_name.substr(dot);
        for (const auto& [known, type] : types)
            if (ext.size() == known.size() && std::equal(ext.begin(), ext.end(), known.begin(),
                                                         [](char a, char b) { return (a | 0x20) == b; }))
                return std::string(type);
    }
    return "application/octet-stream";
}

} // namespace telvy::web
