// OpenType/TrueType import, checked against FreeType's own monochrome
// rendering of Debian's font files (DejaVu, WenQuanYi Micro Hei, Terminus,
// URW base35, the Wine fonts), plus damaged and hostile inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <tuple>

#include "core/properties.h"
#include "formats/otf.h"
#include "test_files.h"

#include FT_TRUETYPE_TABLES_H

namespace {

// Tests import an installed font through bdfLoadOtfFont and compare the result with what FreeType
// renders from a second face opened on the same bytes. The fonts differ in what they offer:
// outlines or bitmaps only, one face or a collection, with or without a Microsoft Unicode map or a
// horizontal header. Both faces must use the same size, load flags and character map, or the pixel
// comparison means nothing. Later tests patch bytes of DejaVu Sans in memory to reach the error
// paths.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kDejaVuBoldOblique[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
const char kDejaVuExtraLight[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kTerminus[] = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const char kMarlett[] = "/usr/share/wine/fonts/marlett.ttf";
const char kUnifontJp[] = "/usr/share/fonts/opentype/unifont/unifont_jp.otf";
const char kType1[] = "/usr/share/fonts/type1/urw-base35/C059-Roman.t1";
const char kFreeSans[] = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";

// GTEST_SKIP returns from the enclosing function, so this has to stand directly in a test body;
// inside a helper it would leave only the helper. An unreadable file and an empty one both count
// as not installed. The do/while makes the macro a single statement.
#define REQUIRE_FILE(path)                                                          \
    do {                                                                            \
        if (readBytes(path).empty()) GTEST_SKIP() << (path) << " is not installed"; \
    } while (0)

// Both axes get the same resolution. The flags land in otf_flags, which expectSameAsFreeType also
// hands to the reference rendering, so the two sides load glyphs alike.
BdfOptions sizeOptions(int points, int resolution, int32_t flags = 0) {
    BdfOptions o = bdfDefaultOptions();
    o.point_size = points;
    o.resolution_x = o.resolution_y = resolution;
    o.otf_flags = flags;
    return o;
}

// One glyph as absolute ink pixels (x right of the origin, y up from the
// baseline, the pixel's top edge) plus its advance.
struct Ink {
    // Whole pixels, already reduced from FreeType's fixed point.
    long advance = 0;
    // A set of coordinates makes two bitmaps comparable even when their row padding or surrounding
    // blank margins differ.
    std::set<std::pair<int, int>> pixels;
    int empty_left = 0, empty_top = 0;  // the bitmap origin of an inkless glyph
};

// FreeType's own monochrome rendering of a glyph, read pixel by pixel.
bool renderReference(FT_Face face, FT_UInt index, FT_Int32 flags, Ink* ink) {
    // A nonzero return is a FreeType error; the caller then expects the import to have left the
    // glyph out too. The mono target selects hinting meant for 1-bit output as well as the 1-bit
    // renderer.
    if (FT_Load_Glyph(face, index, flags | FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    // The bit test below only fits 1-bit rows. An empty bitmap passes whatever its mode, since no
    // pixel is read from it.
    if (b.rows && b.width && b.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    // Advances are in 1/64 pixel: 448 >> 6 gives 7, and a fraction is dropped.
    ink->advance = slot->advance.x >> 6;
    ink->empty_left = slot->bitmap_left;
    ink->empty_top = slot->bitmap_top;
    // Rows run downwards from bitmap_top, hence the subtraction for y. The leftmost pixel is the
    // highest bit of a byte: x = 10 is in byte 1 under mask 0x80 >> 2 = 0x20.
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x)
            if (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8)))
                ink->pixels.insert({slot->bitmap_left + static_cast<int>(x),
                                    slot->bitmap_top - static_cast<int>(y)});
    return true;
}

// Unpacks an imported glyph into the same coordinates as renderReference: x_offset plays the part
// of bitmap_left and ascent that of bitmap_top. The empty_left and empty_top fields stay 0,
// because an inkless glyph is checked through its box instead.
Ink inkOf(const BdfGlyph& g) {
    Ink ink;
    ink.advance = g.dwidth;
    // Must be the row length the import packed with; a different one would shear every row after
    // the first.
    uint32_t row = bdfRowBytes(g.bbx.width, 1);
    for (int y = 0; y < g.bbx.height; ++y)
        for (int x = 0; x < g.bbx.width; ++x)
            if (bdfGetPixel(g.bitmap.data(), row, 1, x, y))
                ink.pixels.insert({g.bbx.x_offset + x, g.bbx.ascent - y});
    return ink;
}

// Compares every glyph of `font` with FreeType's rendering of the same face
// through the same map, and checks each glyph's box and widths.
void expectSameAsFreeType(FT_Face face, const BdfFont& font, const BdfOptions& o,
                          bool glyph_index_mode) {
    // Has to come before any glyph is loaded. The size is in 1/64 point, so 12 points are passed
    // as 768, and the width of 0 means the same as the height. A failing ASSERT here only leaves
    // this helper, not the calling test.
    ASSERT_EQ(FT_Set_Char_Size(face, 0, o.point_size * 64, o.resolution_x, o.resolution_y), 0);
    // The cursor next moves through font.glyphs in step with the codes, so this also checks that
    // the glyphs are in ascending code order without gaps or duplicates.
    size_t next = 0, mismatches = 0;
    // Both modes end at code 0xFFFE at the latest: a face with 70000 glyphs is walked up to index
    // min(70000, 65535) - 1 = 65534.
    long last = glyph_index_mode ? std::min<long>(face->num_glyphs, 65535) - 1 : 0xFFFE;
    for (long code = 0; code <= last; ++code) {
        // The lookup goes through whichever map the caller has selected on the face. In
        // glyph-index mode the code is the index and no map is consulted.
        FT_UInt index = glyph_index_mode ? code : FT_Get_Char_Index(face, code);
        // Index 0 is the missing glyph, which is also FreeType's answer for an unmapped code.
        // Neither may use up an entry of font.glyphs.
        if (index == 0) continue;
        Ink want;
        if (!renderReference(face, index, o.otf_flags, &want)) continue;
        // An ASSERT rather than an EXPECT, because the next line would read past the end of the
        // vector.
        ASSERT_LT(next, font.glyphs.size()) << "code " << code << " missing";
        const BdfGlyph& g = font.glyphs[next++];
        // Once one code is out of step all later ones would be too, so the walk stops at the
        // first.
        ASSERT_EQ(g.encoding, code);
        Ink got = inkOf(g);
        EXPECT_EQ(g.dwidth, want.advance) << "code " << code;
        // Scalable width in thousandths of the point size, truncated: an advance of 4 at 12 points
        // and 75 dpi gives 4 * 72000 / 900 = 320.
        EXPECT_EQ(g.swidth, static_cast<long>(g.dwidth) * 72000 / (o.point_size * o.resolution_y))
            << "code " << code;
        // The count goes up only when the pixels differ, and the first four differences get a
        // message of their own. The total is checked after the loop, so the later ones still fail
        // the test without flooding the log.
        if (got.pixels != want.pixels && ++mismatches < 5)
            ADD_FAILURE() << "code " << code << ": pixels differ";
        // The box is exactly the ink box, and its derived fields agree.
        EXPECT_EQ(g.bbx.ascent, g.bbx.height + g.bbx.y_offset);
        // y_offset is the bottom of the box relative to the baseline: height 9 with y_offset -2
        // has ascent 7 and descent 2.
        EXPECT_EQ(g.bbx.descent, -g.bbx.y_offset);
        EXPECT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
        // Without ink there is no box to measure, so the expected box is 0 by 0 at the bitmap
        // origin FreeType reported.
        if (want.pixels.empty()) {
            EXPECT_EQ(g.bbx.width, 0);
            EXPECT_EQ(g.bbx.height, 0);
            EXPECT_EQ(g.bbx.x_offset, want.empty_left);
            EXPECT_EQ(g.bbx.y_offset, want.empty_top);
            EXPECT_TRUE(g.bitmap.empty());
        } else {
            // Starting from inverted extremes lets the first pixel set all four values, whatever
            // its sign.
            int min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX, max_y = INT32_MIN;
            for (auto [x, y] : want.pixels) {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
            EXPECT_EQ(g.bbx.x_offset, min_x) << "code " << code;
            // Both extremes are inked columns, hence the + 1: ink from column 1 to column 6 is 6
            // wide.
            EXPECT_EQ(g.bbx.width, max_x - min_x + 1) << "code " << code;
            EXPECT_EQ(g.bbx.ascent, max_y) << "code " << code;
            EXPECT_EQ(g.bbx.height, max_y - min_y + 1) << "code " << code;
        }
    }
    // The loop only notices glyphs that are missing or out of order; leftovers behind the last
    // expected code show up here.
    EXPECT_EQ(next, font.glyphs.size()) << "extra glyphs";
    EXPECT_EQ(mismatches, 0u);
}

// The order of the members matters. They are destroyed from last to first, so the face goes before
// the bytes it was opened from and before its library.
struct Opened {
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    std::vector<uint8_t> bytes;
    BdfFtFacePtr face;
    // A failed open is not reported here; it leaves face null, which is what the ASSERT_TRUE
    // checks on it look for.
    explicit Opened(const char* path, long index = 0) : bytes(readBytes(path)) {
        face = bdfOtfOpenMemoryFace(library.get(), bytes, index).take();
    }
    // A second, independent face for the reference rendering.
    BdfFtFacePtr reference(long index = 0) {
        // A FreeType face carries its current size, selected map and glyph slot. Rendering the
        // reference on the imported face would inherit that state from the import and could hide a
        // wrong setting.
        return bdfOtfOpenMemoryFace(library.get(), bytes, index).take();
    }
};

const BdfProperty* prop(BdfFont& font, const char* name) { return bdfGetFontProperty(&font, name); }
std::string atom(BdfFont& font, const char* name) {
    const BdfProperty* p = prop(font, name);
    // The placeholder turns an absent property into a readable mismatch instead of a null
    // dereference.
    return p ? p->value.atom : "<missing>";
}
long integer(BdfFont& font, const char* name) {
    const BdfProperty* p = prop(font, name);
    // A value no property here is expected to have, so an absent one fails the comparison.
    if (!p) return -999999;
    // Cardinals and integers sit in different value fields, so the format decides which to read.
    return p->format == BDF_PROPERTY_CARDINAL ? static_cast<long>(p->value.card32) : p->value.int32;
}

}  // namespace

TEST(OtfNames, PlatformAndEncodingTables) {
    // The rows sit on the edges of the tables: the last known encoding beside the first unknown
    // one (1/32 and 1/33, 2/2 and 2/3), negative numbers and unknown platforms. Platform 0 gives
    // the same encoding name for 0 and for 99.
    struct Case {
        int platform, encoding;
        const char* platform_name;
        const char* encoding_name;
    } cases[] = {
        {0, 0, "Apple Unicode", "ISO10646"},
        {0, 99, "Apple Unicode", "ISO10646"},
        {1, 0, "Macintosh", "MacRoman"},
        {1, 8, "Macintosh", "MacRSymbol"},
        {1, 32, "Macintosh", "MacUninterp"},
        {1, 33, "Macintosh", "Unknown"},
        {2, 0, "ISO", "ASCII"},
        {2, 2, "ISO", "ISO8859-1"},
        {2, 3, "ISO", "Unknown"},
        {3, 0, "Microsoft", "Symbol"},
        {3, 1, "Microsoft", "ISO10646"},
        {3, 6, "Microsoft", "KSC5601.1992"},
        {3, 7, "Microsoft", "Unknown"},
        {3, 10, "Microsoft", "Unknown"},
        {3, -1, "Microsoft", "Unknown"},
        {4, 0, "Unknown", "Unknown"},
        {-1, -1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(bdfOtfPlatformName(c.platform), c.platform_name) << c.platform;
        EXPECT_STREQ(bdfOtfEncodingName(c.platform, c.encoding), c.encoding_name)
            << c.platform << "/" << c.encoding;
    }
}

TEST(OtfNames, NameTableLookups) {
    REQUIRE_FILE(kDejaVu);
    Opened dejavu(kDejaVu);
    ASSERT_TRUE(dejavu.face);
    std::string text;
    // The return value is the length of the text: "DejaVu Sans" has 11 characters.
    EXPECT_EQ(bdfOtfName(dejavu.face.get(), BDF_OTF_NAME_FULL, 0, &text), 11);
    EXPECT_EQ(text, "DejaVu Sans");
    EXPECT_EQ(bdfOtfName(dejavu.face.get(), BDF_OTF_NAME_POSTSCRIPT, 0, &text), 10);
    EXPECT_EQ(text, "DejaVuSans");
    // The notice has line breaks in the file; none may reach a property.
    ASSERT_GT(bdfOtfName(dejavu.face.get(), BDF_OTF_NAME_NOTICE, 0, &text), 0);
    EXPECT_NE(text.find("Bitstream"), std::string::npos);
    // The explicit length of 3 keeps the NUL in the search set; built from the literal alone, the
    // string would end before it.
    EXPECT_EQ(text.find_first_of(std::string("\n\r\0", 3)), std::string::npos);
    // An unknown name number returns 0 and also clears the notice left in text by the previous
    // call.
    EXPECT_EQ(bdfOtfName(dejavu.face.get(), 9999, 0, &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(bdfOtfName(nullptr, BDF_OTF_NAME_FULL, 0, &text), 0);

    // The DejaVu checks above have already run by now, but without this second font the test still
    // ends as skipped.
    REQUIRE_FILE(kUnifontJp);
    Opened jp(kUnifontJp);
    ASSERT_TRUE(jp.face);
    EXPECT_GT(bdfOtfName(jp.face.get(), BDF_OTF_NAME_FAMILY, 0, &text), 0);
    EXPECT_EQ(text, "Unifont-JP");
    // The third argument decides what happens to hyphens: 0 keeps "Unifont-JP", 1 turns it into
    // "Unifont JP". Hyphens separate the fields of an X font name, so a family name in one must
    // not contain any.
    EXPECT_GT(bdfOtfName(jp.face.get(), BDF_OTF_NAME_FAMILY, 1, &text), 0);
    EXPECT_EQ(text, "Unifont JP");
}

// DejaVu Sans at 12 points and 75 dpi: every glyph as FreeType renders it,
// and the font-level metrics and properties of the import.
TEST(OtfImport, DejaVuSansMatchesFreeTypeWithProperties) {
    REQUIRE_FILE(kDejaVu);
    Opened in(kDejaVu);
    ASSERT_TRUE(in.face);
    // 12 points at 75 dpi are 12 * 75 / 72 = 12.5 pixels per em, a size that is not whole and so
    // exercises the rounding.
    BdfOptions o = sizeOptions(12, 75);
    std::vector<BdfCallbackRecord> reports;
    // The callback captures nothing and reaches the vector through the data pointer. Each record
    // is copied, as the pointer is only used during the call.
    auto record = [](BdfCallbackRecord* r, void* data) {
        static_cast<std::vector<BdfCallbackRecord>*>(data)->push_back(*r);
    };
    BdfFontPtr font;
    std::string error;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), 3, 1, &o, record, &reports);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    ASSERT_TRUE(font);

    BdfFtFacePtr ref = in.reference();
    // Only establishes that the face has a Unicode map at all; the loop below then picks the exact
    // one.
    ASSERT_EQ(FT_Select_Charmap(ref.get(), FT_ENCODING_UNICODE), 0);
    // FreeType prefers the 32-bit map; the import uses the (3,1) map.
    for (FT_Int i = 0; i < ref->num_charmaps; ++i)
        if (ref->charmaps[i]->platform_id == 3 && ref->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(ref.get(), ref->charmaps[i]);
    expectSameAsFreeType(ref.get(), *font, o, false);

    // Codes above 0xFFFE and glyph 0 never become glyphs; the space glyph
    // has no ink and its advance.
    EXPECT_LE(font->glyphs.back().encoding, 0xFFFE);
    BdfGlyph* space = bdfFindGlyph(font.get(), 0x20, false);
    // The encoding is compared as well, so a glyph found for some other code does not pass.
    ASSERT_TRUE(space && space->encoding == 0x20);
    EXPECT_EQ(space->bbx.width, 0);
    EXPECT_EQ(space->bbx.height, 0);
    EXPECT_TRUE(space->bitmap.empty());
    EXPECT_EQ(space->dwidth, 4);
    // A 7-pixel advance at 12 points and 75 dpi gives SWIDTH 560.
    bool seen_seven = false;
    for (const BdfGlyph& g : font->glyphs)
        if (g.dwidth == 7) {
            EXPECT_EQ(g.swidth, 560);
            seen_seven = true;
        }
    // Without this flag the loop would pass when no glyph has that advance.
    EXPECT_TRUE(seen_seven);

    // Font box: the union of the glyph boxes.
    int asc = 0, desc = 0, left = 32767, right = 0;
    // Sums ink widths, not advances, since AVERAGE_WIDTH is derived from the boxes.
    long ink_sum = 0;
    for (const BdfGlyph& g : font->glyphs) {
        // Ascent, descent and right edge start from 0, so they cannot turn negative even if all
        // glyphs lie on one side of the baseline or origin.
        asc = std::max<int>(asc, g.bbx.ascent);
        desc = std::max<int>(desc, g.bbx.descent);
        left = std::min<int>(left, g.bbx.x_offset);
        right = std::max<int>(right, g.bbx.x_offset + g.bbx.width);
        ink_sum += g.bbx.width;
    }
    // The distance between the outermost edges, which can exceed the widest single glyph: boxes
    // from -2 to 5 and from 0 to 9 give 11.
    EXPECT_EQ(font->bbx.width, right - left);
    EXPECT_EQ(font->bbx.height, asc + desc);
    EXPECT_EQ(font->bbx.x_offset, left);
    EXPECT_EQ(font->bbx.y_offset, -desc);
    EXPECT_EQ(font->bbx.ascent, asc);
    EXPECT_EQ(font->bbx.descent, desc);
    EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
    EXPECT_EQ(font->bpp, 1);
    EXPECT_EQ(font->default_code, -1);
    EXPECT_EQ(font->point_size, 12);
    EXPECT_EQ(font->resolution_x, 75u);
    EXPECT_EQ(font->resolution_y, 75u);

    // Logical ascent and descent from the horizontal header.
    auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(ref.get(), FT_SFNT_HHEA));
    ASSERT_TRUE(hhea);
    // The size on ref was set inside expectSameAsFreeType, so these metrics are only meaningful
    // after that call.
    long ppem = ref->size->metrics.y_ppem, upem = ref->units_per_EM;
    EXPECT_EQ(font->logical_ascent, hhea->Ascender * ppem / upem);
    // The division truncates towards zero before the sign is turned: a quotient of -3.1 becomes -3
    // and then a descent of 3, where rounding down would give 4.
    EXPECT_EQ(font->logical_descent, -(hhea->Descender * ppem / upem));

    // Properties, in the order the import adds them.
    std::vector<std::string> names;
    // The whole list is compared, so an added, dropped or moved property fails the test.
    for (const BdfProperty& p : font->props) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "POINT_SIZE", "PIXEL_SIZE", "RESOLUTION_X", "RESOLUTION_Y", "FONT_ASCENT",
                         "FONT_DESCENT", "AVERAGE_WIDTH", "SPACING", "FOUNDRY", "FAMILY_NAME",
                         "CHARSET_REGISTRY", "CHARSET_ENCODING", "WEIGHT_NAME", "SLANT",
                         "SETWIDTH_NAME", "COPYRIGHT", "_TTF_PSNAME"}));
    // Tenths of a point. PIXEL_SIZE follows from it as 120 * 75 / 722.7 = 12.45, rounded to 12.
    EXPECT_EQ(integer(*font, "POINT_SIZE"), 120);
    EXPECT_EQ(integer(*font, "PIXEL_SIZE"), 12);
    EXPECT_EQ(integer(*font, "RESOLUTION_X"), 75);
    EXPECT_EQ(prop(*font, "RESOLUTION_X")->format, BDF_PROPERTY_CARDINAL);
    EXPECT_EQ(integer(*font, "FONT_ASCENT"), font->logical_ascent);
    // The half pixel is added before scaling to tenths, and the product is truncated: a mean ink
    // width of 6.25 gives 6.75 * 10 = 67.5 and so 67.
    EXPECT_EQ(integer(*font, "AVERAGE_WIDTH"),
              static_cast<long>((double(ink_sum) / font->glyphs.size() + 0.5) * 10));
    EXPECT_EQ(prop(*font, "AVERAGE_WIDTH")->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(atom(*font, "SPACING"), "P");
    EXPECT_EQ(atom(*font, "FOUNDRY"), "FreeType");
    EXPECT_EQ(atom(*font, "FAMILY_NAME"), "DejaVu Sans");
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "ISO10646");
    EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), "1");
    EXPECT_EQ(atom(*font, "WEIGHT_NAME"), "Book");
    EXPECT_EQ(atom(*font, "SLANT"), "R");
    EXPECT_EQ(atom(*font, "SETWIDTH_NAME"), "Normal");
    EXPECT_EQ(atom(*font, "_TTF_PSNAME"), "DejaVuSans");
    EXPECT_NE(atom(*font, "COPYRIGHT").find("Bitstream"), std::string::npos);
    // The X font name repeats the property values in fixed order. The double hyphen is the empty
    // additional-style field between set width and pixel size.
    EXPECT_EQ(font->name, "-FreeType-DejaVu Sans-Book-R-Normal--12-120-75-75-P-" +
                              std::to_string(integer(*font, "AVERAGE_WIDTH")) + "-ISO10646-1");
    EXPECT_EQ(font->comments, "Font converted from OTF to BDF.\n");
    EXPECT_EQ(font->messages, "Font converted from OTF to BDF.\n");
    EXPECT_EQ(font->modified, 1);

    // Progress: a start with the face's glyph count, then one report per
    // glyph, ending at the maximum.
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.front().reason, BDF_LOAD_START);
    EXPECT_EQ(reports.front().current, 0);
    // The maximum counts the face's glyphs, not the imported ones, which are unknown when loading
    // starts.
    EXPECT_EQ(reports.front().maximum, in.face->num_glyphs);
    EXPECT_EQ(reports.back().reason, BDF_LOADING);
    EXPECT_EQ(reports.back().current, reports.back().maximum);
    // The two extra records are the start and a closing one. As fewer glyphs are imported than the
    // face holds, the count alone would not reach the maximum; three imported glyphs would make
    // five records.
    EXPECT_EQ(reports.size(), font->glyphs.size() + 2);  // fewer glyphs than the face has
}

