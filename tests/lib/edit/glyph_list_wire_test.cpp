// The FONTGRID_GLYPHLIST wire format on its own: exact bytes, round trips,
// the limits of the 16-bit fields, and a decoder that must refuse every
// malformed or hostile property without touching the list it was given.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "edit/glyph_list_wire.h"

namespace {

// Builds a box whose height and y offset follow from ascent and descent: box(9, 0, 8, 1) is 9 high
// with y_offset -1. A negative sum is not caught here and wraps in the unsigned height, which the
// refusal cases use on purpose.
BdfBBX box(int width, int x_offset, int ascent, int descent) {
    BdfBBX b;
    b.width = uint16_t(width);
    b.height = uint16_t(ascent + descent);
    b.x_offset = int16_t(x_offset);
    b.y_offset = int16_t(-descent);
    b.ascent = int16_t(ascent);
    b.descent = int16_t(descent);
    return b;
}

// Makes a glyph whose bitmap has exactly the size its box and depth call for, so the bounding box
// has to be set before the buffer is resized.
BdfGlyph glyph(int32_t code, const std::string& name, BdfBBX bbx, uint16_t bpp,
               uint16_t dwidth = 8) {
    BdfGlyph g;
    g.encoding = code;
    g.name = name;
    g.dwidth = dwidth;
    g.bbx = bbx;
    g.bitmap.resize(bdfRowBytes(bbx.width, bpp) * bbx.height);
    // The pattern starts at the code and steps by 37 modulo 256, so neighbouring bytes differ and
    // glyphs with different codes start differently. Code 0x41 gives 0x41, 0x66, 0x8B and so on,
    // which makes a shifted or swapped byte visible.
    for (size_t i = 0; i < g.bitmap.size(); ++i) g.bitmap[i] = uint8_t(i * 37 + code);
    return g;
}

// The list a copy of 0x41..0x43 makes from a font holding "A" (8 wide,
// ascent 8, descent 0) and 0x43.
BdfGlyphList sampleList() {
    // The range has a hole at 0x42, so a list may hold fewer glyphs than its range has codes. The
    // two glyphs differ in row width, advance and mapping, which gives the byte tests one plain
    // and one fuller glyph.
    BdfGlyphList list;
    list.bpp = 1;
    list.start = 0x41;
    list.end = 0x43;
    list.bbx = box(9, 0, 8, 1);
    list.glyphs.push_back(glyph(0x41, "A", box(8, 0, 8, 0), 1));
    list.glyphs.push_back(glyph(0x43, "C", box(9, 0, 7, 1), 1, 9));
    list.glyphs.back().unicode = {0x00, 0x43, 0xFF, 0xFF};
    return list;
}

// Encodes a list that is expected to fit. The check is EXPECT because gtest's ASSERT macros can
// only return from void functions.
std::vector<uint8_t> encode(const BdfGlyphList& list) {
    BdfResult<std::vector<uint8_t>> bytes = bdfEncodeGlyphList(list);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes.take();
}

// The decoded list; a failed test when the bytes are refused.
BdfGlyphList decode(std::span<const uint8_t> bytes) {
    BdfResult<BdfGlyphList> list = bdfDecodeGlyphList(bytes);
    EXPECT_TRUE(list) << list.error();
    return list.take();
}

// Compares field by field, so that a failure names the field that differs rather than only saying
// that the lists are unequal.
void expectSameList(const BdfGlyphList& a, const BdfGlyphList& b) {
    EXPECT_EQ(a.bpp, b.bpp);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.bbx, b.bbx);
    // The loop below indexes both vectors with one counter, so unequal counts have to end the
    // helper here. ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        const BdfGlyph& x = a.glyphs[i];
        const BdfGlyph& y = b.glyphs[i];
        EXPECT_EQ(x.encoding, y.encoding);
        EXPECT_EQ(x.name, y.name);
        EXPECT_EQ(x.dwidth, y.dwidth);
        EXPECT_EQ(x.swidth, y.swidth);
        EXPECT_EQ(x.alternate_code, y.alternate_code);
        EXPECT_EQ(x.bbx, y.bbx);
        EXPECT_EQ(x.bitmap, y.bitmap);
        EXPECT_EQ(x.unicode, y.unicode);
    }
}

}  // namespace

