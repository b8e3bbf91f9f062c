/*
 * Copies an RGBA Image into a new 8-bit GdkPixbuf with alpha, row by row.
 */
#include "pixbuf.hpp"

#include <cstring>

namespace telvy::platform::linux_backend {

GdkPixbuf* pixbuf_from_image(const Image& image)
{
    auto* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
    if (!pixbuf)
        return nullptr;
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    // Rows are copied one at a time because the pixbuf's rowstride may exceed width × 4 bytes.
    for (int row = 0; row < image.height; ++row)
        std::memcpy(pixels + row * stride, image.rgba.data() + row * image.width * 4, image.width * 4);
    return pixbuf;
}

} // namespace telvy::platform::linux_backend
