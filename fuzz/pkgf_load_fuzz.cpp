// The TeX PK/GF reader on arbitrary bytes, once keeping unencoded glyphs
// and comments and once dropping both.  Beyond the font invariants, a font
// read in part must say so: a partial font carries a message of its own,
// and a complete one read from bytes that end where reading ended (the PK
// postamble, the GF closing bytes) is partial when cut anywhere before.
#include <string>

#include "bdf.h"
#include "formats/tex_fonts.h"
#include "fuzz_check.h"

namespace pkgf_load_fuzz {

// Each font's messages end with the conversion line; a partial font has
// at least one more, which says where reading stopped.
bool saysWhy(const BdfFont& font, bool gf) {
    const std::string converted = std::string("Font converted from ") + (gf ? "GF" : "PK") +
                                  " to BDF.\n";
    return font.messages.size() > converted.size() && font.messages.ends_with(converted);
}

size_t glyphCount(const BdfFont& font) { return font.glyphs.size() + font.unencoded.size(); }

// The bytes cut to `length`: not a font, or a partial one with no more
// glyphs.  The reader is sequential, so the cut input reads the same
// commands up to the cut and then runs out before its end.
void checkCut(const uint8_t* data, size_t length, const BdfOptions& options, size_t glyphs) {
    BdfResult<BdfFontPtr> result = bdfLoadPkGfFont({data, length}, &options, nullptr, nullptr);
    if (!result) return;
    BdfFontPtr font = result.take();
    FUZZ_CHECK(font->partial);
    FUZZ_CHECK(glyphCount(*font) <= glyphs);
    FUZZ_CHECK(saysWhy(*font, bdfPkGfKind({data, length}) == BDF_PKGF_GF));
}

void loadWith(const uint8_t* data, size_t size, bool keep) {
    BdfOptions options = bdfDefaultOptions();
    options.keep_unencoded = keep;
    options.keep_comments = keep;
    size_t end = 0;
    BdfResult<BdfFontPtr> result = bdfLoadPkGfFont({data, size}, &options,
                                                   fuzz_check::checkProgress, nullptr, &end);
    const int kind = bdfPkGfKind({data, size});
    FUZZ_CHECK(result.ok() == (kind != BDF_PKGF_NONE));
    FUZZ_CHECK(result.ok() || !result.error().empty());
    BdfFontPtr font = result.take();
    FUZZ_CHECK(result.ok() == (font != nullptr));
    if (!font) return;
    fuzz_check::checkFont(*font);
    FUZZ_CHECK(font->bpp == 1);
    if (!keep) FUZZ_CHECK(font->unencoded.empty());
    if (font->partial) {
        FUZZ_CHECK(saysWhy(*font, kind == BDF_PKGF_GF));
        return;
    }
    // A complete font ends with its end command: post in PK, and in GF the
    // 223s that close the file at a multiple of four bytes.
    FUZZ_CHECK(end > 2 && end <= size);
    if (end <= 2 || end > size) return;
    if (kind == BDF_PKGF_PK) FUZZ_CHECK(data[end - 1] == 245);
    if (kind == BDF_PKGF_GF) FUZZ_CHECK(data[end - 1] == 223 && end % 4 == 0);
    checkCut(data, end - 1, options, glyphCount(*font));
    checkCut(data, (size_t(data[size - 1]) * 257 + size) % end, options, glyphCount(*font));
}

}  // namespace pkgf_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pkgf_load_fuzz::loadWith(data, size, true);
    pkgf_load_fuzz::loadWith(data, size, false);
    // Both fonts are already destroyed here, since each belongs to its own loadWith call.
    bdfCleanupLibrary();
    return 0;
}
