// Compiles a console build into the host: every file brotli-compressed, identical bodies stored once.
//
//   telvy-embed-console DIST_DIR OUT_DIR
//
// Writes OUT_DIR/console_files.bin (the compressed bodies, one after another), console_files.S (pulls
// the .bin into the program's read-only data) and console_files.cpp (the index from path to body,
// defining telvy::core::AssetIndex::embedded). Files are rewritten only when their content changes.
// A missing DIST_DIR gives an empty index (a warning), so the host builds before the console does.
// When no file of DIST_DIR changed (paths, sizes, modification times) since the last run, nothing
// is compressed again.

#include <brotli/encode.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records where one distinct file content sits in the blob: the offset of its compressed bytes,
// their length, and the uncompressed length.
struct Body {
    std::size_t offset = 0;
    std::size_t compressed_size = 0;
    std::size_t size = 0;
};

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_if_changed(const fs::path& path, const std::string& content)
{
    // Leaving an unchanged file alone keeps its modification time, so the build does not recompile
    // what depends on it.
    if (fs::exists(path) && read_file(path) == content)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string compress(const std::string& data)
{
    // The output buffer is sized to Brotli's worst-case bound plus slack; size goes in as the
    // capacity and comes back as the number of bytes written.
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data())))
        throw std::runtime_error("brotli compression failed");
    out.resize(size);
    return out;
}

// A C++ string literal for any bytes: octal escapes never run into the next character.
std::string literal(const std::string& text)
{
    std::ostringstream out;
    out << '"';
    for (unsigned char c : text) {
        // Every other byte becomes exactly three octal digits, for example a space (32) becomes
        // 040 and a newline becomes 012. The fixed width means a digit that follows is never read
        // into the escape.
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
            out << c;
        else
            out << '\\' << char('0' + (c >> 6)) << char('0' + ((c >> 3) & 7)) << char('0' + (c & 7));
    }
    out << '"';
    return out.str();
}

std::string key_of(const fs::path& dist, const fs::path& file)
{
    // For DIST_DIR/assets/app.js the key is /assets/app.js, with forward slashes on any platform.
    return "/" + fs::relative(file, dist).generic_string();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: telvy-embed-console DIST_DIR OUT_DIR\n";
        return 2;
    }
    fs::path dist = argv[1], out_dir = argv[2];
    try {
        std::vector<fs::path> files;
        // A missing or non-directory DIST_DIR leaves the file list empty, and the run still writes
        // an empty index.
        if (fs::is_directory(dist)) {
            for (auto& entry : fs::recursive_directory_iterator(dist))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            std::cerr << "telvy-embed-console: warning: no console build at " << dist
                      << "; the host embeds no console files\n";
        }
        // Sorting fixes the order of the files, and with it the order of the blob and the index,
        // across runs.
        std::ranges::sort(files);

        std::ostringstream manifest;
        // The manifest starts with the dist path, so pointing at another directory forces a
        // rebuild even when the files are identical.
        manifest << dist.generic_string() << "\n";
        for (auto& file : files)
            manifest << key_of(dist, file) << " " << fs::file_size(file) << " "
                     << fs::last_write_time(file).time_since_epoch().count() << "\n";
        auto manifest_path = out_dir / "console_files.manifest";
        // All work is skipped only when the generated index exists and the manifest matches. The
        // manifest is written last, so a run that failed midway is redone.
        if (fs::exists(out_dir / "console_files.cpp") && fs::exists(manifest_path) &&
            read_file(manifest_path) == manifest.str())
            return 0;

        std::string blob;
        std::map<std::string, Body> bodies; // by uncompressed content
        std::ostringstream index;
        for (auto& file : files) {
            auto data = read_file(file);
            // Identical contents share one map entry, so a second file with the same bytes reuses
            // the first one's offset and sizes and adds nothing to the blob.
            auto [it, inserted] = bodies.try_emplace(data);
            if (inserted) {
                auto compressed = compress(data);
                // The offset is the blob length before appending; for example, a first body of 100
                // compressed bytes sits at 0 and the next body at 100.
                it->second = {blob.size(), compressed.size(), data.size()};
                blob += compressed;
            }
            index << "        {" << literal(key_of(dist, file)) << ", {telvy_console_files + " << it->second.offset
                  << ", " << it->second.compressed_size << "}, " << it->second.size << "},\n";
        }

        fs::create_directories(out_dir);
        // The path is made absolute so that the .incbin in the assembly file finds the blob
        // whatever directory the assembler runs in.
        auto blob_path = fs::absolute(out_dir / "console_files.bin");
        write_if_changed(blob_path, blob);
        // The assembly puts the blob in read-only data under one global symbol aligned to 16. An
        // extra zero byte follows it, so the symbol has storage even when the blob is empty, and
        // the note section marks the stack non-executable.
        write_if_changed(out_dir / "console_files.S",
                         "    .section .rodata\n    .balign 16\n    .globl telvy_console_files\n"
                         "telvy_console_files:\n    .incbin \"" + blob_path.generic_string() +
                             "\"\n    .byte 0\n    .section .note.GNU-stack,\"\",@progbits\n");
        write_if_changed(out_dir / "console_files.cpp",
                         "// Generated by telvy-embed-console from " + dist.generic_string() +
                             "\n#include \"core/assets.hpp\"\n\n"
                             "extern \"C\" const std::uint8_t telvy_console_files[];\n\n"
                             "namespace telvy::core {\n\n"
                             "const AssetIndex& AssetIndex::embedded()\n{\n"
                             "    static const AssetIndex index({\n" +
                             index.str() +
                             "    });\n    return index;\n}\n\n} // namespace telvy::core\n");
        write_if_changed(manifest_path, manifest.str());
        std::cout << "telvy-embed-console: " << files.size() << " files, " << bodies.size() << " bodies, "
                  << blob.size() << " bytes compressed\n";
    } catch (const std::exception& e) {
        // Any filesystem, write or compression error ends the run with status 1; wrong usage gives
        // status 2.
        std::cerr << "telvy-embed-console: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
