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
#include "formats/otb.h"
#include "formats/otf.h"
#include "load_bdf.h"
#include "test_files.h"

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kDejaVuBoldOblique[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf";
const char kDejaVuExtraLight[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kTerminus[] = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const char kMarlett[] = "/usr/share/wine/fonts/marlett.ttf";
const char kUnifontJp[] = "/usr/share/fonts/opentype/unifont/unifont_jp.otf";
const char kType1[] = "/usr/share/fonts/type1/urw-base35/C059-Roman.t1";
const char kFreeSans[] = "/usr/share/fonts/truetype/freefont/FreeSans.ttf";
const char kUnifontUpper[] = "/usr/share/fonts/opentype/unifont/unifont_upper.otf";
const char kWineSystem[] = "/usr/share/wine/fonts/system.ttf";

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
    ASSERT_EQ(FT_Set_Char_Size(face, 0, o.point_size * 64, o.resolution_x, o.resolution_y), 0);
    size_t next = 0, mismatches = 0;
    long last = glyph_index_mode ? std::min<long>(face->num_glyphs, 65535) - 1 : 0xFFFE;
    for (long code = 0; code <= last; ++code) {
        FT_UInt index = glyph_index_mode ? code : FT_Get_Char_Index(face, code);
        if (index == 0) continue;
        Ink want;
        if (!renderReference(face, index, o.otf_flags, &want)) continue;
        ASSERT_LT(next, font.glyphs.size()) << "code " << code << " missing";
        const BdfGlyph& g = font.glyphs[next++];
        ASSERT_EQ(g.encoding, code);
        Ink got = inkOf(g);
        EXPECT_EQ(g.dwidth, want.advance) << "code " << code;
        EXPECT_EQ(g.swidth, static_cast<long>(g.dwidth) * 72000 / (o.point_size * o.resolution_y))
            << "code " << code;
        if (got.pixels != want.pixels && ++mismatches < 5)
            ADD_FAILURE() << "code " << code << ": pixels differ";
        // The box is exactly the ink box, and its derived fields agree.
        EXPECT_EQ(g.bbx.ascent, g.bbx.height + g.bbx.y_offset);
        EXPECT_EQ(g.bbx.descent, -g.bbx.y_offset);
        EXPECT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
        if (want.pixels.empty()) {
            EXPECT_EQ(g.bbx.width, 0);
            EXPECT_EQ(g.bbx.height, 0);
            EXPECT_EQ(g.bbx.x_offset, want.empty_left);
            EXPECT_EQ(g.bbx.y_offset, want.empty_top);
            EXPECT_TRUE(g.bitmap.empty());
        } else {
            int min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX, max_y = INT32_MIN;
            for (auto [x, y] : want.pixels) {
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
            EXPECT_EQ(g.bbx.x_offset, min_x) << "code " << code;
            EXPECT_EQ(g.bbx.width, max_x - min_x + 1) << "code " << code;
            EXPECT_EQ(g.bbx.ascent, max_y) << "code " << code;
            EXPECT_EQ(g.bbx.height, max_y - min_y + 1) << "code " << code;
        }
    }
    EXPECT_EQ(next, font.glyphs.size()) << "extra glyphs";

    // The codes past U+FFFF that the face's current map holds are the
    // unencoded glyphs, in code order, each with its code.
    next = 0;
    FT_UInt index = 0;
    FT_ULong code = glyph_index_mode ? 0 : FT_Get_Next_Char(face, 0xFFFF, &index);
    for (; index != 0 && code <= 0x10FFFF; code = FT_Get_Next_Char(face, code, &index)) {
        Ink want;
        if (!renderReference(face, index, o.otf_flags, &want)) continue;
        ASSERT_LT(next, font.unencoded.size()) << "code " << code << " missing";
        const BdfGlyph& g = font.unencoded[next];
        EXPECT_EQ(g.encoding, static_cast<int32_t>(next));
        ++next;
        ASSERT_EQ(g.wide_code, static_cast<int32_t>(code));
        EXPECT_EQ(g.dwidth, want.advance) << "code " << code;
        if (inkOf(g).pixels != want.pixels && ++mismatches < 5)
            ADD_FAILURE() << "code " << code << ": pixels differ";
    }
    EXPECT_EQ(next, font.unencoded.size()) << "extra unencoded glyphs";
    EXPECT_EQ(mismatches, 0u);
}

// Makes the face's map (platform, encoding) current.
void selectMap(FT_Face face, int platform, int encoding) {
    for (FT_Int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->platform_id == platform &&
            face->charmaps[i]->encoding_id == encoding)
            FT_Set_Charmap(face, face->charmaps[i]);
}

// FreeType's own advance of the glyph at `code` of the current map, in
// whole pixels.
long freetypeAdvance(FT_Face face, FT_ULong code, FT_Int32 flags) {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, code), flags | FT_LOAD_TARGET_MONO, &advance))
        return -1;
    return advance >> 16;
}

