// The cell of character-cell and monowidth fonts: ink against the cell, the
// widened cell, and widening a whole font (boxes, advances, SWIDTH, the font
// box, FONT_ASCENT/FONT_DESCENT, AVERAGE_WIDTH and the XLFD name), checked
// in the written BDF and against Debian's 9x15.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "bdf.h"
#include "edit_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "test_files.h"

namespace {

using edit_test::glyphRows;

// A character-cell font of 4 x 6 cells (ascent 5, descent 1), or the same
// as monowidth; glyph 65 has a pixel in its top-left and bottom-right corner.
std::string cellFontText(const char* spacing) {
    // The spacing letter goes into both the XLFD name and the SPACING property, so the two agree.
    // AVERAGE_WIDTH is in tenths of a pixel: 40 for the advance of 4. B has a 2 x 2 box at column
    // 1 on the baseline, smaller than the cell, so a test can tell whether a glyph's box was
    // replaced by the cell.
    std::string s = std::string("STARTFONT 2.1\nFONT -test-cell-medium-r-normal--6-60-75-75-") +
                    spacing +
                    "-40-iso10646-1\nSIZE 6 75 75\nFONTBOUNDINGBOX 4 6 0 -1\n"
                    "STARTPROPERTIES 4\nFONT_ASCENT 5\nFONT_DESCENT 1\nSPACING \"" +
                    spacing +
                    "\"\nAVERAGE_WIDTH 40\nENDPROPERTIES\nCHARS 2\n"
                    "STARTCHAR A\nENCODING 65\nSWIDTH 480 0\nDWIDTH 4 0\nBBX 4 6 0 -1\nBITMAP\n"
                    "80\n00\n00\n00\n00\n10\nENDCHAR\n"
                    "STARTCHAR B\nENCODING 66\nSWIDTH 480 0\nDWIDTH 4 0\nBBX 2 2 1 0\nBITMAP\n"
                    "C0\n40\nENDCHAR\nENDFONT\n";
    return s;
}

// Matching the newline before the keyword and the space after it keeps "DWIDTH" from matching
// inside another word, and "BBX" from matching a longer keyword. The very first line of the text
// has no newline before it and is not found.
std::vector<std::string> linesStarting(const std::string& text, const std::string& keyword) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = text.find("\n" + keyword + " ", pos)) != std::string::npos) {
        size_t end = text.find('\n', pos + 1);
        out.push_back(text.substr(pos + 1, end - pos - 1));
        // Resume on the newline that ends this line, not past it: it is also the newline that must
        // precede a match on the next line.
        pos = end;
    }
    return out;
}

// A missing property gives -1, which equals none of the values the tests expect.
int property(BdfFont* font, const char* name) {
    const BdfProperty* p = bdfGetFontProperty(font, name);
    return p ? int(bdfPropertyNumber(*p)) : -1;
}

// The XLFD name's average-width field.
std::string averageField(const std::string& name) {
    // The name begins with a dash, so field 0 is empty and a full XLFD name splits into 15 fields.
    // In "-test-cell-medium-r-normal--6-60-75-75-C-40-iso10646-1" the empty field between the two
    // dashes counts as well, which puts C at index 11 and 40 at index 12.
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t dash; (dash = name.find('-', start)) != std::string::npos; start = dash + 1)
        fields.push_back(name.substr(start, dash - start));
    fields.push_back(name.substr(start));
    // A name with any other number of fields gives an empty string, so a widening that broke the
    // name's form fails the comparison.
    return fields.size() == 15 ? fields[12] : std::string();
}

