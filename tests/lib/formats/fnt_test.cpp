// Windows FNT/FON reader: synthetic fonts for the format's corners, Wine's
// .fon files checked glyph by glyph against FreeType's Windows font driver,
// and truncated, random and mutated inputs.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "formats/fnt.h"
#include "load_bdf.h"
#include "test_files.h"

namespace {

// ---------------------------------------------------------------------------
// Builders for synthetic files

void put8(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Writing past the end first grows the buffer with zero bytes, so the builders below can set
    // header fields in whatever order suits them. The value is cut to its low eight bits without a
    // check.
    if (b.size() < at + 1) b.resize(at + 1);
    b[at] = static_cast<uint8_t>(v);
}
// Low byte first: 0x1234 is stored as 34 12. Bits above the sixteenth are dropped, and the buffer
// grows as needed because both bytes go through put8.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put8(b, at, v & 0xFF);
    put8(b, at + 1, (v >> 8) & 0xFF);
}
// The reading partner of put16. It has no bounds check and does not grow the buffer, so at + 1
// must already lie inside it.
uint32_t le(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
// Stored as two 16-bit halves, the low half at the lower offset.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The rows may be fewer than pixel_height or shorter than width; makeFnt leaves the rest as
// background and ignores text beyond the width.
struct SynthGlyph {
    uint16_t width;
    std::vector<std::string> rows;  // '#' ink, '.' background; pixel_height rows
};

// The defaults describe a font that loads whole once glyphs are added. Tests change one or two
// fields and take the others as given: ascent 13 of 16 rows leaves a descent of 3, and family 0x20
// is read as "Swiss".
struct SynthFont {
    uint16_t version = 0x0300;
    uint16_t point_size = 10;
    uint16_t vres = 96, hres = 96;
    uint16_t ascent = 13;
    uint16_t pixel_height = 16;
    uint8_t italic = 0;
    int16_t weight = 400;
    uint8_t charset = 0;
    uint8_t pitch_family = 0x20;
    // The maximum of 12 matches the widest glyph of sampleFont. SpacingOfBothVersions also relies
    // on it as the cell width when a fixed-pitch font has glyphs of unequal width.
    uint16_t avg_width = 7, max_width = 12;
    uint8_t first = 65;
    // An int rather than a byte, so that -1 stays free to mean "derive it". Setting it explicitly
    // lets a test contradict the glyph list, for example with a last code below the first.
    int last = -1;  // -1: first + glyphs - 1
    // Counted from the first character, not a code in itself: 0 with first = 65 makes the font's
    // default code 65.
    uint8_t default_char = 0;
    uint32_t flags = 0;  // version 0x0300
    std::string face = "Ms-Sans";
    std::vector<SynthGlyph> glyphs;
};

// A font with the glyph bitmaps in column strips, as Windows stores them.
std::vector<uint8_t> makeFnt(const SynthFont& s) {
    std::vector<uint8_t> b;
    const bool v3 = s.version == 0x0300;
    // The version 0x0300 header goes on past byte 118 with the flags word at 118 and further
    // fields left zero here, so its glyph table starts at 148.
    const size_t header = v3 ? 148 : 118;
    // An entry is a 16-bit width followed by the bitmap's offset, which has four bytes in version
    // 0x0300 and two in 0x0200.
    const size_t entry = v3 ? 6 : 4;
    // The table has one entry more than there are glyphs, left zero here. The bitmaps follow it:
    // three glyphs in version 0x0300 put the first bitmap at 148 + 6 * 4 = 172.
    b.resize(header + entry * (s.glyphs.size() + 1), 0);
    put16(b, 0, s.version);
    std::memcpy(&b[6], "synthetic", 9);
    put16(b, 68, s.point_size);
    put16(b, 70, s.vres);
    put16(b, 72, s.hres);
    put16(b, 74, s.ascent);
    put8(b, 80, s.italic);
    put16(b, 83, static_cast<uint16_t>(s.weight));
    put8(b, 85, s.charset);
    put16(b, 88, s.pixel_height);
    put8(b, 90, s.pitch_family);
    put16(b, 91, s.avg_width);
    put16(b, 93, s.max_width);
    put8(b, 95, s.first);
    // Three glyphs from 65 give 65 + 3 - 1 = 67. The byte is stored modulo 256, so first plus the
    // glyph count must stay within 256.
    put8(b, 96, s.last >= 0 ? s.last : s.first + int(s.glyphs.size()) - 1);
    put8(b, 97, s.default_char);
    if (v3) put32(b, 118, s.flags);
    for (size_t i = 0; i < s.glyphs.size(); ++i) {
        const auto& g = s.glyphs[i];
        size_t at = b.size();
        // A strip is eight pixels wide and pixel_height bytes tall. A 12-pixel glyph needs (12 +
        // 7) / 8 = 2 strips, 32 bytes at 16 rows; a glyph of width 0 takes no bytes.
        size_t strips = (g.width + 7) / 8;
        b.resize(at + strips * s.pixel_height, 0);
        // The bytes run down a strip before the next strip begins. In a 12x16 glyph, pixel 10 of
        // row 3 lands in byte (10 / 8) * 16 + 3 = 19 with mask 0x80 >> 2 = 0x20.
        for (size_t y = 0; y < s.pixel_height && y < g.rows.size(); ++y)
            for (size_t x = 0; x < g.width && x < g.rows[y].size(); ++x)
                if (g.rows[y][x] == '#') b[at + (x / 8) * s.pixel_height + y] |= 0x80 >> (x % 8);
        put16(b, header + entry * i, g.width);
        // Offsets count from the start of the font, not of the file around it. In version 0x0200
        // put16 keeps just 16 bits, so such a font has to stay below 64 KiB for its offsets to
        // hold.
        if (v3)
            put32(b, header + entry * i + 2, static_cast<uint32_t>(at));
        else
            put16(b, header + entry * i + 2, static_cast<uint32_t>(at));
    }
    // The face name goes behind the bitmaps, ended by a zero byte, and the header field at 105
    // points to it.
    size_t face_at = b.size();
    b.insert(b.end(), s.face.begin(), s.face.end());
    b.push_back(0);
    put32(b, 105, static_cast<uint32_t>(face_at));
    // The size field is filled in last because it covers the whole font, the face name and its
    // zero byte included.
    put32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// One type block of the resource table. Each element of data becomes a separate resource of that
// type; 0x8008 is the type the reader takes fonts from.
struct SynthResource {
    uint16_t type;
    std::vector<std::vector<uint8_t>> data;
};

// An MZ/NE executable whose resource table lists `resources` in order.
std::vector<uint8_t> makeNe(const std::vector<SynthResource>& resources, uint16_t shift = 4) {
    std::vector<uint8_t> b(128, 0);
    b[0] = 'M';
    b[1] = 'Z';
    // The 32-bit field at 60 of the MZ header says where the new header begins, here directly
    // behind the 64-byte MZ header.
    put32(b, 60, 64);
    b[64] = 'N';
    b[65] = 'E';
    // This offset counts from the NE header, not from the start of the file: 64 + 64 = 128.
    put16(b, 64 + 36, 64);  // resource table at 128
    size_t table = 128;
    // Two bytes for the shift and two for the closing zero type, then 8 per type block and 12 per
    // resource. One type with two resources takes 4 + 8 + 24 = 36 bytes, so the table ends at 164
    // and the data starts at the next multiple of 16, 176.
    size_t size = 2 + 2;
    for (const auto& r : resources) size += 8 + 12 * r.data.size();
    size_t unit = size_t(1) << shift;
    size_t data_at = ((table + size + unit - 1) / unit) * unit;
    b.resize(data_at, 0);
    put16(b, table, shift);
    size_t at = table + 2;
    for (const auto& r : resources) {
        put16(b, at, r.type);
        // Type and count fill four of the block header's eight bytes; the other four stay zero.
        put16(b, at + 2, static_cast<uint32_t>(r.data.size()));
        at += 8;
        for (const auto& d : r.data) {
            // A resource must start on a multiple of the unit, because its entry stores the offset
            // shifted right and the low bits would be lost.
            size_t where = ((b.size() + unit - 1) / unit) * unit;
            b.resize(where, 0);
            b.insert(b.end(), d.begin(), d.end());
            put16(b, at, static_cast<uint32_t>(where >> shift));
            // The length is rounded up to whole units: 244 bytes at shift 4 are stored as 16
            // units, or 256 bytes. For the last resource that reaches 12 bytes past the end of the
            // file, which the reader has to accept as padding.
            put16(b, at + 2, static_cast<uint32_t>((d.size() + unit - 1) >> shift));
            at += 12;
        }
    }
    // A type of zero ends the table; its two bytes are already counted in size.
    put16(b, at, 0);
    return b;
}

// A frame with the diagonal x == y inside it. The diagonal makes rows 1 to 10 of a 12-pixel box
// differ from one another, so swapped rows or strips show in a comparison.
SynthGlyph boxGlyph(uint16_t width, uint16_t height) {
    SynthGlyph g{width, {}};
    for (uint16_t y = 0; y < height; ++y) {
        std::string row(width, '.');
        for (uint16_t x = 0; x < width; ++x)
            if (y == 0 || y == height - 1 || x == 0 || x == width - 1 || x == y) row[x] = '#';
        g.rows.push_back(row);
    }
    return g;
}

// Turns a loaded bitmap, which is stored row by row, back into the '#' and '.' text of SynthGlyph.
// Tests can then compare it with the rows they started from, and a failure prints as a picture.
std::vector<std::string> glyphRows(const BdfGlyph& g) {
    std::vector<std::string> rows;
    uint32_t rb = bdfRowBytes(g.bbx.width, 1);
    for (uint32_t y = 0; y < g.bbx.height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < g.bbx.width; ++x)
            row += bdfGetPixel(g.bitmap.data(), rb, 1, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::string atom(BdfFont& f, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&f, name);
    return p ? p->value.atom : std::string("<none>");
}
// Cardinal properties are unsigned and kept in a different field from signed ones, so the format
// decides which is read. -999999 marks a property that the font lacks.
long number(BdfFont& f, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&f, name);
    if (!p) return -999999;
    return p->format == BDF_PROPERTY_CARDINAL ? long(p->value.card32) : long(p->value.int32);
}

// The EXPECT checks do not stop the test, so a refused file or font comes back as null and callers
// must assert the result before using it. The opened file is let go on return; the font is used
// without it.
BdfFontPtr loadOnly(const std::vector<uint8_t>& bytes, long index = 0) {
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    EXPECT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    if (!file) return nullptr;
    BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), index, nullptr, nullptr);
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    BdfFontPtr font = loaded.take();
    return font;
}