TEST(OtfImport, CollectionFacesMatchFreeType) {
    REQUIRE_FILE(kWqy);
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    std::vector<uint8_t> bytes = readBytes(kWqy);
    BdfResult<std::vector<BdfOtfFaceInfo>> listed = bdfOtfListFaces(library.get(), bytes);
    ASSERT_TRUE(listed.ok()) << listed.error();
    const std::vector<BdfOtfFaceInfo> faces = listed.take();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].full_name, "WenQuanYi Micro Hei");
    EXPECT_EQ(faces[1].full_name, "WenQuanYi Micro Hei Mono");
    // This index is what opening a face of the collection takes, as done below.
    EXPECT_EQ(faces[1].index, 1);
    bool has_unicode = false;
    for (const BdfOtfCharmap& m : faces[1].charmaps)
        has_unicode |= m.platform_id == 3 && m.encoding_id == 1;
    EXPECT_TRUE(has_unicode);

    Opened in(kWqy, 1);
    ASSERT_TRUE(in.face);
    BdfOptions o = sizeOptions(11, 96);
    BdfFontPtr font;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    // Makes sure that the comparison below really covers the large CJK repertoire.
    EXPECT_GT(font->glyphs.size(), 20000u);
    // The index must be repeated, as it defaults to 0 and would open the other face of the
    // collection.
    BdfFtFacePtr ref = in.reference(1);
    for (FT_Int i = 0; i < ref->num_charmaps; ++i)
        if (ref->charmaps[i]->platform_id == 3 && ref->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(ref.get(), ref->charmaps[i]);
    expectSameAsFreeType(ref.get(), *font, o, false);
    EXPECT_EQ(atom(*font, "FAMILY_NAME"), "WenQuanYi Micro Hei Mono");
    EXPECT_EQ(integer(*font, "PIXEL_SIZE"), 15);  // 110 * 96 / 722.7 = 14.6
    EXPECT_EQ(integer(*font, "RESOLUTION_Y"), 96);
}

