// FreeType's side of the read benchmark: opens a font file and loads and
// renders every glyph; prints the number of glyphs loaded.
#include <cstdio>

#include <ft2build.h>
#include FT_FREETYPE_H

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT\n", argv[0]);
        return 2;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        std::fprintf(stderr, "cannot initialise FreeType\n");
        return 1;
    }
    FT_Face face;
    if (FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "%s: FreeType cannot open it\n", argv[1]);
        return 1;
    }
    long loaded = 0;
    for (FT_Long index = 0; index < face->num_glyphs; ++index) {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_DEFAULT)) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) continue;
        ++loaded;
    }
    std::printf("%ld\n", loaded);
    // No teardown: the process ends here (read_font does the same).
    return 0;
}
