/*
 * Decodes a PNG into 8-bit RGBA with spng. Each side is capped at 4096 pixels. A custom deleter
 * frees the context on every return. Each nonzero spng code becomes an Error with spng's text. The
 * header is read and the RGBA8 size is queried before the pixel buffer is allocated.
 */
#include "png_image.hpp"

#include <spng.h>

#include <memory>

namespace telvy {

namespace {

// Icons and badges are small; anything larger is refused before allocating.
constexpr std::uint32_t max_side = 4096;

struct ContextDeleter {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

}

Expected<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png)
{
    std::unique_ptr<spng_ctx, ContextDeleter> ctx(spng_ctx_new(0));
    if (!ctx)
        return Error{"out of memory"};
    auto fail = [](int rc) { return Error{spng_strerror(rc)}; };

    // The limits are set before the buffer and header are read, so the header is checked against
    // them.
    if (int rc = spng_set_image_limits(ctx.get(), max_side, max_side))
        return fail(rc);
    if (int rc = spng_set_png_buffer(ctx.get(), png.data(), png.size()))
        return fail(rc);
    spng_ihdr ihdr{};
    if (int rc = spng_get_ihdr(ctx.get(), &ihdr))
        return fail(rc);
    size_t size = 0;
    if (int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size))
        return fail(rc);

    // Width and height keep spng's unsigned 32-bit values unchanged.
    RgbaImage image{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size)};
    if (int rc = spng_decode_image(ctx.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS))
        return fail(rc);
    return image;
}

}
