/*
 * Checks the metrics and properties a new font starts with, and how a font's XLFD name, its
 * properties and its fields are kept in step. The tests build small fonts in memory, call one
 * library function or a few in a row, and compare names, properties and the modified flag with
 * values worked out by hand. Updates run in both directions, from properties into the name and
 * from the name into properties, and several tests clear the modified flag first to see whether a
 * call sets it. The two property readers at the top record a failure for a missing property and
 * return a stand-out value, so a test can go on.
 */
#include <gtest/gtest.h>

#include "bdf.h"

namespace {

int32_t intProp(BdfFont* font, const char* name) {
    const BdfProperty* p = bdfGetFontProperty(font, name);
    EXPECT_NE(p, nullptr) << name;
    if (!p) return INT32_MIN;
    // The format decides which member of the value is valid. A cardinal is unsigned and is
    // converted so that both kinds compare as int32_t.
    return p->format == BDF_PROPERTY_CARDINAL ? int32_t(p->value.card32) : p->value.int32;
}

std::string atomProp(BdfFont* font, const char* name) {
    const BdfProperty* p = bdfGetFontProperty(font, name);
    EXPECT_NE(p, nullptr) << name;
    return p ? p->value.atom : std::string("<missing>");
}

BdfGlyph glyphWithWidth(int32_t encoding, uint16_t dwidth) {
    BdfGlyph g;
    g.encoding = encoding;
    g.dwidth = dwidth;
    return g;
}

}  // namespace

// The expected numbers follow from the height: the width is two thirds of it, the descent a
// quarter, both cut to whole pixels, and the ascent is the rest. A height of 14 gives width 9,
// descent 3 and ascent 11; a height of 32767 gives 21844, 8191 and 24576.
TEST(NewFont, DefaultMetricsFromPointSizeAndResolution) {
    const struct {
        int32_t point_size, resolution;
        uint16_t height, width;
        int16_t ascent, descent;
    } cases[] = {
        {12, 75, 12, 8, 9, 3},    // 12.45 + 0.5 truncated
        {10, 100, 14, 9, 11, 3},  // 13.84 + 0.5
        {1, 72, 1, 0, 1, 0},
        {0, 75, 0, 0, 0, 0},
        {100000, 100000, 32767, 21844, 24576, 8191},  // kept inside 16 signed bits
    };
    for (const auto& c : cases) {
        BdfFontPtr font = bdfNewFont(nullptr, c.point_size, c.resolution, c.resolution,
                                     BDF_SPACING_PROPORTIONAL, 1);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->bbx.height, c.height) << c.point_size;
        EXPECT_EQ(font->bbx.width, c.width) << c.point_size;
        EXPECT_EQ(font->bbx.ascent, c.ascent) << c.point_size;
        EXPECT_EQ(font->bbx.descent, c.descent) << c.point_size;
        // The box starts as far below the baseline as the descent reaches, hence the negative
        // sign.
        EXPECT_EQ(font->bbx.y_offset, -c.descent) << c.point_size;
        EXPECT_EQ(font->bbx.x_offset, 0);
    }
}

TEST(NewFont, PropertiesInOrderAndUnmodified) {
    BdfFontPtr font = bdfNewFont(nullptr, 12, 75, 75, BDF_SPACING_PROPORTIONAL, 1);
    std::vector<std::string> names;
    for (const auto& p : font->props) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"POINT_SIZE", "PIXEL_SIZE", "RESOLUTION_X",
                                               "RESOLUTION_Y", "FONT_ASCENT", "FONT_DESCENT",
                                               "AVERAGE_WIDTH", "SPACING"}));
    // POINT_SIZE is in tenths of a point, so 12 becomes 120. AVERAGE_WIDTH below is in tenths of a
    // pixel, so the width 8 becomes 80.
    EXPECT_EQ(intProp(font.get(), "POINT_SIZE"), 120);
    EXPECT_EQ(intProp(font.get(), "PIXEL_SIZE"), 12);
    EXPECT_EQ(bdfGetFontProperty(font.get(), "RESOLUTION_X")->format, BDF_PROPERTY_CARDINAL);
    EXPECT_EQ(intProp(font.get(), "FONT_ASCENT"), 9);
    EXPECT_EQ(intProp(font.get(), "FONT_DESCENT"), 3);
    EXPECT_EQ(intProp(font.get(), "AVERAGE_WIDTH"), 80);
    EXPECT_EQ(atomProp(font.get(), "SPACING"), "P");
    // Setting up the properties must not make a fresh font look edited.
    EXPECT_EQ(font->modified, 0);
    EXPECT_EQ(font->default_code, -1);
    EXPECT_EQ(font->point_size, 12);
    EXPECT_EQ(font->logical_ascent, 9);
    EXPECT_TRUE(font->name.empty());
}

