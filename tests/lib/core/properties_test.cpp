/*
 * Checks how a font's property list stays in step with three other things: the font fields that
 * follow certain properties, the name index used for lookups, and the process-wide definitions.
 * Adding, replacing and deleting go through the library, and the tests then read the list, the
 * fields and the modified flag. Definitions outlive a test, while fonts are local to it.
 */
#include <gtest/gtest.h>

#include "bdf.h"

namespace {

// Builds a property without touching a font or the definitions, so that tests can pass an invalid
// one or place it in the list by hand.
BdfProperty atom(const char* name, const char* value) {
    BdfProperty p;
    p.name = name;
    p.format = BDF_PROPERTY_ATOM;
    p.value.atom = value;
    return p;
}

// Keeps the order of the list, so comparing the result checks order as well as content.
std::vector<std::string> names(const std::vector<BdfProperty>& props) {
    std::vector<std::string> out;
    for (const auto& p : props) out.push_back(p.name);
    return out;
}

}  // namespace

TEST(FontProperties, DefinitionsOfStandardAndUnknownNames) {
    const BdfProperty* d = bdfGetProperty("RESOLUTION_X");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->format, BDF_PROPERTY_CARDINAL);
    EXPECT_EQ(d->is_standard, 1);
    EXPECT_EQ(bdfGetProperty("NO_SUCH_PROPERTY_XYZ"), nullptr);
}

TEST(FontProperties, FollowedFontFields) {
    const struct {
        const char* name;
        int32_t format;
        int64_t value;
        const char* field;
        int64_t expected;
    } cases[] = {
        {"POINT_SIZE", BDF_PROPERTY_INTEGER, 120, "point_size", 12},
        {"POINT_SIZE", BDF_PROPERTY_INTEGER, 125, "point_size", 12},  // integer division
        {"RESOLUTION_Y", BDF_PROPERTY_CARDINAL, 100, "resolution_y", 100},
        {"RESOLUTION_X", BDF_PROPERTY_CARDINAL, 72, "resolution_x", 72},
        {"DEFAULT_CHAR", BDF_PROPERTY_CARDINAL, 32, "default_code", 32},
        {"FONT_ASCENT", BDF_PROPERTY_INTEGER, 11, "logical_ascent", 11},
        {"FONT_DESCENT", BDF_PROPERTY_INTEGER, -3, "logical_descent", -3},
        // Names are matched by their leading characters.
        {"FONT_ASCENT_X", BDF_PROPERTY_INTEGER, 7, "logical_ascent", 7},
    };
    // Point size is held in tenths in the property and in whole points in the font: 125 / 10 gives
    // 12. The rows also show that the match is by prefix, so FONT_ASCENT_X sets the ascent as
    // well.
    for (const auto& c : cases) {
        BdfFont font;
        BdfProperty p;
        p.name = c.name;
        p.format = c.format;
        // Both number members are filled because the format decides which one counts. For -3 the
        // unsigned member holds 4294967293, so the descent is right only if the signed one is
        // used.
        p.value.int32 = static_cast<int32_t>(c.value);
        p.value.card32 = static_cast<uint32_t>(c.value);
        bdfAddFontProperty(&font, &p);
        std::string field = c.field;
        int64_t got = field == "point_size"       ? int64_t(font.point_size)
                      : field == "resolution_y"   ? int64_t(font.resolution_y)
                      : field == "resolution_x"   ? int64_t(font.resolution_x)
                      : field == "default_code"   ? int64_t(font.default_code)
                      : field == "logical_ascent" ? int64_t(font.logical_ascent)
                                                  : int64_t(font.logical_descent);
        EXPECT_EQ(got, c.expected) << c.name << " " << c.value;
        EXPECT_EQ(font.modified, 1) << c.name;
        // A name matched by its prefix is still stored under its full name.
        ASSERT_NE(bdfGetFontProperty(&font, c.name), nullptr) << c.name;
    }
}

