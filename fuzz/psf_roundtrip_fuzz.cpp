// Whatever the PSF reader accepts, the PSF2 writer writes (with its Unicode
// table) and the reader reads back to the same glyphs and mappings at the
// positions of the export layout; the writer keeps at most 512 glyphs.  A
// partial read says what is missing, and the written file, which holds no
// byte the reader does not use, reads as partial or not at all once cut.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "bdf.h"
#include "formats/psf.h"
#include "fuzz_check.h"

namespace psf_roundtrip_fuzz {

// A message line besides the conversion note.
bool explainsItself(const BdfFont& font) {
    size_t start = 0;
    while (start < font.messages.size()) {
        size_t end = font.messages.find('\n', start);
        if (end == std::string::npos) end = font.messages.size();
        if (font.messages.compare(start, end - start, "Font converted from", 0, 19) != 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The layout's promises: 256 or 512 positions, each used once, codes
// below the count kept, the lowest codes placed when not all fit.
void checkLayout(const BdfFont& font, const BdfPsfLayout& layout) {
    const size_t n = font.glyphs.size();
    FUZZ_CHECK(layout.positions.size() == n);
    FUZZ_CHECK(layout.glyph_count == (n <= 256 ? 256u : BDF_PSF_MAX_EXPORT));
    std::set<int32_t> used;
    size_t placed = 0;
    for (size_t i = 0; i < n; ++i) {
        const int32_t p = layout.positions[i];
        const int32_t code = font.glyphs[i].encoding;
        if (uint32_t(code) < layout.glyph_count) FUZZ_CHECK(p == code);
        if (p < 0) {
            FUZZ_CHECK(i >= BDF_PSF_MAX_EXPORT);
            continue;
        }
        FUZZ_CHECK(uint32_t(p) < layout.glyph_count);
        FUZZ_CHECK(used.insert(p).second);
        ++placed;
    }
    FUZZ_CHECK(placed == std::min<size_t>(n, BDF_PSF_MAX_EXPORT));
}

}  // namespace psf_roundtrip_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t cell_width = 0;
    BdfFontPtr font =
        bdfLoadPsfFont({data, size}, fuzz_check::checkProgress, nullptr, &cell_width).take();
    if (!font) return 0;
    fuzz_check::checkFont(*font);
    if (font->partial) FUZZ_CHECK(psf_roundtrip_fuzz::explainsItself(*font));

    BdfOptions options = bdfDefaultOptions();
    options.psf_flags = BDF_PSF_ALL;
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) std::abort();
    const BdfStatus result = bdfExportPsfFont(out, font.get(), &options, 0, BDF_MAX_CODE);
    std::fclose(out);
    const std::vector<uint8_t> written(buffer, buffer + length);
    std::free(buffer);
    if (font->glyphs.empty()) {
        FUZZ_CHECK(!result && written.empty());
        return 0;
    }
    FUZZ_CHECK(result.ok());
    if (!result) return 0;

    const BdfPsfLayout layout = bdfPsfExportLayout(font->glyphs);
    psf_roundtrip_fuzz::checkLayout(*font, layout);

    int32_t back_width = 0;
    BdfResult<BdfFontPtr> read_back = bdfLoadPsfFont(written, nullptr, nullptr, &back_width);
    FUZZ_CHECK(read_back.ok());
    BdfFontPtr back = read_back.take();
    if (!back) return 0;
    FUZZ_CHECK(!back->partial);
    FUZZ_CHECK(bdfPsfVersion(written) == 2);
    FUZZ_CHECK(back_width == cell_width);
    FUZZ_CHECK(back->bbx == font->bbx);
    FUZZ_CHECK(back->glyphs.size() == layout.glyph_count);
    if (back->glyphs.size() != layout.glyph_count) return 0;
    std::vector<bool> filled(layout.glyph_count, false);
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        if (layout.positions[i] < 0) continue;
        const BdfGlyph& g = font->glyphs[i];
        const BdfGlyph& h = back->glyphs[size_t(layout.positions[i])];
        filled[size_t(layout.positions[i])] = true;
        FUZZ_CHECK(h.encoding == layout.positions[i]);
        FUZZ_CHECK(h.bbx == g.bbx && h.dwidth == g.dwidth && h.swidth == g.swidth);
        FUZZ_CHECK(h.bitmap == g.bitmap);
        FUZZ_CHECK(h.unicode == g.unicode);
    }
    // The positions no glyph takes are blank, without mappings.
    for (size_t p = 0; p < filled.size(); ++p) {
        if (filled[p]) continue;
        const BdfGlyph& h = back->glyphs[p];
        FUZZ_CHECK(h.unicode.empty());
        FUZZ_CHECK(std::all_of(h.bitmap.begin(), h.bitmap.end(), [](uint8_t b) { return b == 0; }));
    }

    // Cut anywhere, the written file is partial or no font at all.
    const size_t place = (size_t(data[0]) * 131 + size_t(data[size / 2]) * 7 + size) %
                         written.size();
    for (size_t cut : {written.size() - 1, place}) {
        BdfResult<BdfFontPtr> shorter = bdfLoadPsfFont({written.data(), cut}, nullptr, nullptr,
                                                       nullptr);
        if (shorter) FUZZ_CHECK(shorter.value()->partial);
    }
    return 0;
}