TEST(NewFont, SpacingNameAndDepth) {
    BdfFontPtr mono = bdfNewFont("fixed", 12, 75, 75, BDF_SPACING_MONOWIDTH, 2);
    EXPECT_EQ(mono->name, "fixed");
    EXPECT_EQ(mono->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(mono->monowidth, 0);  // SPACING came after the spacing was set
    EXPECT_EQ(mono->bpp, 2);
    EXPECT_EQ(atomProp(mono.get(), "SPACING"), "M");
    BdfFontPtr cell = bdfNewFont("", 12, 75, 75, BDF_SPACING_CHARCELL, 4);
    EXPECT_EQ(atomProp(cell.get(), "SPACING"), "C");
    EXPECT_TRUE(cell->name.empty());
    // Depths other than 1, 2 and 4 do not exist elsewhere in the system.
    EXPECT_EQ(bdfNewFont(nullptr, 12, 75, 75, BDF_SPACING_PROPORTIONAL, 3)->bpp, 1);
}

TEST(NewFont, SetDefaultMetricsFollowsPointSize) {
    BdfFontPtr font = bdfNewFont(nullptr, 12, 75, 75, BDF_SPACING_PROPORTIONAL, 1);
    // The fields are set directly, so nothing follows until bdfSetDefaultMetrics runs. 10 points
    // at 100 dpi give the height 14 from the first test, and the properties change along with the
    // box.
    font->point_size = 10;
    font->resolution_y = 100;
    font->bbx.x_offset = 2;
    font->default_code = 65;
    bdfSetDefaultMetrics(font.get());
    EXPECT_EQ(font->bbx.height, 14);
    EXPECT_EQ(font->bbx.width, 9);
    EXPECT_EQ(font->bbx.ascent, 11);
    EXPECT_EQ(font->bbx.descent, 3);
    EXPECT_EQ(font->bbx.y_offset, -3);
    EXPECT_EQ(font->bbx.x_offset, 2);  // unchanged
    // The default character is reset to none, while the horizontal offset above survives.
    EXPECT_EQ(font->default_code, -1);
    EXPECT_EQ(intProp(font.get(), "FONT_ASCENT"), 11);
    EXPECT_EQ(intProp(font.get(), "FONT_DESCENT"), 3);
    EXPECT_EQ(intProp(font.get(), "AVERAGE_WIDTH"), 90);
}

// Only the dashes are counted, and there must be exactly 14. Two in a row enclose an empty field
// that still counts, and text before the first dash does no harm.
TEST(XlfdName, FifteenFieldsWithoutCollapsing) {
    const struct {
        const char* name;
        bool xlfd;
    } cases[] = {
        {"fixed", 0},
        {"", 0},
        {"-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1", 1},
        {"-A-B-Medium-R-Normal-12-120-75-75-P-80-ISO8859-1", 0},    // 13 dashes
        {"-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1-", 0},  // 15 dashes
        {"--------------", 1},                                      // all fields empty
        {"x-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1", 1},  // 14 dashes count
    };
    for (const auto& c : cases) EXPECT_EQ(bdfIsXlfdName(c.name), c.xlfd) << c.name;
    BdfFont font;
    font.name = cases[2].name;
    EXPECT_TRUE(bdfHasXlfdName(&font));
    EXPECT_FALSE(bdfHasXlfdName(nullptr));
}

TEST(XlfdName, MakeNameForNewFont) {
    BdfFontPtr font = bdfNewFont("fixed", 12, 75, 75, BDF_SPACING_PROPORTIONAL, 1);
    EXPECT_FALSE(bdfHasXlfdName(font.get()));
    EXPECT_EQ(bdfMakeXlfdName(font.get(), "quorvin", "Unknown"),
              "-quorvin-Unknown-Medium-R-Normal--12-120-75-75-P-80-FontSpecific-0");
    font->name = "-quorvin-Unknown-Medium-R-Normal--12-120-75-75-P-80-FontSpecific-0";
    // A font that already has an XLFD name gets an empty string, and so does a null font.
    EXPECT_EQ(bdfMakeXlfdName(font.get(), "quorvin", "Unknown"), "");
    EXPECT_EQ(bdfMakeXlfdName(nullptr, "a", "b"), "");
}

TEST(XlfdName, MakeNameFromPropertiesAndFallbacks) {
    BdfFont font;
    font.point_size = 10;
    font.resolution_x = 100;
    font.resolution_y = 100;
    font.spacing = BDF_SPACING_CHARCELL;
    font.bbx.width = 7;
    bdfAddFontPropertyAtom(&font, "FOUNDRY", "Misc");
    bdfAddFontPropertyAtom(&font, "WEIGHT_NAME", "");  // empty counts as absent
    bdfAddFontPropertyAtom(&font, "SLANT", "I");
    bdfAddFontPropertyAtom(&font, "CHARSET_REGISTRY", "ISO10646");
    bdfAddFontPropertyAtom(&font, "CHARSET_ENCODING", "1");
    // No glyphs and no AVERAGE_WIDTH: the box width times ten.
    EXPECT_EQ(bdfMakeXlfdName(&font, nullptr, "Fam"),
              "-Misc-Fam-Medium-I-Normal--14-100-100-100-C-70-ISO10646-1");
    font.glyphs.push_back(glyphWithWidth(65, 6));
    font.glyphs.push_back(glyphWithWidth(66, 7));
    bdfAddFontPropertyAtom(&font, "SPACING", "monowidth");
    // The glyph widths 6 and 7 average 6.5, written as 65, and now take the place of the box
    // width. The SPACING property wins over the font's own spacing and gives its first letter
    // unchanged, a small m. A null family leaves that field empty.
    EXPECT_EQ(bdfMakeXlfdName(&font, nullptr, nullptr),
              "-Misc--Medium-I-Normal--14-100-100-100-m-65-ISO10646-1");
}

TEST(XlfdName, UpdateNameFromProperties) {
    BdfFont font;
    font.name = "-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1";
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "C");
    // Adding a property may set the flag, so it is cleared to make sure that the 1 below comes
    // from the update.
    font.modified = 0;
    bdfUpdateNameFromProperties(&font);
    EXPECT_EQ(font.name, "-A-C-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1");
    EXPECT_EQ(font.modified, 1);

    bdfAddFontPropertyInteger(&font, "PIXEL_SIZE", 13);
    bdfAddFontPropertyCardinal(&font, "RESOLUTION_Y", 100);
    bdfAddFontPropertyAtom(&font, "ADD_STYLE_NAME", "");
    // Only fields with a property change. The point size 120 stays although the pixel size is now
    // 13, because nothing is recalculated.
    bdfUpdateNameFromProperties(&font);
    EXPECT_EQ(font.name, "-A-C-Medium-R-Normal--13-120-75-100-P-80-ISO8859-1");

    BdfFont not_xlfd;
    not_xlfd.name = "-A-B-Medium-R-Normal-12-120-75-75-P-80-ISO8859-1";  // 13 dashes
    bdfAddFontPropertyAtom(&not_xlfd, "FAMILY_NAME", "C");
    not_xlfd.modified = 0;
    // With 13 dashes the fields cannot be told apart, so both directions leave the name, the
    // properties and the flag alone.
    bdfUpdateNameFromProperties(&not_xlfd);
    bdfUpdatePropertiesFromName(&not_xlfd);
    EXPECT_EQ(not_xlfd.name, "-A-B-Medium-R-Normal-12-120-75-75-P-80-ISO8859-1");
    EXPECT_EQ(not_xlfd.modified, 0);
    EXPECT_EQ(atomProp(&not_xlfd, "FAMILY_NAME"), "C");
}