// Codes 65, 66 and 67 with widths 12, 5 and 8: one glyph of two strips, one with padding bits and
// one that fills its byte exactly.
SynthFont sampleFont() {
    SynthFont s;
    s.glyphs = {boxGlyph(12, 16), boxGlyph(5, 16), boxGlyph(8, 16)};
    return s;
}

std::vector<std::string> wineFonts() {
    std::vector<std::string> out;
    // With an error code given, a directory that does not exist yields no entries instead of an
    // exception, so the list is just empty on a system without these fonts.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/wine/fonts", ec))
        if (e.path().extension() == ".fon") out.push_back(e.path().string());
    // Directory order is unspecified; sorting keeps the order of tests and their messages the same
    // from run to run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------

TEST(FntOpen, BareVersion2FileHasOneFontAtOffsetZero) {
    SynthFont s = sampleFont();
    s.version = 0x0200;
    auto bytes = makeFnt(s);
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    EXPECT_EQ(bdfFntFontCount(file.get()), 1u);
    // A bare font has no resource table, so the font's offset is the start of the file itself.
    EXPECT_EQ(file->font_offsets, std::vector<uint32_t>{0});
    // Last minus first plus one: 67 - 65 + 1 = 3. The extra entry at the end of the glyph table is
    // not counted.
    EXPECT_EQ(bdfFntGlyphCount(file.get(), 0), 3);
    BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    BdfFontPtr font = loaded.take();
    ASSERT_EQ(font->glyphs_used(), 3u);
    EXPECT_EQ(glyphRows(font->glyphs[0]), boxGlyph(12, 16).rows);
    EXPECT_EQ(glyphRows(font->glyphs[1]), boxGlyph(5, 16).rows);
}

TEST(FntOpen, PathsAndRejectedFiles) {
    // A null path and an empty one get the same answer, before the file system is asked.
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path);
        EXPECT_FALSE(opened.ok());
        EXPECT_EQ(opened.error(), "no file name given");
    }
    BdfResult<BdfFntFilePtr> missing = bdfOpenFntFile("/nonexistent/font.fon");
    EXPECT_FALSE(missing.ok());
    // A file that cannot be opened reports the system's own text for the error, not a message
    // about the format.
    EXPECT_EQ(missing.error(), std::strerror(ENOENT));
    EXPECT_EQ(bdfFntFontCount(nullptr), 0u);

    // A PE executable: MZ whose new header is not NE.
    std::vector<uint8_t> pe(256, 0);
    pe[0] = 'M';
    pe[1] = 'Z';
    // The new header is put at 128, well inside the 256 bytes, so the refusal comes from the 'PE'
    // signature and not from a file that is too short.
    put32(pe, 60, 128);
    pe[128] = 'P';
    pe[129] = 'E';
    EXPECT_EQ(bdfOpenFntBytes(pe).error(), "not an NE executable");

    // An NE file without font resources.
    auto none = makeNe({{0x8002, {std::vector<uint8_t>(40, 7)}}});
    // The resource table is well formed and is walked to its end; the refusal comes from finding
    // no entry of type 0x8008.
    EXPECT_EQ(bdfOpenFntBytes(none).error(), "no font resources");
    // Version 0x0100 (vector fonts) and other content.
    SynthFont s = sampleFont();
    auto vector_font = makeFnt(s);
    put16(vector_font, 0, 0x0100);
    EXPECT_EQ(bdfOpenFntBytes(vector_font).error(), "not a Windows font file");
    // The length is judged before the contents: zeros would otherwise fail for their version
    // number with the message above.
    EXPECT_EQ(bdfOpenFntBytes(std::vector<uint8_t>(61, 0)).error(),
              "file too short for a Windows font");
}

// Opening a damaged file by its path says why it cannot be opened.
TEST(FntOpen, DamagedFileOnDiskSaysWhy) {
    auto bytes = makeNe({{0x8008, {makeFnt(sampleFont())}}});
    // makeNe puts the new header at 64, so the two low bytes of the field are enough here.
    const uint32_t ne = uint32_t(bytes[60]) | uint32_t(bytes[61]) << 8;
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        const char* reason;
    };
    // Each entry changes a copy of the same good file, 404 bytes long. An offset of 0xFFF0 counted
    // from the NE header lies far beyond that, and cutting at ne + 10 leaves 74 bytes: long enough
    // for a font file, but with the NE header broken off.
    const Damage damages[] = {
        {"resource table past the end", [&](std::vector<uint8_t>& b) { put16(b, ne + 36, 0xFFF0); },
         "resource table outside the file"},
        {"cut inside the resource table",
         [&](std::vector<uint8_t>& b) {
             // The field is relative to the NE header, so ne is added to get a file offset.
             // Keeping four bytes of the table leaves the shift and the first type, but cuts off
             // that type's count.
             const uint32_t table = ne + (uint32_t(b[ne + 36]) | uint32_t(b[ne + 37]) << 8);
             b.resize(table + 4);
         },
         "truncated resource table"},
        {"new header missing", [&](std::vector<uint8_t>& b) { b.resize(ne + 10); }, "no NE header"},
    };
    TempDir temp("fnt");
    for (const Damage& d : damages) {
        // A fresh copy for each case, so that one kind of damage does not add to the next.
        std::vector<uint8_t> damaged = bytes;
        d.apply(damaged);
        const std::string path = temp.file("damaged.fon");
        ASSERT_TRUE(writeBytes(path, damaged));
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path.c_str());
        EXPECT_FALSE(opened.ok()) << d.what;
        EXPECT_EQ(opened.error(), d.reason) << d.what;
    }
}

TEST(FntOpen, ResourceTableSkipsOtherTypesAndNonFonts) {
    SynthFont a = sampleFont(), b = sampleFont(), c = sampleFont();
    // The point sizes 10, 12 and 8 tell the fonts apart afterwards, as the rest of their contents
    // is the same.
    b.point_size = 12;
    c.point_size = 8;
    std::vector<uint8_t> bogus = makeFnt(c);
    put16(bogus, 0, 0x0100);  // a font resource that is not a bitmap font
    // To reach the fonts the reader has to step over the earlier blocks by their counts: 8 + 12
    // bytes for the font directory and 8 + 2 * 12 for the named type.
    auto ne = makeNe({
        {0x8007, {std::vector<uint8_t>(30, 1)}},                               // font directory
        {0x0040, {std::vector<uint8_t>(10, 2), std::vector<uint8_t>(10, 3)}},  // named type
        {0x8008, {makeFnt(a), bogus, makeFnt(b)}},
        {0x8008, {makeFnt(c)}},  // only the first font type entry counts
    });
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(ne);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    // Only a and b remain. The rejected resource between them leaves no hole in the numbering, so
    // b is font 1 although it is the third resource.
    ASSERT_EQ(bdfFntFontCount(file.get()), 2u);
    EXPECT_EQ(bdfFntFontName(file.get(), 0, false).value(), "Ms-Sans Medium 10pt");
    EXPECT_EQ(bdfFntFontName(file.get(), 1, false).value(), "Ms-Sans Medium 12pt");
    EXPECT_EQ(bdfFntFontName(file.get(), 2, false).error(), "no such font");
    // An index out of range gives -1 here, which cannot be mistaken for a font without glyphs,
    // whose count is 0.
    EXPECT_EQ(bdfFntGlyphCount(file.get(), 5), -1);
    EXPECT_EQ(bdfLoadFntFont(file.get(), 2, nullptr, nullptr).error(), "no such font");
    BdfResult<BdfFontPtr> font = bdfLoadFntFont(file.get(), 1, nullptr, nullptr);
    ASSERT_TRUE(font.ok()) << font.error();
    EXPECT_EQ(font.value()->point_size, 12);
}

