/*
 * Writes the user's desktop entry and its icon under the XDG data directory, each only when no
 * file is at its path yet. ensure_desktop_entry builds the two paths and hands both to
 * create_once, which relies on exclusive creation so that an existing file is left untouched and a
 * half-written one is removed again.
 */
#include "desktop_entry_file.hpp"

#include <gio/gio.h>

#include <string>

namespace telvy::platform::linux_backend {

namespace {

// Writes `contents` to `path` only when nothing is there yet.
void create_once(const std::string& path, const void* contents, gsize size)
{
    GFile* file = g_file_new_for_path(path.c_str());
    GFile* folder = g_file_get_parent(file);
    // The result is ignored: an existing folder reports an error here, and a folder that really
    // could not be made shows up as g_file_create failing below.
    g_file_make_directory_with_parents(folder, nullptr, nullptr);
    g_object_unref(folder);
    // g_file_create fails when the file already exists, which is what keeps an existing entry or
    // icon unchanged.
    if (GFileOutputStream* out = g_file_create(file, G_FILE_CREATE_NONE, nullptr, nullptr)) {
        gsize written = 0;
        bool ok = g_output_stream_write_all(G_OUTPUT_STREAM(out), contents, size, &written, nullptr, nullptr) &&
                  g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, nullptr);
        g_object_unref(out);
        // A partial write is deleted, so the next start tries again instead of finding a truncated
        // file.
        if (!ok)
            g_file_delete(file, nullptr, nullptr);
    }
    g_object_unref(file);
}

} // namespace

void ensure_desktop_entry(const core::DesktopEntry& entry, std::span<const std::uint8_t> icon_png)
{
    const std::string data = g_get_user_data_dir();
    // The icon first, so that the entry never names an icon that is not there yet.
    if (!icon_png.empty()) {
        auto icon = core::decode_png(icon_png);
        if (icon) {
            // The folder name is the decoded size, e.g. a 128 by 128 PNG goes to
            // icons/hicolor/128x128/apps; bytes that do not decode as PNG are not written at all.
            auto size = std::to_string(icon->width) + "x" + std::to_string(icon->height);
            create_once(data + "/icons/hicolor/" + size + "/apps/" + entry.identifier + ".png", icon_png.data(),
                        icon_png.size());
        }
    }
    auto text = core::desktop_entry_text(entry);
    create_once(data + "/applications/" + entry.identifier + ".desktop", text.data(), text.size());
}

} // namespace telvy::platform::linux_backend
