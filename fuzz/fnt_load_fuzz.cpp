// The Windows FNT/FON reader on arbitrary bytes: open, list and load every
// font the bytes claim to hold.
#include "bdf.h"
#include "formats/fnt.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfFntFilePtr file;
    std::string error;
    if (bdfOpenFntBytes({data, size}, &file, &error) != 1) {
        FUZZ_CHECK(!file);
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(file != nullptr);
    const uint32_t count = bdfFntFontCount(file.get());
    FUZZ_CHECK(count > 0 && count == bdfFntScanBytes({data, size}));
    for (long i = 0; i < long(count); ++i) {
        std::string text;
        bdfFntFontName(file.get(), i, false, &text);
        bdfFntFontName(file.get(), i, true, &text);
        const long glyphs = bdfFntGlyphCount(file.get(), i);
        BdfFontPtr font;
        if (bdfLoadFntFont(file.get(), i, fuzz_check::checkProgress, nullptr, &font) != 0) {
            FUZZ_CHECK(!font);
            FUZZ_CHECK(!file->error.empty());
            continue;
        }
        FUZZ_CHECK(font != nullptr);
        if (!font) continue;
        FUZZ_CHECK(long(font->glyphs.size()) <= glyphs);
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->bpp == 1);
    }
    // Indexes outside the file are refused, not read.
    BdfFontPtr font;
    FUZZ_CHECK(bdfLoadFntFont(file.get(), long(count), nullptr, nullptr, &font) != 0 && !font);
    FUZZ_CHECK(bdfLoadFntFont(file.get(), -1, nullptr, nullptr, &font) != 0 && !font);
    return 0;
}