TEST(ClipList, ExactBytesOfASmallList) {
    std::vector<uint8_t> bytes = encode(sampleList());
    // Header: bpp 1, start 0x41, end 0x43, 2 glyphs, box 9 wide, x 0, ascent 8, descent 1.
    const std::vector<uint8_t> header = {0, 1, 0, 0, 0, 0x41, 0, 0, 0, 0x43,
                                         0, 2, 0, 9, 0, 0,    0, 8, 0, 1};
    // The iterator ranges below reach 20 bytes in, so a shorter result has to stop the test before
    // they are formed.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), header);
    // First glyph: 16-byte head, "A\0", 8 rows of one byte, mapping length 0.
    const std::vector<uint8_t> head = {0, 0, 0, 0x41, 0, 8, 0, 2, 0, 8, 0, 0, 0, 8, 0, 0};
    // The head holds the code in 4 bytes, then 2 bytes each for dwidth, name length, width, x
    // offset, ascent and descent. The later tests that patch single bytes rely on these offsets:
    // name length at +6, width at +8, ascent at +12, descent at +14.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 36), head);
    EXPECT_EQ(bytes[36], 'A');
    EXPECT_EQ(bytes[37], 0);
    // Header, head, name, bitmap and mapping length of the first glyph add up to 48, the offset at
    // which the second glyph starts. The two bytes just before it are the empty mapping's length.
    size_t second = 20 + 16 + 2 + 8 + 2;
    EXPECT_EQ(bytes[second - 2], 0);
    EXPECT_EQ(bytes[second - 1], 0);
    // Second glyph: 9 wide gives two bytes per row, 8 rows, then 4 mapping bytes.
    EXPECT_EQ(bytes[second + 3], 0x43);
    // The second glyph takes 40 bytes, so the whole list is 88 bytes long. The size function has
    // to reach the same number without the caller encoding anything.
    EXPECT_EQ(bytes.size(), second + 16 + 2 + 16 + 2 + 4);
    EXPECT_EQ(bytes.size(), bdfGlyphListEncodedSize(sampleList()).value());
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()),
              (std::vector<uint8_t>{0x00, 0x43, 0xFF, 0xFF}));
}

// Both boxes use a negative x offset and a negative ascent. A box may lie wholly below the
// baseline as long as ascent plus descent is not negative: here -1 + 4 leaves 3 rows.
TEST(ClipList, NegativeFieldsAreTwosComplementBigEndian) {
    BdfGlyphList list;
    list.bpp = 2;
    list.start = 7;
    list.end = 7;
    list.bbx = box(3, -2, -1, 4);
    list.glyphs.push_back(glyph(7, "", box(3, -2, -1, 4), 2));
    std::vector<uint8_t> bytes = encode(list);
    EXPECT_EQ(bytes[14], 0xFF);  // x offset -2
    EXPECT_EQ(bytes[15], 0xFE);
    EXPECT_EQ(bytes[16], 0xFF);  // ascent -1
    EXPECT_EQ(bytes[17], 0xFF);
    EXPECT_EQ(bytes[20 + 6], 0);  // no name: length 0
    EXPECT_EQ(bytes[20 + 7], 0);
    BdfGlyphList back = decode(bytes);
    expectSameList(list, back);
    ASSERT_EQ(back.glyphs.size(), 1u);
    // Neither y_offset nor height has a field of its own in the glyph head. The decoder derives
    // them from ascent and descent, so -4 and 3 show that it rebuilds the whole box.
    EXPECT_EQ(back.glyphs[0].bbx.y_offset, -4);
    EXPECT_EQ(back.glyphs[0].bbx.height, 3);
}