// A FON cut short: fonts past its end are listed and say why they cannot
// be read; the one cut open is partial; a resource that only lacks the
// padding up to its alignment unit is whole.
TEST(FntOpen, FontsPastTheEndAreListedAndRefused) {
    SynthFont a = sampleFont(), b = sampleFont();
    b.point_size = 12;
    const auto whole = makeNe({{0x8008, {makeFnt(a), makeFnt(b)}}});
    // The first entry follows the 2-byte shift and the 8-byte type header, at 138, and the next
    // one 12 bytes later. Their offsets are in units of 16: the fonts start at 11 << 4 = 176 and
    // 27 << 4 = 432.
    const uint32_t first = uint32_t(le(whole, 128 + 2 + 8)) << 4;
    const uint32_t second = uint32_t(le(whole, 128 + 2 + 8 + 12)) << 4;
    // A font is 244 bytes, so the first ends at 420 and bytes 420 to 431 are padding. Cutting at
    // second - 4 = 428 therefore leaves the first font whole. second + 160 keeps the second's
    // 148-byte header and 12 bytes of its glyph table, enough to load something; second + 40 stops
    // inside the header, so nothing can be loaded.
    struct Case {
        const char* what;
        size_t size;
        bool first_partial;
        const char* second_says;  // "": loads complete
    } cases[] = {
        // makeNe stores no padding after the last resource.
        {"whole", whole.size(), false, ""},
        {"cut inside the second font's glyphs", second + 160, false, "partial"},
        {"cut before the second font", second - 4, false, "lies past the end of the file"},
        {"cut inside the first font's glyphs", first + 148 + 4 * 6 + 20, true,
         "lies past the end of the file"},
        {"cut inside the second font's header", second + 40, false,
         "font 1: the file ends inside its header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + c.size);
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
        // Opening succeeds for every cut here because the resource table is complete; what became
        // of a font is reported when that font is read.
        ASSERT_TRUE(opened.ok()) << opened.error();
        BdfFntFilePtr file = opened.take();
        ASSERT_EQ(bdfFntFontCount(file.get()), 2u);
        BdfResult<BdfFontPtr> first = bdfLoadFntFont(file.get(), 0, nullptr, nullptr);
        ASSERT_TRUE(first.ok()) << first.error();
        EXPECT_EQ(first.value()->partial, c.first_partial) << first.value()->messages;
        BdfResult<BdfFontPtr> font = bdfLoadFntFont(file.get(), 1, nullptr, nullptr);
        const std::string says = c.second_says;
        if (says.empty() || says == "partial") {
            ASSERT_TRUE(font.ok()) << font.error();
            // An empty text stands for a whole font and "partial" for one that loads with parts
            // lacking; both load, and the flag tells them apart.
            EXPECT_EQ(font.value()->partial, !says.empty()) << font.value()->messages;
        } else {
            ASSERT_FALSE(font.ok());
            EXPECT_NE(font.error().find(says), std::string::npos) << font.error();
            // The list gives the header's reason as well.
            BdfResult<std::string> name = bdfFntFontName(file.get(), 1, false);
            EXPECT_FALSE(name);
            // Listing, loading and reading the header must agree on why a font cannot be read, so
            // that the list shows a reason and not just a gap.
            EXPECT_EQ(name.error(), bdfFntReadHeader(file.get(), 1).error());
            EXPECT_NE(name.error().find(says), std::string::npos) << name.error();
        }
    }
    // The resource table gives the last font 64 more bytes than the file
    // holds: more than padding.
    auto longer = whole;
    // The second entry's length goes from 16 units to 20, so the table claims 320 bytes for a font
    // of 244. The rounding to units explains at most 15 surplus bytes, so the font counts as cut
    // although its own header and glyphs are complete.
    put16(longer, 128 + 2 + 8 + 12 + 2, le(longer, 128 + 2 + 8 + 12 + 2) + 4);
    auto font = loadOnly(longer, 1);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->partial);
    EXPECT_NE(font->messages.find("resource runs"), std::string::npos) << font->messages;
}

TEST(FntOpen, GzipCompressedFileOpens) {
    auto bytes = makeNe({{0x8008, {makeFnt(sampleFont())}}});
    TempDir temp("fnt");
    std::string path = temp.file("fnt_gzip_test.fon.gz");
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    // gzwrite returns the number of uncompressed bytes taken, which is why the result is compared
    // with the input's size.
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), int(bytes.size()));
    // Closing writes out what zlib still buffers; opened before this, the file would be
    // incomplete.
    gzclose(gz);
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path.c_str());
    EXPECT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    EXPECT_EQ(bdfFntFontCount(file.get()), 1u);
    // The close call takes the address of the pointer and leaves it null, so the handle cannot be
    // used afterwards by mistake.
    bdfCloseFntFile(&file);
    EXPECT_EQ(file, nullptr);
}

TEST(FntNames, ListTextAndFamily) {
    // The list text is the face name as stored, "Italic" if the font is slanted, the weight's name
    // and the size. An upright font gets no word for its slant.
    struct Case {
        int16_t weight;
        uint8_t italic;
        uint16_t points;
        const char* list;
    } cases[] = {
        {700, 0, 10, "Ms-Sans Bold 10pt"},
        {400, 1, 8, "Ms-Sans Italic Medium 8pt"},
        {900, 1, 24, "Ms-Sans Italic Black 24pt"},
    };
    for (const auto& c : cases) {
        SynthFont s = sampleFont();
        s.weight = c.weight;
        s.italic = c.italic;
        s.point_size = c.points;
        auto bytes = makeFnt(s);
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
        ASSERT_TRUE(opened.ok()) << opened.error();
        BdfFntFilePtr file = opened.take();
        EXPECT_EQ(bdfFntFontName(file.get(), 0, false).value(), c.list);
        // With true the call gives the family alone, its dash replaced by a blank, because a dash
        // separates the fields of an X font name. The list text above keeps the dash.
        EXPECT_EQ(bdfFntFontName(file.get(), 0, true).value(), "Ms Sans");
    }
}

TEST(FntNames, WeightAndCharsetTables) {
    // The steps lie just above the round hundreds: 100 is still "Thin" and 101 is "UltraLight",
    // 700 is "Bold" and 701 "UltraBold". A weight of 0 counts as unset and gives "Medium", while
    // the negative value gets the same name as those above 800.
    struct W {
        int16_t weight;
        const char* name;
    } weights[] = {{0, "Medium"},     {1, "Thin"},     {100, "Thin"},      {101, "UltraLight"},
                   {250, "Light"},    {301, "Medium"}, {400, "Medium"},    {500, "Medium"},
                   {600, "DemiBold"}, {700, "Bold"},   {701, "UltraBold"}, {800, "UltraBold"},
                   {801, "Black"},    {900, "Black"},  {-5, "Black"}};
    for (const auto& w : weights) EXPECT_STREQ(bdfFntWeightName(w.weight), w.name) << w.weight;

    struct C {
        uint8_t charset;
        const char* registry;
        int encoding;
    } sets[] = {{0, "ISO8859", 1},         {1, "WinDefault", 0}, {2, "Symbol", 0},
                {128, "JISX0208.1983", 0}, {204, "CP1251", 1},   {238, "CP1250", 1},
                {222, "CP874", 1},         {163, "CP1258", 1},   {255, "OEM", 0},
                {77, "Unknown", 0}};
    for (const auto& c : sets) {
        // Starts at a value that no case expects, so a call that leaves the output alone fails the
        // check.
        int encoding = -1;
        EXPECT_STREQ(bdfFntCharsetRegistry(c.charset, &encoding), c.registry);
        EXPECT_EQ(encoding, c.encoding);
    }
    // The family is in the high four bits; the pitch bits below them are ignored, as 0x21 and 0x31
    // show.
    EXPECT_STREQ(bdfFntFamilyStyle(0x21), "Swiss");
    EXPECT_STREQ(bdfFntFamilyStyle(0x31), "Modern");
    EXPECT_STREQ(bdfFntFamilyStyle(0x40), "Script");
    EXPECT_STREQ(bdfFntFamilyStyle(0x50), "Decorative");
    // A null pointer means there is no style name to write: 0x10 has none, and 0x0F has no family
    // bits at all.
    EXPECT_EQ(bdfFntFamilyStyle(0x10), nullptr);
    EXPECT_EQ(bdfFntFamilyStyle(0x0F), nullptr);
}