TEST(FontProperties, SpacingChangesFontSpacingAndMonowidth) {
    const struct {
        int32_t before;
        const char* value;
        int32_t after;
        uint16_t monowidth;
    } cases[] = {
        {BDF_SPACING_PROPORTIONAL, "C", BDF_SPACING_CHARCELL, 9},  // box 8 + x offset 1
        {BDF_SPACING_PROPORTIONAL, "m", BDF_SPACING_MONOWIDTH, 9},
        {BDF_SPACING_CHARCELL, "M", BDF_SPACING_MONOWIDTH, 5},  // not proportional: kept
        {BDF_SPACING_MONOWIDTH, "p", BDF_SPACING_PROPORTIONAL, 5},
        {BDF_SPACING_MONOWIDTH, "x", BDF_SPACING_MONOWIDTH, 5},  // unknown letter
        {BDF_SPACING_MONOWIDTH, "", BDF_SPACING_MONOWIDTH, 5},
    };
    // The width is recomputed only when the font leaves proportional spacing: 8 + 1 = 9. In the
    // other rows the 5 set below must survive, even where the spacing itself changes. The letter
    // counts in either case, and an unknown or empty value changes nothing.
    for (const auto& c : cases) {
        BdfFont font;
        font.spacing = c.before;
        font.monowidth = 5;
        font.bbx.width = 8;
        font.bbx.x_offset = 1;
        BdfProperty p = atom("SPACING", c.value);
        bdfAddFontProperty(&font, &p);
        EXPECT_EQ(font.spacing, c.after) << c.value;
        EXPECT_EQ(font.monowidth, c.monowidth) << c.value;
    }
}

TEST(FontProperties, UnchangedValueLeavesFontUnmodified) {
    BdfFont font;
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "Fixed");
    bdfAddFontPropertyInteger(&font, "PIXEL_SIZE", 13);
    // The first two calls marked the font modified; clearing the flag lets the repeated calls show
    // that storing an equal value does not set it again.
    font.modified = 0;
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "Fixed");
    bdfAddFontPropertyInteger(&font, "PIXEL_SIZE", 13);
    EXPECT_EQ(font.modified, 0);
    EXPECT_EQ(font.props_used(), 2u);

    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "Other");
    EXPECT_EQ(font.modified, 1);
    EXPECT_EQ(bdfGetFontProperty(&font, "FAMILY_NAME")->value.atom, "Other");
    EXPECT_EQ(font.props_used(), 2u);  // replaced, not appended
}