// The three glyphs cover the ends of what a list may hold: codes equal to the start and to the end
// of the range, an empty name, and a box of no size whose bitmap takes no bytes.
TEST(ClipList, RoundTripsEveryDepthNamesAndMappings) {
    for (uint16_t bpp : {1, 2, 4}) {
        BdfGlyphList list;
        list.bpp = bpp;
        list.start = 100;
        list.end = 65535;
        list.bbx = box(13, -1, 11, 3);
        list.glyphs.push_back(glyph(100, "uni0064", box(13, -1, 11, 3), bpp));
        list.glyphs.push_back(glyph(2000, "", box(0, 0, 0, 0), bpp));
        list.glyphs.push_back(glyph(65535, "last", box(5, 2, 4, 0), bpp));
        // A mapping of 300 bytes needs both bytes of its length field, 0x012C, so a reader that
        // used only the low byte would fail.
        list.glyphs[2].unicode.assign(300, 0xAB);
        expectSameList(list, decode(encode(list)));
    }
    // A list without glyphs is valid and still carries its range. Its bpp is left at the default,
    // which the decoder therefore has to accept.
    BdfGlyphList empty;
    empty.start = 5;
    empty.end = 9;
    BdfGlyphList back = decode(encode(empty));
    EXPECT_EQ(back.glyphs.size(), 0u);
    EXPECT_EQ(back.start, 5);
    EXPECT_EQ(back.end, 9);
}

// The encoder takes the number of bitmap bytes from the box and the depth. If it trusted the
// buffer's size, a short or long buffer would shift everything after it in the output.
TEST(ClipList, BitmapBytesFollowTheBoxNotTheBuffer) {
    BdfGlyphList list = sampleList();
    list.glyphs[0].bitmap.resize(3);    // short: padded with zeros
    list.glyphs[1].bitmap.resize(100);  // long: cut to 16 bytes
    BdfGlyphList back = decode(encode(list));
    ASSERT_EQ(back.glyphs.size(), 2u);
    ASSERT_EQ(back.glyphs[0].bitmap.size(), 8u);
    // The third byte is the last one kept by the resize, so it has to survive. Byte 7 was 68 in
    // the untouched pattern, so a zero there can only come from the padding.
    EXPECT_EQ(back.glyphs[0].bitmap[2], list.glyphs[0].bitmap[2]);
    EXPECT_EQ(back.glyphs[0].bitmap[7], 0);
    EXPECT_EQ(back.glyphs[1].bitmap.size(), 16u);
}

