// The FONTGRID_GLYPHLIST decoder on arbitrary bytes (the property may come
// from any X client): whatever it accepts satisfies the list invariants,
// encodes again, and the encoding decodes to the same list.
#include "edit/glyph_list_wire.h"
#include "fuzz_check.h"

namespace cliplist_decode_fuzz {

void checkSameList(const BdfGlyphList& a, const BdfGlyphList& b) {
    FUZZ_CHECK(a.bpp == b.bpp && a.start == b.start && a.end == b.end);
    FUZZ_CHECK(a.bbx == b.bbx);
    FUZZ_CHECK(a.glyphs.size() == b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size() && i < b.glyphs.size(); ++i) {
        const BdfGlyph& g = a.glyphs[i];
        const BdfGlyph& h = b.glyphs[i];
        FUZZ_CHECK(g.encoding == h.encoding && g.name == h.name && g.dwidth == h.dwidth);
        FUZZ_CHECK(g.bbx == h.bbx && g.bitmap == h.bitmap && g.unicode == h.unicode);
        FUZZ_CHECK(g.wide_code == h.wide_code);
        FUZZ_CHECK(g.swidth == h.swidth && g.alternate_code == h.alternate_code);
    }
}

}  // namespace cliplist_decode_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList({data, size});
    if (!decoded) {
        FUZZ_CHECK(!decoded.error().empty());
        return 0;
    }
    const BdfGlyphList& list = decoded.value();
    FUZZ_CHECK(list.bpp == 1 || list.bpp == 2 || list.bpp == 4);
    FUZZ_CHECK(list.start >= 0 && list.start <= list.end && list.end <= BDF_MAX_CODE);
    FUZZ_CHECK(list.bbx.height == list.bbx.ascent + list.bbx.descent);
    FUZZ_CHECK(list.bbx.y_offset == -list.bbx.descent);
    long previous = long(list.start) - 1;
    for (const BdfGlyph& g : list.glyphs) {
        FUZZ_CHECK(g.encoding > previous && g.encoding <= list.end);
        previous = g.encoding;
        FUZZ_CHECK(g.bbx.height == g.bbx.ascent + g.bbx.descent &&
                   g.bbx.y_offset == -g.bbx.descent);
        FUZZ_CHECK(fuzz_check::bitmapFitsBox(g, list.bpp));
        FUZZ_CHECK(g.name.find('\0') == std::string::npos);
        FUZZ_CHECK(g.alternate_code >= -1 && (g.alternate_code == -1 || g.wide_code == -1));
    }
    BdfResult<std::vector<uint8_t>> again = bdfEncodeGlyphList(list);
    FUZZ_CHECK(again.ok());
    if (!again) return 0;
    // The bytes come back unchanged, except for names cut at a NUL and
    // records that are not known, repeated or empty.
    FUZZ_CHECK(again->size() <= size);
    BdfResult<BdfGlyphList> back = bdfDecodeGlyphList(again.value());
    FUZZ_CHECK(back.ok());
    if (back) cliplist_decode_fuzz::checkSameList(list, back.value());
    return 0;
}
