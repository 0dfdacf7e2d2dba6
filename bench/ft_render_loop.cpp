// The bare FreeType side of the OpenType benchmark: the same glyphs as the
// import (every code 0..0xFFFE of the Microsoft Unicode map), sized, loaded
// and rendered 1-bit with the same flags, ROUNDS times; prints the fastest
// round in seconds and the number of glyphs rendered.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FONT POINTS DPI ROUNDS\n", argv[0]);
        return 2;
    }
    const long points = std::atol(argv[2]);
    const unsigned dpi = static_cast<unsigned>(std::atol(argv[3]));
    const int rounds = std::max(1, std::atoi(argv[4]));
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "%s: FreeType cannot open it\n", argv[1]);
        return 1;
    }
    for (FT_Int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == 3 && face->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(face, face->charmaps[i]);
    double best = 1e30;
    long rendered = 0;
    unsigned long checksum = 0;  // keeps the bitmaps observable
    for (int round = 0; round < rounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        rendered = 0;
        FT_Set_Char_Size(face, 0, points * 64, dpi, dpi);
        for (FT_ULong code = 0; code <= 0xFFFE; ++code) {
            FT_UInt index = FT_Get_Char_Index(face, code);
            if (!index) continue;
            if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) continue;
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) continue;
            const FT_Bitmap& b = face->glyph->bitmap;
            if (b.buffer && b.rows) checksum += b.buffer[0] + b.rows + b.width;
            ++rendered;
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    std::printf("%.6f %ld\n", best, rendered);
    std::fprintf(stderr, "checksum %lu\n", checksum);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