TEST(OtfImport, NoHintingFlagReachesFreeType) {
    REQUIRE_FILE(kDejaVu);
    Opened in(kDejaVu);
    BdfOptions hinted = sizeOptions(9, 100);
    BdfOptions unhinted = sizeOptions(9, 100, BDF_OTF_NO_HINTING);
    // The flags are passed to FT_Load_Glyph unchanged in the reference rendering, so the two
    // constants have to be the same bit.
    ASSERT_EQ(BDF_OTF_NO_HINTING, FT_LOAD_NO_HINTING);
    BdfFontPtr a, b;
    BdfResult<BdfFontPtr> loaded_hinted = bdfLoadOtfFont(in.face.get(), 3, 1, &hinted, nullptr,
                                                         nullptr);
    ASSERT_TRUE(loaded_hinted.ok()) << loaded_hinted.error();
    a = loaded_hinted.take();
    // The second import runs on the face the first one has used, so a setting left over from the
    // hinted run would show in the comparison.
    BdfResult<BdfFontPtr> loaded_unhinted = bdfLoadOtfFont(in.face.get(), 3, 1, &unhinted, nullptr,
                                                           nullptr);
    ASSERT_TRUE(loaded_unhinted.ok()) << loaded_unhinted.error();
    b = loaded_unhinted.take();
    BdfFtFacePtr ref = in.reference();
    for (FT_Int i = 0; i < ref->num_charmaps; ++i)
        if (ref->charmaps[i]->platform_id == 3 && ref->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(ref.get(), ref->charmaps[i]);
    expectSameAsFreeType(ref.get(), *b, unhinted, false);
    // Hinting changes some glyphs, so the flag made a difference.
    size_t different = 0;
    // The loop below pairs glyphs by position, which needs equally long lists.
    ASSERT_EQ(a->glyphs.size(), b->glyphs.size());
    for (size_t i = 0; i < a->glyphs.size(); ++i)
        different += a->glyphs[i].bitmap != b->glyphs[i].bitmap;
    EXPECT_GT(different, 100u);
}

TEST(OtfImport, StyleNamesFromNameTableAndOs2) {
    struct Case {
        const char* path;
        const char* family;
        const char* weight;
        const char* slant;
    } cases[] = {
        {kDejaVuBoldOblique, "DejaVu Sans", "Bold", "I"},             // bold bit set
        {kDejaVuExtraLight, "DejaVu Sans Light", "ExtraLight", "R"},  // subfamily as is
        {kFreeSans, "FreeSans", "Medium", "R"},                       // Regular -> Medium
        {kUnifontJp, "Unifont JP", "Medium", "R"},                    // hyphen becomes a space
    };
    for (const Case& c : cases) {
        // A missing font is a failure here rather than a skip, so the remaining cases still run.
        if (readBytes(c.path).empty()) {
            ADD_FAILURE() << c.path << " is not installed";
            continue;
        }
        Opened in(c.path);
        ASSERT_TRUE(in.face) << c.path;
        BdfOptions o = sizeOptions(12, 75);
        BdfFontPtr font;
        BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
        ASSERT_TRUE(loaded.ok()) << c.path << ": " << loaded.error();
        font = loaded.take();
        // The names come from the font's own tables after adjustment, so the expected text can
        // differ from what the file holds, as with Regular and Medium.
        EXPECT_EQ(atom(*font, "FAMILY_NAME"), c.family) << c.path;
        EXPECT_EQ(atom(*font, "WEIGHT_NAME"), c.weight) << c.path;
        EXPECT_EQ(atom(*font, "SLANT"), c.slant) << c.path;
    }
}

TEST(OtfImport, CharacterMapChoice) {
    REQUIRE_FILE(kDejaVu);
    Opened in(kDejaVu);
    struct Case {
        int platform, encoding;
        const char* registry;
        const char* encoding_name;
        long code_of_A;
    } cases[] = {
        {1, 0, "MacRoman", "0", 0x41},  // the requested map exists
        {3, 4, "ISO10646", "1", 0x41},  // no Big5 map: Microsoft Unicode instead
        {0, 3, "ISO10646", "1", 0x41},  // Apple Unicode
        {3, 10, "Unknown", "0", 0x41},  // UCS-4 map, named Unknown by the table
    };
    // The registry tells which map was used in the end, not which was requested: asking for 3/4
    // comes back as ISO10646.
    for (const Case& c : cases) {
        BdfOptions o = sizeOptions(12, 75);
        BdfFontPtr font;
        BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), c.platform, c.encoding, &o,
                                                      nullptr, nullptr);
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        font = loaded.take();
        EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), c.registry) << c.platform << "/" << c.encoding;
        EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), c.encoding_name);
        BdfGlyph* a = bdfFindGlyph(font.get(), c.code_of_A, false);
        ASSERT_TRUE(a && a->encoding == c.code_of_A);
        // The same height through each map shows that code 0x41 leads to the same letter and not
        // just to some glyph.
        EXPECT_EQ(a->bbx.height, 9) << "capital A";
    }
}

