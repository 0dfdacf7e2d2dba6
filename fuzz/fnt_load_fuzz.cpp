// The Windows FNT/FON reader on arbitrary bytes: open, list and load every
// font the bytes claim to hold.
#include "bdf.h"
#include "formats/fnt.h"
#include "fuzz_check.h"

// Opens the bytes as one font file, then walks its font indexes, asking for both name forms and
// the glyph count before each load, so those queries also run on fonts that the loader refuses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes({data, size});
    if (!opened) {
        FUZZ_CHECK(!opened.error().empty());
        return 0;
    }
    BdfFntFilePtr file = opened.take();
    FUZZ_CHECK(file != nullptr);
    const uint32_t count = bdfFntFontCount(file.get());
    // Two independent counts must agree: the opened file's and a scan of the raw bytes.
    FUZZ_CHECK(count > 0 && count == bdfFntScanBytes({data, size}));
    for (long i = 0; i < long(count); ++i) {
        std::string text;
        bdfFntFontName(file.get(), i, false, &text);
        bdfFntFontName(file.get(), i, true, &text);
        const long glyphs = bdfFntGlyphCount(file.get(), i);
        BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), i, fuzz_check::checkProgress,
                                                      nullptr);
        if (!loaded) {
            FUZZ_CHECK(!loaded.error().empty());
            // One refused font does not end the run; the remaining indexes are still loaded.
            continue;
        }
        BdfFontPtr font = loaded.take();
        FUZZ_CHECK(font != nullptr);
        if (!font) continue;
        // The count taken before loading is an upper bound, as the loaded font may hold fewer
        // glyphs.
        FUZZ_CHECK(long(font->glyphs.size()) <= glyphs);
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->bpp == 1);
    }
    // Indexes outside the file are refused, not read.
    FUZZ_CHECK(!bdfLoadFntFont(file.get(), long(count), nullptr, nullptr));
    // With valid indexes 0 to count - 1, this and the check above probe just outside both ends.
    FUZZ_CHECK(!bdfLoadFntFont(file.get(), -1, nullptr, nullptr));
    return 0;
}
