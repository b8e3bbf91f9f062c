#pragma once

#include "expected.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace telvy {

// An 8-bit RGBA image, rows top to bottom, no padding.
struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

// Decodes a PNG of any colour type into 8-bit RGBA. The error is the decoder's text.
Expected<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png);

}