struct Opened {
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    std::vector<uint8_t> bytes;
    BdfFtFacePtr face;
    explicit Opened(const char* path, long index = 0) : bytes(readBytes(path)) {
        face = bdfOtfOpenMemoryFace(library.get(), bytes, index).take();
    }
    // A second, independent face for the reference rendering.
    BdfFtFacePtr reference(long index = 0) {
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
        {3, 10, "Microsoft", "Unicode full repertoire"},  // as the cmap table names them
        {0, 4, "Apple Unicode", "Unicode 2.0 full repertoire"},
        {0, 5, "Apple Unicode", "ISO10646"},
        {0, 6, "Apple Unicode", "Unicode full repertoire"},
        {3, -1, "Microsoft", "Unknown"},
        {4, 0, "Unknown", "Unknown"},
        {-1, -1, "Unknown", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(bdfOtfPlatformName(c.platform), c.platform_name) << c.platform;
        EXPECT_STREQ(bdfOtfEncodingName(c.platform, c.encoding), c.encoding_name)
            << c.platform << "/" << c.encoding;
        EXPECT_EQ(bdfOtfIsFullRepertoire(c.platform, c.encoding),
                  std::string(c.encoding_name).find("full") != std::string::npos)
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
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    std::vector<uint8_t> bytes = readBytes(kWqy);
    BdfResult<std::vector<BdfOtfFaceInfo>> listed = bdfOtfListFaces(library.get(), bytes);
    ASSERT_TRUE(listed.ok()) << listed.error();
    const std::vector<BdfOtfFaceInfo> faces = listed.take();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].full_name, "WenQuanYi Micro Hei");
    EXPECT_EQ(faces[1].full_name, "WenQuanYi Micro Hei Mono");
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
    EXPECT_GT(font->glyphs.size(), 20000u);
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
        bool past_bmp;  // glyphs past U+FFFF are kept
    } cases[] = {
        {1, 0, "MacRoman", "0", 0x41, false},  // the requested map exists
        {3, 4, "ISO10646", "1", 0x41, true},   // no Big5 map: the default map instead
        {0, 3, "ISO10646", "1", 0x41, false},  // Apple Unicode, 16 bits
        {3, 1, "ISO10646", "1", 0x41, false},  // Microsoft Unicode, 16 bits
        {3, 10, "ISO10646", "1", 0x41, true},  // the full-repertoire maps hold Unicode
        {0, 4, "ISO10646", "1", 0x41, true},
        {BDF_OTF_DEFAULT_MAP, BDF_OTF_DEFAULT_MAP, "ISO10646", "1", 0x41, true},
    };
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
        EXPECT_EQ(a->bbx.height, 9) << "capital A";
        EXPECT_EQ(!font->unencoded.empty(), c.past_bmp) << c.platform << "/" << c.encoding;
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
    std::fill(bytes.begin() + hhea + 4, bytes.begin() + hhea + 8, 0);  // Ascender, Descender
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    ASSERT_TRUE(face);
    BdfOptions o = sizeOptions(12, 75);
    BdfFontPtr font;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 1, &o, nullptr, nullptr);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    font = loaded.take();
    EXPECT_EQ(font->logical_ascent, face->size->metrics.ascender >> 6);
    EXPECT_EQ(font->logical_descent, -(face->size->metrics.descender >> 6));
    EXPECT_GT(font->logical_ascent, 8);

    std::vector<uint8_t> renamed = readBytes(kDejaVu);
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
    bytes[maxp + 4] = 0;
    bytes[maxp + 5] = 1;
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->num_glyphs, 1);
    // The same once more without a Microsoft Unicode map (glyph-index mode).
    std::vector<uint8_t> unmapped = bytes;
    size_t cmap = tableOffset(unmapped, "cmap");
    size_t records = (unmapped[cmap + 2] << 8) | unmapped[cmap + 3];
    for (size_t i = 0; i < records; ++i) {
        size_t r = cmap + 4 + 8 * i;
        if (unmapped[r + 1] == 3 && unmapped[r + 3] == 1) unmapped[r + 3] = 7;
    }
    BdfFtFacePtr index_face = bdfOtfOpenMemoryFace(library.get(), unmapped, 0).take();
    ASSERT_TRUE(index_face);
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
    for (size_t length : {size_t(0), size_t(1), size_t(4), size_t(12), size_t(100), size_t(1000),
                          size_t(20000), good.size() / 3, good.size() / 2, good.size() - 1})
        inputs.emplace_back(good.begin(), good.begin() + length);
    std::mt19937 random(12345);
    for (int i = 0; i < 30; ++i) {
        std::vector<uint8_t> bytes = good;
        // Damage the table directory and the start of the tables most.
        size_t span = i % 2 ? 2048 : bytes.size();
        for (int k = 0; k < 40; ++k) bytes[random() % span] = static_cast<uint8_t>(random());
        inputs.push_back(std::move(bytes));
    }
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> bytes(4096);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        std::memcpy(bytes.data(), i % 2 ? "ttcf" : "\0\1\0\0", 4);
        inputs.push_back(std::move(bytes));
    }
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    int opened = 0;
    for (const auto& bytes : inputs) {
        BdfResult<std::vector<BdfOtfFaceInfo>> faces = bdfOtfListFaces(library.get(), bytes);
        if (!faces) {
            EXPECT_FALSE(faces.error().empty());
            continue;
        }
        for (const BdfOtfFaceInfo& info : faces.value()) {
            BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, info.index).take();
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
                ASSERT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
                ASSERT_LE(g.encoding, 0xFFFE);
            }
            // A file cut short is never taken for a whole one.
            if (!bdfOtfCutShort(bytes, info.index).empty()) {
                EXPECT_TRUE(font->partial);
            }
            if (font->partial) {
                EXPECT_GT(messageLines(*font).size(), 1u);
            }
        }
    }
    EXPECT_GT(opened, 5);  // the damage did not simply stop every file at the door
}

