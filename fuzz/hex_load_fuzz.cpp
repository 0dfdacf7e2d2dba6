// The HEX and hexdraw readers on arbitrary bytes, then both writers on
// what they read: a font that could be written reads back, in either
// form, to the same glyphs.  A partial read says which line it lost.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bdf.h"
#include "bdf/hex_sbit.h"
#include "formats/hex.h"
#include "fuzz_check.h"

namespace hex_load_fuzz {

// Compares what both text forms must carry. Names, scalable widths and font-level fields are left
// out, so a difference there passes unnoticed.
bool sameGlyphs(const BdfFont& a, const BdfFont& b) {
    // Equal counts come first because both loops below index b with positions taken from a.
    if (a.glyphs.size() != b.glyphs.size() || a.unencoded.size() != b.unencoded.size())
        return false;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        const BdfGlyph &g = a.glyphs[i], &h = b.glyphs[i];
        if (g.encoding != h.encoding || g.bbx != h.bbx || g.dwidth != h.dwidth ||
            g.bitmap != h.bitmap)
            return false;
    }
    // Unencoded glyphs pair up by position: their encoding is just their index, as checkFont
    // requires, so the wide code is what identifies them.
    for (size_t i = 0; i < a.unencoded.size(); ++i)
        if (a.unencoded[i].wide_code != b.unencoded[i].wide_code ||
            a.unencoded[i].bitmap != b.unencoded[i].bitmap)
            return false;
    return true;
}

// The font written by `save` into memory, read back by `load`.
BdfFontPtr writtenAndRead(BdfFont& font,
                          BdfStatus (*save)(std::FILE*, BdfFont*, const BdfOptions*, BdfCallback,
                                            void*),
                          decltype(&bdfLoadHex) load) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* file = open_memstream(&text, &length);
    if (!file) return nullptr;
    BdfOptions options = bdfDefaultOptions();
    const bool saved = save(file, &font, &options, nullptr, nullptr).ok();
    // Closing flushes the stream and settles text and length, so the copy below must come after
    // it. The buffer then belongs to the caller and is released with free.
    std::fclose(file);
    std::vector<uint8_t> bytes(text, text + length);
    std::free(text);
    FUZZ_CHECK(saved);
    BdfResult<BdfLoadedFonts> again = load(bytes, BdfFormatOptions(), nullptr, nullptr);
    FUZZ_CHECK(again.ok());
    // Still needed after the check: a failure handler that returns lets execution go on to here.
    if (!again) return nullptr;
    BdfLoadedFonts fonts = again.take();
    FUZZ_CHECK(fonts.fonts.size() == 1 && !fonts.fonts[0].font->partial);
    return std::move(fonts.fonts[0].font);
}

}  // namespace hex_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    // Both readers get the same bytes, and one refusing them does not keep the other from running.
    for (auto load : {&bdfLoadHex, &bdfLoadHexdraw}) {
        BdfResult<BdfLoadedFonts> result = load(bytes, BdfFormatOptions(),
                                                fuzz_check::checkProgress, nullptr);
        FUZZ_CHECK(result.ok() || !result.error().empty());
        if (!result) continue;
        BdfLoadedFonts loaded = result.take();
        FUZZ_CHECK(loaded.fonts.size() == 1);
        BdfFont& font = *loaded.fonts[0].font;
        fuzz_check::checkFont(font);
        FUZZ_CHECK(font.modified == 0);
        if (font.partial) FUZZ_CHECK(font.messages.find("[line ") != std::string::npos);
        for (const BdfGlyph& g : font.glyphs) {
            // Together these two checks leave the widths 8, 16, 24 and 32, with the advance equal
            // to the box width.
            FUZZ_CHECK(g.bbx.height == BDF_HEX_ROWS && g.bbx.width % 8 == 0);
            FUZZ_CHECK(g.bbx.width >= 8 && g.bbx.width <= 32 && g.dwidth == g.bbx.width);
        }
        // Each font goes through both writers, whichever reader produced it, so a font read as HEX
        // must also survive hexdraw and the reverse. Each writer is paired with the reader of its
        // own form.
        for (auto [save, reload] : {std::pair{&bdfExportHex, &bdfLoadHex},
                                    std::pair{&bdfExportHexdraw, &bdfLoadHexdraw}}) {
            BdfFontPtr again = hex_load_fuzz::writtenAndRead(font, save, reload);
            if (again) FUZZ_CHECK(hex_load_fuzz::sameGlyphs(font, *again));
        }
    }
    return 0;
}