// Each case spoils one thing in an otherwise valid sample list and expects the exact reason.
// Messages give the code in decimal, so the glyph at 0x41 appears as 65.
TEST(ClipList, EncoderRefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*spoil)(BdfGlyphList&);
        const char* reason;
    } cases[] = {
        {"65536 glyphs",
         [](BdfGlyphList& l) {
             // The range and the codes are rewritten to match, 0 to 65535 in ascending order. That
             // leaves the count as the only thing wrong: it is one more than 16 bits can hold.
             l.start = 0;
             l.end = 65535;
             l.glyphs.resize(65536);
             for (int i = 0; i < 65536; ++i) l.glyphs[i].encoding = i;
         },
         "too many glyphs for the clipboard (65536, at most 65535)"},
        {"name of 65535 bytes", [](BdfGlyphList& l) { l.glyphs[0].name.assign(65535, 'n'); },
         "glyph 65: name too long"},
        {"mapping of 65536 bytes", [](BdfGlyphList& l) { l.glyphs[0].unicode.resize(65536); },
         "glyph 65: mapping too long"},
        {"bitmap beyond 65535 bytes",
         [](BdfGlyphList& l) { l.glyphs[0].bbx = box(4000, 0, 200, 0); },
         "glyph 65: bitmap does not fit"},
        {"negative height", [](BdfGlyphList& l) { l.glyphs[0].bbx = box(4, 0, -5, 2); },
         "glyph 65: bitmap does not fit"},
        {"bpp 3", [](BdfGlyphList& l) { l.bpp = 3; }, "bits per pixel 3 cannot be sent"},
    };
    // Among the cases, a name of 65535 bytes needs one more for its NUL, and a box 4000 by 200 at
    // 1 bit per pixel needs 500 * 200 = 100000 bytes. The box with ascent -5 and descent 2 has a
    // height of -3.
    for (const Case& c : cases) {
        BdfGlyphList list = sampleList();
        c.spoil(list);
        BdfResult<std::vector<uint8_t>> bytes = bdfEncodeGlyphList(list);
        EXPECT_FALSE(bytes) << c.what;
        EXPECT_EQ(bytes.error(), c.reason) << c.what;
        // The size function has to refuse the same lists with the same words, so that a caller who
        // asks for the size first gets the same answer as one who encodes.
        BdfResult<size_t> size = bdfGlyphListEncodedSize(list);
        EXPECT_FALSE(size) << c.what;
        EXPECT_EQ(size.error(), bytes.error()) << c.what;
    }
    // The largest name that fits: 65534 bytes plus its NUL.
    BdfGlyphList list = sampleList();
    list.glyphs[0].name.assign(65534, 'n');
    BdfGlyphList back = decode(encode(list));
    ASSERT_FALSE(back.glyphs.empty());
    EXPECT_EQ(back.glyphs[0].name.size(), 65534u);
}

namespace {

// Overwrites two bytes in place, high byte first as in the wire format. The vector has to reach at
// least to `at` + 1 already, since nothing is inserted.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
// The high half goes first, so 0x10000 is stored as 0, 1, 0, 0.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

}  // namespace

