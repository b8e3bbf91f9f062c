#pragma once

#include "platform/platform.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace telvy::platform::linux_backend {

// A new pixbuf holding a copy of the image (full reference, caller unrefs).
GdkPixbuf* pixbuf_from_image(const Image& image);

} // namespace telvy::platform::linux_backend
