#pragma once

#include "result.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace telvy::core {

// A straight (not premultiplied) RGBA image, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Decodes a PNG file into 8-bit RGBA; the error is the decoder's text.
Result<Image> decode_png(std::span<const std::uint8_t> png);

} // namespace telvy::core