TEST(XlfdName, UpdatePropertiesFromName) {
    BdfFont font;
    font.bbx.width = 6;
    font.bbx.x_offset = 0;
    font.name = "-Misc-Fixed-Bold-R-SemiCondensed--13-120-75-100-C-60-ISO10646-1";
    bdfUpdatePropertiesFromName(&font);
    // One property for each field after the first dash, including the empty ADD_STYLE_NAME.
    EXPECT_EQ(font.props_used(), 14u);
    EXPECT_EQ(atomProp(&font, "FOUNDRY"), "Misc");
    EXPECT_EQ(atomProp(&font, "SETWIDTH_NAME"), "SemiCondensed");
    EXPECT_EQ(atomProp(&font, "ADD_STYLE_NAME"), "");
    EXPECT_EQ(bdfGetFontProperty(&font, "PIXEL_SIZE")->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(intProp(&font, "PIXEL_SIZE"), 13);
    EXPECT_EQ(bdfGetFontProperty(&font, "RESOLUTION_X")->format, BDF_PROPERTY_CARDINAL);
    // The name holds tenths of a point: 120 becomes 12.
    EXPECT_EQ(font.point_size, 12);
    EXPECT_EQ(font.resolution_x, 75u);
    EXPECT_EQ(font.resolution_y, 100u);
    EXPECT_EQ(font.spacing, BDF_SPACING_CHARCELL);
    EXPECT_EQ(font.monowidth, 6);
    EXPECT_EQ(intProp(&font, "AVERAGE_WIDTH"), 60);
    EXPECT_EQ(atomProp(&font, "CHARSET_ENCODING"), "1");
    EXPECT_EQ(font.modified, 1);
}

TEST(AverageWidth, FromGlyphWidthsIntoNameAndProperty) {
    BdfFont font;
    font.name = "-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1";
    font.glyphs.push_back(glyphWithWidth(65, 6));
    font.unencoded.push_back(glyphWithWidth(0, 7));
    // Encoded and unencoded glyphs both count: (6 + 7) / 2 = 6.5, written as 65 in tenths.
    EXPECT_TRUE(bdfUpdateAverageWidth(&font));
    EXPECT_EQ(font.name, "-A-B-Medium-R-Normal--12-120-75-75-P-65-ISO8859-1");
    EXPECT_EQ(intProp(&font, "AVERAGE_WIDTH"), 65);
    EXPECT_EQ(font.modified, 1);
    font.modified = 0;
    // The return value says whether anything changed, so a second call gives false and leaves the
    // flag alone.
    EXPECT_FALSE(bdfUpdateAverageWidth(&font));  // already in step
    EXPECT_EQ(font.modified, 0);

    BdfFont empty;
    empty.name = "fixed";
    empty.bbx.width = 9;
    // Without glyphs the box width serves: 9 becomes 90. The property is added, but a name that is
    // not XLFD is not touched.
    EXPECT_TRUE(bdfUpdateAverageWidth(&empty));
    EXPECT_EQ(intProp(&empty, "AVERAGE_WIDTH"), 90);
    EXPECT_EQ(empty.name, "fixed");
}

TEST(FontBBX, SetFromMetrics) {
    BdfFont font;
    font.spacing = BDF_SPACING_MONOWIDTH;
    font.bbx = {8, 16, 0, -4, 12, 4};
    BdfMetrics m;
    m.bbx = {8, 16, 1, -3, 13, 3};
    // The result is true only when width or height differ. Here the ascent goes from 12 to 13 and
    // the descent from 4 to 3, so the height stays 16; the box is copied all the same.
    EXPECT_FALSE(bdfSetFontBBX(&font, &m));  // offsets only
    EXPECT_EQ(font.bbx, m.bbx);
    m.bbx.width = 10;
    EXPECT_TRUE(bdfSetFontBBX(&font, &m));
    // The cell width follows the box in a monowidth font.
    EXPECT_EQ(font.monowidth, 10);
    EXPECT_EQ(font.modified, 0);
    font.spacing = BDF_SPACING_PROPORTIONAL;
    // A value unlike the box width 10, so that a proportional font overwriting it would be
    // noticed.
    font.monowidth = 3;
    m.bbx.height = 20;
    EXPECT_TRUE(bdfSetFontBBX(&font, &m));
    EXPECT_EQ(font.monowidth, 3);
}

// A dash inside a value would add a field and break the count of 14, so it is written as a space,
// and a leading minus sign as "~".
TEST(XlfdName, DashesInsideFieldsKeepTheNameAnXlfdName) {
    BdfFont font;
    font.name = "-A-B-Medium-R-Normal--12-120-75-75-P-80-ISO8859-1";
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "Sans-Serif");
    bdfAddFontPropertyInteger(&font, "AVERAGE_WIDTH", -60);  // right to left
    bdfUpdateNameFromProperties(&font);
    EXPECT_EQ(font.name, "-A-Sans Serif-Medium-R-Normal--12-120-75-75-P-~60-ISO8859-1");
    EXPECT_TRUE(bdfHasXlfdName(&font));
    // "~" reads back as the minus sign.
    bdfDeleteFontProperty(&font, "AVERAGE_WIDTH");
    bdfUpdatePropertiesFromName(&font);
    EXPECT_EQ(intProp(&font, "AVERAGE_WIDTH"), -60);

    BdfFont fresh;
    bdfAddFontPropertyAtom(&fresh, "FOUNDRY", "my-foundry");
    // A font without sizes gives zeros in the numeric fields. The dashes in the foundry and in the
    // family argument turn into spaces here as well.
    EXPECT_EQ(bdfMakeXlfdName(&fresh, nullptr, "x-y"),
              "-my foundry-x y-Medium-R-Normal--0-0-0-0-P-0-FontSpecific-0");
}