TEST(CellCheck, InkAgainstTheCellOfEachSpacing) {
    // Left, right, ascent, descent. The right edge is exclusive: the cell covers columns 0 to 3,
    // and ink whose right is 4 still fits.
    const BdfCellBox cell{0, 4, 5, 1};
    struct Case {
        int32_t spacing;
        BdfCellBox ink;
        bool leaves;
    };
    const Case cases[] = {
        {BDF_SPACING_CHARCELL, {0, 4, 5, 1}, false},    // the whole cell
        {BDF_SPACING_CHARCELL, {1, 5, 3, 0}, true},     // right of the advance
        {BDF_SPACING_CHARCELL, {-1, 2, 3, 0}, true},    // left of the origin
        {BDF_SPACING_CHARCELL, {0, 2, 6, 0}, true},     // above the ascent
        {BDF_SPACING_CHARCELL, {0, 2, 3, 2}, true},     // below the descent
        {BDF_SPACING_CHARCELL, {}, false},              // no ink
        {BDF_SPACING_MONOWIDTH, {0, 5, 3, 0}, true},    // past the advance
        {BDF_SPACING_MONOWIDTH, {-1, 4, 9, 3}, false},  // only the advance counts
        {BDF_SPACING_PROPORTIONAL, {0, 9, 9, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bdfInkLeavesCell(c.spacing, cell, c.ink), c.leaves)
            << c.spacing << " ink " << c.ink.left << ".." << c.ink.right << " up " << c.ink.ascent
            << " down " << c.ink.descent;
}

TEST(CellCheck, TheCellHoldingInkGrowsOnlyWhereTheInkIs) {
    const BdfCellBox cell{0, 4, 5, 1};
    // Starts at a value no case expects, so the first check of 0 shows that the call stored the
    // shift.
    int32_t shift = -1;
    // The ink ends at 6, so the right edge goes from 4 to 6. Its ascent of 3 and descent of 0 are
    // less than the cell's 5 and 1, which stay: the cell never shrinks to the ink.
    EXPECT_EQ(bdfCellHolding(BDF_SPACING_CHARCELL, cell, {1, 6, 3, 0}, &shift),
              (BdfCellBox{0, 6, 5, 1}));
    EXPECT_EQ(shift, 0);
    // Ink left of the origin widens the cell and moves every glyph right.
    EXPECT_EQ(bdfCellHolding(BDF_SPACING_CHARCELL, cell, {-2, 3, 7, 3}, &shift),
              (BdfCellBox{0, 6, 7, 3}));
    // The two columns left of the origin are added to the old width, 4 + 2 = 6, and come back as
    // the shift, so the cell itself still starts at 0.
    EXPECT_EQ(shift, 2);
    // For a monowidth font just the right edge counts: 7 becomes the advance, while the ink's left
    // of -2 and its height of 9 over 3 change nothing. The shift still holds 2 from the call
    // above, so 0 must be written anew.
    EXPECT_EQ(bdfCellHolding(BDF_SPACING_MONOWIDTH, cell, {-2, 7, 9, 3}, &shift),
              (BdfCellBox{0, 7, 5, 1}));
    EXPECT_EQ(shift, 0);
}

TEST(CellWiden, EveryGlyphOfACharacterCellFontTakesTheWiderCell) {
    BdfFontPtr font = loadBdfText(cellFontText("C"));
    ASSERT_NE(font, nullptr);
    // Copied before the widening, which replaces the glyph's bitmap.
    const std::vector<std::string> a_before = glyphRows(*bdfFindGlyph(font.get(), 65, false));
    ASSERT_TRUE(bdfWidenCell(font.get(), {0, 5, 5, 1}, 0).ok());
    EXPECT_EQ(font->monowidth, 5);
    EXPECT_EQ(font->bbx.width, 5);
    EXPECT_EQ(font->bbx.height, 6);
    EXPECT_EQ(font->bbx.y_offset, -1);
    // Tenths of a pixel: the advance of 5 gives 50, in the property and in the name alike.
    EXPECT_EQ(property(font.get(), "AVERAGE_WIDTH"), 50);
    EXPECT_EQ(averageField(font->name), "50");
    EXPECT_NE(font->name.find("-C-50-"), std::string::npos) << font->name;
    EXPECT_TRUE(font->modified);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 65, false));
    // B is the telling glyph here: it was read with a 2 x 2 box and must now have the whole cell
    // as its box.
    for (const BdfGlyph& g : font->glyphs) {
        EXPECT_EQ(g.bbx.width, 5);
        EXPECT_EQ(g.bbx.height, 6);
        EXPECT_EQ(g.bbx.x_offset, 0);
        EXPECT_EQ(g.bbx.y_offset, -1);
        EXPECT_EQ(g.dwidth, 5);
        EXPECT_EQ(g.swidth, bdfComputeSwidth(5, font->point_size, font->resolution_x));
    }
    // The ink keeps its place in the cell; the new column is empty.
    std::vector<std::string> a = glyphRows(*bdfFindGlyph(font.get(), 65, false));
    for (size_t y = 0; y < a.size(); ++y) EXPECT_EQ(a[y], a_before[y] + ".");
    // Row 0 is the top of the ascent of 5, so B's two rows above the baseline are rows 3 and 4,
    // and row 5 is the descent. Its ink still starts at column 1.
    EXPECT_EQ(glyphRows(*bdfFindGlyph(font.get(), 66, false)),
              (std::vector<std::string>{".....", ".....", ".....", ".##..", "..#..", "....."}));

    // Written, every glyph carries the cell, and the file reads back as it.
    std::string text = writeBdfText(*font);
    for (const std::string& line : linesStarting(text, "BBX")) EXPECT_EQ(line, "BBX 5 6 0 -1");
    for (const std::string& line : linesStarting(text, "DWIDTH")) EXPECT_EQ(line, "DWIDTH 5 0");
    // Collecting the lines in a set checks that they agree without repeating the computed number;
    // a size of 1 also shows that there was at least one.
    std::set<std::string> swidths;
    for (const std::string& line : linesStarting(text, "SWIDTH")) swidths.insert(line);
    EXPECT_EQ(swidths.size(), 1u);
    EXPECT_NE(text.find("FONTBOUNDINGBOX 5 6 0 -1"), std::string::npos);
    EXPECT_NE(text.find("AVERAGE_WIDTH 50"), std::string::npos);
    BdfFontPtr back = loadBdfText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->messages.empty()) << back->messages;
}

