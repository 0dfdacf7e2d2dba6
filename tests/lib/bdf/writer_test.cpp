/*
 * Checks the text the BDF writer produces, the crop and pad steps on single glyphs, and whether a
 * written font reads back the same. A test builds a BdfFont from ASCII-art glyphs or loads one
 * from text, saves it into a string, and compares the whole text or the lines of one glyph. The
 * round-trip tests pass that string to loadBdfText and compare fields and pixels. Saving can
 * change the font it is given: without cell padding, glyphs are cropped and given the common
 * advance in place, so the order of saves and checks inside a test matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "bdf.h"
#include "glyph_art.h"
#include "load_bdf.h"

namespace {

// Runs bdfSaveFont into memory and returns the text.
std::string save(BdfFont* font, const BdfOptions* options = nullptr, int* result = nullptr,
                 BdfCallback callback = nullptr, void* data = nullptr) {
    char* buffer = nullptr;
    size_t size = 0;
    // The stream allocates and grows the buffer itself, so output of any length fits.
    std::FILE* f = open_memstream(&buffer, &size);
    int r = bdfSaveFont(f, font, options, callback, data).ok() ? 1 : 0;
    // Closing must come before the buffer is read: buffer and size are only brought up to date by
    // a flush or close. The memory then belongs to the caller, hence the free after the copy.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    if (result) *result = r;
    return text;
}

// A proportional 8-point font without glyphs or properties, which tests adjust as needed. The last
// two box numbers follow from the others: ascent 6 is height 8 plus y offset -2, and descent 2 is
// the negated y offset. A test that replaces the box has to keep them consistent.
BdfFont smallFont() {
    BdfFont font;
    font.name = "-Test-Small-Medium-R-Normal--8-80-75-75-P-50-ISO10646-1";
    font.point_size = 8;
    font.resolution_x = 75;
    font.resolution_y = 75;
    font.bbx = {5, 8, 0, -2, 6, 2};
    return font;
}

// Lines between BITMAP and ENDCHAR of the glyph whose STARTCHAR line is `start`.
std::vector<std::string> bitmapLines(const std::string& text, const std::string& start) {
    std::vector<std::string> rows;
    // The line break after the name makes the match exact, so "A" does not find a glyph whose name
    // merely starts with A.
    size_t p = text.find("STARTCHAR " + start + "\n");
    if (p == std::string::npos) return {"<no glyph>"};
    // 7 is the length of "BITMAP" plus its line break, so p lands on the first row. Only plain LF
    // text works here; the DOS and Mac checks search the text directly instead.
    p = text.find("BITMAP\n", p) + 7;
    size_t end = text.find("ENDCHAR\n", p);
    // A glyph without rows has ENDCHAR right after BITMAP, so the loop does not run and the result
    // is empty, unlike the "<no glyph>" marker for a missing glyph.
    while (p < end) {
        size_t nl = text.find('\n', p);
        rows.push_back(text.substr(p, nl - p));
        p = nl + 1;
    }
    return rows;
}

// Returns the first text from `key` to the end of its line after the glyph's STARTCHAR. The search
// does not stop at ENDCHAR, so the key must be one that the glyph itself has; otherwise a later
// glyph's line is returned.
std::string lineOf(const std::string& text, const std::string& start, const std::string& key) {
    size_t p = text.find("STARTCHAR " + start + "\n");
    if (p == std::string::npos) return "<no glyph>";
    p = text.find(key, p);
    return text.substr(p, text.find('\n', p) - p);
}

}  // namespace

// Fixes the order and form of every section at once. Unencoded glyphs come before encoded ones,
// and CHARS 4 counts both kinds. A glyph without a name gets one from its index in the unencoded
// list ("unencoded1") or from its code ("char65").
TEST(BdfWriter, WholeFileOfASmallFont) {
    BdfFont font = smallFont();
    // The empty middle line must survive as a COMMENT line with nothing after the blank, and the
    // last line counts although no line break ends it.
    font.comments = "first comment\n\nlast";
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "x");
    bdfAddFontPropertyAtom(&font, "ADD_STYLE_NAME", "");
    bdfAddFontPropertyInteger(&font, "FONT_DESCENT", -2);
    bdfAddFontPropertyCardinal(&font, "DEFAULT_CHAR", 4294967295u);
    BdfProperty comment;
    comment.name = "COMMENT";
    comment.value.atom = "inside properties";
    // Five properties are in the list, but STARTPROPERTIES says 4: the COMMENT entry is written in
    // its place, without quotes, and not counted.
    font.props.push_back(comment);  // the reader keeps such lines unindexed

    BdfGlyph named = makeArtGlyph(0, {"#.", ".#"}, 1, 0);
    named.name = "first";
    named.swidth = 500;
    // The code 1 given here does not reach the file, because glyphs in the unencoded list are
    // written with ENCODING -1. With no advance passed, the glyph gets its art width, 1.
    BdfGlyph unnamed = makeArtGlyph(1, {"#"}, 0, 3);
    font.unencoded = {named, unnamed};
    // The blank bottom row is cropped: height 4 becomes 3 and the y offset rises from 0 to 1,
    // giving BBX 5 3 0 1. The row "..#.." is 00100 padded to eight bits, hence 20; the next two
    // give 50 and 88.
    BdfGlyph a = makeArtGlyph(65, {"..#..", ".#.#.", "#...#", "....."}, 0, 0, 1, 6);
    a.swidth = 720;
    // Without ink the box becomes 0 0 0 0 and no rows are written, but the advance of 5 must stay
    // or the space would have no width.
    BdfGlyph blank = makeArtGlyph(66, {".....", "....."}, 0, 0, 1, 5);
    blank.name = "space";
    font.glyphs = {a, blank};

    EXPECT_EQ(save(&font),
              "STARTFONT 2.1\n"
              "COMMENT first comment\n"
              "COMMENT \n"
              "COMMENT last\n"
              "FONT -Test-Small-Medium-R-Normal--8-80-75-75-P-50-ISO10646-1\n"
              "SIZE 8 75 75\n"
              "FONTBOUNDINGBOX 5 8 0 -2\n"
              "STARTPROPERTIES 4\n"
              "FAMILY_NAME \"x\"\n"
              "ADD_STYLE_NAME \"\"\n"
              "FONT_DESCENT -2\n"
              "DEFAULT_CHAR 4294967295\n"
              "COMMENT inside properties\n"
              "ENDPROPERTIES\n"
              "CHARS 4\n"
              "STARTCHAR first\nENCODING -1\nSWIDTH 500 0\nDWIDTH 2 0\nBBX 2 2 1 0\nBITMAP\n"
              "80\n40\nENDCHAR\n"
              "STARTCHAR unencoded1\nENCODING -1\nSWIDTH 0 0\nDWIDTH 1 0\nBBX 1 1 0 3\nBITMAP\n"
              "80\nENDCHAR\n"
              "STARTCHAR char65\nENCODING 65\nSWIDTH 720 0\nDWIDTH 6 0\nBBX 5 3 0 1\nBITMAP\n"
              "20\n50\n88\nENDCHAR\n"
              "STARTCHAR space\nENCODING 66\nSWIDTH 0 0\nDWIDTH 5 0\nBBX 0 0 0 0\nBITMAP\n"
              "ENDCHAR\n"
              "ENDFONT\n");
    // The crop stays in the font, so a second save writes the same text.
    std::string first = save(&font);
    EXPECT_EQ(save(&font), first);
    EXPECT_EQ(font.glyphs[0].bbx.height, 3);
    EXPECT_EQ(font.glyphs[1].bitmap_size(), 0);
}

// Saves one glyph twice, first padded to the font box and then cropped. The padded save comes
// first because it works on a separate cell, which the check of the unchanged box width relies on.
TEST(BdfWriter, CharacterCellPaddingOnAndOff) {
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_CHARCELL;
    font.monowidth = 5;
    font.bbx = {4, 4, 0, -1, 3, 1};
    // The font box covers y 2 down to -1 and this glyph y 1 and 0, so its cell has one blank row
    // above and one below. Starting at x 1, "##" becomes .##., which is 60. The advance 4 differs
    // from monowidth 5 on purpose, to show which of them is written.
    BdfGlyph g = makeArtGlyph(65, {"##", "#."}, 1, 0, 1, 4);
    g.name = "A";
    font.glyphs = {g};

    BdfOptions options = bdfDefaultOptions();
    std::string padded = save(&font, &options);
    EXPECT_EQ(lineOf(padded, "A", "BBX"), "BBX 4 4 0 -1");
    EXPECT_EQ(bitmapLines(padded, "A"), (std::vector<std::string>{"00", "60", "40", "00"}));
    EXPECT_EQ(font.glyphs[0].bbx.width, 2);  // the font's glyph is unchanged
    EXPECT_EQ(lineOf(padded, "A", "DWIDTH"), "DWIDTH 5 0");

    options.pad_cells = 0;
    std::string cropped = save(&font, &options);
    EXPECT_EQ(lineOf(cropped, "A", "BBX"), "BBX 2 2 1 0");
    EXPECT_EQ(bitmapLines(cropped, "A"), (std::vector<std::string>{"C0", "80"}));
}

// Covers when a common advance replaces a glyph's own and what then happens to SWIDTH. The steps
// build on each other, since each save without padding leaves its result in the font.
TEST(BdfWriter, MonowidthWritesCommonWidth) {
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_MONOWIDTH;
    font.monowidth = 6;
    font.point_size = 10;
    font.resolution_x = 100;
    // Advances 3 and 9 lie on either side of the common 6, so both narrowing and widening are
    // covered.
    BdfGlyph a = makeArtGlyph(65, {"#"}, 0, 0, 1, 3);
    BdfGlyph b = makeArtGlyph(66, {"#"}, 0, 0, 1, 9);
    font.glyphs = {a, b};
    std::string text = save(&font);
    for (const char* g : {"char65", "char66"}) {
        EXPECT_EQ(lineOf(text, g, "DWIDTH"), "DWIDTH 6 0") << g;
        EXPECT_EQ(lineOf(text, g, "SWIDTH"), "SWIDTH 432 0") << g;  // 72000*6/(10*100)
    }
    EXPECT_EQ(font.glyphs[1].dwidth, 6);  // without padding the font's glyph changes
    EXPECT_EQ(font.glyphs[1].swidth, 432);

    // A glyph that has the common advance keeps its SWIDTH: Courier's 600
    // at 6 pixels, which 10 points at 100 dpi would make 432.
    font.glyphs[0].swidth = font.glyphs[1].swidth = 600;
    // The first save has already set both advances to 6. With nothing to correct, SWIDTH is not
    // computed again and 600 stays.
    text = save(&font);
    for (const char* g : {"char65", "char66"})
        EXPECT_EQ(lineOf(text, g, "SWIDTH"), "SWIDTH 600 0") << g;
    // The padded path builds its own cell, so it needs a separate check that SWIDTH is kept. Box
    // and spacing are put back afterwards because the last check depends on the original box width
    // of 5.
    const BdfBBX box = font.bbx;
    BdfOptions padded = bdfDefaultOptions();
    font.spacing = BDF_SPACING_CHARCELL;
    font.bbx = {6, 1, 0, 0, 1, 0};
    EXPECT_EQ(lineOf(save(&font, &padded), "char65", "SWIDTH"), "SWIDTH 600 0");
    font.spacing = BDF_SPACING_MONOWIDTH;
    font.bbx = box;

    // A non-proportional font without a common width uses its box width
    // instead of writing zero advances.
    font.monowidth = 0;
    // The glyph's advance is 6 after the saves above, so the 5 can only come from the font box.
    EXPECT_EQ(lineOf(save(&font), "char65", "DWIDTH"), "DWIDTH 5 0");
}

// A font with more than one bit per pixel has its depth as a fourth number on the SIZE line. In
// two-bit art # is the full value 3, so "#123#" is 11 01 10 11 11, padded to DB C0. The depth
// passed to makeArtGlyph must match font.bpp.
TEST(BdfWriter, GrayFontSizeLineAndRowBytes) {
    BdfFont font = smallFont();
    font.bpp = 2;
    font.glyphs = {makeArtGlyph(65, {"#123#", "1...1"}, 0, 0, 2)};
    std::string text = save(&font);
    EXPECT_NE(text.find("SIZE 8 75 75 2\n"), std::string::npos);
    EXPECT_EQ(bitmapLines(text, "char65"), (std::vector<std::string>{"DBC0", "4040"}));
}

// Line ends have to be right in every section, so the font has a comment, a property and a bitmap.
TEST(BdfWriter, LineEnds) {
    BdfFont font = smallFont();
    font.comments = "c\n";
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "x");
    font.glyphs = {makeArtGlyph(65, {"#.", "##"}, 0, 0)};
    BdfOptions options = bdfDefaultOptions();
    options.eol = BDF_EOL_DOS;
    std::string dos = save(&font, &options);
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < dos.size(); ++i)
        if (dos[i] == '\n') {
            // Counts all line feeds and those preceded by a carriage return; equal counts mean
            // that no bare line feed slipped through.
            ++lf;
            if (i > 0 && dos[i - 1] == '\r') ++crlf;
        }
    // Without this lower bound, a text with no line feeds at all would pass the comparison below
    // as 0 equals 0.
    EXPECT_GT(lf, 10u);
    EXPECT_EQ(lf, crlf);
    EXPECT_NE(dos.find("BITMAP\r\n80\r\nC0\r\nENDCHAR\r\n"), std::string::npos);
    options.eol = BDF_EOL_MAC;
    std::string mac = save(&font, &options);
    EXPECT_EQ(mac.find('\n'), std::string::npos);
    EXPECT_NE(mac.find("BITMAP\r80\rC0\rENDCHAR\rENDFONT\r"), std::string::npos);
}

TEST(BdfWriter, LineBreaksInsideTextBecomeBlanks) {
    BdfFont font = smallFont();
    font.name = "two\nlines";
    bdfAddFontPropertyAtom(&font, "COPYRIGHT", "line one\r\nline two");
    BdfGlyph g = makeArtGlyph(65, {"#"}, 0, 0);
    g.name = "a\nb";
    font.glyphs = {g};
    std::string text = save(&font);
    EXPECT_NE(text.find("FONT two lines\n"), std::string::npos);
    EXPECT_NE(text.find("COPYRIGHT \"line one  line two\"\n"), std::string::npos);
    EXPECT_NE(text.find("STARTCHAR a b\n"), std::string::npos);
}

TEST(BdfWriter, BitmapShorterThanItsBoxWritesBlankRows) {
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_CHARCELL;
    font.monowidth = 5;
    BdfGlyph g = makeArtGlyph(65, {"#####", "#...#", "#...#"}, 0, -2);
    // The rows stand for y 0, -1 and -2, and only the top one has data left. The other two read as
    // blank and are cropped, so the y offset moves from -2 to 0 and the box becomes 5 1 0 0.
    g.bitmap.resize(1);  // claims three rows, holds one byte
    font.glyphs = {g};
    BdfOptions options = bdfDefaultOptions();
    options.pad_cells = 0;
    std::string text = save(&font, &options);
    EXPECT_EQ(lineOf(text, "char65", "BBX"), "BBX 5 1 0 0");
    EXPECT_EQ(bitmapLines(text, "char65"), (std::vector<std::string>{"F8"}));
}

// Records each callback as reason:current/maximum. There is one call with reason 3 before any
// glyph, one with reason 4 after each glyph, and a closing call that repeats 3/3. The maximum
// counts two encoded glyphs plus one unencoded.
TEST(BdfWriter, ProgressCallback) {
    BdfFont font = smallFont();
    font.glyphs = {makeArtGlyph(65, {"#"}, 0, 0), makeArtGlyph(66, {"#"}, 0, 0)};
    font.unencoded = {makeArtGlyph(0, {"#"}, 0, 0)};
    std::vector<std::string> calls;
    // The lambda captures nothing, as a plain function pointer requires, so the list reaches it
    // through the data pointer.
    save(
        &font, nullptr, nullptr,
        [](BdfCallbackRecord* r, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(
                std::to_string(r->reason) + ":" + std::to_string(r->current) + "/" +
                std::to_string(r->maximum));
        },
        &calls);
    EXPECT_EQ(calls, (std::vector<std::string>{"3:0/3", "4:1/3", "4:2/3", "4:3/3", "4:3/3"}));
}

TEST(BdfWriter, WriteErrorIsReported) {
    // Writes to this Linux device fail as if the disk were full. So short a text can sit in the
    // stdio buffer until it is flushed, so the writer must notice errors from the flush as well as
    // from single writes.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "/dev/full is not available";
    BdfFont font = smallFont();
    font.glyphs = {makeArtGlyph(65, {"#"}, 0, 0)};
    EXPECT_FALSE(bdfSaveFont(full, &font, nullptr, nullptr, nullptr).ok());
    std::fclose(full);
    int result = 0;
    // The same font saved to a working stream succeeds, which shows that the failure above came
    // from the device and not from the font.
    save(&font, nullptr, &result);
    EXPECT_EQ(result, 1);
}

TEST(CropGlyph, ShrinksToInk) {
    // Each case gives a glyph and the art and box expected after cropping. In the first, ink fills
    // columns 2 to 4 and the two middle rows of a 7 by 4 box at -1, -1. Two blank columns on the
    // left move x to 1, one blank row below moves y to 0, and the ascent is 2 + 0 = 2.
    const struct {
        std::vector<std::string> art;
        int16_t x_offset, y_offset;
        uint16_t bpp;
        // Empty when the glyph has no ink; the box is then all zeros, offsets included.
        std::vector<std::string> expected;
        BdfBBX box;
    } cases[] = {
        // Ink in the middle: box and bitmap shrink, offsets follow.
        {{".......", "..#.#..", "...#...", "......."},
         -1,
         -1,
         1,
         {"#.#", ".#."},
         {3, 2, 1, 0, 2, 0}},
        // Shift across a byte boundary.
        {{"..........", ".........#", "........##"}, 0, 0, 1, {".#", "##"}, {2, 2, 8, 0, 2, 0}},
        // Two bits per pixel keep their values when shifted.
        {{"....", ".123", "...."}, 0, -1, 2, {"12#"}, {3, 1, 1, 0, 1, 0}},
        {{"........", ".#......", "........"}, 0, 0, 4, {"#"}, {1, 1, 1, 1, 2, -1}},
        // Row size and height unchanged (only the x offset would move): the
        // glyph is left as it was.
        {{".###", "#..."}, 0, 0, 1, {".###", "#..."}, {4, 2, 0, 0, 2, 0}},
        {{"..##", "..##"}, 0, 0, 1, {"..##", "..##"}, {4, 2, 0, 0, 2, 0}},
        // Already tight.
        {{"#", "#"}, 3, -1, 1, {"#", "#"}, {1, 2, 3, -1, 1, 1}},
        // No ink at all.
        {{"...", "..."}, 2, -1, 1, {}, {0, 0, 0, 0, 0, 0}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        BdfFont font;
        // The crop takes the pixel depth from the font, so it has to match the depth the art was
        // built with.
        font.bpp = c.bpp;
        BdfGlyph g = makeArtGlyph(65, c.art, c.x_offset, c.y_offset, c.bpp);
        bdfCropGlyph(&font, &g);
        EXPECT_EQ(glyphArt(g, c.bpp), c.expected) << "case " << i;
        EXPECT_EQ(g.bbx, c.box) << "case " << i << ": " << g.bbx.width << " " << g.bbx.height << " "
                                << g.bbx.x_offset << " " << g.bbx.y_offset;
        // The bitmap must shrink together with the box and hold exactly row bytes times height.
        // The first case ends as 3 pixels by 2 rows, thus 2 bytes.
        EXPECT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, c.bpp)) * g.bbx.height)
            << "case " << i;
    }
}

// Only the middle row has real ink. If the stray bits counted, the first row would be kept too; if
// the missing row were ignored instead of taken as blank, the y offset would stay 0 rather than
// become 1.
TEST(CropGlyph, PaddingBitsAndShortBitmapsAreNotInk) {
    BdfFont font;
    BdfGlyph g = makeArtGlyph(65, {"....", "#...", "...."}, 0, 0);
    g.bitmap[0] = 0x0F;  // bits right of the 4-pixel width
    g.bitmap.resize(2);  // the third row is missing
    bdfCropGlyph(&font, &g);
    EXPECT_EQ(glyphArt(g), (std::vector<std::string>{"#"}));
    EXPECT_EQ(g.bbx.y_offset, 1);
}

TEST(PadGlyph, PlacesGlyphInFontBox) {
    BdfFont font;
    // The cell covers x -1 to 4 and y 3 down to -1. A glyph at x 0 therefore starts in column 1,
    // and with y offset 1 its two rows, y 2 and 1, land in the second and third rows of the cell.
    font.bbx = {6, 5, -1, -1, 4, 1};
    const struct {
        std::vector<std::string> art;
        int16_t x_offset, y_offset;
        std::vector<std::string> expected;
    } cases[] = {
        {{"##", "#."}, 0, 1, {"......", ".##...", ".#....", "......", "......"}},
        // Same box as the font: copied as it is.
        {{"#.....", "......", "......", "......", ".....#"},
         -1,
         -1,
         {"#.....", "......", "......", "......", ".....#"}},
        // Same size but another position is placed, not copied.
        {{"#.....", "......", "......", "......", "......"},
         0,
         -1,
         {".#....", "......", "......", "......", "......"}},
        // Sticking out on the left and at the top: those pixels are dropped
        // (not mirrored into the cell).
        {{"###", "#.#"}, -2, 3, {".#....", "......", "......", "......", "......"}},
        // Below the box and right of it.
        {{"##", "##"}, 4, -2, {"......", "......", "......", "......", ".....#"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        BdfGlyph g = makeArtGlyph(65, c.art, c.x_offset, c.y_offset);
        BdfGlyph cell;
        cell.bbx = font.bbx;
        // Six pixels take one byte per row, so five rows need five bytes. Starting from all ones
        // shows up any pixel that is not cleared.
        cell.bitmap.assign(5, 0xFF);  // the pad clears it first
        bdfPadGlyph(&font, &g, &cell);
        EXPECT_EQ(glyphArt(cell), c.expected) << "case " << i;
    }
}

// At four bits a pixel, a shift by one column moves values by half a byte, so they cross byte
// boundaries and must not be mixed with their neighbours.
TEST(PadGlyph, GrayPixelsKeepTheirValues) {
    BdfFont font;
    font.bpp = 4;
    font.bbx = {3, 2, 0, 0, 2, 0};
    BdfGlyph g = makeArtGlyph(65, {"7a"}, 1, 1, 4);
    BdfGlyph cell;
    cell.bbx = font.bbx;
    // Three pixels of four bits fill 12 bits, rounded up to 2 bytes, for each of the two rows.
    cell.bitmap.assign(4, 0);
    bdfPadGlyph(&font, &g, &cell);
    EXPECT_EQ(glyphArt(cell, 4), (std::vector<std::string>{".7a", "..."}));
}

// Saves a font with awkward values, loads the text and compares field by field, then saves the
// loaded font again and compares the texts.
TEST(BdfRoundTrip, EverythingTheReaderKeepsComesBack) {
    BdfFont font = smallFont();
    font.bpp = 4;
    // The three glyphs below touch all four sides of this box: x runs from -1 to 4 and y from -2
    // to 3. A box computed from the glyphs would thus equal the one written.
    font.bbx = {6, 6, -1, -2, 4, 2};
    font.comments = "one\ntwo\n";
    bdfAddFontPropertyAtom(&font, "COPYRIGHT", " say \"hi\" ");  // blanks and quotes
    bdfAddFontPropertyAtom(&font, "FAMILY_NAME", "\"quoted\"");
    bdfAddFontPropertyAtom(&font, "ADD_STYLE_NAME", "");
    bdfAddFontPropertyInteger(&font, "FONT_ASCENT", 4);
    bdfAddFontPropertyInteger(&font, "FONT_DESCENT", 2);
    // The smallest 32-bit integer, written as a subtraction because 2147483648 alone does not fit
    // an int. With the largest unsigned value below, it covers both ends of the number range.
    bdfAddFontPropertyInteger(&font, "UNDERLINE_POSITION", -2147483647 - 1);
    bdfAddFontPropertyCardinal(&font, "DEFAULT_CHAR", 4294967295u);
    BdfProperty comment;
    comment.name = "COMMENT";
    comment.value.atom = "a \"comment\" property";
    font.props.push_back(comment);

    BdfGlyph a = makeArtGlyph(65, {"19af", "#..#", "7..3"}, -1, 0, 4, 5);
    a.name = "A";
    BdfGlyph top = makeArtGlyph(65535, {"#"}, 4, 3, 4, 6);
    BdfGlyph loose = makeArtGlyph(0, {"5", "5"}, 0, -2, 4, 2);
    loose.name = "loose";
    font.glyphs = {a, top};
    font.unencoded = {loose};
    for (auto* g : {&font.glyphs[0], &font.glyphs[1], &font.unencoded[0]})
        g->swidth = bdfComputeSwidth(g->dwidth, font.point_size, font.resolution_x);

    std::string text = save(&font);
    BdfFontPtr again = loadBdfText(text);
    ASSERT_TRUE(again);
    // Empty messages mean that the reader found nothing to report in the writer's output.
    EXPECT_EQ(again->messages, "");
    EXPECT_EQ(again->bpp, 4);
    EXPECT_EQ(again->bbx, font.bbx);
    EXPECT_EQ(again->comments, font.comments);
    ASSERT_EQ(again->props_used(), font.props_used());
    for (size_t i = 0; i < font.props.size(); ++i) {
        EXPECT_EQ(again->props[i].name, font.props[i].name);
        EXPECT_EQ(again->props[i].format, font.props[i].format) << font.props[i].name;
        EXPECT_EQ(again->props[i].value.atom, font.props[i].value.atom) << font.props[i].name;
        EXPECT_EQ(again->props[i].value.int32, font.props[i].value.int32) << font.props[i].name;
        EXPECT_EQ(again->props[i].value.card32, font.props[i].value.card32) << font.props[i].name;
    }
    EXPECT_EQ(again->default_code, -1);  // 4294967295 as a signed code
    ASSERT_EQ(again->glyphs_used(), 2u);
    ASSERT_EQ(again->unencoded_used(), 1u);
    EXPECT_EQ(again->glyphs[0].name, "A");
    EXPECT_EQ(again->glyphs[1].name, "char65535");  // named by the writer
    // The save above may have altered the glyphs in place, so the loaded ones are compared with
    // the glyphs as they were written.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again->glyphs[i].encoding, font.glyphs[i].encoding);
        EXPECT_EQ(again->glyphs[i].bbx, font.glyphs[i].bbx);
        EXPECT_EQ(again->glyphs[i].bitmap, font.glyphs[i].bitmap);
        EXPECT_EQ(again->glyphs[i].dwidth, font.glyphs[i].dwidth);
        EXPECT_EQ(again->glyphs[i].swidth, font.glyphs[i].swidth);
    }
    // The f in the original art is 15, the full value at four bits, which glyphArt prints as #.
    EXPECT_EQ(glyphArt(again->glyphs[0], 4), (std::vector<std::string>{"19a#", "#..#", "7..3"}));
    EXPECT_EQ(again->unencoded[0].name, "loose");
    EXPECT_EQ(glyphArt(again->unencoded[0], 4), (std::vector<std::string>{"5", "5"}));

    // A second round trip writes the same text: nothing grows or drifts
    // (quotes of the COMMENT property, line ends, crops).
    EXPECT_EQ(save(again.get()), text);
}

TEST(BdfRoundTrip, CharacterCellFontReadsBackAsCells) {
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_CHARCELL;
    // The spacing field of the name is C here, where smallFont has P, so that it agrees with the
    // spacing set above.
    font.name = "-Test-Cell-Medium-R-Normal--8-80-75-75-C-50-ISO10646-1";
    font.monowidth = 5;
    bdfAddFontPropertyInteger(&font, "FONT_ASCENT", 6);
    bdfAddFontPropertyInteger(&font, "FONT_DESCENT", 2);
    font.glyphs = {
        makeArtGlyph(65, {"#.#", ".#."}, 1, 0, 1, 5),
        makeArtGlyph(66, {"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"},
                     0, -2, 1, 5)};
    for (auto& g : font.glyphs)
        g.swidth = bdfComputeSwidth(g.dwidth, font.point_size, font.resolution_x);
    // Boxes and bitmaps differ once the glyphs are padded to cells, so the positions of the inked
    // pixels are compared instead. They are collected before the save.
    std::vector<std::vector<int64_t>> ink;
    for (const auto& g : font.glyphs) ink.push_back(artInk(g));
    BdfFontPtr again = loadBdfText(save(&font));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->messages, "");
    EXPECT_EQ(again->spacing, BDF_SPACING_CHARCELL);
    EXPECT_EQ(again->monowidth, 5);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again->glyphs[i].bbx, font.bbx);  // every glyph is a whole cell
        EXPECT_EQ(artInk(again->glyphs[i]), ink[i]);
    }
}

TEST(BdfWriter, FontBoxTooLargeForACellIsNotPadded) {
    // Padding would need a 2 MB cell per glyph: the glyphs are cropped instead.
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_CHARCELL;
    font.monowidth = 4000;
    // 4000 pixels take 500 bytes a row, and 4000 rows make 2,000,000 bytes.
    font.bbx = {4000, 4000, 0, -1000, 3000, 1000};
    // With the height raised to 4000 at y offset 0, the top row is y 3999. The single inked pixel
    // is in the second row at x 1, which gives BBX 1 1 1 3998.
    BdfGlyph g = makeArtGlyph(65, {"..", ".#"}, 0, 0);
    g.bbx.height = 4000;  // a box the bitmap does not fill: read as far as it goes
    // Height was changed by hand, so the fields computed from it must be brought up to date before
    // the box is used.
    bdfUpdateBBXDerived(&g.bbx);
    font.glyphs = {g};
    std::string text = save(&font);
    // Writing all 4000 rows would take several characters each, far beyond this limit.
    EXPECT_LT(text.size(), 1000u);
    EXPECT_EQ(lineOf(text, "char65", "BBX"), "BBX 1 1 1 3998");
    EXPECT_EQ(bitmapLines(text, "char65"), (std::vector<std::string>{"80"}));
}

// 40000 does not fit a signed 16-bit number, so a narrower field or cast anywhere between writer
// and reader would change it.
TEST(BdfRoundTrip, WidthsAbove32767ComeBack) {
    BdfFont font = smallFont();
    font.bbx = {40000, 1, 0, 0, 1, 0};
    bdfAddFontPropertyInteger(&font, "FONT_ASCENT", 1);
    bdfAddFontPropertyInteger(&font, "FONT_DESCENT", 0);
    BdfGlyph g = makeArtGlyph(65, {"#"}, 0, 0, 1, 40000);
    g.swidth = 50000;
    font.glyphs = {g};
    std::string text = save(&font);
    EXPECT_NE(text.find("FONTBOUNDINGBOX 40000 1 0 0\n"), std::string::npos);
    EXPECT_EQ(lineOf(text, "char65", "SWIDTH"), "SWIDTH 50000 0");
    BdfOptions keep = bdfDefaultOptions();
    // The glyph inks one pixel of a box 40000 wide, and its SWIDTH does not follow from its
    // advance. Both come back as written as long as the reader does not recompute them.
    keep.correct_metrics = 0;
    BdfFontPtr again = loadBdfText(text, &keep);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->messages, "");
    EXPECT_EQ(again->bbx.width, 40000);
    EXPECT_EQ(again->glyphs[0].dwidth, 40000);
    EXPECT_EQ(again->glyphs[0].swidth, 50000);
}

TEST(BdfWriter, PaddingBitsAreWrittenAsZero) {
    BdfFont font = smallFont();
    BdfGlyph g = makeArtGlyph(65, {"#..#", "####"}, 0, 0);
    // Written as they are held, the rows would come out as 9F and F1.
    g.bitmap[0] |= 0x0F;  // stray bits right of the 4-pixel width
    g.bitmap[1] |= 0x01;
    font.glyphs = {g};
    EXPECT_EQ(bitmapLines(save(&font), "char65"), (std::vector<std::string>{"90", "F0"}));
}

namespace {

// A character-cell font like GNU Unifont: a 16-pixel cell holding narrow
// glyphs of advance 8 and wide ones of advance 16.
const char kTwoWidthCells[] =
    "STARTFONT 2.1\n"
    "FONT -Test-Cells-Medium-R-Normal--16-160-75-75-C-80-ISO10646-1\n"
    "SIZE 16 75 75\n"
    "FONTBOUNDINGBOX 16 4 0 -1\n"
    "STARTPROPERTIES 3\n"
    "SPACING \"C\"\n"
    "FONT_ASCENT 3\n"
    "FONT_DESCENT 1\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 480 0\nDWIDTH 8 0\nBBX 8 4 0 -1\nBITMAP\n"
    "18\n24\n7E\n42\nENDCHAR\n"
    "STARTCHAR B\nENCODING 66\nSWIDTH 480 0\nDWIDTH 8 0\nBBX 8 4 0 -1\nBITMAP\n"
    "7C\n42\n7C\n42\nENDCHAR\n"
    "STARTCHAR uni4E00\nENCODING 19968\nSWIDTH 960 0\nDWIDTH 16 0\nBBX 16 4 0 -1\nBITMAP\n"
    "0000\n0000\nFFFE\n0000\nENDCHAR\n"
    "ENDFONT\n";

// The advances a written font gives its glyphs, by STARTCHAR name.
std::vector<std::string> advances(const std::string& text) {
    std::vector<std::string> out;
    // These are the glyph names in kTwoWidthCells, so the helper suits only fonts loaded from that
    // text.
    for (const char* g : {"A", "B", "uni4E00"}) out.push_back(lineOf(text, g, "DWIDTH"));
    return out;
}

}  // namespace

// Wide and narrow glyphs must keep 8 and 16 with padding on and off, through a second save and
// through another load.
TEST(BdfWriter, GlyphsOfSeveralWidthsKeepTheirAdvances) {
    for (int pad : {1, 0}) {
        BdfOptions options = bdfDefaultOptions();
        options.pad_cells = pad;
        // Loaded anew in each round, because a save without padding may change the font in place.
        BdfFontPtr font = loadBdfText(kTwoWidthCells);
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->several_widths);
        EXPECT_EQ(font->monowidth, 8);  // the advance most glyphs have
        EXPECT_EQ(font->messages,
                  "The glyphs of this character-cell font have several widths (8 to 16); each "
                  "keeps its own.\n");
        // Finding several widths produces a message but does not count as a change to the font.
        EXPECT_EQ(font->modified, 0);

        std::string text = save(font.get(), &options);
        EXPECT_EQ(advances(text),
                  (std::vector<std::string>{"DWIDTH 8 0", "DWIDTH 8 0", "DWIDTH 16 0"}))
            << "pad " << pad;
        EXPECT_EQ(lineOf(text, "uni4E00", "SWIDTH"), "SWIDTH 960 0");
        // A second save writes the same text.
        EXPECT_EQ(save(font.get(), &options), text);
        BdfFontPtr again = loadBdfText(text);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->several_widths);
        EXPECT_EQ(advances(save(again.get(), &options)), advances(text));
    }
}

TEST(BdfWriter, SettingTheSpacingOrTheWidthGivesEveryGlyphTheCommonWidth) {
    // Setting the spacing anew: all glyphs take the common width.
    BdfFontPtr font = loadBdfText(kTwoWidthCells);
    ASSERT_TRUE(font);
    bdfAddFontPropertyAtom(font.get(), "SPACING", "C");  // the same spacing changes nothing
    EXPECT_TRUE(font->several_widths);
    // A different spacing clears several_widths. From then on monowidth 8 applies to every glyph,
    // so the wide one drops from 16 to 8.
    bdfAddFontPropertyAtom(font.get(), "SPACING", "M");
    EXPECT_FALSE(font->several_widths);
    EXPECT_EQ(advances(save(font.get())),
              (std::vector<std::string>{"DWIDTH 8 0", "DWIDTH 8 0", "DWIDTH 8 0"}));

    // A new font box width is the new common width; a box changed only in
    // height leaves the advances alone.
    font = loadBdfText(kTwoWidthCells);
    ASSERT_TRUE(font);
    BdfMetrics metrics;
    metrics.bbx = font->bbx;
    metrics.bbx.height = 5;
    metrics.bbx.y_offset = -2;
    bdfSetFontBBX(font.get(), &metrics);
    EXPECT_TRUE(font->several_widths);
    EXPECT_EQ(font->monowidth, 8);
    EXPECT_EQ(advances(save(font.get())),
              (std::vector<std::string>{"DWIDTH 8 0", "DWIDTH 8 0", "DWIDTH 16 0"}));
    // Height and offset still hold the values of the previous call, so the width is the only thing
    // that changes here. 12 replaces the common width 8 and ends the separate advances.
    metrics.bbx.width = 12;
    bdfSetFontBBX(font.get(), &metrics);
    EXPECT_FALSE(font->several_widths);
    EXPECT_EQ(advances(save(font.get())),
              (std::vector<std::string>{"DWIDTH 12 0", "DWIDTH 12 0", "DWIDTH 12 0"}));
}

// Courier-like: a monowidth font whose glyphs stick out of their advance,
// so the box is wider than the advance they share.  Changing the box's
// height keeps every advance.
TEST(BdfWriter, FontBoxOfAnotherHeightKeepsTheCommonAdvance) {
    BdfFont font = smallFont();
    font.spacing = BDF_SPACING_MONOWIDTH;
    font.monowidth = 5;
    // The box is 8 wide while the shared advance is 5. Taking the common width from the box on
    // every call would turn 5 into 8, though only the height changes from 8 to 9.
    font.bbx = {8, 8, -1, -2, 6, 2};
    font.glyphs = {makeArtGlyph(65, {"#"}, -1, 0, 1, 5), makeArtGlyph(66, {"#"}, 0, 0, 1, 5)};
    BdfMetrics metrics;
    metrics.bbx = font.bbx;
    metrics.bbx.height = 9;
    EXPECT_TRUE(bdfSetFontBBX(&font, &metrics));
    EXPECT_EQ(font.monowidth, 5);
    std::string text = save(&font);
    EXPECT_EQ(lineOf(text, "char65", "DWIDTH"), "DWIDTH 5 0");
    EXPECT_EQ(lineOf(text, "char66", "DWIDTH"), "DWIDTH 5 0");
}