TEST(FntLoad, MetricsPropertiesAndName) {
    SynthFont s = sampleFont();
    s.weight = 700;
    s.charset = 1;
    auto font = loadOnly(makeFnt(s));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->bpp, 1);
    EXPECT_EQ(font->point_size, 10);
    EXPECT_EQ(font->resolution_x, 96u);
    EXPECT_EQ(font->resolution_y, 96u);
    EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
    // The header's default character counts from the first one: 65 + 0.
    EXPECT_EQ(font->default_code, 65);
    // The font box takes the greatest width and the cell height. Its lower edge is ascent minus
    // height, 13 - 16 = -3, and the descent is the 3 rows left below the baseline.
    EXPECT_EQ(font->bbx, (BdfBBX{12, 16, 0, -3, 13, 3}));
    EXPECT_EQ(font->logical_ascent, 13);
    EXPECT_EQ(font->logical_descent, 3);
    const BdfGlyph& g = font->glyphs[1];
    EXPECT_EQ(g.encoding, 66);
    EXPECT_EQ(g.dwidth, 5);
    EXPECT_EQ(g.bbx, (BdfBBX{5, 16, 0, -3, 13, 3}));
    // The scalable width is in thousandths of the point size: 5 pixels at 96 dpi and 10 points
    // give 72000 * 5 / 960 = 375.
    EXPECT_EQ(g.swidth, 72000 * 5 / (10 * 96));

    EXPECT_EQ(atom(*font, "FOUNDRY"), "Windows");
    // The face is stored as "Ms-Sans"; its dash has to go, or it would split the font name checked
    // below into one field too many.
    EXPECT_EQ(atom(*font, "FAMILY_NAME"), "Ms Sans");
    EXPECT_EQ(atom(*font, "WEIGHT_NAME"), "Bold");
    EXPECT_EQ(atom(*font, "SLANT"), "R");
    EXPECT_EQ(atom(*font, "SETWIDTH_NAME"), "Normal");
    EXPECT_EQ(atom(*font, "ADD_STYLE_NAME"), "Swiss");
    EXPECT_EQ(number(*font, "PIXEL_SIZE"), 13);  // 10 * 10 * 96 / 722.7 = 13.28
    // Points are given in tenths here, and AVERAGE_WIDTH below is in tenths of a pixel: 10 becomes
    // 100 and 7 becomes 70.
    EXPECT_EQ(number(*font, "POINT_SIZE"), 100);
    EXPECT_EQ(number(*font, "RESOLUTION_X"), 96);
    EXPECT_EQ(bdfGetFontProperty(font.get(), "RESOLUTION_Y")->format, BDF_PROPERTY_CARDINAL);
    EXPECT_EQ(number(*font, "FONT_ASCENT"), 13);
    EXPECT_EQ(number(*font, "FONT_DESCENT"), 3);
    EXPECT_EQ(number(*font, "AVERAGE_WIDTH"), 70);
    EXPECT_EQ(atom(*font, "SPACING"), "P");
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "WinDefault");
    EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), "0");
    // Kept as text although it looks like a number; the helper atom() above depends on that.
    EXPECT_EQ(bdfGetFontProperty(font.get(), "CHARSET_ENCODING")->format, BDF_PROPERTY_ATOM);
    EXPECT_EQ(font->name, "-Windows-Ms Sans-Bold-R-Normal-Swiss-13-100-96-96-P-70-WinDefault-0");
    EXPECT_EQ(font->comments, "Font converted from FNT/FON to BDF.\n");
    // This notice is present even after a complete load, so a caller must go by the partial flag
    // and not by whether the messages are empty.
    EXPECT_EQ(font->messages, "Font converted from FNT/FON to BDF.\n");
    EXPECT_EQ(font->modified, 1);
}

TEST(FntLoad, ColumnStripsBecomeRows) {
    // A 12-pixel glyph is two strips of 16 bytes: row 3 of the right strip
    // is byte 19 of the glyph's bitmap in the file.
    SynthFont s;
    s.glyphs = {SynthGlyph{12, std::vector<std::string>(16, std::string(12, '.'))}};
    auto bytes = makeFnt(s);
    // One glyph gives a table of two entries, so the bitmap starts at 148 + 12 = 160. The two
    // assertions below confirm this before bytes are patched by position.
    size_t bitmap_at = 148 + 6 * 2;
    ASSERT_EQ(bytes[148] | (bytes[149] << 8), 12);
    ASSERT_EQ(bytes[150] | (bytes[151] << 8), int(bitmap_at));
    bytes[bitmap_at + 19] = 0xA0;  // pixels 8 and 10 of row 3
    bytes[bitmap_at + 2] = 0x81;   // pixels 0 and 7 of row 2
    auto font = loadOnly(bytes);
    ASSERT_TRUE(font);
    const auto& g = font->glyphs[0];
    ASSERT_EQ(g.bitmap.size(), 32u);
    // In memory the same row sits elsewhere: rows are two bytes wide, so the right byte of row 3
    // is at 3 * 2 + 1 = 7, where the file had it at 19.
    EXPECT_EQ(g.bitmap[3 * 2 + 1], 0xA0);
    EXPECT_EQ(g.bitmap[2 * 2 + 0], 0x81);
    EXPECT_EQ(glyphRows(g)[3], "........#.#.");
}

TEST(FntLoad, PaddingBitsBeyondTheWidthAreCleared) {
    SynthFont s;
    s.glyphs = {SynthGlyph{5, std::vector<std::string>(16, "#####")}};
    auto bytes = makeFnt(s);
    size_t bitmap_at = 148 + 12;
    // The file's padding bits are set on purpose: three of each byte's eight bits lie beyond the
    // width of 5.
    for (int r = 0; r < 16; ++r) bytes[bitmap_at + r] = 0xFF;
    auto font = loadOnly(bytes);
    ASSERT_TRUE(font);
    // 0xF8 is the top five bits. Bitmaps are compared byte for byte elsewhere, so stray padding
    // bits would make equal glyphs look different.
    for (int r = 0; r < 16; ++r) EXPECT_EQ(font->glyphs[0].bitmap[r], 0xF8);
}

TEST(FntLoad, SpacingOfBothVersions) {
    struct Case {
        uint16_t version;
        uint32_t flags;
        std::vector<uint16_t> widths;
        int32_t spacing;
        uint16_t monowidth;
        const char* atom;
    } cases[] = {
        // 0x0200 has no flags word: equal widths make a character-cell font.
        {0x0200, 0, {8, 8, 8}, BDF_SPACING_CHARCELL, 8, "C"},
        {0x0200, 0, {8, 5, 8}, BDF_SPACING_PROPORTIONAL, 0, "P"},
        // 0x0300 says it in bit 0 of the flags; the cell is the glyphs'
        // common width, else the maximum width (12 here).
        {0x0300, 1, {8, 8, 8}, BDF_SPACING_CHARCELL, 8, "C"},
        {0x0300, 1, {8, 5, 8}, BDF_SPACING_CHARCELL, 12, "C"},
        {0x0300, 2, {8, 8, 8}, BDF_SPACING_PROPORTIONAL, 0, "P"},
    };
    for (const auto& c : cases) {
        SynthFont s;
        s.version = c.version;
        s.flags = c.flags;
        for (auto w : c.widths) s.glyphs.push_back(boxGlyph(w, 16));
        auto font = loadOnly(makeFnt(s));
        ASSERT_TRUE(font);
        EXPECT_EQ(font->spacing, c.spacing) << c.version;
        EXPECT_EQ(font->monowidth, c.monowidth) << c.version;
        EXPECT_EQ(atom(*font, "SPACING"), c.atom);
        // A monowidth of 0 marks a proportional font, whose box takes the header's maximum of 12
        // instead.
        EXPECT_EQ(font->bbx.width, c.monowidth ? c.monowidth : 12);
        std::vector<std::string> fields;
        size_t start = 0;
        // The name begins with a dash, so the first piece is empty and the fields count from 1:
        // foundry, family, weight and so on, with the spacing as number 11.
        for (size_t dash; (dash = font->name.find('-', start)) != std::string::npos;
             start = dash + 1)
            fields.push_back(font->name.substr(start, dash - start));
        // The loop stores a piece when it meets the dash after it, so the last one is added here.
        // Fourteen dashes make fifteen pieces.
        fields.push_back(font->name.substr(start));
        ASSERT_EQ(fields.size(), 15u) << font->name;
        EXPECT_EQ(fields[11], c.atom) << font->name;
    }
}

TEST(FntLoad, LastCharacterBelowFirstGivesAnEmptyPartialFont) {
    SynthFont s = sampleFont();
    s.first = 70;
    s.last = 65;
    auto bytes = makeFnt(s);
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    // Last minus first plus one would be 65 - 70 + 1 = -4; the count is held at 0, distinct from
    // the -1 of a bad index.
    EXPECT_EQ(bdfFntGlyphCount(file.get(), 0), 0);
    BdfResult<std::string> name = bdfFntFontName(file.get(), 0, false);
    ASSERT_TRUE(name) << name.error();
    EXPECT_FALSE(name.value().empty());  // still listed
    BdfResult<BdfFontPtr> font = bdfLoadFntFont(file.get(), 0, nullptr, nullptr);
    ASSERT_TRUE(font.ok()) << font.error();
    EXPECT_TRUE(font.value()->partial);
    EXPECT_EQ(font.value()->glyphs_used(), 0u);
    EXPECT_NE(font.value()->messages.find("last character 0x41 lies below the first 0x46"),
              std::string::npos)
        << font.value()->messages;
    EXPECT_EQ(atom(*font.value(), "FAMILY_NAME"), "Ms Sans");  // the header is still used
}