TEST(CellWiden, InkLeftOfTheOriginMovesEveryGlyphRightAndTheCellGrowsUpAndDown) {
    BdfFontPtr font = loadBdfText(cellFontText("C"));
    ASSERT_NE(font, nullptr);
    // One column for the shift and one row each at the top and bottom: 4 + 1 = 5 wide, 6 + 2 = 8
    // high, with the box starting 2 below the baseline.
    ASSERT_TRUE(bdfWidenCell(font.get(), {0, 5, 6, 2}, 1).ok());
    EXPECT_EQ(font->bbx.width, 5);
    EXPECT_EQ(font->bbx.height, 8);
    EXPECT_EQ(font->bbx.y_offset, -2);
    EXPECT_EQ(property(font.get(), "FONT_ASCENT"), 6);
    EXPECT_EQ(property(font.get(), "FONT_DESCENT"), 2);
    EXPECT_EQ(font->logical_ascent, 6);
    // With an ascent of 6, B's upper row is row 4 instead of 3, and the shift of 1 takes its ink
    // from column 1 to column 2. The empty column is thus added on the left.
    EXPECT_EQ(glyphRows(*bdfFindGlyph(font.get(), 66, false)),
              (std::vector<std::string>{".....", ".....", ".....", ".....", "..##.", "...#.",
                                        ".....", "....."}));
    std::string text = writeBdfText(*font);
    for (const std::string& line : linesStarting(text, "BBX")) EXPECT_EQ(line, "BBX 5 8 0 -2");
}

