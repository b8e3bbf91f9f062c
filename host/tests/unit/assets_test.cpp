#include "core/assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace telvy::core;

namespace {

std::vector<std::uint8_t> compress(std::string_view text)
{
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    std::size_t size = out.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// A console build in miniature; the logo and its hashed copy share one stored body, as the embedder
// stores them.
struct Fixture {
    std::map<std::string, std::string> files{
        {"/index.html", "<!doctype html>start"},
        {"/assets/x.js", "export const x = 1"},
        {"/assets/app.css", "body{}"},
        {"/logo.png", "PNG-logo-bytes"},
        {"/about.html", "about page"},
        {"/docs/index.html", "docs page"},
        {"/한글 파일.txt", "hangul"},
    };
    std::map<std::string, std::vector<std::uint8_t>> bodies;

    AssetIndex index(bool with_start_page = true)
    {
        std::vector<AssetEntry> entries;
        auto add = [&](std::string_view key, const std::string& content) {
            auto& body = bodies.try_emplace(content, compress(content)).first->second;
            entries.push_back({key, body, content.size()});
        };
        for (auto& [key, content] : files)
            if (with_start_page || key != "/index.html")
                add(key, content);
        add("/assets/logo-3f9a1c.png", files["/logo.png"]);
        return AssetIndex(std::move(entries));
    }
};

std::string text(const std::vector<std::uint8_t>& body) { return {body.begin(), body.end()}; }

} // namespace

TEST(AssetLookup, ServesByTheLookupRules)
{
    Fixture fixture;
    auto index = fixture.index();
    struct Case {
        std::string request;
        std::string key;
        std::string content_type;
    };
    const Case cases[] = {
        {"/", "/index.html", "text/html"},
        {"", "/index.html", "text/html"},
        {"/index.html", "/index.html", "text/html"},
        {"/inbox", "/index.html", "text/html"},
        {"/settings/sites", "/index.html", "text/html"},
        {"/console/", "/index.html", "text/html"},
        {"/assets/x.js", "/assets/x.js", "text/javascript"},
        {"/assets/x.js/", "/assets/x.js", "text/javascript"},
        {"/assets/%78.js", "/assets/x.js", "text/javascript"},
        {"/assets/app.css", "/assets/app.css", "text/css"},
        {"/logo.png", "/logo.png", "image/png"},
        {"/assets/logo-3f9a1c.png", "/assets/logo-3f9a1c.png", "image/png"},
        {"/about", "/about.html", "text/html"},
        {"/docs", "/docs/index.html", "text/html"},
        {"/docs/", "/docs/index.html", "text/html"},
        {"/%ED%95%9C%EA%B8%80%20%ED%8C%8C%EC%9D%BC.txt", "/한글 파일.txt", "text/plain"},
        {"/assets/missing.js", "/index.html", "text/html"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto asset = index.serve(c.request);
        ASSERT_TRUE(asset) << asset.error().message;
        EXPECT_EQ(asset->key, c.key);
        EXPECT_EQ(asset->content_type, c.content_type);
        EXPECT_EQ(text(asset->body), fixture.files.count(c.key) ? fixture.files[c.key] : fixture.files["/logo.png"]);
    }
}

TEST(AssetLookup, HashedLogoCopySharesTheBody)
{
    Fixture fixture;
    auto index = fixture.index();
    auto* logo = index.find("/logo.png");
    auto* copy = index.find("/assets/logo-3f9a1c.png");
    ASSERT_TRUE(logo && copy);
    EXPECT_EQ(logo->compressed.data(), copy->compressed.data());
    EXPECT_EQ(text(index.serve("/logo.png")->body), text(index.serve("/assets/logo-3f9a1c.png")->body));
}

TEST(AssetLookup, NotFoundOnlyWithoutStartPage)
{
    Fixture fixture;
    auto index = fixture.index(false);
    EXPECT_EQ(index.serve("/inbox").error().message, "asset not found: inbox");
    EXPECT_EQ(index.serve("/").error().message, "asset not found: index.html");
    EXPECT_TRUE(index.serve("/assets/x.js"));
}

TEST(AssetLookup, CorruptBodyIsAnError)
{
    const std::uint8_t garbage[] = {0xff, 0x00, 0x13, 0x37};
    AssetIndex index({{"/index.html", garbage, 100}});
    auto asset = index.serve("/");
    ASSERT_FALSE(asset);
    EXPECT_EQ(asset.error().message, "asset /index.html: corrupt compressed body");
}

TEST(AssetLookup, PercentDecoding)
{
    EXPECT_EQ(percent_decode("/a%20b"), "/a b");
    EXPECT_EQ(percent_decode("/100%"), "/100%");
    EXPECT_EQ(percent_decode("/%zz"), "/%zz");
    EXPECT_EQ(percent_decode("%2F%2f"), "//");
}

TEST(AssetLookup, ContentTypeByExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/a.HTML", "text/html"},        {"/a.mjs", "text/javascript"}, {"/a.svg", "image/svg+xml"},
        {"/a.woff2", "font/woff2"},       {"/a.json", "application/json"}, {"/a", "application/octet-stream"},
        {"/dir.v2/a", "application/octet-stream"}, {"/favicon.ico", "image/x-icon"},
    };
    for (auto [path, type] : cases)
        EXPECT_EQ(content_type_for(path), type) << path;
}
