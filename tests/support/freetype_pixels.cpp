/*
 * Loads the characters of a font file through FreeType and reduces each to an advance and sorted
 * ink points, the same packed form artInk gives for our glyphs. The path overload opens a library
 * and passes it on; the other walks the face's character map and reads pixels through
 * freetypePixel.
 */
#include "freetype_pixels.h"

#include <algorithm>

#include "glyph_art.h"

int freetypePixel(const FT_Bitmap& bitmap, unsigned x, unsigned y) {
    // FreeType's pitch can be negative, so the product must be signed although y is not.
    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case FT_PIXEL_MODE_GRAY2:
            return (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
        case FT_PIXEL_MODE_GRAY4:
            return (row[x / 2] >> (4 - 4 * (x % 2))) & 15;
        default:
            return row[x];
    }
}

std::string freetypeGlyphs(FT_Library lib, const std::string& path,
                           std::map<unsigned long, FtGlyph>* glyphs) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return "FreeType cannot open " + path;
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    // Without a selected map the walk below would find no characters.
    if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
            FT_Done_Face(face);
            return "FreeType cannot load character " + std::to_string(code) + " of " + path;
        }
        FT_GlyphSlot slot = face->glyph;
        FtGlyph g;
        // Advances are in 1/64 pixel: 512 becomes 8.
        g.advance = slot->advance.x >> 6;
        // bitmap_top counts rows above the baseline, so with 8 the top row lies at y = 7.
        for (unsigned y = 0; y < slot->bitmap.rows; ++y)
            for (unsigned x = 0; x < slot->bitmap.width; ++x)
                if (int v = freetypePixel(slot->bitmap, x, y))
                    g.ink.push_back(
                        artInkPoint(slot->bitmap_left + int(x), slot->bitmap_top - 1 - int(y), v));
        std::sort(g.ink.begin(), g.ink.end());
        (*glyphs)[code] = std::move(g);
    }
    FT_Done_Face(face);
    return "";
}

std::string freetypeGlyphs(const std::string& path, std::map<unsigned long, FtGlyph>* glyphs) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0) return "FreeType cannot start";
    std::string error = freetypeGlyphs(lib, path, glyphs);
    FT_Done_FreeType(lib);
    return error;
}