TEST(FntLoad, DamagedTablesGivePartialFonts) {
    SynthFont s = sampleFont();
    auto bytes = makeFnt(s);
    // Second glyph's bitmap offset beyond the end of the file: that glyph
    // is missing, not blank.
    put32(bytes, 148 + 6 + 2, 0x7FFFFFF0);
    auto font = loadOnly(bytes);
    ASSERT_TRUE(font);
    // The damaged entry is left out and the others keep their codes, 65 and 67, so a position in
    // the glyph list is not an offset from the first code in a partial font.
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].encoding, 65);
    EXPECT_EQ(font->glyphs[1].encoding, 67);
    EXPECT_TRUE(font->partial);
    EXPECT_NE(font->messages.find(
                  "The file ends before the bitmap of glyph 0x42: 1 of 3 glyphs missing."),
              std::string::npos)
        << font->messages;

    // A header claiming 256 glyphs in a file that holds a table for three.
    auto cut = makeFnt(s);
    put8(cut, 95, 0);
    put8(cut, 96, 255);
    // 167 bytes hold the header, three table entries and one byte of the fourth, but no bitmap.
    // The first three entries point past the end and the others cannot be read, so all 256 codes
    // count as missing.
    cut.resize(148 + 6 * 3 + 1);
    font = loadOnly(cut);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs_used(), 0u);
    EXPECT_TRUE(font->partial);
    EXPECT_NE(font->messages.find(
                  "The file ends before the bitmap of glyph 0x00: 256 of 256 glyphs missing."),
              std::string::npos)
        << font->messages;
}

TEST(FntLoad, ProgressReports) {
    struct Log {
        std::vector<BdfCallbackRecord> records;
    } log;
    // The record is stored by value, so later reports cannot alter what has been logged.
    auto callback = [](BdfCallbackRecord* r, void* data) {
        static_cast<Log*>(data)->records.push_back(*r);
    };
    auto bytes = makeFnt(sampleFont());
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    ASSERT_TRUE(bdfLoadFntFont(file.get(), 0, callback, &log).ok());
    // Three glyphs make five reports: the start at 0 of 3 and four more, the last of which reaches
    // 3 of 3.
    ASSERT_EQ(log.records.size(), 5u);
    EXPECT_EQ(log.records[0].reason, BDF_LOAD_START);
    EXPECT_EQ(log.records[0].current, 0);
    EXPECT_EQ(log.records[0].maximum, 3);
    EXPECT_EQ(log.records[1].reason, BDF_LOADING);
    EXPECT_EQ(log.records[3].current, 2);
    EXPECT_EQ(log.records[4].current, 3);
    EXPECT_EQ(log.records[4].maximum, 3);
}

// ---------------------------------------------------------------------------
// Real files against FreeType's Windows font driver.

namespace {

// Compares every font of `path` with FreeType, counting the glyphs compared.
void compareWithFreeType(FT_Library library, const std::string& path, long* compared) {
    // A failed ASSERT leaves this function but not the test that called it. The callers therefore
    // also check the number of glyphs compared, which stays low if a comparison stops early.
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path.c_str());
    ASSERT_TRUE(opened.ok()) << path << ": " << opened.error();
    BdfFntFilePtr file = opened.take();
    FT_Face probe = nullptr;
    // Index -1 asks FreeType just for the number of faces in the file, which has to be read before
    // the probe is released.
    ASSERT_EQ(FT_New_Face(library, path.c_str(), -1, &probe), 0) << path;
    const long faces = probe->num_faces;
    FT_Done_Face(probe);
    EXPECT_EQ(long(bdfFntFontCount(file.get())), faces) << path;

    // The loop is bounded by both counts because a difference between them is reported above
    // without stopping.
    for (long index = 0; index < faces && index < long(bdfFntFontCount(file.get())); ++index) {
        SCOPED_TRACE(path + " font " + std::to_string(index));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), index, &face), 0);
        FT_WinFNT_HeaderRec header;
        ASSERT_EQ(FT_Get_WinFNT_Header(face, &header), 0);
        BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), index, nullptr, nullptr);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        BdfFontPtr font = loaded.take();
        // The file object keeps one header, that of the font read last, so it is looked at after
        // loading this index. Being a reference, h would follow a later read of another font.
        const BdfFntHeader& h = file->header;
        EXPECT_EQ(h.version, header.version);
        EXPECT_EQ(h.pixel_height, header.pixel_height);
        EXPECT_EQ(h.ascent, header.ascent);
        EXPECT_EQ(h.first_char, header.first_char);
        EXPECT_EQ(h.last_char, header.last_char);
        EXPECT_EQ(h.point_size, header.nominal_point_size);
        EXPECT_EQ(h.weight, header.weight);
        EXPECT_EQ(h.charset, header.charset);
        EXPECT_EQ(font->point_size, header.nominal_point_size);
        EXPECT_EQ(font->resolution_x, header.horizontal_resolution);
        EXPECT_EQ(font->resolution_y, header.vertical_resolution);
        // FreeType hands over the raw field, which counts from the first character, so the sum is
        // the actual code.
        EXPECT_EQ(font->default_code, header.first_char + header.default_char);
        EXPECT_EQ(font->bbx.height, header.pixel_height);
        EXPECT_EQ(font->bbx.ascent, header.ascent);
        std::string family = bdfFntFontName(file.get(), index, true).take();
        std::string ft_family = face->family_name ? face->family_name : "";
        // FreeType returns the face name as stored, while the reader replaces dashes by blanks;
        // the same change is made here before comparing.
        std::replace(ft_family.begin(), ft_family.end(), '-', ' ');
        EXPECT_EQ(family, ft_family);
        EXPECT_EQ(atom(*font, "FAMILY_NAME"), ft_family);
        EXPECT_EQ(atom(*font, "SLANT"), (header.italic & 1) ? "I" : "R");

        // Glyph index 0 is FreeType's default glyph; 1.. are first..last.
        const long n = long(header.last_char) - header.first_char + 1;
        // One face glyph more than the range holds, because of the default glyph at index 0. It
        // also explains the i + 1 below.
        EXPECT_EQ(face->num_glyphs, n + 1);
        ASSERT_EQ(long(font->glyphs_used()), n);
        for (long i = 0; i < n; ++i) {
            const BdfGlyph& g = font->glyphs[i];
            ASSERT_EQ(g.encoding, header.first_char + i);
            FT_Error error = FT_Load_Glyph(face, FT_UInt(i + 1),
                                           FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
            if (error) {
                // FreeType refuses glyphs of width 0 (Wine's fonts have a
                // few); we keep them as empty glyphs.
                EXPECT_EQ(g.bbx.width, 0) << "code " << g.encoding << " FreeType error " << error;
                // No pixels means an empty bitmap, and the glyph is not counted as compared.
                EXPECT_TRUE(g.bitmap.empty());
                continue;
            }
            FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bm = slot->bitmap;
            ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
            // FreeType gives advances in 1/64 pixel: 320 >> 6 is 5 pixels.
            EXPECT_EQ(g.dwidth, slot->advance.x >> 6) << "code " << g.encoding;
            // Written files give every glyph of a cell font the monowidth.
            if (font->spacing != BDF_SPACING_PROPORTIONAL) {
                EXPECT_EQ(font->monowidth, slot->advance.x >> 6) << "code " << g.encoding;
            }
            EXPECT_EQ(g.bbx.width, bm.width) << "code " << g.encoding;
            EXPECT_EQ(g.bbx.height, bm.rows) << "code " << g.encoding;
            EXPECT_EQ(g.bbx.x_offset, slot->bitmap_left);
            EXPECT_EQ(g.bbx.ascent, slot->bitmap_top);
            uint32_t rb = bdfRowBytes(g.bbx.width, 1);
            int differ = 0;
            // Limited by both sizes because a mismatch reported above does not stop the
            // comparison, and neither bitmap may be read beyond its end.
            for (unsigned y = 0; y < bm.rows && y < g.bbx.height; ++y)
                for (unsigned x = 0; x < bm.width && x < g.bbx.width; ++x) {
                    // A row of FreeType's bitmap takes pitch bytes, with the leftmost pixel in the
                    // highest bit: x = 10 is bit 5 of byte 1.
                    int ft = (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1;
                    // Differences are counted instead of checked one by one, so a wrong glyph
                    // gives one failure and not one per pixel.
                    differ += ft != bdfGetPixel(g.bitmap.data(), rb, 1, x, y);
                }
            EXPECT_EQ(differ, 0) << "code " << g.encoding;
            ++*compared;
        }
        FT_Done_Face(face);
    }
}

}  // namespace

// Every font of Wine's files and the fixture reads whole: every glyph of
// its range, nothing partial, and the size its header states inside the
// file.
TEST(FntLoad, RealFontsReadComplete) {
    std::vector<std::string> paths = wineFonts();
    // The fixture keeps the list from being empty where Wine's fonts are not installed.
    paths.push_back(std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt");
    size_t fonts = 0;
    for (const auto& path : paths) {
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path.c_str());
        ASSERT_TRUE(opened.ok()) << path << ": " << opened.error();
        BdfFntFilePtr file = opened.take();
        for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i, ++fonts) {
            BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), i, nullptr, nullptr);
            ASSERT_TRUE(loaded.ok()) << path << " font " << i << ": " << loaded.error();
            const BdfFont& font = *loaded.value();
            EXPECT_FALSE(font.partial) << path << " font " << i << ": " << font.messages;
            EXPECT_EQ(long(font.glyphs_used()), bdfFntGlyphCount(file.get(), i)) << path;
            EXPECT_EQ(font.messages, "Font converted from FNT/FON to BDF.\n") << path;
            // The end reached while loading must be the font's offset plus the size in its header,
            // so no table or bitmap lies beyond the stated size.
            EXPECT_EQ(file->loaded_end, uint64_t(file->font_offsets[i]) + file->header.size)
                << path << " font " << i;
        }
    }
    EXPECT_GE(fonts, 1u);
}