namespace {

// A BDF font of bars: glyph i at code 'A' + i, `inks[i]` pixels wide and
// 4 rows high, with advance `advances[i]`.
std::string barFont(const std::vector<int>& advances, const std::vector<int>& inks) {
    std::string text =
        "STARTFONT 2.1\nFONT -Test-Bars-Medium-R-Normal--13-120-75-75-P-100-ISO10646-1\n"
        "SIZE 12 75 75\nFONTBOUNDINGBOX 24 13 0 -2\nSTARTPROPERTIES 3\nFONT_ASCENT 11\n"
        "FONT_DESCENT 2\nPIXEL_SIZE 13\nENDPROPERTIES\nCHARS " +
        std::to_string(advances.size()) + "\n";
    for (size_t i = 0; i < advances.size(); ++i) {
        const int ink = inks[i], bytes = (ink + 7) / 8;
        std::string row;
        for (int b = 0; b < bytes; ++b) {
            const int bits = std::min(8, ink - 8 * b);
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", (0xFF00 >> bits) & 0xFF);
            row += hex;
        }
        text += "STARTCHAR bar" + std::to_string(i) + "\nENCODING " + std::to_string(65 + i) +
                "\nSWIDTH 1000 0\nDWIDTH " + std::to_string(advances[i]) + " 0\nBBX " +
                std::to_string(ink) + " 4 0 " + std::to_string(i) + "\nBITMAP\n";
        for (int y = 0; y < 4; ++y) text += row + "\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

// The OpenType bitmap font quorvin writes of a BDF font.
std::vector<uint8_t> otbOf(const std::string& bdf) {
    BdfFontPtr font = loadBdfText(bdf);
    if (!font) return {};
    BdfResult<std::vector<uint8_t>> made = bdfMakeOtbFont(*font);
    return made ? made.take() : std::vector<uint8_t>();
}

BdfFontPtr importFace(FT_Face face, const BdfOptions& o, int platform = BDF_OTF_DEFAULT_MAP,
                      int encoding = BDF_OTF_DEFAULT_MAP) {
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face, platform, encoding, &o, nullptr, nullptr);
    EXPECT_TRUE(loaded.ok()) << loaded.error();
    return loaded ? loaded.take() : nullptr;
}

}  // namespace

// Every glyph keeps the advance FreeType gives it, whatever its ink width;
// the font is monowidth only when all advances are equal, with that width.
TEST(OtfImport, AdvancesAreKeptAndMonowidthOnlyWhenEqual) {
    struct Case {
        const char* what;
        std::vector<int> advances, inks;
        bool monowidth;
    } cases[] = {
        {"equal ink, equal advances past it", {22, 22, 22}, {17, 17, 17}, true},
        {"equal ink, different advances", {20, 22, 24}, {17, 17, 17}, false},
        {"different ink, equal advances", {22, 22, 22}, {3, 9, 17}, true},
        {"different ink and advances", {5, 10, 20}, {3, 9, 17}, false},
    };
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    for (const Case& c : cases) {
        const std::vector<uint8_t> otb = otbOf(barFont(c.advances, c.inks));
        ASSERT_FALSE(otb.empty()) << c.what;
        BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), otb, 0).take();
        ASSERT_TRUE(face) << c.what;
        BdfOptions o = sizeOptions(12, 75);
        ASSERT_TRUE(bdfOtfUseSingleStrike(face.get(), &o));
        BdfFontPtr font = importFace(face.get(), o);
        ASSERT_TRUE(font) << c.what;
        ASSERT_EQ(font->glyphs.size(), c.advances.size()) << c.what;
        for (size_t i = 0; i < c.advances.size(); ++i) {
            const BdfGlyph& g = font->glyphs[i];
            EXPECT_EQ(g.dwidth, freetypeAdvance(face.get(), g.encoding, 0)) << c.what;
            EXPECT_EQ(g.dwidth, c.advances[i]) << c.what;
            EXPECT_EQ(g.bbx.width, c.inks[i]) << c.what;
        }
        EXPECT_EQ(font->spacing, c.monowidth ? BDF_SPACING_MONOWIDTH : BDF_SPACING_PROPORTIONAL)
            << c.what;
        if (c.monowidth) {
            EXPECT_EQ(font->monowidth, c.advances[0]) << c.what;
        }
        EXPECT_EQ(atom(*font, "SPACING"), c.monowidth ? "M" : "P") << c.what;
        // Written as BDF, every glyph still has its advance.
        BdfFontPtr again = loadBdfText(writeBdfText(*font));
        ASSERT_TRUE(again);
        for (size_t i = 0; i < c.advances.size(); ++i)
            EXPECT_EQ(again->glyphs[i].dwidth, c.advances[i]) << c.what;
    }

    // Terminus at its 16-pixel strike: one advance, 8, for every glyph.
    REQUIRE_FILE(kTerminus);
    Opened in(kTerminus);
    ASSERT_TRUE(in.face);
    BdfFontPtr terminus = importFace(in.face.get(), sizeOptions(16, 72));
    ASSERT_TRUE(terminus);
    EXPECT_EQ(terminus->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(terminus->monowidth, freetypeAdvance(in.face.get(), 'M', 0));
    EXPECT_EQ(terminus->monowidth, 8);
}