// Each case damages a valid encoding and names the reason expected. The wording matters because it
// shows which check fired: a box fault names the glyph by its index, while name, bitmap and
// mapping faults name it by its code.
TEST(ClipList, DecoderRefusesMalformedDataWithTheFirstFault) {
    const std::vector<uint8_t> good = encode(sampleList());
    // Offsets of the two glyph heads. The first glyph takes 28 bytes (16 head, 2 name, 8 bitmap, 2
    // mapping length), so the second starts at 48.
    const size_t g0 = 20, g1 = 20 + 28;
    // `says`: the reason, or empty where the fault shifts what follows and
    // a later field is the first that cannot be.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    std::vector<Case> cases;
    // Applies one change to a fresh copy of the good bytes, so that no case sees the damage of
    // another. `change` is generic because each caller passes a lambda of its own type.
    auto spoiled = [&](const char* what, const char* says, auto change) {
        std::vector<uint8_t> b = good;
        change(b);
        cases.push_back({what, b, says});
    };
    cases.push_back({"empty", {}, "clipboard data shorter than its header (0 bytes)"});
    cases.push_back({"header only half", std::vector<uint8_t>(good.begin(), good.begin() + 10),
                     "clipboard data shorter than its header (10 bytes)"});
    spoiled("one byte left over", "clipboard data has 1 bytes after its last glyph",
            [](auto& b) { b.push_back(0); });
    spoiled("bpp 0", "clipboard list has 0 bits per pixel", [](auto& b) { put16(b, 0, 0); });
    spoiled("bpp 8", "clipboard list has 8 bits per pixel", [](auto& b) { put16(b, 0, 8); });
    // The fields are signed 32-bit values, so all ones reads as -1 rather than as a huge start.
    spoiled("negative start", "clipboard range -1..67 is not inside 0..65535",
            [](auto& b) { put32(b, 2, 0xFFFFFFFF); });
    spoiled("end below start", "clipboard range 65..64 is not inside 0..65535",
            [](auto& b) { put32(b, 6, 0x40); });
    spoiled("end above 65535", "clipboard range 65..65536 is not inside 0..65535",
            [](auto& b) { put32(b, 6, 0x10000); });
    // The two real glyphs use up all 88 bytes, so the third, index 2, has no head left to read.
    spoiled("count one too many", "clipboard glyph 2 is cut short",
            [](auto& b) { put16(b, 10, 3); });
    // The decoder stops after one glyph, and the 40 bytes left over are exactly the second one.
    spoiled("count one too few", "clipboard data has 40 bytes after its last glyph",
            [](auto& b) { put16(b, 10, 1); });
    spoiled("count 65535 on small data",
            "clipboard announces 65535 glyphs but is too short for them", [&](auto& b) {
                // The range is widened so that it has room for 65535 codes. Only the length of the
                // data is then at fault.
                put32(b, 2, 0);
                put32(b, 6, 65535);
                put16(b, 10, 65535);
            });
    // 0xFFF0 is an ascent of -16, and with descent 1 the box would be -15 rows high.
    spoiled("list box with negative height", "clipboard list box is inconsistent",
            [](auto& b) { put16(b, 16, 0xFFF0); });
    spoiled("glyph code below the range",
            "clipboard glyph code 64 is out of order or outside the range",
            [&](auto& b) { put32(b, g0, 0x40); });
    spoiled("glyph code above the range",
            "clipboard glyph code 68 is out of order or outside the range",
            [&](auto& b) { put32(b, g1, 0x44); });
    // The second code is set equal to the first: ascending means strictly ascending, so a
    // duplicate is refused as well.
    spoiled("codes not ascending", "clipboard glyph code 65 is out of order or outside the range",
            [&](auto& b) { put32(b, g1, 0x41); });
    spoiled("name length past the end", "clipboard glyph 65: name runs past the end",
            [&](auto& b) { put16(b, g0 + 6, 60000); });
    // The name starts at g0 + 16, so this replaces the NUL after "A", which is the last byte of
    // the name field.
    spoiled("name without NUL", "clipboard glyph 65: name is not terminated",
            [&](auto& b) { b[g0 + 17] = 'x'; });
    // The ninth row swallows one byte of the mapping length, and everything after it is read one
    // byte late. The next code then comes out as 0x4300, or 17152, far above the end of the range.
    spoiled("glyph taller than its data", "", [&](auto& b) { put16(b, g0 + 12, 9); });
    // Nine pixels need two bytes per row, so the bitmap takes 16 bytes instead of 8 and runs into
    // the second head. What is then read as the next code is 7, below the start of the range.
    spoiled("glyph wider than its data", "", [&](auto& b) { put16(b, g0 + 8, 9); });
    spoiled("glyph with negative height", "clipboard glyph 0 has an inconsistent box",
            [&](auto& b) { put16(b, g0 + 12, 0x8000); });
    // A row of 65535 pixels takes 8192 bytes, and there are 32767 rows. The data is far too short
    // for that as well, but the limit on the bitmap is the fault that has to be reported.
    spoiled("bitmap larger than 65535 bytes", "clipboard glyph 65: bitmap larger than 65535 bytes",
            [&](auto& b) {
                put16(b, g0 + 8, 0xFFFF);
                put16(b, g0 + 12, 0x7FFF);
            });
    // The last six bytes are a mapping length and its four bytes, so a length of 5 asks for one
    // byte more than there is.
    spoiled("mapping length past the end", "clipboard glyph 67: data runs past the end",
            [&](auto& b) { put16(b, b.size() - 6, 5); });
    spoiled("descent -32768", "clipboard glyph 0 has an inconsistent box", [&](auto& b) {
        // Ascent 32767 plus descent -32768 is -1, so the height is negative although each field
        // taken alone is a valid 16-bit number.
        put16(b, g0 + 12, 0x7FFF);
        put16(b, g0 + 14, 0x8000);
    });

    for (const Case& c : cases) {
        BdfResult<BdfGlyphList> list = bdfDecodeGlyphList(c.bytes);
        EXPECT_FALSE(list) << c.what;
        EXPECT_FALSE(list.error().empty()) << c.what;
        // An empty `says` still requires a refusal and some reason; only the wording is left open.
        if (*c.says) {
            EXPECT_EQ(list.error(), c.says) << c.what;
        }
    }
}

