#pragma once

#include "expected.hpp"
#include "png_image.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace telvy {

// The badge image for an unread count: none at 0, the numeral for 1 to 9 and
// "9+" from 10 on.
std::optional<std::span<const std::uint8_t>> badge_png_for_count(std::uint32_t count);

// Decodes a badge PNG into the 32x32 RGBA image that the overlay takes; fails
// with "badge decode: {error}".
Expected<RgbaImage> decode_badge(std::span<const std::uint8_t> png);

// Sets the overlay of the calling window's taskbar button: the decoded 32x32
// badge, or nothing to remove it. The error is the window layer's text.
using SetOverlayIcon = std::function<Expected<Done>(const RgbaImage* badge)>;

// The host command `update_unread_badge` with the argument `count`.
Expected<Done> update_unread_badge(const nlohmann::json& args, const SetOverlayIcon& set_overlay_icon);

}