// Marlett has only Macintosh and Microsoft Symbol maps: the default
// request falls to glyph-index mode, glyph n becoming code n.
TEST(OtfImport, GlyphIndexModeWithoutUnicodeMap) {
    REQUIRE_FILE(kMarlett);
    Opened in(kMarlett);
    ASSERT_TRUE(in.face);
    BdfOptions o = sizeOptions(12, 75);
    BdfFontPtr font;
    BdfResult<BdfFontPtr> loaded_unicode = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr,
                                                          nullptr);
    ASSERT_TRUE(loaded_unicode.ok()) << loaded_unicode.error();
    font = loaded_unicode.take();
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "Unknown");
    EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), "0");
    EXPECT_NE(font->glyphs.front().encoding, 0);  // the missing glyph is never imported
    // Codes are glyph indices in this mode, so they stay below the face's glyph count.
    EXPECT_LT(font->glyphs.back().encoding, in.face->num_glyphs);
    BdfFtFacePtr ref = in.reference();
    // No map is selected on ref, because the walk by index does not consult one.
    expectSameAsFreeType(ref.get(), *font, o, true);

    // Asking for the symbol map gives codes of that map.
    BdfResult<BdfFontPtr> loaded_symbol = bdfLoadOtfFont(in.face.get(), 3, 0, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded_symbol.ok()) << loaded_symbol.error();
    font = loaded_symbol.take();
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "Symbol");
    EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), "0");
    // Symbol maps customarily place their characters in the private-use range from 0xF000 on, well
    // away from the small indices of the first import.
    EXPECT_GE(font->glyphs.front().encoding, 0xF000);
}