TEST(ClipList, EveryTruncationIsRefused) {
    // A property read stops at some unit boundary; any prefix of a list is
    // malformed, whatever the cut.
    BdfGlyphList list = sampleList();
    // The longer name widens the part of the data where a cut falls inside a name.
    list.glyphs[0].name = "a-longer-glyph-name";
    const std::vector<uint8_t> good = encode(list);
    // The loop starts at no bytes at all and stops one byte short of the full list, which would be
    // accepted.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(bdfDecodeGlyphList(std::span(good.data(), n))) << n << " bytes";
    }
}

TEST(ClipList, RandomDamageNeverBreaksTheInvariants) {
    // The seed is fixed and the output of mt19937 is laid down by the standard, so each run makes
    // the same damage and a failing round can be repeated.
    std::mt19937 rng(5);
    BdfGlyphList base = sampleList();
    // The glyphs are rebuilt along with the depth, because a bitmap made for 1 bit per pixel is
    // too small for 4. The rebuilt second glyph also has no mapping.
    base.bpp = 4;
    base.glyphs[0] = glyph(0x41, "A", box(8, 0, 8, 0), 4);
    base.glyphs[1] = glyph(0x43, "C", box(9, 0, 7, 1), 4);
    const std::vector<uint8_t> good = encode(base);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> b = good;
        int changes = 1 + int(rng() % 4);
        // Since C++17 the right side of an assignment is evaluated first, so the new value is
        // drawn before its position. One byte may be hit twice or be given the value it already
        // had.
        for (int i = 0; i < changes; ++i) b[rng() % b.size()] = uint8_t(rng());
        // About one round in four also changes the length, to anything from 0 up to 7 bytes more
        // than before. Added bytes are 0x7F, not zeros that could pass for an empty field.
        if (rng() % 4 == 0) b.resize(rng() % (b.size() + 8), 0x7F);
        BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(b);
        // Refusing damaged bytes is a correct outcome; only lists that were accepted have
        // invariants to check.
        if (!decoded) continue;
        const BdfGlyphList& out = decoded.value();
        ++accepted;
        ASSERT_TRUE(out.bpp == 1 || out.bpp == 2 || out.bpp == 4);
        ASSERT_LE(0, out.start);
        ASSERT_LE(out.start, out.end);
        ASSERT_LE(out.end, 65535);
        // Starting one below the range lets the first glyph sit exactly at `start`, while the
        // strict comparison in the loop still rejects duplicates.
        long previous = long(out.start) - 1;
        for (const BdfGlyph& g : out.glyphs) {
            ASSERT_GT(g.encoding, previous);
            ASSERT_LE(g.encoding, out.end);
            previous = g.encoding;
            ASSERT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, out.bpp) * g.bbx.height);
            ASSERT_EQ(g.bbx.height, g.bbx.ascent + g.bbx.descent);
        }
        // What was accepted encodes back to the same bytes.
        BdfResult<std::vector<uint8_t>> again = bdfEncodeGlyphList(out);
        ASSERT_TRUE(again) << again.error();
        ASSERT_EQ(again.value(), b);
    }
    EXPECT_GT(accepted, 0) << "some harmless changes (bitmap bytes) must decode";
}

// ---------------------------------------------------------------------------
// Glyph fields after the name: SWIDTH and the alternate code