// Unifont's upper planes: the (3,10) map's codes past U+FFFF become
// unencoded glyphs with their codes, as BDF codes past U+FFFF are kept, and
// a BDF written of the font has them at their codes again.
TEST(OtfImport, GlyphsPastTheBmpKeepTheirCodes) {
    REQUIRE_FILE(kUnifontUpper);
    Opened in(kUnifontUpper);
    ASSERT_TRUE(in.face);
    BdfOptions o = sizeOptions(16, 72);
    BdfFontPtr font = importFace(in.face.get(), o);
    ASSERT_TRUE(font);
    BdfFtFacePtr ref = in.reference();
    selectMap(ref.get(), 3, 10);
    expectSameAsFreeType(ref.get(), *font, o, false);
    EXPECT_GT(font->unencoded.size(), 10000u);
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "ISO10646");
    EXPECT_EQ(atom(*font, "CHARSET_ENCODING"), "1");
    EXPECT_TRUE(hasMessage(*font, "Codes above U+FFFF: " + std::to_string(font->unencoded.size()) +
                                      " glyphs kept unencoded with their codes."));
    EXPECT_FALSE(font->partial);

    BdfFontPtr again = loadBdfText(writeBdfText(*font));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->unencoded.size(), font->unencoded.size());
    for (size_t i = 0; i < font->unencoded.size(); ++i) {
        ASSERT_EQ(again->unencoded[i].wide_code, font->unencoded[i].wide_code);
        ASSERT_EQ(again->unencoded[i].bitmap, font->unencoded[i].bitmap);
    }

    // Through the 16-bit map, or dropping unencoded glyphs, they are gone.
    BdfFontPtr bmp = importFace(in.face.get(), o, 3, 1);
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(bmp->unencoded.empty());
    EXPECT_EQ(bmp->glyphs.size(), font->glyphs.size());
    BdfOptions dropping = o;
    dropping.keep_unencoded = 0;
    BdfFontPtr dropped = importFace(in.face.get(), dropping);
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->unencoded.empty());

    // DejaVu Sans through its default map: the BMP as through (3,1), and
    // its mathematical letters past it.
    REQUIRE_FILE(kDejaVu);
    Opened dejavu(kDejaVu);
    ASSERT_TRUE(dejavu.face);
    BdfOptions twelve = sizeOptions(12, 75);
    BdfFontPtr sans = importFace(dejavu.face.get(), twelve);
    ASSERT_TRUE(sans);
    BdfFtFacePtr sans_ref = dejavu.reference();
    selectMap(sans_ref.get(), 3, 10);
    expectSameAsFreeType(sans_ref.get(), *sans, twelve, false);
    EXPECT_GT(sans->unencoded.size(), 100u);
    EXPECT_EQ(sans->unencoded.front().wide_code, sans->unencoded.front().wide_code);
    EXPECT_GE(sans->unencoded.front().wide_code, 0x10000);
}