TEST(FntFreeType, WineFontsMatchFreeTypeGlyphForGlyph) {
    auto paths = wineFonts();
    if (paths.empty()) GTEST_SKIP() << "fonts-wine is not installed (/usr/share/wine/fonts)";
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    long glyphs = 0;
    for (const auto& p : paths) compareWithFreeType(library, p, &glyphs);
    FT_Done_FreeType(library);
    // A lower bound so that the test cannot pass by comparing next to nothing.
    EXPECT_GT(glyphs, 1000);
}

TEST(FntFreeType, SharedFixtureMatchesFreeType) {
    std::string path = std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt";
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing";
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    long glyphs = 0;
    compareWithFreeType(library, path, &glyphs);
    EXPECT_GT(glyphs, 100);
    FT_Done_FreeType(library);
}

// No real version 0x0200 font is at hand, so one is made from the real
// 0x0300 fixture: the same header fields up to 118, 4-byte table entries and
// the same bitmaps.  FreeType reads both versions.
TEST(FntFreeType, Version2MadeFromRealFontMatchesFreeType) {
    std::string source = std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt";
    ASSERT_TRUE(std::filesystem::exists(source)) << source << " is missing";
    auto v3 = readInflated(source);
    ASSERT_GE(v3.size(), 148u);
    const unsigned first = v3[95], last = v3[96];
    const size_t n = last - first + 2;  // the table has one entry more than glyphs
    // The first 118 bytes are laid out alike in both versions; what follows them in 0x0300, the
    // flags included, is dropped.
    std::vector<uint8_t> v2(v3.begin(), v3.begin() + 118);
    put16(v2, 0, 0x0200);
    v2.resize(118 + 4 * n, 0);
    for (size_t i = 0; i < n; ++i) {
        size_t e = 148 + 6 * i;
        uint32_t width = v3[e] | (v3[e + 1] << 8);
        uint32_t offset = v3[e + 2] | (v3[e + 3] << 8) | (v3[e + 4] << 16) |
                          (uint32_t(v3[e + 5]) << 24);
        // Bytes per glyph are strips times the pixel height, which the header has at 88: 12 pixels
        // by 16 rows make 2 * 16 = 32.
        uint32_t size = ((width + 7) / 8) * (v3[88] | (v3[89] << 8));
        // Has to hold before the insert below, which would otherwise copy from beyond the end of
        // the source. It is checked for the extra last entry too.
        ASSERT_LE(size_t(offset) + size, v3.size());
        size_t at = v2.size();
        v2.insert(v2.end(), v3.begin() + offset, v3.begin() + offset + size);
        put16(v2, 118 + 4 * i, width);
        // Version 0x0200 has room for a 16-bit offset. A larger one would be cut here without
        // notice, which the check of the total size further down rules out.
        put16(v2, 118 + 4 * i + 2, static_cast<uint32_t>(at));
    }
    uint32_t face = v3[105] | (v3[106] << 8) | (v3[107] << 16) | (uint32_t(v3[108]) << 24);
    ASSERT_LT(face, v3.size());
    put32(v2, 105, static_cast<uint32_t>(v2.size()));
    // The name is copied up to its zero byte, or to the end of the file if it has none, and then
    // ended anew.
    for (size_t i = face; i < v3.size() && v3[i]; ++i) v2.push_back(v3[i]);
    v2.push_back(0);
    put32(v2, 2, static_cast<uint32_t>(v2.size()));
    // With the whole font below 65536 bytes, none of the 16-bit offsets written above can have
    // wrapped.
    ASSERT_LT(v2.size(), 65536u);

    TempDir temp("fnt");
    std::string path = temp.file("fnt_v2_test.fnt");
    ASSERT_TRUE(writeBytes(path, v2));
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    long glyphs = 0;
    compareWithFreeType(library, path, &glyphs);
    FT_Done_FreeType(library);
    EXPECT_GT(glyphs, 100);

    // The real font is proportional, which the version 0x0200 reading sees
    // from its widths.
    auto font = loadOnly(v2);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
}

// ---------------------------------------------------------------------------
// Damaged input: nothing may read outside the bytes, allocate by an
// unchecked field or hang.  (The sanitizer build checks the reads.)

namespace {

// Opens and loads everything the bytes claim to hold; returns the glyphs.
size_t exercise(const std::vector<uint8_t>& bytes) {
    // Input that cannot be opened leaves a null file and counts as no glyphs; the reason is of no
    // interest here. What matters is that the calls return and stay within the bytes.
    BdfFntFilePtr file = bdfOpenFntBytes(bytes).take();
    if (!file) return 0;
    size_t glyphs = 0;
    for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i) {
        (void)bdfFntFontName(file.get(), i, false);
        bdfFntGlyphCount(file.get(), i);
        // A font that is refused gives null and is passed over, so one bad font does not keep the
        // others from being tried.
        if (BdfFontPtr font = bdfLoadFntFont(file.get(), i, nullptr, nullptr).take()) {
            glyphs += font->glyphs_used();
            // A bitmap must have exactly the size its box implies, partial fonts included: 12x16
            // needs 2 * 16 = 32 bytes. Code that draws or writes glyphs works out positions from
            // the box.
            for (const auto& g : font->glyphs)
                EXPECT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
        }
    }
    return glyphs;
}

}  // namespace

TEST(FntDamaged, EveryPrefixOfRealFiles) {
    std::vector<std::string> paths = {std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt",
                                      "/usr/share/wine/fonts/jsmalle.fon"};
    int tried = 0;
    for (const auto& path : paths) {
        if (!std::filesystem::exists(path)) continue;
        auto bytes = readInflated(path);
        size_t full = exercise(bytes);
        EXPECT_GT(full, 0u) << path;
        // Starts at zero bytes, so the empty input is tried as well, and steps by one so that a
        // cut falls at every position of each structure.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + n);
            // Cutting bytes off may lose glyphs but must not add any, so the count of the whole
            // file is the upper limit.
            EXPECT_LE(exercise(prefix), full);
        }
        ++tried;
    }
    if (!tried) GTEST_SKIP() << "no real FNT/FON file found";
}

TEST(FntDamaged, RandomAndMutatedInput) {
    // The fixed seed makes the same inputs come up in each run, so a failure can be repeated.
    std::mt19937 rng(20261220);
    // Random bytes behind each kind of signature.
    for (int round = 0; round < 3000; ++round) {
        // From 62 bytes up, since shorter input is refused for its length before its fields are
        // looked at.
        std::vector<uint8_t> bytes(62 + rng() % 600);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        switch (round % 3) {
            case 0:
                put16(bytes, 0, 0x0200);
                break;
            case 1:
                put16(bytes, 0, 0x0300);
                break;
            default:
                bytes[0] = 'M';
                bytes[1] = 'Z';
                put32(bytes, 60, 64 + rng() % 32);
                // 0x454E stored low byte first is the signature 'N', 'E'. For the shortest inputs
                // put32 and put16 also grow the buffer, here to 66 bytes.
                put16(bytes, 64, 0x454E);
                break;
        }
        exercise(bytes);
    }
    // Mutated headers and resource tables of a real file and a synthetic one.
    std::vector<std::vector<uint8_t>> seeds = {
        makeNe({{0x8008, {makeFnt(sampleFont()), makeFnt(sampleFont())}}})};
    if (std::filesystem::exists("/usr/share/wine/fonts/jsmalle.fon"))
        seeds.push_back(readInflated("/usr/share/wine/fonts/jsmalle.fon"));
    for (const auto& seed : seeds) {
        for (int round = 0; round < 3000; ++round) {
            auto bytes = seed;
            int changes = 1 + rng() % 4;
            for (int c = 0; c < changes; ++c) {
                // Mostly the structures: the MZ/NE headers and resource
                // table, and the first font header.
                size_t at = rng() % std::min<size_t>(bytes.size(), 560);
                // About a third of the changes write 0xFF, which drives counts, sizes and offsets
                // to their extremes more often than random bytes would.
                bytes[at] = static_cast<uint8_t>(rng() % 3 == 0 ? 0xFF : rng());
            }
            exercise(bytes);
        }
    }
}

