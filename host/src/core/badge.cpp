#include "badge.hpp"

#include "badge_images.hpp"
#include "command_arguments.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace telvy {

namespace {

constexpr std::uint32_t badge_side = 32;
constexpr std::size_t nine_plus = 9;

}

Expected<RgbaImage> decode_badge(std::span<const std::uint8_t> png)
{
    auto image = decode_png_rgba(png);
    if (!image)
        return Error{"badge decode: " + image.error().message};
    if (image->width != badge_side || image->height != badge_side)
        return Error{"badge decode: image is " + std::to_string(image->width) + "x" + std::to_string(image->height)
                     + ", expected 32x32"};
    return image;
}

std::optional<std::span<const std::uint8_t>> badge_png_for_count(std::uint32_t count)
{
    if (count == 0)
        return std::nullopt;
    return badge_pngs[count <= 9 ? count - 1 : nine_plus];
}

Expected<Done> update_unread_badge(const nlohmann::json& args, const SetOverlayIcon& set_overlay_icon)
{
    auto count = read_u32_argument(args, "update_unread_badge", "count");
    if (!count)
        return count.error();

    std::optional<RgbaImage> badge;
    if (auto png = badge_png_for_count(*count)) {
        auto decoded = decode_badge(*png);
        if (!decoded)
            return decoded.error();
        badge = std::move(*decoded);
    }
    if (auto set = set_overlay_icon(badge ? &*badge : nullptr); !set)
        return Error{"set_overlay_icon: " + set.error().message};
    return Done{};
}

}