namespace {

// Gives every cmap record (platform, encoding) of an sfnt file the
// encoding `to` instead.
void renameCharmap(std::vector<uint8_t>& font, int platform, int encoding, int to) {
    const size_t cmap = tableOffset(font, "cmap");
    const size_t records = (font[cmap + 2] << 8) | font[cmap + 3];
    for (size_t i = 0; i < records; ++i) {
        const size_t r = cmap + 4 + 8 * i;
        if (((font[r] << 8) | font[r + 1]) == platform &&
            ((font[r + 2] << 8) | font[r + 3]) == encoding) {
            font[r + 2] = static_cast<uint8_t>(to >> 8);
            font[r + 3] = static_cast<uint8_t>(to);
        }
    }
}

}  // namespace

// The default map: the full-repertoire one first, then the 16-bit Unicode
// maps; glyph-index mode only without any Unicode map.
TEST(OtfImport, DefaultCharacterMap) {
    REQUIRE_FILE(kDejaVu);
    // DejaVu Sans has (0,3), (0,4), (1,0), (3,1) and (3,10); each case
    // hides more of them behind encodings no one defines.
    struct Case {
        std::vector<std::pair<int, int>> hidden;
        int platform, encoding;
    } cases[] = {
        {{}, 3, 10},
        {{{3, 10}}, 0, 4},
        {{{3, 10}, {0, 4}}, 3, 1},
        {{{3, 10}, {0, 4}, {3, 1}}, 0, 3},
    };
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = readBytes(kDejaVu);
        for (auto [platform, encoding] : c.hidden) renameCharmap(bytes, platform, encoding, 77);
        BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
        ASSERT_TRUE(face);
        BdfOtfCharmap map{-1, -1};
        ASSERT_TRUE(bdfOtfDefaultCharmap(face.get(), &map));
        EXPECT_EQ(map.platform_id, c.platform);
        EXPECT_EQ(map.encoding_id, c.encoding);
        BdfFontPtr font = importFace(face.get(), sizeOptions(8, 75));
        ASSERT_TRUE(font);
        EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "ISO10646") << c.platform << "/" << c.encoding;
        EXPECT_EQ(!font->unencoded.empty(), bdfOtfIsFullRepertoire(c.platform, c.encoding));
        EXPECT_EQ(font->glyphs[bdfLowerBound(font->glyphs, 'A')].encoding, 'A');
    }

    // Marlett has no Unicode map: no default, glyph-index mode.
    REQUIRE_FILE(kMarlett);
    Opened marlett(kMarlett);
    BdfOtfCharmap untouched{5, 5};
    EXPECT_FALSE(bdfOtfDefaultCharmap(marlett.face.get(), &untouched));
    EXPECT_EQ(untouched.platform_id, 5);
    BdfFontPtr font = importFace(marlett.face.get(), sizeOptions(12, 75));
    ASSERT_TRUE(font);
    EXPECT_EQ(atom(*font, "CHARSET_REGISTRY"), "Unknown");
    EXPECT_FALSE(bdfOtfDefaultCharmap(nullptr, &untouched));
}

