// FONTGRID_GLYPHLIST from the sending side: a well-formed glyph list built
// from the fuzzer's bytes encodes unless it exceeds the format's limits,
// and decodes to the same list (bitmaps cut or padded to their boxes).
#include "edit/glyph_list_wire.h"
#include "fuzz_check.h"

namespace cliplist_roundtrip_fuzz {

// A box whose derived fields fit the model's 16-bit fields.
BdfBBX makeBox(fuzz_check::Bytes& in, bool big) {
    BdfBBX bbx;
    bbx.width = big ? in.u16() : in.u8() % 64;
    bbx.height = big ? in.u16() : in.u8() % 64;
    bbx.x_offset = in.s16();
    // ascent = height + y_offset and descent = -y_offset must fit int16.
    bbx.height = std::min<uint16_t>(bbx.height, 65534);
    int32_t y = std::max<int32_t>(in.s16(), -32767);
    y = std::min<int32_t>(y, 32767 - int32_t(bbx.height));
    bbx.y_offset = int16_t(y);
    bdfUpdateBBXDerived(&bbx);
    return bbx;
}

}  // namespace cliplist_roundtrip_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using cliplist_roundtrip_fuzz::makeBox;
    fuzz_check::Bytes in(data, size);
    BdfGlyphList list;
    const uint8_t flags = in.u8();
    list.bpp = uint16_t(1) << (flags % 3);  // 1, 2 or 4
    const bool big = flags & 0x80;
    list.start = in.u16();
    list.end = std::max<int32_t>(list.start, in.u16());
    list.bbx = makeBox(in, big);
    bool fits = true;
    int32_t code = list.start;
    int32_t previous = list.start - 1;
    while (!in.empty() && code <= list.end) {
        BdfGlyph& g = list.glyphs.emplace_back();
        g.encoding = code;
        code += 1 + in.u8() % 4;
        g.dwidth = in.u16();
        g.swidth = in.u16();
        std::vector<uint8_t> name = in.take(in.u8() % 24);
        for (uint8_t c : name) g.name += char(c ? c : 'n');  // NUL ends names on the wire
        g.bbx = makeBox(in, big);
        const size_t rows = size_t(bdfRowBytes(g.bbx.width, list.bpp)) * g.bbx.height;
        if (rows > BDF_MAX_BITMAP_SIZE) fits = false;
        // Senders' bitmaps may be short or long for their box.
        size_t have = rows;
        const uint8_t shape = in.u8();
        if (shape % 4 == 1) have -= std::min<size_t>(have, in.u8());
        if (shape % 4 == 2) have += in.u8() % 8;
        g.bitmap = in.take(have);
        g.unicode = in.take(in.u8() % 12);
        // An unencoded glyph keeping a code past the grid: it sends that
        // code and takes the index after the previous glyph's.
        if ((shape & 0x40) && g.encoding == previous + 1)
            g.wide_code = BDF_MIN_WIDE_CODE + int32_t(in.u16()) * 16;
        // One read as ENCODING -1 N; negative codes stand for none.
        if (shape & 0x20) g.alternate_code = int32_t(uint32_t(in.u16()) << 16 | in.u16());
        previous = g.encoding;
    }

    BdfResult<std::vector<uint8_t>> encoded = bdfEncodeGlyphList(list);
    FUZZ_CHECK(encoded.ok() == fits);
    if (!encoded) {
        FUZZ_CHECK(!encoded.error().empty());
        FUZZ_CHECK(bdfGlyphListEncodedSize(list).error() == encoded.error());
        return 0;
    }
    BdfResult<size_t> size_needed = bdfGlyphListEncodedSize(list);
    FUZZ_CHECK(size_needed.ok() && encoded->size() == size_needed.value());
    BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(encoded.value());
    FUZZ_CHECK(decoded.ok());
    if (!decoded) return 0;
    const BdfGlyphList& back = decoded.value();
    FUZZ_CHECK(back.bpp == list.bpp && back.start == list.start && back.end == list.end);
    FUZZ_CHECK(back.bbx == list.bbx);
    FUZZ_CHECK(back.glyphs.size() == list.glyphs.size());
    for (size_t i = 0; i < back.glyphs.size() && i < list.glyphs.size(); ++i) {
        const BdfGlyph& g = list.glyphs[i];
        const BdfGlyph& h = back.glyphs[i];
        FUZZ_CHECK(h.encoding == g.encoding && h.name == g.name && h.dwidth == g.dwidth);
        FUZZ_CHECK(h.swidth == g.swidth);
        FUZZ_CHECK(h.alternate_code ==
                   (g.alternate_code >= 0 && g.wide_code == -1 ? g.alternate_code : -1));
        FUZZ_CHECK(h.bbx == g.bbx);
        FUZZ_CHECK(h.unicode == g.unicode);
        FUZZ_CHECK(h.wide_code == g.wide_code);
        std::vector<uint8_t> expected = g.bitmap;
        expected.resize(size_t(bdfRowBytes(g.bbx.width, list.bpp)) * g.bbx.height, 0);
        FUZZ_CHECK(h.bitmap == expected);
    }
    return 0;
}
