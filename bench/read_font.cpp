// Reads one BDF font (plain or gzip-compressed) with bdfLoadFont and prints
// its glyph count: the reader alone, for the read benchmark.
#include <cstdio>

#include "bdf.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT.bdf\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[1], "rb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    bdfInitLibrary();
    BdfFontPtr font = bdfLoadFont(file, nullptr, nullptr, nullptr).take();
    std::fclose(file);
    if (!font) {
        std::fprintf(stderr, "%s: not a BDF font\n", argv[1]);
        return 1;
    }
    std::printf("%u\n", font->glyphs_used() + font->unencoded_used());
    // Like the converter, leave the font to the end of the process instead
    // of freeing its glyphs one by one (ft_load skips FreeType's teardown).
    font.release();
    return 0;
}