// A face of bitmaps with one strike is read at that strike's size; a face
// with several strikes, or with outlines, keeps the size asked for.
TEST(OtfImport, SingleStrikeFontIsReadAtItsSize) {
    BdfFontPtr sample = loadBdfFile(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf");
    ASSERT_TRUE(sample);
    BdfResult<std::vector<uint8_t>> made = bdfMakeOtbFont(*sample);
    ASSERT_TRUE(made.ok()) << made.error();
    const std::vector<uint8_t> otb = made.take();
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), otb, 0).take();
    ASSERT_TRUE(face);
    ASSERT_EQ(face->num_fixed_sizes, 1);

    // A size that is not the strike's fails.
    BdfOptions asked = sizeOptions(10, 75);
    BdfResult<BdfFontPtr> refused = bdfLoadOtfFont(face.get(), 3, 1, &asked, nullptr, nullptr);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("bitmaps only, of 13 pixels"), std::string::npos)
        << refused.error();

    struct Case {
        int hres, vres;
        int points, want_hres, want_vres;
    } cases[] = {
        {75, 75, 13, 72, 72},     // 13 pixels are no whole point size at 75 dpi (12 points
                                  // would select the strike, but be called 12 pixels)
        {72, 72, 13, 72, 72},     //
        {104, 104, 9, 104, 104},  // 9 points at 104 dpi are 13 pixels: kept
        {96, 96, 13, 72, 72},     // 9.75 points
        {100, 75, 13, 72, 72},    // unequal resolutions
    };
    for (const Case& c : cases) {
        BdfOptions o = sizeOptions(12, c.vres);
        o.resolution_x = c.hres;
        ASSERT_TRUE(bdfOtfUseSingleStrike(face.get(), &o));
        EXPECT_EQ(o.point_size, c.points) << c.hres << "x" << c.vres;
        EXPECT_EQ(o.resolution_x, c.want_hres);
        EXPECT_EQ(o.resolution_y, c.want_vres);
        BdfFontPtr font = importFace(face.get(), o);
        ASSERT_TRUE(font) << c.hres << "x" << c.vres;
        EXPECT_EQ(integer(*font, "PIXEL_SIZE"), 13);
        EXPECT_EQ(font->glyphs.size(), sample->glyphs.size());
        EXPECT_EQ(font->point_size, c.points);
        BdfFtFacePtr ref = bdfOtfOpenMemoryFace(library.get(), otb, 0).take();
        expectSameAsFreeType(ref.get(), *font, o, false);
    }

    // Several strikes (Terminus, Wine's system font) or outlines (DejaVu):
    // nothing changes.
    for (const char* path : {kTerminus, kWineSystem, kDejaVu}) {
        if (readBytes(path).empty()) {
            ADD_FAILURE() << path << " is not installed";
            continue;
        }
        Opened other(path);
        ASSERT_TRUE(other.face) << path;
        BdfOptions o = sizeOptions(12, 75);
        EXPECT_FALSE(bdfOtfUseSingleStrike(other.face.get(), &o)) << path;
        EXPECT_EQ(o.point_size, 12);
        EXPECT_EQ(o.resolution_x, 75);
    }
    BdfOptions o = sizeOptions(12, 75);
    EXPECT_FALSE(bdfOtfUseSingleStrike(nullptr, &o));
}

namespace {

// Sets the last end point of every `step`-th simple glyph far past its
// points, so that FreeType refuses to load it.  Returns how many.
int damageOutlines(std::vector<uint8_t>& font, int step) {
    const size_t head = tableOffset(font, "head"), loca = tableOffset(font, "loca");
    const size_t glyf = tableOffset(font, "glyf"), maxp = tableOffset(font, "maxp");
    const bool long_offsets = font[head + 50] | font[head + 51];
    const size_t glyphs = (font[maxp + 4] << 8) | font[maxp + 5];
    auto location = [&](size_t i) -> size_t {
        const uint8_t* p = &font[loca + (long_offsets ? 4 : 2) * i];
        return long_offsets ? (size_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]
                            : 2 * ((p[0] << 8) | p[1]);
    };
    int damaged = 0;
    for (size_t g = 1; g < glyphs; ++g) {
        const size_t start = location(g), end = location(g + 1);
        if (end < start + 12 || g % step) continue;
        const int contours =
            static_cast<int16_t>((font[glyf + start] << 8) | font[glyf + start + 1]);
        if (contours <= 0) continue;
        const size_t last = glyf + start + 10 + 2 * (contours - 1);
        font[last] = 0xFF;
        font[last + 1] = 0xF0;
        ++damaged;
    }
    return damaged;
}

// FreeType's count of the glyphs reachable through the current map that
// fail to load, and its error for the first.
std::pair<size_t, FT_Error> freetypeFailures(FT_Face face) {
    std::set<FT_UInt> failed;
    FT_Error first = 0;
    FT_UInt index = 0;
    for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0;
         code = FT_Get_Next_Char(face, code, &index)) {
        if (code == 0xFFFF || code > 0x10FFFF || failed.count(index)) continue;
        FT_Error e = FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER);
        if (e && !first) first = e;
        if (e) failed.insert(index);
    }
    return {failed.size(), first};
}

}  // namespace