TEST(FontProperties, FormatChangeReplacesTheValue) {
    BdfFont font;
    bdfAddFontPropertyAtom(&font, "MY_PROP_FC", "text");
    // The second call reuses the slot but changes its format, so the old text has to go along with
    // it.
    bdfAddFontPropertyInteger(&font, "MY_PROP_FC", 42);
    const BdfProperty* p = bdfGetFontProperty(&font, "MY_PROP_FC");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(p->value.int32, 42);
    EXPECT_TRUE(p->value.atom.empty());
    // The user definition follows the format given last.
    EXPECT_EQ(bdfGetProperty("MY_PROP_FC")->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(bdfGetProperty("MY_PROP_FC")->is_standard, 0);
}

TEST(FontProperties, UnknownNameBecomesUserDefinition) {
    BdfFont font;
    bdfAddFontPropertyInteger(&font, "FOO", 3);
    const BdfProperty* d = bdfGetProperty("FOO");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(d->is_standard, 0);
    bool listed = false;
    // The definition must also appear in the list of user properties, with the format that the
    // font gave it.
    for (const auto& u : bdfUserProperties())
        if (u.name == "FOO") listed = u.format == BDF_PROPERTY_INTEGER;
    EXPECT_TRUE(listed);
    // A standard definition keeps its format whatever a font stores.
    bdfAddFontPropertyAtom(&font, "POINT_SIZE", "120");
    EXPECT_EQ(bdfGetProperty("POINT_SIZE")->format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(bdfGetFontProperty(&font, "POINT_SIZE")->format, BDF_PROPERTY_ATOM);
    EXPECT_EQ(font.point_size, 12);  // the atom's number still sets the field
}

// Null and empty arguments are tried first on a font without properties and then on one that has
// FOUNDRY, so the later lookups fail because of their arguments and not because the list is empty.
TEST(FontProperties, InvalidCallsDoNothing) {
    BdfFont font;
    bdfAddFontProperty(&font, nullptr);
    BdfProperty empty = atom("", "x");
    bdfAddFontProperty(&font, &empty);
    bdfAddFontProperty(nullptr, &empty);
    EXPECT_EQ(font.props_used(), 0u);
    EXPECT_EQ(font.modified, 0);
    EXPECT_EQ(bdfGetFontProperty(&font, "FOUNDRY"), nullptr);  // no slots
    bdfAddFontPropertyAtom(&font, "FOUNDRY", "x");
    EXPECT_EQ(bdfGetFontProperty(&font, nullptr), nullptr);
    EXPECT_EQ(bdfGetFontProperty(&font, ""), nullptr);
    EXPECT_EQ(bdfGetFontProperty(nullptr, "FOUNDRY"), nullptr);
    // Adding FOUNDRY set the flag, so it is cleared to show that the four deletes leave it alone.
    font.modified = 0;
    bdfDeleteFontProperty(&font, "NOT_THERE");
    bdfDeleteFontProperty(&font, "");
    bdfDeleteFontProperty(&font, nullptr);
    bdfDeleteFontProperty(nullptr, "FOUNDRY");
    EXPECT_EQ(font.props_used(), 1u);
    EXPECT_EQ(font.modified, 0);
    EXPECT_EQ(bdfListFontProperties(nullptr, nullptr), 0u);
}

TEST(FontProperties, DeleteKeepsOrderAndLookups) {
    BdfFont font;
    bdfAddFontPropertyAtom(&font, "FOUNDRY", "a");
    bdfAddFontPropertyCardinal(&font, "DEFAULT_CHAR", 65);
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "b");
    bdfAddFontPropertyInteger(&font, "PIXEL_SIZE", 12);
    EXPECT_EQ(font.default_code, 65);
    font.modified = 0;

    bdfDeleteFontProperty(&font, "DEFAULT_CHAR");
    // Deleting a followed property resets its field: the default code goes from 65 back to -1,
    // which stands for none.
    EXPECT_EQ(font.default_code, -1);
    EXPECT_EQ(font.modified, 1);
    EXPECT_EQ(names(font.props),
              (std::vector<std::string>{"FOUNDRY", "FAMILY_NAME", "PIXEL_SIZE"}));
    EXPECT_EQ(bdfGetFontProperty(&font, "DEFAULT_CHAR"), nullptr);
    // Removing position 1 moves FAMILY_NAME from 2 to 1 and PIXEL_SIZE from 3 to 2. The index has
    // to move with them, or a lookup would return a neighbour or run past the end.
    for (const char* n : {"FOUNDRY", "FAMILY_NAME", "PIXEL_SIZE"}) {
        const BdfProperty* p = bdfGetFontProperty(&font, n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->name, n);
    }
    // The first and the last entry are the edge cases: one shifts the whole rest of the list, the
    // other nothing.
    bdfDeleteFontProperty(&font, "FOUNDRY");
    bdfDeleteFontProperty(&font, "PIXEL_SIZE");
    EXPECT_EQ(names(font.props), (std::vector<std::string>{"FAMILY_NAME"}));
    EXPECT_EQ(bdfGetFontProperty(&font, "FAMILY_NAME")->value.atom, "b");
}

TEST(FontProperties, DeleteLeavesFileCommentsOutOfTheIndex) {
    // As the reader builds it: COMMENT properties are in the array but not
    // in the index.
    BdfFont font;
    font.props.push_back(atom("COMMENT", "one"));
    font.props.push_back(atom("FOUNDRY", "f"));
    font.props.push_back(atom("COMMENT", "two"));
    font.props.push_back(atom("FAMILY_NAME", "n"));
    // The index maps a name to its position in the list. Filling both by hand means that the
    // positions must match the order of the pushes above.
    font.property_index["FOUNDRY"] = 1;
    font.property_index["FAMILY_NAME"] = 3;
    bdfDeleteFontProperty(&font, "FOUNDRY");
    EXPECT_EQ(names(font.props), (std::vector<std::string>{"COMMENT", "COMMENT", "FAMILY_NAME"}));
    // After the delete FAMILY_NAME moves from position 3 to 2. An index rebuilt from the whole
    // list would pick up COMMENT here, and the next delete would then remove a comment.
    EXPECT_EQ(font.property_index.count("COMMENT"), 0u);
    EXPECT_EQ(bdfGetFontProperty(&font, "FAMILY_NAME")->value.atom, "n");
    bdfDeleteFontProperty(&font, "COMMENT");  // not indexed: nothing to delete
    EXPECT_EQ(font.props_used(), 3u);
}

TEST(FontProperties, ListIsSortedCopyAndFontKeepsOrder) {
    BdfFont font;
    bdfAddFontPropertyAtom(&font, "B_PROP", "b");
    bdfAddFontPropertyAtom(&font, "A_PROP", "a");
    std::vector<BdfProperty> list;
    // The caller gets a sorted copy, while the font keeps the order in which properties were
    // added. A null list only asks for the count.
    EXPECT_EQ(bdfListFontProperties(&font, &list), 2u);
    EXPECT_EQ(names(list), (std::vector<std::string>{"A_PROP", "B_PROP"}));
    EXPECT_EQ(names(font.props), (std::vector<std::string>{"B_PROP", "A_PROP"}));
    EXPECT_EQ(list[0].value.atom, "a");
    EXPECT_EQ(bdfListFontProperties(&font, nullptr), 2u);
}