// Terminus ships bitmaps only: a matching strike imports exactly, any
// other size is refused with the sizes the face has.
TEST(OtfImport, BitmapOnlyFace) {
    REQUIRE_FILE(kTerminus);
    Opened in(kTerminus);
    ASSERT_TRUE(in.face);
    // At 72 dpi a point is a pixel, so this asks for exactly 16 pixels per em and hits a strike.
    BdfOptions o = sizeOptions(16, 72);
    BdfFontPtr font;
    std::string error;
    BdfResult<BdfFontPtr> loaded_16 = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded_16.ok()) << loaded_16.error();
    font = loaded_16.take();
    BdfFtFacePtr ref = in.reference();
    for (FT_Int i = 0; i < ref->num_charmaps; ++i)
        if (ref->charmaps[i]->platform_id == 3 && ref->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(ref.get(), ref->charmaps[i]);
    expectSameAsFreeType(ref.get(), *font, o, false);
    EXPECT_EQ(integer(*font, "PIXEL_SIZE"), 16);

    // 12 points at 75 dpi are 12.5 pixels, which matches no strike although one of 12 exists.
    o = sizeOptions(12, 75);
    BdfResult<BdfFontPtr> loaded_12 = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
    EXPECT_FALSE(loaded_12.ok());
    error = loaded_12.error();
    // Taking from a failed result gives a null font, not a partly filled one.
    font = loaded_12.take();
    EXPECT_FALSE(font);
    EXPECT_NE(error.find("bitmaps only"), std::string::npos) << error;
    EXPECT_NE(error.find("12, 14, 16"), std::string::npos) << error;
}

