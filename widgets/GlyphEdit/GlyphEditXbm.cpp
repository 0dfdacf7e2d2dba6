// XvorlGlyphEdit and X bitmap files: import through Xmu's reader, export of
// the glyph box in the X11 bitmap form.
//
// X bitmap files are untrusted.  Xmu allocates the size a file declares
// before it reads a single pixel, so the declared width and height are read
// first and a bitmap larger than a glyph bitmap may be (65535 bytes) is
// refused before Xmu sees the file.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <X11/Xmu/Drawing.h>

#include "GlyphEdit/GlyphEditP.h"
#include "core/paths.h"
#include "core/replace_file.h"

namespace {

struct DeclaredSize {
    long width = -1;
    long height = -1;
    bool shorts = false;  // X10 bitmaps: 16-bit values
};

bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// The width and height the file's #define lines declare, read the way Xmu
// reads them (the last definition counts), up to the start of the data.
// False when the file cannot be read.
bool declaredSize(const char* path, DeclaredSize* size) {
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        char name[256];
        long value;
        if (std::sscanf(line, "#define %255s %ld", name, &value) == 2) {
            std::string n(name);
            if (endsWith(n, "width")) size->width = value;
            if (endsWith(n, "height")) size->height = value;
            continue;
        }
        if (std::strstr(line, "[]") || std::strchr(line, '{')) {
            size->shorts = std::strstr(line, "short") != nullptr;
            break;
        }
        // A line longer than the buffer continues on the next read.
    }
    std::fclose(f);
    return true;
}

unsigned char reverseBits(unsigned char b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// The identifier of a file: its name after the last '/', up to the first
// '.', with an 'x' in front of a leading digit.
std::string identifier(const char* file) {
    const std::string_view base = bdfBaseName(file);
    std::string id(base.substr(0, base.find('.')));
    if (!id.empty() && std::isdigit(static_cast<unsigned char>(id[0]))) return "x" + id;
    return id;
}

}  // namespace

const char* XvorlGlyphEditXBMMessage(int status) {
    switch (status) {
        case BitmapSuccess:
            return "";
        // Also the status of an export that cannot write its file.
        case BitmapOpenFailed:
            return "cannot open the file";
        case BitmapFileInvalid:
            return "not a valid X bitmap file";
        case BitmapNoMemory:
            return "not enough memory to read the bitmap";
        case XVORL_GLYPHEDIT_XBM_TOO_LARGE:
            return "the bitmap is larger than a glyph may be (65535 bytes)";
        default:
            return "cannot read the bitmap";
    }
}

int XvorlGlyphEditImportXBM(Widget w, const char* file) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!file || !*file) return 0;
    DeclaredSize declared;
    if (!declaredSize(file, &declared)) return BitmapOpenFailed;
    if (declared.width <= 0 || declared.height <= 0) return BitmapFileInvalid;
    if (declared.width > 65535 || declared.height > 65535 ||
        size_t(bdfRowBytes(uint32_t(declared.width), 1)) * size_t(declared.height) >
            BDF_MAX_BITMAP_SIZE)
        return XVORL_GLYPHEDIT_XBM_TOO_LARGE;

    unsigned int width = 0, height = 0;
    unsigned char* data = nullptr;
    int x_hot, y_hot;
    int status = XmuReadBitmapDataFromFile(file, &width, &height, &data, &x_hot, &y_hot);
    if (status != BitmapSuccess) {
        if (data) XFree(data);
        return status;
    }
    // The file may have changed between the two reads.
    size_t row = bdfRowBytes(width, 1);
    if (!data || width == 0 || height == 0 || width > 65535 || height > 65535 ||
        row * height > BDF_MAX_BITMAP_SIZE) {
        if (data) XFree(data);
        return XVORL_GLYPHEDIT_XBM_TOO_LARGE;
    }
    // Xmu pads X10 rows of 16-bit values to whole values.
    size_t stride = row + ((declared.shorts && (width % 16) && (width % 16) < 9) ? 1 : 0);
    BdfBitmap bitmap;
    bitmap.bpp = 1;
    bitmap.width = uint16_t(width);
    bitmap.height = uint16_t(height);
    bitmap.bitmap.assign(row * height, 0);
    bool ink = false;
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < row; ++x) {
            unsigned char b = reverseBits(data[y * stride + x]);
            // The bits past the width are not pixels.
            if (x == row - 1 && width % 8) b &= uint8_t(0xFF << (8 - width % 8));
            bitmap.bitmap[y * row + x] = b;
            ink = ink || b;
        }
    XFree(data);
    if (ink) XvorlGlyphEditInsertBitmap(w, &bitmap);
    (void)gw;
    return 0;
}

int XvorlGlyphEditExportXBM(Widget w, const char* file, std::string* reason) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!file || !*file) return 0;
    const BdfGlyphGrid* grid = gw->gedit.grid;
    std::string id = identifier(file);
    const int width = grid->glyph_bbx.width, height = grid->glyph_bbx.height;
    auto write = [&](std::FILE* out) {
        std::fprintf(out, "#define %s_width %hd\n", id.c_str(), short(width));
        std::fprintf(out, "#define %s_height %hd\n", id.c_str(), short(height));
        std::fprintf(out, "static char %s_bits[] = {", id.c_str());
        long count = 0;
        for (int y = 0; y < height; ++y) {
            for (int x0 = 0; x0 < width; x0 += 8) {
                unsigned byte = 0;
                for (int i = 0; i < 8 && x0 + i < width; ++i) {
                    int gx = grid->glyph_x + x0 + i, gy = grid->glyph_y + y;
                    if (gx < 0 || gy < 0 || gx >= grid->grid_width || gy >= grid->grid_height)
                        continue;
                    if (bdfGetPixel(grid->bitmap.data(), bdfGridRowBytes(grid), grid->bpp,
                                    uint32_t(gx), uint32_t(gy)))
                        byte |= 1u << i;
                }
                std::fputs(count % 12 == 0 ? "\n    " : " ", out);
                std::fprintf(out, "0x%02x,", byte);
                ++count;
            }
        }
        std::fputs("\n};\n", out);
        return std::ferror(out) == 0;
    };
    // A write-protected file keeps its protection: the rename of the
    // replacement would go around it.
    BdfStatus status = bdfCheckWritable(file);
    if (status) status = bdfReplaceFile(file, write);
    if (status) return 0;
    if (reason) *reason = status.error();
    return XVORL_GLYPHEDIT_XBM_WRITE_FAILED;
}
