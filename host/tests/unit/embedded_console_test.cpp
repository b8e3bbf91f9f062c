#include "core/assets.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace telvy::core;

// What the embedder compiled in from the console build (skipped when the build had none).
TEST(EmbeddedConsole, EveryFileDecompressesAndIdenticalFilesShareOneBody)
{
    auto& index = AssetIndex::embedded();
    if (index.size() == 0)
        GTEST_SKIP() << "no console build was embedded";
    ASSERT_NE(index.find("/index.html"), nullptr);

    std::map<std::string, const std::uint8_t*> stored_at; // content -> where its body is stored
    for (auto& entry : index.entries()) {
        auto body = brotli_decompress(entry.compressed, entry.size);
        ASSERT_TRUE(body) << entry.key << ": " << body.error().message;
        auto [it, inserted] = stored_at.try_emplace(std::string(body->begin(), body->end()), entry.compressed.data());
        if (!inserted)
            EXPECT_EQ(it->second, entry.compressed.data()) << entry.key << " is stored twice";
    }
    EXPECT_EQ(index.serve("/inbox")->key, "/index.html");
}
