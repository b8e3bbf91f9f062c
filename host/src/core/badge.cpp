#include "badge.hpp"

#include "args.hpp"
#include "badge_images.hpp"

#include <string>

namespace telvy::core {

namespace {

constexpr int badge_side = 32;
constexpr std::size_t nine_plus = 9;

} // namespace

Result<Image> decode_badge(std::span<const std::uint8_t> png)
{
    auto image = decode_png(png);
    if (!image)
        return Error{"badge decode: " + image.error().message};
    if (image->width != badge_side || image->height != badge_side)
        return Error{"badge decode: the image is " + std::to_string(image->width) + "x" +
                     std::to_string(image->height) + ", not 32x32"};
    return image;
}

std::optional<std::span<const std::uint8_t>> badge_png_for_count(std::uint32_t count)
{
    if (count == 0)
        return std::nullopt;
    return badge_pngs[count <= 9 ? count - 1 : nine_plus];
}

Result<std::uint32_t> update_unread_badge(const Json& args, const SetOverlayIcon& set_overlay_icon)
{
    auto count = args::whole_u32(args, "count", "update_unread_badge");
    if (!count)
        return count.error();

    std::optional<Image> badge;
    if (auto png = badge_png_for_count(*count)) {
        auto decoded = decode_badge(*png);
        if (!decoded)
            return decoded.error();
        badge = std::move(*decoded);
    }
    if (auto set = set_overlay_icon(badge); !set)
        return Error{"set_overlay_icon: " + set.error().message};
    return *count;
}

} // namespace telvy::core