TEST(FntDamaged, HostileResourceTables) {
    auto font = makeFnt(sampleFont());
    // Huge counts, a huge shift, and a table that never ends.
    auto ne = makeNe({{0x8008, {font}}});
    auto huge_count = ne;
    // The count of the first type block. 65535 entries of 12 bytes would need 786420 bytes, far
    // more than the file has, so the block is not used.
    put16(huge_count, 128 + 2 + 2, 0xFFFF);
    EXPECT_EQ(exercise(huge_count), 0u);
    auto huge_shift = ne;
    // Shifting a 32-bit value by 40 is undefined in C++, so a shift count like this has to be
    // turned down before it is applied.
    put16(huge_shift, 128, 40);
    EXPECT_EQ(exercise(huge_shift), 0u);
    auto skip_all = ne;
    // A type other than fonts is skipped by its count; with 0xFFFF entries the skip leads beyond
    // the end of the file, where the walk must stop.
    put16(skip_all, 128 + 2, 0x8001);
    put16(skip_all, 128 + 4, 0xFFFF);
    EXPECT_EQ(exercise(skip_all), 0u);
    // No zero type ever ends this table. A block would take 8 + 12 * 0x1111 = 52436 bytes, so the
    // first step already leaves the 4096 bytes, and the end of the data has to end the search.
    std::vector<uint8_t> endless(4096, 0x11);  // type 0x1111, count 0x1111, forever
    endless[0] = 'M';
    endless[1] = 'Z';
    put32(endless, 60, 64);
    put16(endless, 64, 0x454E);
    put16(endless, 64 + 36, 64);
    EXPECT_EQ(exercise(endless), 0u);
    auto lfanew = ne;
    // Added in 32 bits, 0xFFFFFFF0 + 36 wraps round to 20, which would look like a valid position;
    // the offset must be compared with the file size without such a wrap.
    put32(lfanew, 60, 0xFFFFFFF0);
    EXPECT_EQ(exercise(lfanew), 0u);
    // A huge glyph: 65535 pixels wide, taller than any bitmap may be.
    SynthFont big = sampleFont();
    auto bytes = makeFnt(big);
    put16(bytes, 148, 0xFFFF);
    // At 65535 pixels a row takes 8192 bytes, so 200 rows would make 1638400 bytes. The glyph is
    // dropped with a message and the font still loads.
    put16(bytes, 88, 200);
    auto loaded = loadOnly(bytes);
    ASSERT_TRUE(loaded);
    EXPECT_NE(loaded->messages.find("too large"), std::string::npos);
    // The height belongs to the header and so to every glyph; at 40000 rows the font as a whole is
    // refused instead of single glyphs.
    put16(bytes, 88, 40000);
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    EXPECT_FALSE(bdfLoadFntFont(file.get(), 0, nullptr, nullptr).ok());
}

// ---------------------------------------------------------------------------
// Writing .fon files

namespace {

// The written file read back by our reader: its only font.
BdfFontPtr writtenAndRead(BdfFont& font, std::vector<std::string>* notes,
                          std::vector<uint8_t>* bytes = nullptr) {
    // The notes say what the writer had to change or leave out. They are separate from the error,
    // which is set when no file can be made.
    BdfResult<std::vector<uint8_t>> made = bdfMakeFonFile(font, notes);
    EXPECT_TRUE(made.ok()) << made.error();
    if (!made) return nullptr;
    if (bytes) *bytes = made.value();
    // A written file holds exactly one font, which lets loadOnly read it back at index 0.
    EXPECT_EQ(bdfFntScanBytes(made.value()), 1u);
    return loadOnly(made.value());
}

void expectSameGlyphs(const BdfFont& a, const BdfFont& b) {
    // The counts must agree before b is indexed with positions from a.
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        const BdfGlyph& x = a.glyphs[i];
        const BdfGlyph& y = b.glyphs[i];
        SCOPED_TRACE("code " + std::to_string(x.encoding));
        EXPECT_EQ(x.encoding, y.encoding);
        EXPECT_EQ(x.dwidth, y.dwidth);
        EXPECT_EQ(x.swidth, y.swidth);
        EXPECT_EQ(x.bbx, y.bbx);
        EXPECT_EQ(x.bitmap, y.bitmap);
    }
}

// The fields that survive writing and reading. The foundry and the set width are not listed but
// are covered where the test compares the full font names.
const char* const kKeptProperties[] = {
    "FAMILY_NAME",      "WEIGHT_NAME",      "SLANT",        "ADD_STYLE_NAME",
    "PIXEL_SIZE",       "POINT_SIZE",       "RESOLUTION_X", "RESOLUTION_Y",
    "FONT_ASCENT",      "FONT_DESCENT",     "SPACING",      "AVERAGE_WIDTH",
    "CHARSET_REGISTRY", "CHARSET_ENCODING",
};

}  // namespace

// Every font of Wine's files and the fixture, read, written and read back:
// the same glyphs, metrics, properties and header fields; the written file
// read by FreeType gives what our reader gives.
TEST(FntWrite, RealFontsWrittenBackReadTheSame) {
    std::vector<std::string> paths = wineFonts();
    paths.push_back(std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt");
    TempDir temp("fntwrite");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    long fonts = 0, compared = 0;
    for (const auto& path : paths) {
        BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(path.c_str());
        ASSERT_TRUE(opened.ok()) << path << ": " << opened.error();
        BdfFntFilePtr file = opened.take();
        for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i, ++fonts) {
            SCOPED_TRACE(path + " font " + std::to_string(i));
            BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), i, nullptr, nullptr);
            ASSERT_TRUE(loaded.ok()) << loaded.error();
            BdfFontPtr original = loaded.take();
            // Copied rather than referenced, because file->header is overwritten when the next
            // font of the file is read.
            const BdfFntHeader before = file->header;
            std::vector<std::string> notes;
            std::vector<uint8_t> bytes;
            BdfFontPtr back = writtenAndRead(*original, &notes, &bytes);
            ASSERT_TRUE(back);
            // A set the reader has no name for (Thai, in Wine's files)
            // comes back as the OEM set, and is said to.
            const bool unnamed = atom(*original, "CHARSET_REGISTRY") == "Unknown";
            if (unnamed) {
                ASSERT_EQ(notes.size(), 1u);
                EXPECT_EQ(notes[0],
                          "Windows has no character set for Unknown-0: written as the OEM set, "
                          "the codes as they are.");
                // The original is altered to what the writer is expected to produce, so the
                // comparisons below need no exception for such a font.
                bdfAddFontPropertyAtom(original.get(), "CHARSET_REGISTRY", "OEM");
                // Searched from the end, where the registry stands in the name, so a family that
                // contained the same word would be left alone. The 7 is the length of "Unknown".
                original->name.replace(original->name.rfind("Unknown"), 7, "OEM");
            } else {
                EXPECT_TRUE(notes.empty()) << notes.front();
            }
            EXPECT_FALSE(back->partial) << back->messages;
            expectSameGlyphs(*original, *back);
            EXPECT_EQ(back->point_size, original->point_size);
            EXPECT_EQ(back->resolution_x, original->resolution_x);
            EXPECT_EQ(back->resolution_y, original->resolution_y);
            EXPECT_EQ(back->default_code, original->default_code);
            EXPECT_EQ(back->spacing, original->spacing);
            EXPECT_EQ(back->monowidth, original->monowidth);
            EXPECT_EQ(back->bbx, original->bbx);
            EXPECT_EQ(back->name, original->name);
            for (const char* name : kKeptProperties) {
                EXPECT_EQ(atom(*back, name), atom(*original, name)) << name;
                EXPECT_EQ(number(*back, name), number(*original, name)) << name;
            }
            BdfResult<BdfFntFilePtr> again = bdfOpenFntBytes(bytes);
            ASSERT_TRUE(again.ok());
            // Reading the header is what fills the field used next; here no font has been loaded
            // from this second handle.
            ASSERT_TRUE(bdfFntReadHeader(again->get(), 0).ok());
            const BdfFntHeader& after = again.value()->header;
            EXPECT_EQ(after.version, 0x0300);
            EXPECT_EQ(after.charset, unnamed ? 255 : before.charset);
            EXPECT_EQ(after.italic & 1, before.italic & 1);
            // Compared by name because the font keeps the weight as a name, not as a number: 301
            // and 400 are both "Medium", so the original value cannot be recovered.
            EXPECT_STREQ(bdfFntWeightName(after.weight), bdfFntWeightName(before.weight));
            EXPECT_EQ(after.first_char, before.first_char);
            EXPECT_EQ(after.last_char, before.last_char);
            EXPECT_EQ(after.default_char, before.default_char);
            EXPECT_EQ(after.pixel_height, before.pixel_height);
            EXPECT_EQ(after.ascent, before.ascent);
            // A cell font keeps only its cell width, not the double width
            // that Wine's double-byte fonts state as their maximum.
            if (original->spacing == BDF_SPACING_PROPORTIONAL) {
                EXPECT_EQ(after.maximum_width, before.maximum_width);
            }
            EXPECT_EQ(after.average_width, before.average_width);
            EXPECT_EQ(after.flags & 1, before.flags & 1);
            // Checks just that a family with a style name still has one and that a family without
            // one does not gain it; the ADD_STYLE_NAME property above compares the name itself.
            EXPECT_EQ(bdfFntFamilyStyle(after.pitch_and_family) == nullptr,
                      bdfFntFamilyStyle(before.pitch_and_family) == nullptr);

            // Numbered by the running count of fonts, so each font of each source gets its own
            // file.
            const std::string written = temp.file("font" + std::to_string(fonts) + ".fon");
            ASSERT_TRUE(writeBytes(written, bytes));
            compareWithFreeType(library, written, &compared);
        }
    }
    FT_Done_FreeType(library);
    EXPECT_GE(fonts, 1);
    EXPECT_GT(compared, 100);
}