TEST(CellWiden, AMonowidthFontTakesTheWiderAdvanceAndKeepsItsBoxes) {
    BdfFontPtr font = loadBdfText(cellFontText("M"));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
    // A copy, not a reference, so that the comparison below is with the box from before the
    // widening.
    const BdfBBX b_box = bdfFindGlyph(font.get(), 66, false)->bbx;
    ASSERT_TRUE(bdfWidenCell(font.get(), {0, 6, 5, 1}, 0).ok());
    EXPECT_EQ(font->monowidth, 6);
    EXPECT_EQ(bdfFindGlyph(font.get(), 66, false)->bbx, b_box);
    for (const BdfGlyph& g : font->glyphs) EXPECT_EQ(g.dwidth, 6);
    EXPECT_EQ(property(font.get(), "AVERAGE_WIDTH"), 60);
    EXPECT_EQ(averageField(font->name), "60");
    for (const std::string& line : linesStarting(writeBdfText(*font), "DWIDTH"))
        EXPECT_EQ(line, "DWIDTH 6 0");
}

TEST(CellWiden, RefusesWhatWouldNotKeepTheFontOrItsInk) {
    struct Case {
        const char* what;
        const char* spacing;
        BdfCellBox cell;
        int32_t shift;
    };
    // The cell must hold the old one after the shift. A shift of 1 moves A's pixel in column 3 to
    // column 4, outside a cell 4 wide. At 2000 x 601 one bitmap takes 250 bytes a row, 150250 in
    // all. The proportional font is given a larger cell, and is refused for its spacing.
    const Case cases[] = {
        {"narrower", "C", {0, 3, 5, 1}, 0},
        {"lower", "C", {0, 5, 4, 1}, 0},
        {"no room for the shift", "C", {0, 4, 5, 1}, 1},
        {"metrics past 16 bits", "C", {0, 70000, 5, 1}, 0},
        {"bitmaps past 65535 bytes", "C", {0, 2000, 600, 1}, 0},
        {"proportional", "P", {0, 6, 5, 1}, 0},
    };
    for (const Case& c : cases) {
        BdfFontPtr font = loadBdfText(cellFontText(c.spacing));
        ASSERT_NE(font, nullptr);
        // The written text stands for the whole font: a refusal must come before anything is
        // changed, not halfway through the glyphs.
        const std::string before = writeBdfText(*font);
        EXPECT_FALSE(bdfWidenCell(font.get(), c.cell, c.shift).ok()) << c.what;
        EXPECT_EQ(writeBdfText(*font), before) << c.what;
    }
    // A glyph whose ink already lies outside the cell keeps it: the
    // widening must hold it (A's corner pixel sits in column 0).
    BdfFontPtr font = loadBdfText(cellFontText("C"));
    ASSERT_NE(font, nullptr);
    // The font's own cell now starts at column 1, and the cell asked for below is one column wider
    // than it, so its size alone is no ground for refusal.
    font->bbx.x_offset = 1;
    EXPECT_FALSE(bdfWidenCell(font.get(), {1, 6, 5, 1}, 0).ok());
}

TEST(CellWiden, IsUndoneAsOneStep) {
    BdfFontPtr font = loadBdfText(cellFontText("C"));
    ASSERT_NE(font, nullptr);
    const std::string before = writeBdfText(*font);
    const bool was_modified = font->modified != 0;
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    // The step is opened and the glyphs are noted before the widening, because the history has to
    // hold them as they were. Both lists are noted in full since the widening changes all glyphs.
    bdfBeginUndoStep(&history, font.get());
    bdfUndoNoteRange(&history, font.get(), false, 0, BDF_MAX_CODE);
    // This font has no unencoded glyphs, so the range ends at -1 and is empty. The cast to long
    // comes before the subtraction, as the unsigned size would wrap around at 0.
    bdfUndoNoteRange(&history, font.get(), true, 0, long(font->unencoded.size()) - 1);
    // Width, ascent and shift change together, so undoing has to bring back the bitmaps, advances,
    // metrics, properties and name in a single step.
    ASSERT_TRUE(bdfWidenCell(font.get(), {0, 6, 6, 1}, 1).ok());
    ASSERT_TRUE(bdfEndUndoStep(&history, font.get()));
    EXPECT_EQ(history.steps.size(), 1u);
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    EXPECT_EQ(writeBdfText(*font), before);
    EXPECT_EQ(font->modified != 0, was_modified);
}