namespace {

// The format as a reader that knows no records takes it (the layout before
// records, which older programs read): every glyph's name is the text up to
// the first NUL of its name field, whose last byte is a NUL, and the lengths
// account for every byte.  The names read, or nullopt when such a reader
// would refuse the bytes.
std::optional<std::vector<std::string>> namesAsReadWithoutRecords(const std::vector<uint8_t>& b) {
    // Reads without a bounds check, so the code below compares `at` with the size before it reads
    // each head or mapping length.
    auto u16 = [&](size_t at) { return uint32_t(b[at] << 8 | b[at + 1]); };
    if (b.size() < 20) return std::nullopt;
    const uint32_t bpp = u16(0), count = u16(10);
    size_t at = 20;
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 16 > b.size()) return std::nullopt;
        const uint32_t length = u16(at + 6), width = u16(at + 8);
        const int32_t height = int16_t(u16(at + 12)) + int16_t(u16(at + 14));
        at += 16;
        // A length of 0 means no name at all. Otherwise the length counts the closing NUL, so the
        // last byte of the field has to be one.
        if (at + length > b.size() || (length && b[at + length - 1] != 0)) return std::nullopt;
        // Building the string from a char pointer stops at the first NUL, which is how records
        // behind the name stay hidden from such a reader. The check above ensures that a NUL is
        // found inside the field.
        names.emplace_back(length ? reinterpret_cast<const char*>(&b[at]) : "");
        at += length + bdfRowBytes(width, bpp) * size_t(height);
        if (at + 2 > b.size()) return std::nullopt;
        at += 2 + u16(at);
    }
    // A last mapping that runs past the end is caught here, and so are bytes left over after it.
    if (at != b.size()) return std::nullopt;
    return names;
}

}  // namespace

TEST(ClipList, SwidthAndAlternateCodeTravelAfterTheName) {
    BdfGlyphList list = sampleList();
    list.glyphs[0].swidth = 600;
    list.glyphs[1].alternate_code = 0x41;
    list.glyphs[1].name.clear();
    const std::vector<uint8_t> bytes = encode(list);
    // "A", NUL, record S of 2 bytes (600), NUL.
    const std::vector<uint8_t> field = {'A', 0, 'S', 2, 0x02, 0x58, 0};
    // Only the low byte of the name length is read, which is enough for a field of 7 bytes. The
    // length covers the records and the closing NUL, not just the name.
    EXPECT_EQ(bytes[20 + 7], field.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 36, bytes.begin() + 36 + 7), field);
    // No name, so a NUL at once, then record A of 4 bytes (65) and a NUL.
    const size_t second = 36 + 7 + 8 + 2;
    const std::vector<uint8_t> nameless = {0, 'A', 4, 0, 0, 0, 0x41, 0};
    EXPECT_EQ(bytes[second + 7], nameless.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + second + 16, bytes.begin() + second + 24),
              nameless);
    EXPECT_EQ(bytes.size(), bdfGlyphListEncodedSize(list).value());

    BdfGlyphList back = decode(bytes);
    expectSameList(list, back);
    EXPECT_EQ(back.glyphs[0].swidth, 600);
    // The defaults stand for absence: -1 for no alternate code and 0 for no SWIDTH. Each glyph
    // carries only one of the two, so a record that leaked into the other glyph would show.
    EXPECT_EQ(back.glyphs[0].alternate_code, -1);
    EXPECT_EQ(back.glyphs[1].alternate_code, 0x41);
    EXPECT_EQ(back.glyphs[1].swidth, 0);

    // A reader that knows no records still reads every glyph and its name.
    EXPECT_EQ(namesAsReadWithoutRecords(bytes), (std::vector<std::string>{"A", ""}));
    // What a writer without records sends (no SWIDTH, no alternate code) is
    // that format exactly, and arrives without both.
    const std::vector<uint8_t> plain = encode(sampleList());
    EXPECT_EQ(namesAsReadWithoutRecords(plain), (std::vector<std::string>{"A", "C"}));
    back = decode(plain);
    EXPECT_EQ(back.glyphs[0].swidth, 0);
    EXPECT_EQ(back.glyphs[1].alternate_code, -1);
}