// A font of this program's own making: codes past 255, unencoded glyphs, a
// gap, ink outside the advance and offsets of every sign.
TEST(FntWrite, GlyphsPlacedInTheCellAndTheRestNoted) {
    // "A" has ink at columns 1 to 3 and rows -2 to 1, inside its advance of 6. "C" has six columns
    // of ink from -1 but an advance of 4, and rises to 11 rows above the baseline although
    // FONT_ASCENT says 8. The last two glyphs cannot be held by a Windows font at all.
    BdfFontPtr font = loadBdfText(R"(STARTFONT 2.1
FONT -Test-Boxy-Bold-I-Normal--10-100-75-75-P-60-ISO10646-1
SIZE 10 75 75
FONTBOUNDINGBOX 8 12 -1 -3
STARTPROPERTIES 7
FAMILY_NAME "Boxy"
WEIGHT_NAME "Bold"
SLANT "I"
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
FONT_ASCENT 8
FONT_DESCENT 2
ENDPROPERTIES
CHARS 5
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 6 0
BBX 3 4 1 -2
BITMAP
E0
A0
A0
E0
ENDCHAR
STARTCHAR C
ENCODING 67
SWIDTH 500 0
DWIDTH 4 0
BBX 6 2 -1 9
BITMAP
FC
84
ENDCHAR
STARTCHAR eacute
ENCODING 233
SWIDTH 500 0
DWIDTH 5 0
BBX 5 1 0 0
BITMAP
F8
ENDCHAR
STARTCHAR alpha
ENCODING 945
SWIDTH 500 0
DWIDTH 5 0
BBX 1 1 0 0
BITMAP
80
ENDCHAR
STARTCHAR extra
ENCODING -1
SWIDTH 500 0
DWIDTH 5 0
BBX 1 1 0 0
BITMAP
80
ENDCHAR
ENDFONT
)");
    ASSERT_TRUE(font);
    std::vector<std::string> notes;
    BdfFontPtr back = writtenAndRead(*font, &notes);
    ASSERT_TRUE(back);
    // The cell grows to the ink of "C" (rows 9..10 above the baseline).
    EXPECT_EQ(back->logical_ascent, 11);
    // The descent stays at the stated 2, since the lowest ink, that of "A", reaches no deeper. The
    // cell is therefore 11 + 2 = 13 rows.
    EXPECT_EQ(back->logical_descent, 2);
    // The codes 0 to 255 of ISO10646 are those of ISO8859-1, so the kept glyphs need no recoding
    // and no note about the set.
    EXPECT_EQ(atom(*back, "CHARSET_REGISTRY"), "ISO8859");
    EXPECT_EQ(atom(*back, "WEIGHT_NAME"), "Bold");
    EXPECT_EQ(atom(*back, "SLANT"), "I");
    EXPECT_EQ(atom(*back, "FAMILY_NAME"), "Boxy");
    EXPECT_EQ(atom(*back, "SPACING"), "P");
    // 65..233: every code between has a glyph, of width 0 where the font
    // had none.
    ASSERT_EQ(back->glyphs.size(), 233u - 65u + 1u);
    // Position 0 is code 65, the lowest that was kept, and a position is the code minus 65 from
    // here on.
    const BdfGlyph& a = back->glyphs[0];
    EXPECT_EQ(a.dwidth, 6);
    std::vector<std::string> rows_a(13, "......");
    // Row 11 is the first below the baseline. The box of "A" ends 2 above it, as -2 + 4 = 2, so
    // its top row is 11 - 2 = 9. The offset of 1 moves the ink one column to the right.
    rows_a[11 - 2] = ".###..";
    rows_a[11 - 1] = ".#.#..";
    rows_a[11 + 0] = ".#.#..";
    rows_a[11 + 1] = ".###..";
    EXPECT_EQ(glyphRows(a), rows_a);
    const BdfGlyph& c = back->glyphs[2];
    // As wide as the advance of 4, not as the six columns of the glyph's own box.
    std::vector<std::string> rows_c(13, "....");
    rows_c[0] = "####";  // ink left of 0 and from 4 on is lost
    // The byte 84 has ink in the first and last of six columns, at -1 and 4. Both lie outside the
    // advance, so nothing of this row is left.
    rows_c[1] = "....";
    EXPECT_EQ(glyphRows(c), rows_c);
    EXPECT_EQ(back->glyphs[1].dwidth, 0);
    EXPECT_EQ(back->glyphs.back().encoding, 233);
    // The lowest row above the baseline, where a box with offset 0 and height 1 sits.
    EXPECT_EQ(glyphRows(back->glyphs.back())[11 - 1], "#####");
    const std::vector<std::string> expected = {
        "1 glyphs with codes past 255 were left out: a Windows font holds codes 0 to 255.",
        "1 unencoded glyphs were left out.",
        "166 codes from 65 to 233 have no glyph: written as empty glyphs.",
        "1 glyphs have ink outside their advance width: that ink was left out.",
    };
    // Compared as a whole, so the wording, the order and the absence of further notes are fixed
    // too. The 166 empty codes are the 169 of the range less the three that have glyphs.
    EXPECT_EQ(notes, expected);
}

TEST(FntWrite, CharsetFromTheRegistry) {
    struct Case {
        const char* registry;
        const char* encoding;
        int charset;
        // True where Windows has no set for the registry: the font is still written, as the OEM
        // set 255, and one note says so. "cp1250" in small letters shows that case is ignored in
        // the lookup.
        bool noted;
    } cases[] = {
        {"ISO8859", "1", 0, false},  {"ISO10646", "1", 0, false}, {"CP1251", "1", 204, false},
        {"cp1250", "1", 238, false}, {"OEM", "0", 255, false},    {"Big5", "0", 136, false},
        {"KOI8", "R", 255, true},    {"ISO8859", "5", 255, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.registry) + "-" + k.encoding);
        std::string text = std::string(
                               "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\n"
                               "FONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 2\n"
                               "CHARSET_REGISTRY \"") +
                           k.registry + "\"\nCHARSET_ENCODING \"" + k.encoding +
                           "\"\nENDPROPERTIES\nCHARS 1\nSTARTCHAR a\nENCODING 97\n"
                           "SWIDTH 500 0\nDWIDTH 1 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n";
        BdfFontPtr font = loadBdfText(text);
        ASSERT_TRUE(font);
        std::vector<std::string> notes;
        std::vector<uint8_t> bytes;
        BdfFontPtr back = writtenAndRead(*font, &notes, &bytes);
        ASSERT_TRUE(back);
        BdfResult<BdfFntFilePtr> again = bdfOpenFntBytes(bytes);
        ASSERT_TRUE(bdfFntReadHeader(again->get(), 0).ok());
        // Read from the raw header, since a registry name alone would not show which number was
        // written.
        EXPECT_EQ(again.value()->header.charset, k.charset);
        EXPECT_EQ(notes.size(), k.noted ? 1u : 0u);
        // The codes are left as they are whichever set is chosen, even where the set is replaced
        // by OEM.
        EXPECT_EQ(back->glyphs.at(0).encoding, 97);
    }
}

// A font with nothing Windows can hold is refused before a byte is
// written; the table chooses the writer by the .fon extension.
TEST(FntWrite, RefusedFontAndTheFormatTable) {
    BdfFontPtr font = loadBdfText(
        "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\nFONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 1\nFONT_ASCENT 1\n"
        "ENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR a\nENCODING 300\nSWIDTH 500 0\nDWIDTH 1 0\nBBX 1 1 0 0\nBITMAP\n80\n"
        "ENDCHAR\nENDFONT\n");
    ASSERT_TRUE(font);
    // The loader has kept the glyph with code 300, so the refusal below is the writer's decision
    // and not the result of an empty font.
    ASSERT_EQ(font->glyphs.size(), 1u);
    // The extension is matched without regard to case.
    EXPECT_EQ(bdfFormatForOutput("out.FON"), &BDF_FORMAT_FNT);
    TempDir temp("fntwrite");
    const std::string path = temp.file("refused.fon");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::vector<std::string> notes;
    BdfStatus status = BDF_FORMAT_FNT.save(f, *font, BdfFormatOptions{}, nullptr, nullptr, &notes);
    // Closed before the file is read back, so that buffered output, if there were any, would be
    // seen by the check for an empty file.
    std::fclose(f);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(),
              "Unable to export as a Windows font: the font has no glyph with a code from 0 to "
              "255.");
    EXPECT_TRUE(readBytes(path).empty());

    // A cell the reader could not hold as one glyph.
    BdfFontPtr wide = loadBdfText(
        "STARTFONT 2.1\nFONT x\nSIZE 10 75 75\nFONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 1\nFONT_ASCENT 1\n"
        "ENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR a\nENCODING 97\nSWIDTH 500 0\nDWIDTH 1 0\nBBX 1 1 0 0\nBITMAP\n80\n"
        "ENDCHAR\nENDFONT\n");
    ASSERT_TRUE(wide);
    // Set directly on the loaded font because only the cell matters: its width is the advance and
    // its height is ascent plus descent, 2000 by 300. At 250 bytes a row that is 75000 bytes for
    // one glyph.
    wide->glyphs.at(0).dwidth = 2000;
    wide->logical_ascent = 300;
    wide->logical_descent = 0;
    BdfResult<std::vector<uint8_t>> made = bdfMakeFonFile(*wide, &notes);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error(),
              "glyph 97 would have a cell of 2000x300 pixels, more than a glyph can hold");
}
