// Whatever the reader accepts, the writer writes and the reader reads back
// to the same glyphs.
#include <cstring>

#include "bdf.h"
#include "bdfio.h"

namespace {

bool sameGlyphs(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b, uint16_t bpp) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].encoding != b[i].encoding || a[i].bbx.width != b[i].bbx.width ||
            a[i].bbx.height != b[i].bbx.height || a[i].bitmap != b[i].bitmap)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfOptions options = bdfDefaultOptions();
    options.pad_cells = 0;
    BdfMemorySource source({data, size});
    BdfFontPtr font = bdfLoadFont(source, &options, nullptr, nullptr);
    if (!font) return 0;
    char* text = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&text, &length);
    if (!out) return 0;
    // Writing crops the glyphs in place, so the comparison is between the
    // written font and what the reader makes of the text.
    bdfSaveFont(out, font.get(), &options, nullptr, nullptr);
    std::fclose(out);
    BdfMemorySource again({reinterpret_cast<uint8_t*>(text), length});
    BdfFontPtr back = bdfLoadFont(again, &options, nullptr, nullptr);
    if (!back || !sameGlyphs(font->glyphs, back->glyphs, font->bpp) ||
        !sameGlyphs(font->unencoded, back->unencoded, font->bpp))
        __builtin_trap();
    std::free(text);
    return 0;
}