TEST(CellWiden, DebianNineByFifteenStaysACharacterCellFont) {
    TempDir dir("cell-9x15");
    std::string why;
    const std::string path = pcfToBdf("/usr/share/fonts/X11/misc/9x15.pcf.gz", dir.path(), &why);
    // Without the system font or a way to convert it the test is skipped, with the reason, and
    // does not fail.
    if (path.empty()) GTEST_SKIP() << why;
    BdfFontPtr font = loadBdfFile(path);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->spacing, BDF_SPACING_CHARCELL);
    const BdfCellBox cell = bdfCellOfBox(font->bbx, font->spacing, font->monowidth);
    ASSERT_EQ(cell, (BdfCellBox{0, 9, 12, 3}));
    // One pixel right of the cell.
    int32_t shift = 0;
    // The ink ends at 10 against the cell's 9, so the cell becomes 10 wide; its height of 12 + 3 =
    // 15 stays and no shift is needed.
    BdfCellBox wide = bdfCellHolding(font->spacing, cell, {8, 10, 5, 0}, &shift);
    ASSERT_TRUE(bdfWidenCell(font.get(), wide, shift).ok());
    const std::string text = writeBdfText(*font);
    const auto bbx = linesStarting(text, "BBX");
    // One BBX line for each glyph of both lists, so the loop below has checked them all.
    ASSERT_EQ(bbx.size(), font->glyphs.size() + font->unencoded.size());
    for (const std::string& line : bbx) ASSERT_EQ(line, "BBX 10 15 0 -3");
    for (const std::string& line : linesStarting(text, "DWIDTH")) ASSERT_EQ(line, "DWIDTH 10 0");
    // The average width is now 100, ten pixels in tenths, while the pixel size of 15 and the point
    // size of 140 do not follow the width.
    EXPECT_NE(text.find("\nFONT -Misc-Fixed-Medium-R-Normal--15-140-75-75-C-100-ISO10646-1\n"),
              std::string::npos)
        << text.substr(0, 200);
    EXPECT_NE(text.find("AVERAGE_WIDTH 100"), std::string::npos);
    BdfFontPtr back = loadBdfText(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->monowidth, 10);
    EXPECT_FALSE(back->several_widths);
}

}  // namespace

// The number of inked pixels of every glyph, which keeping the cell must
// not change.
size_t inkCount(const BdfFont& font) {
    // Unencoded glyphs count too, as the cell is kept for them as well.
    size_t n = 0;
    for (const auto* glyphs : {&font.glyphs, &font.unencoded})
        for (const BdfGlyph& g : *glyphs) n += inkPositions(g, font.bpp).size();
    return n;
}