// A Type 1 font has no horizontal header table: the logical ascent and
// descent come from FreeType's scaled size metrics.
TEST(OtfImport, FaceWithoutHorizontalHeader) {
    REQUIRE_FILE(kType1);
    Opened in(kType1);
    ASSERT_TRUE(in.face);
    // States the precondition of the test: if the table were present, the fallback to the size
    // metrics would not be reached.
    ASSERT_EQ(FT_Get_Sfnt_Table(in.face.get(), FT_SFNT_HHEA), nullptr);
    BdfOptions o = sizeOptions(12, 75);
    BdfFontPtr font;
    std::string error;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    // The test never sets a size on this face; the metrics read here are those left by the import.
    // They are in 1/64 pixel.
    EXPECT_EQ(font->logical_ascent, in.face->size->metrics.ascender >> 6);
    // The shift rounds down for negative values: -192 >> 6 is -3, giving a descent of 3.
    EXPECT_EQ(font->logical_descent, -(in.face->size->metrics.descender >> 6));
    // Fixed lower bounds, since the two equalities above would also hold if the metrics were all
    // 0.
    EXPECT_GT(font->logical_ascent, 8);
    EXPECT_GT(font->logical_descent, 1);
    EXPECT_EQ(atom(*font, "FAMILY_NAME"), "Unknown");  // no name table either
    EXPECT_EQ(atom(*font, "WEIGHT_NAME"), "Medium");
    EXPECT_EQ(prop(*font, "COPYRIGHT"), nullptr);
    BdfFtFacePtr ref = in.reference();
    // FreeType builds a Unicode map for Type 1 fonts from their glyph names and labels it 3/1, so
    // the usual search finds one.
    for (FT_Int i = 0; i < ref->num_charmaps; ++i)
        if (ref->charmaps[i]->platform_id == 3 && ref->charmaps[i]->encoding_id == 1)
            FT_Set_Charmap(ref.get(), ref->charmaps[i]);
    expectSameAsFreeType(ref.get(), *font, o, false);
}

