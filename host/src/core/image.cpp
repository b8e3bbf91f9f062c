/*
 * Decodes a PNG buffer into 8-bit RGBA with spng. The context is held by a unique_ptr, so it is
 * freed on every return. Each nonzero spng code becomes an Error with spng's text. The RGBA8
 * output size is queried before the buffer is allocated.
 */
#include "image.hpp"

#include <spng.h>

#include <memory>

namespace telvy::core {

Result<Image> decode_png(std::span<const std::uint8_t> png)
{
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(0), spng_ctx_free);
    if (!context)
        return Error{"out of memory"};
    auto failed = [](int code) { return Error{spng_strerror(code)}; };

    if (int code = spng_set_png_buffer(context.get(), png.data(), png.size()))
        return failed(code);
    spng_ihdr header{};
    if (int code = spng_get_ihdr(context.get(), &header))
        return failed(code);
    std::size_t size = 0;
    if (int code = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size))
        return failed(code);
    Image image{static_cast<int>(header.width), static_cast<int>(header.height), std::vector<std::uint8_t>(size)};
    // SPNG_DECODE_TRNS turns a tRNS chunk into alpha values.
    if (int code = spng_decode_image(context.get(), image.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return failed(code);
    return image;
}

} // namespace telvy::core