TEST(CellKeep, EveryOperationLeavesACharacterCellFontOneCell) {
    struct Case {
        const char* name;
        std::function<void(BdfFont*)> operation;
        BdfBBX cell;  // the font box after keeping the cell
        bool grows;
    };
    // A 4 x 6 glyph of full ink, wider than the cell's 4 x 6 when pasted at 1 over.
    auto paste = [](BdfFont* font, int16_t x_offset, uint16_t dwidth) {
        BdfGlyphList list;
        list.bpp = 1;
        list.start = list.end = 67;
        BdfGlyph g;
        g.encoding = 67;
        g.dwidth = dwidth;
        g.bbx = {4, 6, x_offset, -1, 5, 1};
        // Six rows of one byte each, with the four high bits set for the four columns.
        g.bitmap.assign(6, 0xF0);
        list.glyphs.push_back(g);
        list.bbx = g.bbx;
        bdfReplaceGlyphs(font, 67, &list, false);
    };
    // A has ink in the corner columns 0 and 3, so moving it one column either way leaves the cell
    // and makes it 5 wide. Moving up raises the ascent to 6 but keeps the descent of 1, giving 7
    // rows. The paste at offset 1 ends at column 5; the one with an advance of 9 has its ink
    // inside, so its advance gives way to the cell's 4.
    const Case cases[] = {
        {"translate right",
         [](BdfFont* f) { bdfTranslateGlyphs(f, 1, 0, 0, 0xFFFF, nullptr, nullptr, false); },
         {5, 6, 0, -1, 5, 1},
         true},
        {"translate left",
         [](BdfFont* f) { bdfTranslateGlyphs(f, -1, 0, 0, 0xFFFF, nullptr, nullptr, false); },
         {5, 6, 0, -1, 5, 1},
         true},
        {"translate up",
         [](BdfFont* f) { bdfTranslateGlyphs(f, 0, 1, 0, 0xFFFF, nullptr, nullptr, false); },
         {4, 7, 0, -1, 6, 1},
         true},
        {"rotate a quarter",
         [](BdfFont* f) { bdfRotateGlyphs(f, 90, 65, 65, nullptr, nullptr, false); },
         {6, 6, 0, -1, 5, 1},
         true},
        {"shear (the corners stay inside)",
         [](BdfFont* f) { bdfShearGlyphs(f, 20, 65, 66, nullptr, nullptr, false); },
         {4, 6, 0, -1, 5, 1},
         false},
        // B's ink stays inside when turned: the font box the turn grew goes back.
        {"rotate inside",
         [](BdfFont* f) { bdfRotateGlyphs(f, 90, 66, 66, nullptr, nullptr, false); },
         {4, 6, 0, -1, 5, 1},
         false},
        {"paste wider", [&](BdfFont* f) { paste(f, 1, 4); }, {5, 6, 0, -1, 5, 1}, true},
        {"paste another advance", [&](BdfFont* f) { paste(f, 0, 9); }, {4, 6, 0, -1, 5, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BdfFontPtr font = loadBdfText(cellFontText("C"));
        ASSERT_NE(font, nullptr);
        // The operation may enlarge the font box itself, so the cell to keep has to be taken from
        // before it.
        const BdfBBX before = font->bbx;
        c.operation(font.get());
        // Counted after the operation, which may add or drop pixels of its own; what is checked is
        // that keeping the cell loses none.
        const size_t ink = inkCount(*font);
        // Cleared so that a message about the cell growing can only come from the call below.
        font->messages.clear();
        ASSERT_TRUE(bdfKeepCharacterCell(font.get(), before).ok());
        EXPECT_EQ(font->bbx, c.cell);
        EXPECT_EQ(inkCount(*font), ink) << "no ink is lost";
        EXPECT_EQ(font->messages.find("character cell grew") != std::string::npos, c.grows)
            << font->messages;
        // Written, every glyph is the cell with the cell's advance.
        std::string text = writeBdfText(*font);
        const std::string box =
            "BBX " + std::to_string(c.cell.width) + " " + std::to_string(c.cell.height) + " " +
            std::to_string(c.cell.x_offset) + " " + std::to_string(c.cell.y_offset);
        for (const std::string& line : linesStarting(text, "BBX")) EXPECT_EQ(line, box);
        for (const std::string& line : linesStarting(text, "DWIDTH"))
            EXPECT_EQ(line, "DWIDTH " + std::to_string(c.cell.width) + " 0");
        EXPECT_NE(font->name.find("-C-" + std::to_string(c.cell.width * 10) + "-"),
                  std::string::npos)
            << font->name;
    }
}

TEST(CellKeep, OtherFontsAreLeftAsTheOperationLeftThem) {
    for (const char* spacing : {"P", "M"}) {
        BdfFontPtr font = loadBdfText(cellFontText(spacing));
        ASSERT_NE(font, nullptr);
        const BdfBBX before = font->bbx;
        // In the monowidth font this moves A's corner pixel past the advance of 4, and even so
        // keeping the cell must succeed and leave the font alone.
        bdfTranslateGlyphs(font.get(), 1, 0, 0, 0xFFFF, nullptr, nullptr, false);
        const std::string moved = writeBdfText(*font);
        ASSERT_TRUE(bdfKeepCharacterCell(font.get(), before).ok()) << spacing;
        EXPECT_EQ(writeBdfText(*font), moved) << spacing;
    }
}
