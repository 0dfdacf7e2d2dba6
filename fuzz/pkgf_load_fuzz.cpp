// The TeX PK/GF reader on arbitrary bytes (the first byte after the
// preamble's identification chooses the options).
#include "bdf.h"
#include "bdfpkgf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfOptions options = bdfDefaultOptions();
    if (size > 2) {
        options.keep_unencoded = data[2] & 1;
        options.keep_comments = (data[2] >> 1) & 1;
    }
    BdfFontPtr font;
    int result = bdfLoadPkGfFont({data, size}, &options, nullptr, nullptr, &font);
    if ((result == 0) != (font != nullptr)) __builtin_trap();
    if (!font) return 0;
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        const BdfGlyph& g = font->glyphs[i];
        if (i && font->glyphs[i - 1].encoding >= g.encoding) __builtin_trap();
        if (g.encoding < 0 || g.encoding > BDF_MAX_CODE) __builtin_trap();
        if (g.bitmap.size() != size_t(g.bbx.height) * bdfRowBytes(g.bbx.width, 1))
            __builtin_trap();
    }
    for (size_t i = 0; i < font->unencoded.size(); ++i)
        if (font->unencoded[i].encoding != static_cast<int32_t>(i)) __builtin_trap();
    return 0;
}