// A file cut short, or whose glyphs FreeType cannot load, gives a partial
// font that says what is missing; one from which nothing renders fails.
TEST(OtfImport, DamagedFilesArePartial) {
    REQUIRE_FILE(kDejaVu);
    const std::vector<uint8_t> whole = readBytes(kDejaVu);
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    BdfOptions o = sizeOptions(10, 75);

    // Cut inside the last tables: FreeType opens the face without them.
    const size_t post = tableOffset(whole, "post");
    for (size_t length : {whole.size() - 3, post + 10}) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        const std::string reason = bdfOtfCutShort(cut, 0);
        EXPECT_NE(reason.find("cut short: it ends at byte " + std::to_string(length)),
                  std::string::npos)
            << reason;
        EXPECT_NE(reason.find("prep"), std::string::npos) << reason;
        BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), cut, 0).take();
        ASSERT_TRUE(face) << length;
        BdfFontPtr font = importFace(face.get(), o);
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->partial) << length;
        EXPECT_TRUE(hasMessage(*font, reason)) << length;
        EXPECT_GT(font->glyphs.size(), 3000u);
    }
    // Cut before the tables FreeType needs: it refuses the face, and the
    // bytes still say why.
    const std::vector<uint8_t> half(whole.begin(), whole.begin() + whole.size() / 2);
    BdfResult<BdfFtFacePtr> refused = bdfOtfOpenMemoryFace(library.get(), half, 0);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().empty());
    EXPECT_NE(bdfOtfCutShort(half, 0).find("cut short"), std::string::npos);
    EXPECT_EQ(bdfOtfCutShort(whole, 0), "");

    // FreeSans cut inside its glyph table: FreeType drops the table and
    // would render every outline empty.
    if (readBytes(kFreeSans).empty()) {
        ADD_FAILURE() << kFreeSans << " is not installed";
    } else {
        const std::vector<uint8_t> sans = readBytes(kFreeSans);
        const std::vector<uint8_t> cut(sans.begin(),
                                       sans.begin() + tableOffset(sans, "glyf") + 40000);
        BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), cut, 0).take();
        ASSERT_TRUE(face);
        BdfFontPtr font = importFace(face.get(), o);
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->partial);
        bool says = false;
        for (const std::string& line : messageLines(*font))
            says |= line.find("lie outside its glyph table") != std::string::npos;
        EXPECT_TRUE(says) << font->messages;
        for (const BdfGlyph& g : font->glyphs) EXPECT_EQ(g.bbx.width, 0) << "code " << g.encoding;
    }

    // Outlines FreeType refuses: counted, named with FreeType's reason, and
    // the rest of the font kept.
    std::vector<uint8_t> damaged = whole;
    ASSERT_GT(damageOutlines(damaged, 50), 20);
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), damaged, 0).take();
    ASSERT_TRUE(face);
    BdfFontPtr font = importFace(face.get(), o);
    ASSERT_TRUE(font);
    BdfFtFacePtr ref = bdfOtfOpenMemoryFace(library.get(), damaged, 0).take();
    selectMap(ref.get(), 3, 10);
    ASSERT_EQ(FT_Set_Char_Size(ref.get(), 0, o.point_size * 64, o.resolution_x, o.resolution_y), 0);
    auto [failed, error] = freetypeFailures(ref.get());
    ASSERT_GT(failed, 20u);
    EXPECT_TRUE(font->partial);
    bool counted = false;
    for (const std::string& line : messageLines(*font))
        counted |=
            line.starts_with(std::to_string(failed) + " glyphs of the face failed to load") &&
            line.find("FreeType: " + bdfOtfErrorText(error)) != std::string::npos;
    EXPECT_TRUE(counted) << font->messages;
    expectSameAsFreeType(ref.get(), *font, o, false);

    // A bitmap font whose strike index points every glyph past its data:
    // nothing renders, and the import fails saying why.
    BdfFontPtr sample = loadBdfFile(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf");
    ASSERT_TRUE(sample);
    std::vector<uint8_t> otb = bdfMakeOtbFont(*sample).take();
    const size_t eblc = tableOffset(otb, "EBLC");
    ASSERT_GT(eblc, 0u);
    auto u32 = [&](size_t at) {
        return (uint32_t(otb[at]) << 24) | (otb[at + 1] << 16) | (otb[at + 2] << 8) | otb[at + 3];
    };
    const uint32_t strikes = u32(eblc + 4);
    for (uint32_t strike = 0; strike < strikes; ++strike) {
        const size_t record = eblc + 8 + 48 * strike;
        const size_t array = eblc + u32(record);
        for (uint32_t sub = 0; sub < u32(record + 8); ++sub) {
            const size_t header = array + u32(array + 8 * sub + 4);
            otb[header + 4] = 0x7F;  // imageDataOffset
        }
    }
    BdfFtFacePtr ruined = bdfOtfOpenMemoryFace(library.get(), otb, 0).take();
    ASSERT_TRUE(ruined);
    BdfOptions strike = o;
    ASSERT_TRUE(bdfOtfUseSingleStrike(ruined.get(), &strike));
    BdfResult<BdfFontPtr> nothing = bdfLoadOtfFont(ruined.get(), BDF_OTF_DEFAULT_MAP,
                                                   BDF_OTF_DEFAULT_MAP, &strike, nullptr, nullptr);
    ASSERT_FALSE(nothing.ok());
    EXPECT_NE(nothing.error().find("No glyph of the face renders"), std::string::npos);
    EXPECT_NE(nothing.error().find("failed to load or render"), std::string::npos)
        << nothing.error();
}

