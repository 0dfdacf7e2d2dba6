// Pixels of FreeType's rendered glyphs, to compare with ours.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The value of pixel (x, y) of a bitmap FreeType rendered: 0 or 1 in
// monochrome, 0..3 and 0..15 at 2 and 4 bits, 0..255 in 8-bit gray.
int freetypePixel(const FT_Bitmap& bitmap, unsigned x, unsigned y);

// What FreeType shows for one character: advance and ink relative to the
// origin (artInkPoint values, sorted).
struct FtGlyph {
    long advance = 0;
    std::vector<int64_t> ink;
    bool operator==(const FtGlyph&) const = default;
};

// Every character of a font file as FreeType's BDF (or PCF) driver sees
// it, by code; an error text, or empty.
std::string freetypeGlyphs(FT_Library lib, const std::string& path,
                           std::map<unsigned long, FtGlyph>* glyphs);
// The same with a library of its own.
std::string freetypeGlyphs(const std::string& path, std::map<unsigned long, FtGlyph>* glyphs);
