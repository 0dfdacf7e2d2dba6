// The BDF reader on arbitrary bytes, with and without metrics correction
// (the first byte chooses the options).
#include "bdf.h"
#include "bdfio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfOptions options = bdfDefaultOptions();
    if (size > 0) {
        options.correct_metrics = data[0] & 1;
        options.keep_unencoded = (data[0] >> 1) & 1;
        options.keep_comments = (data[0] >> 2) & 1;
    }
    BdfMemorySource source({data, size});
    BdfFontPtr font = bdfLoadFont(source, &options, nullptr, nullptr);
    if (font) {
        // The invariants every later operation relies on.
        for (size_t i = 1; i < font->glyphs.size(); ++i)
            if (font->glyphs[i - 1].encoding >= font->glyphs[i].encoding) __builtin_trap();
        for (size_t i = 0; i < font->unencoded.size(); ++i)
            if (font->unencoded[i].encoding != static_cast<int32_t>(i)) __builtin_trap();
        for (const auto& g : font->glyphs) {
            if (g.encoding < 0 || g.encoding > BDF_MAX_CODE) __builtin_trap();
            if (g.bitmap.size() != size_t(g.bbx.height) * bdfRowBytes(g.bbx.width, font->bpp) &&
                !g.bitmap.empty())
                __builtin_trap();
        }
    }
    return 0;
}
