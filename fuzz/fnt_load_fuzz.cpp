// The Windows FNT/FON reader on arbitrary bytes: open, list and load every
// font the bytes claim to hold.
#include "bdf.h"
#include "bdffnt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfFntFilePtr file;
    if (bdfOpenFntBytes({data, size}, &file) != 1) {
        if (file) __builtin_trap();
        return 0;
    }
    const uint32_t count = bdfFntFontCount(file.get());
    if (count == 0 || count != bdfFntScanBytes({data, size})) __builtin_trap();
    for (long i = 0; i < long(count); ++i) {
        std::string text;
        bdfFntFontName(file.get(), i, false, &text);
        bdfFntFontName(file.get(), i, true, &text);
        long glyphs = bdfFntGlyphCount(file.get(), i);
        BdfFontPtr font;
        if (bdfLoadFntFont(file.get(), i, nullptr, nullptr, &font) != 0) {
            if (font) __builtin_trap();
            continue;
        }
        if (!font || long(font->glyphs.size()) > glyphs) __builtin_trap();
        for (size_t k = 0; k < font->glyphs.size(); ++k) {
            const BdfGlyph& g = font->glyphs[k];
            if (k && font->glyphs[k - 1].encoding >= g.encoding) __builtin_trap();
            if (g.bitmap.size() != size_t(g.bbx.height) * bdfRowBytes(g.bbx.width, 1))
                __builtin_trap();
        }
    }
    return 0;
}