TEST(ClipList, BytesAfterTheNameThatAreNoRecordsAreIgnored) {
    // The name field of the first glyph is rewritten to `field`; the
    // glyph's swidth and alternate code as decoded are compared.
    struct Case {
        const char* what;
        std::vector<uint8_t> field;
        uint16_t swidth;
        int32_t alternate;
        const char* name;
    };
    // Payloads are big-endian, so S with 1, 0 is 256. In the older name, 'b' reads as a tag and
    // 'c' as a length of 99, which runs past the field and ends the reading. A tag of 0 ends it
    // too, so the S record behind it has no effect.
    const std::vector<Case> cases = {
        {"records", {'A', 0, 'S', 2, 1, 0, 'A', 4, 0, 0, 1, 0, 0}, 256, 256, "A"},
        {"an unknown record is skipped", {'A', 0, 'Z', 3, 9, 9, 9, 'S', 2, 0, 7, 0}, 7, -1, "A"},
        {"a known tag of another length is skipped", {'A', 0, 'S', 3, 1, 2, 3, 0}, 0, -1, "A"},
        {"a negative alternate code is none",
         {'A', 0, 'A', 4, 0xFF, 0xFF, 0xFF, 0xFE, 0},
         0,
         -1,
         "A"},
        // An older writer sent a name with a NUL inside as it was.
        {"the rest of an older name", {'A', 0, 'b', 'c', 0}, 0, -1, "A"},
        {"a record running past the field", {'A', 0, 'S', 5, 1, 2, 0}, 0, -1, "A"},
        {"a tag 0", {'A', 0, 0, 0, 'S', 2, 0, 5, 0}, 0, -1, "A"},
        {"a lone tag", {'A', 0, 'S', 0}, 0, -1, "A"},
        {"only a NUL", {0}, 0, -1, ""},
    };
    const std::vector<uint8_t> good = encode(sampleList());
    const size_t name_at = 20 + 16;
    for (const Case& c : cases) {
        // The new bytes are the old header and first head, then the replacement field, then
        // everything after the old two-byte "A" and NUL. The name length sits before the
        // insertion, so it can be patched at its usual offset.
        std::vector<uint8_t> b(good.begin(), good.begin() + name_at);
        b.insert(b.end(), c.field.begin(), c.field.end());
        b.insert(b.end(), good.begin() + name_at + 2, good.end());
        put16(b, 20 + 6, uint32_t(c.field.size()));
        BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(b);
        ASSERT_TRUE(decoded) << c.what << ": " << decoded.error();
        const BdfGlyphList& back = decoded.value();
        EXPECT_EQ(back.glyphs[0].name, c.name) << c.what;
        EXPECT_EQ(back.glyphs[0].swidth, c.swidth) << c.what;
        EXPECT_EQ(back.glyphs[0].alternate_code, c.alternate) << c.what;
        // The second glyph has to be found intact, which shows that skipped bytes are still
        // counted in the length of the field.
        EXPECT_EQ(back.glyphs[1].name, "C") << c.what;
    }
    // A glyph that sends a code past the grid keeps no alternate code.
    BdfGlyphList wide = sampleList();
    wide.glyphs[0].wide_code = 0x10300;
    wide.glyphs[0].alternate_code = 5;
    BdfGlyphList decoded = decode(encode(wide));
    EXPECT_EQ(decoded.glyphs[0].wide_code, 0x10300);
    EXPECT_EQ(decoded.glyphs[0].alternate_code, -1);

    // A name and records together must fit the 16-bit length.
    BdfGlyphList list = sampleList();
    // The field needs 65530 for the name, 1 for its NUL, 4 for the S record and 1 for the closing
    // NUL: 65536, one too many. Dropping one letter makes it fit exactly.
    list.glyphs[0].name.assign(65530, 'n');
    list.glyphs[0].swidth = 1;
    EXPECT_FALSE(bdfGlyphListEncodedSize(list));
    list.glyphs[0].name.pop_back();
    BdfGlyphList back = decode(encode(list));
    EXPECT_EQ(back.glyphs[0].swidth, 1);
}