namespace {

// Offset of a table's directory entry in an sfnt file, or 0.
size_t tableEntry(const std::vector<uint8_t>& font, const char* tag) {
    // The table count is a big-endian 16-bit number at offset 4, so the font must hold at least 6
    // bytes.
    size_t tables = (font[4] << 8) | font[5];
    for (size_t i = 0; i < tables; ++i) {
        // The directory follows the 12-byte header in entries of 16 bytes; the third one starts at
        // 12 + 32 = 44. No entry can be at 0, which leaves 0 free to mean not found.
        size_t entry = 12 + 16 * i;
        if (entry + 16 <= font.size() && std::memcmp(&font[entry], tag, 4) == 0) return entry;
    }
    return 0;
}
// An entry holds tag, checksum, offset and length, 4 bytes each, so the offset is at bytes 8 to
// 11, highest byte first: 00 01 02 10 is 66064. The top byte is widened before the shift, as a
// value of 0x80 or more would not fit an int.
size_t tableOffset(const std::vector<uint8_t>& font, const char* tag) {
    size_t e = tableEntry(font, tag);
    return e ? (size_t(font[e + 8]) << 24) | (font[e + 9] << 16) | (font[e + 10] << 8) |
                   font[e + 11]
             : 0;
}

}  // namespace

// A horizontal header whose ascender and descender are 0 is no use: the
// size metrics (which FreeType takes from the OS/2 table then) stand in.
// A file without the table at all is not opened by FreeType.
TEST(OtfImport, UnusableHorizontalHeader) {
    REQUIRE_FILE(kDejaVu);
    std::vector<uint8_t> bytes = readBytes(kDejaVu);
    size_t hhea = tableOffset(bytes, "hhea");
    ASSERT_GT(hhea, 0u);
    // The table starts with a 4-byte version, followed by the two 16-bit fields. The checksum in
    // the directory is left as it was; the face is still expected to open.
    std::fill(bytes.begin() + hhea + 4, bytes.begin() + hhea + 8, 0);  // Ascender, Descender
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    ASSERT_TRUE(face);
    BdfOptions o = sizeOptions(12, 75);
    BdfFontPtr font;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    EXPECT_EQ(font->logical_ascent, face->size->metrics.ascender >> 6);
    EXPECT_EQ(font->logical_descent, -(face->size->metrics.descender >> 6));
    // Shows that the zeros written above did not come through as the ascent.
    EXPECT_GT(font->logical_ascent, 8);

    std::vector<uint8_t> renamed = readBytes(kDejaVu);
    // Changes the first letter of the tag, so the table's data is still there but nothing can find
    // it by name.
    renamed[tableEntry(renamed, "hhea")] = 'x';
    BdfResult<BdfFtFacePtr> unopened = bdfOtfOpenMemoryFace(library.get(), renamed, 0);
    EXPECT_FALSE(unopened.ok());
    EXPECT_FALSE(unopened.error().empty());
}

// A face whose maximum profile claims one glyph: the character map leads
// nowhere, nothing renders, and the import fails with a message instead of
// a font without glyphs and with an inverted box.
TEST(OtfImport, FaceFromWhichNoGlyphRenders) {
    REQUIRE_FILE(kDejaVu);
    std::vector<uint8_t> bytes = readBytes(kDejaVu);
    size_t maxp = tableOffset(bytes, "maxp");
    ASSERT_GT(maxp, 0u);
    // The glyph count is the big-endian 16-bit number behind the table's 4-byte version; these two
    // bytes make it 1.
    bytes[maxp + 4] = 0;
    bytes[maxp + 5] = 1;
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->num_glyphs, 1);
    // The same once more without a Microsoft Unicode map (glyph-index mode).
    std::vector<uint8_t> unmapped = bytes;
    // The patch goes into a copy, because the first face was opened on bytes and is still in use.
    size_t cmap = tableOffset(unmapped, "cmap");
    size_t records = (unmapped[cmap + 2] << 8) | unmapped[cmap + 3];
    for (size_t i = 0; i < records; ++i) {
        // Map records follow a 4-byte header, 8 bytes each: platform, encoding, then offset. Only
        // the low bytes of the first two numbers are looked at, as the values are small.
        size_t r = cmap + 4 + 8 * i;
        // Renumbering the encoding hides the map from a search for 3/1 while the table keeps its
        // size and layout.
        if (unmapped[r + 1] == 3 && unmapped[r + 3] == 1) unmapped[r + 3] = 7;
    }
    BdfFtFacePtr index_face = bdfOtfOpenMemoryFace(library.get(), unmapped, 0).take();
    ASSERT_TRUE(index_face);
    // With one glyph left, the first face maps characters to indices that no longer exist, and the
    // second has only glyph 0, which is never imported.
    for (FT_Face f : {face.get(), index_face.get()}) {
        std::vector<int32_t> reasons;
        auto note = [](BdfCallbackRecord* r, void* data) {
            static_cast<std::vector<int32_t>*>(data)->push_back(r->reason);
        };
        BdfOptions o = sizeOptions(12, 75);
        BdfFontPtr font;
        std::string error;
        BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(f, 3, 1, &o, note, &reasons);
        EXPECT_FALSE(loaded.ok());
        error = loaded.error();
        font = loaded.take();
        EXPECT_FALSE(font);
        // Distinguishes this failure from others that would also return no font, such as a refused
        // size.
        EXPECT_NE(error.find("No glyph"), std::string::npos) << error;
        // The progress dialog still sees a start and a finish.
        EXPECT_EQ(reasons, (std::vector<int32_t>{BDF_LOAD_START, BDF_LOADING}));
    }
}

