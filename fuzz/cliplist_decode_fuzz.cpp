// The FONTGRID_GLYPHLIST decoder on arbitrary bytes: whatever it accepts
// must satisfy the list invariants and encode back to the same bytes.
#include <algorithm>

#include "bdf_cliplist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfGlyphList list;
    if (!bdfDecodeGlyphList({data, size}, &list)) return 0;
    if (list.start < 0 || list.end < list.start || list.end > BDF_MAX_CODE) __builtin_trap();
    long previous = long(list.start) - 1;
    for (const BdfGlyph& g : list.glyphs) {
        if (g.encoding <= previous || g.encoding > list.end) __builtin_trap();
        previous = g.encoding;
        if (g.bitmap.size() != size_t(bdfRowBytes(g.bbx.width, list.bpp)) * g.bbx.height)
            __builtin_trap();
    }
    std::vector<uint8_t> again;
    if (!bdfEncodeGlyphList(list, &again)) __builtin_trap();
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
    return 0;
}
