// The comparison on two fonts read from arbitrary bytes: the input up to
// its first ENDFONT line is one BDF font, the rest another (or, when the
// rest is none, the first with a glyph inverted).  A font compared with
// itself is the same and says nothing; otherwise every difference is one
// the pair really has, the text is written when they differ, and the text
// dump and the PNG picture are made or refused with a reason.
#include <cstdio>
#include <cstring>
#include <string>

#include "bdf.h"
#include "edit/font_diff.h"
#include "formats/png_diff.h"
#include "formats/text_dump.h"
#include "fuzz_check.h"

namespace font_diff_fuzz {

BdfFontPtr load(std::span<const uint8_t> bytes) {
    std::FILE* file = std::tmpfile();
    if (!file) return nullptr;
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    BdfOptions options = bdfDefaultOptions();
    BdfResult<BdfFontPtr> font = bdfLoadFont(file, &options, nullptr, nullptr);
    std::fclose(file);
    return font ? font.take() : nullptr;
}

void checkDiff(const BdfFont& a, const BdfFont& b) {
    const BdfFontDiff diff = bdfDiffFonts(a, b);
    const std::string text = bdfFontDiffText(diff);
    FUZZ_CHECK(text.empty() == diff.same());
    for (const BdfGlyphDiff& d : diff.glyphs) {
        if (d.kind == BDF_GLYPH_CHANGED) FUZZ_CHECK(d.changes != 0);
        if (d.kind == BDF_GLYPH_MOVED) {
            FUZZ_CHECK(d.old_glyph.name == d.new_glyph.name);
            FUZZ_CHECK(!(d.changes & (BDF_DIFF_PIXELS | BDF_DIFF_NAME)));
        }
        if (d.hasOld()) FUZZ_CHECK(d.old_place.index >= 0);
        if (d.hasNew()) FUZZ_CHECK(d.new_place.index >= 0);
    }
    BdfResult<BdfImage> image = bdfRenderPngDiff(diff, 1);
    FUZZ_CHECK(image.ok() || !image.error().empty());
}

void checkDump(const BdfFont& font) {
    std::FILE* file = std::tmpfile();
    if (!file) return;
    FUZZ_CHECK(bdfWriteTextDump(file, font).ok());
    std::fclose(file);
}

}  // namespace font_diff_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    static const char kEnd[] = "ENDFONT";
    size_t split = size;
    for (size_t i = 0; i + sizeof kEnd - 1 <= size; ++i)
        if (std::memcmp(data + i, kEnd, sizeof kEnd - 1) == 0) {
            split = i + sizeof kEnd - 1;
            break;
        }
    BdfFontPtr a = font_diff_fuzz::load(bytes.first(split));
    if (!a) return 0;
    FUZZ_CHECK(bdfDiffFonts(*a, *a).same());
    BdfFontPtr b = font_diff_fuzz::load(bytes.subspan(split));
    if (!b) {
        b = font_diff_fuzz::load(bytes.first(split));
        if (!b) return 0;
        if (!b->glyphs.empty())
            for (uint8_t& byte : b->glyphs.front().bitmap) byte = uint8_t(~byte);
    }
    font_diff_fuzz::checkDiff(*a, *b);
    font_diff_fuzz::checkDiff(*b, *a);
    font_diff_fuzz::checkDump(*a);
    bdfCleanupLibrary();
    return 0;
}