TEST(OtfImport, OversizedGlyphsAreLeftOutWithMessage) {
    REQUIRE_FILE(kDejaVu);
    Opened in(kDejaVu);
    BdfOptions o = sizeOptions(250, 300);  // about 1040 pixels per em
    BdfFontPtr font;
    std::string error;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    // Leaving glyphs out does not fail the import; the only trace is this message on the font.
    EXPECT_NE(font->messages.find("larger than 65535 bytes"), std::string::npos);
    BdfGlyph* w = bdfFindGlyph(font.get(), 'W', false);
    // At one bit per pixel a row 1000 pixels wide takes at least 125 bytes, so 525 such rows come
    // to 65625 bytes and are over the limit.
    EXPECT_FALSE(w && w->encoding == 'W') << "W is larger than a glyph bitmap can be";
    BdfGlyph* period = bdfFindGlyph(font.get(), '.', false);
    ASSERT_TRUE(period && period->encoding == '.');
    // The small glyph is still there at full size, so only the oversized ones are affected.
    EXPECT_GT(period->bbx.width, 50);
    for (const BdfGlyph& g : font->glyphs) {
        ASSERT_LE(g.bitmap.size(), BDF_MAX_BITMAP_SIZE);
        ASSERT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
    }
}

TEST(OtfImport, InvalidSizesAreRefused) {
    REQUIRE_FILE(kDejaVu);
    Opened in(kDejaVu);
    // Zero and negative values for either number, and a point size beyond the accepted range.
    for (auto [points, resolution] : {std::pair{0, 75}, {12, 0}, {-5, 75}, {70000, 75}, {12, -1}}) {
        BdfOptions o = sizeOptions(points, resolution);
        BdfFontPtr font;
        std::string error;
        BdfResult<BdfFontPtr> loaded_size = bdfLoadOtfFont(in.face.get(), 3, 1, &o, nullptr,
                                                           nullptr);
        EXPECT_FALSE(loaded_size.ok());
        error = loaded_size.error();
        font = loaded_size.take();
        EXPECT_FALSE(font);
        EXPECT_NE(error.find("Invalid size"), std::string::npos);
    }
    BdfFontPtr font;
    // Null options come along with the null face, so neither may be used before the face has been
    // checked.
    BdfResult<BdfFontPtr> loaded_no_face = bdfLoadOtfFont(nullptr, 3, 1, nullptr, nullptr, nullptr);
    EXPECT_FALSE(loaded_no_face.ok());
    font = loaded_no_face.take();
}

// Truncated, mangled and random inputs: FreeType may refuse them or open
// them; the import either fails cleanly or yields consistent glyphs.
TEST(OtfImport, DamagedInputsNeverCrash) {
    REQUIRE_FILE(kDejaVu);
    const std::vector<uint8_t> good = readBytes(kDejaVu);
    std::vector<std::vector<uint8_t>> inputs;
    // The lengths cut the file at different depths: nothing, inside the header, the bare 12-byte
    // header, inside the directory, within the tables, and one byte short of complete.
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(12), size_t(100), size_t(1000),
                          size_t(20000), good.size() / 3, good.size() / 2, good.size() - 1})
        inputs.emplace_back(good.begin(), good.begin() + length);
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int i = 0; i < 30; ++i) {
        std::vector<uint8_t> bytes = good;
        // Damage the table directory and the start of the tables most.
        size_t span = i % 2 ? 2048 : bytes.size();
        // Positions may repeat, so at most 40 bytes change per input.
        for (int k = 0; k < 40; ++k) bytes[random() % span] = static_cast<uint8_t>(random());
        inputs.push_back(std::move(bytes));
    }
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> bytes(4096);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        // A valid signature on random data gets past the format check into the parser: TrueType
        // for even i, a collection for odd i. The length is explicit because the TrueType
        // signature contains NULs.
        std::memcpy(bytes.data(), i % 2 ? "ttcf" : "\0\1\0\0", 4);
        inputs.push_back(std::move(bytes));
    }
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    // Counts faces rather than files, so one input can add more than one.
    int opened = 0;
    for (const auto& bytes : inputs) {
        BdfResult<std::vector<BdfOtfFaceInfo>> faces = bdfOtfListFaces(library.get(), bytes);
        if (!faces) {
            // A refusal has to come with a reason, here and for the import below.
            EXPECT_FALSE(faces.error().empty());
            continue;
        }
        for (const BdfOtfFaceInfo& info : faces.value()) {
            BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, info.index).take();
            // A face that was listed can still fail to open, which is an accepted outcome.
            if (!face) continue;
            ++opened;
            BdfOptions o = sizeOptions(10, 75);
            BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 1, &o, nullptr, nullptr);
            if (!loaded) {
                EXPECT_FALSE(loaded.error().empty());
                continue;
            }
            BdfFontPtr font = loaded.take();
            for (const BdfGlyph& g : font->glyphs) {
                // Bitmap size and box must agree even for damaged outlines, since readers such as
                // inkOf compute their positions from the box alone.
                ASSERT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
                ASSERT_LE(g.encoding, 0xFFFE);
            }
        }
    }
    EXPECT_GT(opened, 5);  // the damage did not simply stop every file at the door
}
