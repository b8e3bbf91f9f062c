#include "core/badge.hpp"
#include "core/badge_images.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace telvy::core {
namespace {

using nlohmann::json;

// Records what the command asked the window layer to show.
struct OverlayRecorder {
    std::vector<std::optional<Image>> calls;
    SetOverlayIcon setter()
    {
        return [this](const std::optional<Image>& badge) -> Status {
            calls.push_back(badge);
            return {};
        };
    }
};

// The pixel at (x, y) as 0xRRGGBBAA.
std::uint32_t pixel(const Image& image, int x, int y)
{
    const auto* p = &image.rgba[(y * image.width + x) * 4];
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

TEST(Badge, CountChoosesImage)
{
    struct Case {
        std::uint32_t count;
        std::optional<std::size_t> image;
    };
    for (auto [count, image] : {Case{0, std::nullopt}, Case{1, 0}, Case{9, 8}, Case{10, 9}, Case{999, 9},
                                Case{4294967295u, 9}}) {
        auto png = badge_png_for_count(count);
        ASSERT_EQ(png.has_value(), image.has_value()) << count;
        if (image) {
            EXPECT_EQ(png->data(), badge_pngs[*image].data()) << count;
        }
    }
}

TEST(Badge, EveryCarriedImageIsA32x32RedDiscWithWhiteRim)
{
    for (auto png : badge_pngs) {
        auto image = decode_badge(png);
        ASSERT_TRUE(image) << image.error().message;
        EXPECT_EQ(image->rgba.size(), 32u * 32u * 4u);
        EXPECT_EQ(pixel(*image, 0, 0) & 0xff, 0u) << "transparent corner";
        EXPECT_EQ(pixel(*image, 16, 1), 0xffffffffu) << "white rim";
        EXPECT_EQ(pixel(*image, 16, 4), 0xef4444ffu) << "red disc";
    }
}

TEST(Badge, ImagesDiffer)
{
    for (std::size_t i = 0; i < badge_pngs.size(); ++i)
        for (std::size_t j = i + 1; j < badge_pngs.size(); ++j)
            EXPECT_NE(decode_badge(badge_pngs[i])->rgba, decode_badge(badge_pngs[j])->rgba) << i << " " << j;
}

TEST(Badge, CorruptPngIsABadgeDecodeError)
{
    std::vector<std::uint8_t> corrupt(badge_pngs[0].begin(), badge_pngs[0].end());
    corrupt.resize(corrupt.size() / 2);
    auto image = decode_badge(corrupt);
    ASSERT_FALSE(image);
    EXPECT_TRUE(image.error().message.starts_with("badge decode: ")) << image.error().message;
    EXPECT_GT(image.error().message.size(), std::string("badge decode: ").size());
}

TEST(UpdateUnreadBadge, SetsAndClearsOverlay)
{
    OverlayRecorder overlay;
    EXPECT_EQ(*update_unread_badge(json{{"count", 5}}, overlay.setter()), 5u);
    ASSERT_TRUE(update_unread_badge(json{{"count", 0}}, overlay.setter()));
    EXPECT_EQ(*update_unread_badge(json{{"count", 999}}, overlay.setter()), 999u);
    ASSERT_EQ(overlay.calls.size(), 3u);
    EXPECT_EQ(overlay.calls[0]->rgba, decode_badge(badge_pngs[4])->rgba);
    EXPECT_FALSE(overlay.calls[1]);
    EXPECT_EQ(overlay.calls[2]->rgba, decode_badge(badge_pngs[9])->rgba);
}

TEST(UpdateUnreadBadge, RejectsBadCountBeforeTouchingOverlay)
{
    const std::string prefix = "invalid args `count` for command `update_unread_badge`: ";
    struct Case {
        json args;
        std::string reason;
    };
    for (const auto& [args, reason] : {
             Case{json::object(), "missing required key `count`"},
             Case{json{{"count", -1}}, "invalid value: integer `-1`, expected a whole number from 0 to 4294967295"},
             Case{json{{"count", 2.5}},
                  "invalid type: floating point `2.5`, expected a whole number from 0 to 4294967295"},
             Case{json{{"count", "3"}}, "invalid type: text `\"3\"`, expected a whole number from 0 to 4294967295"},
             Case{json{{"count", 4294967296u}},
                  "invalid value: integer `4294967296`, expected a whole number from 0 to 4294967295"},
             Case{json::parse(R"({"count": 18446744073709551615})"),
                  "invalid value: integer `18446744073709551615`, expected a whole number from 0 to 4294967295"},
             Case{json{{"count", nullptr}}, "invalid type: null `null`, expected a whole number from 0 to 4294967295"},
         }) {
        OverlayRecorder overlay;
        auto result = update_unread_badge(args, overlay.setter());
        ASSERT_FALSE(result) << args;
        EXPECT_EQ(result.error().message, prefix + reason);
        EXPECT_TRUE(overlay.calls.empty());
    }
}

TEST(UpdateUnreadBadge, WindowLayerFailureIsReported)
{
    auto result = update_unread_badge(json{{"count", 1}},
                                      [](const std::optional<Image>&) -> Status { return Error{"window is gone"}; });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "set_overlay_icon: window is gone");
}

} // namespace
} // namespace telvy::core