// A character map that sends every code past U+FFFF to one large glyph
// (a format 13 table of one group): the glyph is rendered once, and the
// copies stop at the memory limit, which leaves the font partial.
TEST(OtfImport, CopiesOfOneGlyphStopAtTheMemoryLimit) {
    REQUIRE_FILE(kDejaVu);
    std::vector<uint8_t> bytes = readBytes(kDejaVu);
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    FT_UInt w_index = 0;
    {
        BdfFtFacePtr original = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
        ASSERT_TRUE(original);
        w_index = FT_Get_Char_Index(original.get(), 'W');
        ASSERT_NE(w_index, 0u);
    }
    const size_t cmap = tableOffset(bytes, "cmap");
    const size_t records = (bytes[cmap + 2] << 8) | bytes[cmap + 3];
    size_t subtable = 0;
    for (size_t i = 0; i < records; ++i) {
        const size_t r = cmap + 4 + 8 * i;
        if (bytes[r + 1] == 3 && bytes[r + 3] == 10)
            subtable = cmap + ((size_t(bytes[r + 4]) << 24) | (bytes[r + 5] << 16) |
                               (bytes[r + 6] << 8) | bytes[r + 7]);
    }
    ASSERT_GT(subtable, 0u);
    ASSERT_EQ((bytes[subtable] << 8) | bytes[subtable + 1], 12);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(v >> (24 - 8 * k));
    };
    bytes[subtable + 1] = 13;        // many codes to one glyph
    put32(subtable + 12, 1);         // one group:
    put32(subtable + 16, 0x10000);   // from U+10000
    put32(subtable + 20, 0x10FFFF);  // to the end of Unicode
    put32(subtable + 24, w_index);   // all 'W'
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    ASSERT_TRUE(face);
    std::vector<int32_t> progress;
    auto note = [](BdfCallbackRecord* r, void* data) {
        static_cast<std::vector<int32_t>*>(data)->push_back(r->current);
    };
    // 'W' at 790 pixels per em takes about 57 KB.
    BdfOptions o = sizeOptions(190, 300);
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 10, &o, note, &progress);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    BdfFontPtr font = loaded.take();
    EXPECT_TRUE(font->glyphs.empty());
    ASSERT_GT(font->unencoded.size(), 1000u);
    const BdfGlyph& first = font->unencoded.front();
    EXPECT_GT(first.bitmap.size(), 40000u);
    size_t held = 0;
    for (size_t i = 0; i < font->unencoded.size(); ++i) {
        const BdfGlyph& g = font->unencoded[i];
        ASSERT_EQ(g.wide_code, 0x10000 + static_cast<int32_t>(i));
        ASSERT_EQ(g.bitmap, first.bitmap);
        held += sizeof(BdfGlyph) + g.bitmap.size();
    }
    EXPECT_LE(held, BDF_MAX_INPUT_SIZE);
    EXPECT_GT(held + 2 * (sizeof(BdfGlyph) + first.bitmap.size()), BDF_MAX_INPUT_SIZE);
    EXPECT_TRUE(font->partial);
    char stop[96];
    std::snprintf(stop, sizeof stop,
                  "The import stopped at code U+%04X: the glyphs made would "
                  "exceed 256 MB.",
                  0x10000 + static_cast<unsigned>(font->unencoded.size()));
    EXPECT_TRUE(hasMessage(*font, stop)) << font->messages;
    // The progress never passes the face's glyph count.
    for (int32_t current : progress) ASSERT_LE(current, face->num_glyphs);
}
