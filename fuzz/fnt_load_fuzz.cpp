// The Windows FNT/FON reader on arbitrary bytes: open, list and load every
// font the bytes claim to hold.  Beyond the font invariants, a font read in
// part must say so: a partial font carries a message of its own, a complete
// one holds every glyph of its range, and the same file cut anywhere before
// the last byte that font was read from never gives it complete again.
#include <algorithm>
#include <string_view>
#include <vector>

#include "bdf.h"
#include "formats/fnt.h"
#include "fuzz_check.h"

namespace fnt_load_fuzz {

constexpr std::string_view kConverted = "Font converted from FNT/FON to BDF.\n";

// Each font's messages end with the conversion line; a partial font has
// at least one more, which says what is missing.
bool saysWhy(const BdfFont& font) {
    return font.messages.size() > kConverted.size() && font.messages.ends_with(kConverted);
}

// Glyphs too large for the model are dropped with a message and are the
// only glyphs a complete font may lack.
bool holdsItsRange(const BdfFont& font, long glyphs) {
    if (long(font.glyphs.size()) == glyphs) return true;
    return long(font.glyphs.size()) < glyphs &&
           font.messages.find("bitmap too large, dropped") != std::string::npos;
}

// The file cut to `length` bytes: the font that starts where font `index`
// of the whole file starts fails to load, or loads partial with no more
// glyphs.  Whatever the cut, the resource table is read the same as far as
// it goes, so when the cut file opens that font is listed again.
void checkCut(const uint8_t* data, size_t length, uint32_t offset, size_t glyphs) {
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes({data, length});
    if (!opened) return;
    BdfFntFilePtr file = opened.take();
    const auto& offsets = file->font_offsets;
    auto found = std::find(offsets.begin(), offsets.end(), offset);
    FUZZ_CHECK(found != offsets.end());
    if (found == offsets.end()) return;
    BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), long(found - offsets.begin()),
                                                  nullptr, nullptr);
    if (!loaded) return;
    BdfFontPtr font = loaded.take();
    FUZZ_CHECK(font->partial);
    FUZZ_CHECK(font->glyphs.size() <= glyphs);
    FUZZ_CHECK(saysWhy(*font));
}

}  // namespace fnt_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fnt_load_fuzz;
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes({data, size});
    if (!opened) {
        FUZZ_CHECK(!opened.error().empty());
        return 0;
    }
    BdfFntFilePtr file = opened.take();
    FUZZ_CHECK(file != nullptr);
    const uint32_t count = bdfFntFontCount(file.get());
    FUZZ_CHECK(count > 0 && count == bdfFntScanBytes({data, size}));
    for (long i = 0; i < long(count); ++i) {
        // A name comes with the header; a failure always says why.
        for (bool family : {false, true}) {
            BdfResult<std::string> name = bdfFntFontName(file.get(), i, family);
            FUZZ_CHECK(name.ok() == bdfFntReadHeader(file.get(), i).ok());
            FUZZ_CHECK(name.ok() || !name.error().empty());
        }
        const long glyphs = bdfFntGlyphCount(file.get(), i).take();
        BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), i, fuzz_check::checkProgress,
                                                      nullptr);
        if (!loaded) {
            FUZZ_CHECK(!loaded.error().empty());
            continue;
        }
        BdfFontPtr font = loaded.take();
        FUZZ_CHECK(font != nullptr);
        if (!font) continue;
        FUZZ_CHECK(long(font->glyphs.size()) <= glyphs);
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->bpp == 1);
        if (font->partial) {
            FUZZ_CHECK(saysWhy(*font));
            continue;
        }
        FUZZ_CHECK(holdsItsRange(*font, glyphs));
        const uint64_t end = file->loaded_end;
        FUZZ_CHECK(end > file->font_offsets[i] && end <= size);
        // A few fonts per input are cut: just before their end, and at a
        // place the input chooses.
        if (i < 4 && end <= size) {
            const uint32_t offset = file->font_offsets[i];
            checkCut(data, size_t(end - 1), offset, font->glyphs.size());
            const size_t chosen = (size_t(data[size - 1]) * 257 + size_t(i)) % size_t(end);
            checkCut(data, chosen, offset, font->glyphs.size());
        }
    }
    // Indexes outside the file are refused, not read.
    FUZZ_CHECK(!bdfLoadFntFont(file.get(), long(count), nullptr, nullptr));
    FUZZ_CHECK(!bdfLoadFntFont(file.get(), -1, nullptr, nullptr));
    return 0;
}
