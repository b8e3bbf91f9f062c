/*
 * Deleters for std::unique_ptr that release one GObject reference or free a GError, so GLib
 * results are let go on every return path.
 */
#pragma once

#include <glib-object.h>

#include <memory>

namespace telvy::platform::linux_backend {

struct GObjectUnref {
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

// Owns one reference to a GObject.
template <class T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
    // Takes ownership of the error; it must not be freed again elsewhere.
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace telvy::platform::linux_backend
