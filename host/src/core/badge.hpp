#pragma once

#include "bridge.hpp"
#include "image.hpp"
#include "result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace telvy::core {

// The badge image for an unread count: none at 0, the numeral for 1 to 9 and
// "9+" from 10 on.
std::optional<std::span<const std::uint8_t>> badge_png_for_count(std::uint32_t count);

// Decodes a badge PNG into the 32x32 RGBA image that the overlay takes; fails
// with "badge decode: {error}".
Result<Image> decode_badge(std::span<const std::uint8_t> png);

// Sets the overlay of the calling window's taskbar button: the badge, or
// nothing to remove it. The error is the window layer's text.
using SetOverlayIcon = std::function<Status(const std::optional<Image>& badge)>;

// The host command `update_unread_badge` with the argument `count`; yields
// the count it applied.
Result<std::uint32_t> update_unread_badge(const Json& args, const SetOverlayIcon& set_overlay_icon);

} // namespace telvy::core
