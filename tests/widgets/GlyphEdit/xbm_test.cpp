// X bitmap files: the exact text an export writes, exports read back by
// bmtoa (x11-apps), imports of files made by atobm, and untrusted files:
// missing, cut short, or declaring bitmaps larger than a glyph may be.
#include "gedit_harness.h"

#include <X11/Xmu/Drawing.h>

#include "run_program.h"
#include "test_files.h"

namespace {

// Sends glyphs through real files in a temporary folder, out of the editor and back in. Exports
// are judged by their exact text or by the picture a separate program, bmtoa, draws from them.
// Imports are judged by the returned status and by the selection left in the widget, because an
// imported picture arrives as a selection with the Move operation on. The tests that need bmtoa or
// atobm skip themselves where the program is not installed.
class GEditXbm : public GEditTest {
protected:
    TempDir dir{"gedit-xbm"};
};

// The widget's glyph box as bmtoa draws it: '#' set, '-' clear.
std::string boxArt(const BdfGlyphGrid* g) {
    std::string art;
    // The box may lie anywhere in the grid, so its corner (glyph_x, glyph_y) is added to each
    // position. A newline ends every row, the last included, as in bmtoa's output.
    for (int y = 0; y < g->glyph_bbx.height; ++y) {
        for (int x = 0; x < g->glyph_bbx.width; ++x)
            art += gridPixel(g, g->glyph_x + x, g->glyph_y + y) ? '#' : '-';
        art += '\n';
    }
    return art;
}

}  // namespace

TEST_F(GEditXbm, ExportWritesTheExactFileForm) {
    // The first row has only its first pixel set (the last pixel of the
    // second row keeps the box 3 wide).
    Widget w = edit(makeEditGrid(1, 8, 8, 0, {"#..", "..#"}));
    // The C names come from the file name up to its first dot. An identifier may not start with a
    // digit, so "9glyph" gets an x in front.
    std::string path = dir.file("9glyph.xbm");
    EXPECT_EQ(XvorlGlyphEditExportXBM(w, path.c_str()), 0);
    // X bitmaps keep the leftmost pixel in the lowest bit: pixel 0 of the first row gives 0x01,
    // pixel 2 of the second gives 1 << 2 = 0x04.
    EXPECT_EQ(readFile(path),
              "#define x9glyph_width 3\n"
              "#define x9glyph_height 2\n"
              "static char x9glyph_bits[] = {\n"
              "    0x01, 0x04,\n"
              "};\n");
}

TEST_F(GEditXbm, ExportBreaksLinesEveryTwelveBytesOverAllRows) {
    // 20 wide: 3 bytes a row, 5 rows = 15 bytes.
    std::vector<std::string> rows(5, "#..................#");
    Widget w = edit(makeEditGrid(4, 20, 8, 0, rows));
    std::string path = dir.file("wide.name.xbm");
    ASSERT_EQ(XvorlGlyphEditExportXBM(w, path.c_str()), 0);
    std::string text = readFile(path);
    EXPECT_EQ(text.substr(0, text.find('\n')), "#define wide_width 20");
    // Pixel 19 is bit 3 of the third byte (19 = 2 * 8 + 3), hence 0x08; pixel 0 gives the 0x01.
    std::string bytes = "0x01, 0x00, 0x08,";
    // Twelve bytes are four whole rows, so the fifth row stands alone on the second line. The
    // count runs on from row to row; restarting it at each row would never reach twelve here.
    std::string expected = "static char wide_bits[] = {\n    " + bytes + " " + bytes + " " + bytes +
                           " " + bytes + "\n    " + bytes + "\n};\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(GEditXbm, ExportsReadBackThroughBmtoa) {
    if (!haveProgram("bmtoa")) GTEST_SKIP() << "bmtoa (x11-apps) is not installed";
    std::vector<std::string> rows = {"..##..##..", ".#..##..#.", "#........#", ".###..###.",
                                     "#.#.#.#.#."};
    // An X bitmap has one bit a pixel, so the 2 and 4 bpp glyphs must come out as plain set and
    // clear pixels too.
    for (uint16_t bpp : {1, 2, 4}) {
        Widget w = edit(makeEditGrid(bpp, 10, 8, 0, rows));
        std::string path = dir.file("glyph" + std::to_string(bpp) + ".xbm");
        ASSERT_EQ(XvorlGlyphEditExportXBM(w, path.c_str()), 0);
        RunResult r = runProgram(shellWords({"bmtoa", path}), Stderr::Captured);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, boxArt(XvorlGlyphEditGetGrid(w))) << bpp;
        destroy(w);
    }
}

TEST_F(GEditXbm, ImportsFilesMadeByAtobm) {
    if (!haveProgram("atobm")) GTEST_SKIP() << "atobm (x11-apps) is not installed";
    // Ink touches all four sides, so the 11 x 3 picture has no blank border that could be trimmed.
    // 11 pixels also leave the second byte of each row partly unused.
    std::string art = "#---------#\n-#-------#-\n--#######--\n";
    std::string text_path = dir.file("art.txt"), xbm = dir.file("art.xbm");
    ASSERT_TRUE(writeFile(text_path, art));
    RunResult r = runProgram(shellWords({"atobm", "-name", "art", text_path}), Stderr::Captured);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(writeFile(xbm, r.out));
    for (uint16_t bpp : {1, 4}) {
        Widget w = edit(makeEditGrid(bpp, 16, 16, 4));
        // The recorder has to be attached before the import, or it would miss the image change
        // checked below.
        GEditRecorder rec(w);
        ASSERT_EQ(XvorlGlyphEditImportXBM(w, xbm.c_str()), 0);
        ASSERT_TRUE(XvorlGlyphEditHasSelection(w));
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
        EXPECT_EQ(g->selection.width, 11);
        EXPECT_EQ(g->selection.height, 3);
        std::string got;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 11; ++x)
                got += bdfGetPixel(g->selection.bitmap.data(), bdfRowBytes(11, bpp), bpp, x, y)
                           ? '#'
                           : '-';
            got += '\n';
        }
        EXPECT_EQ(got, art);
        EXPECT_EQ(E(w)->gedit.operation, XVORL_GLYPHEDIT_MOVE);
        EXPECT_FALSE(rec.of(XVORL_GLYPHEDIT_IMAGE_CHANGE).empty());
        destroy(w);
    }
}

TEST_F(GEditXbm, UntrustedFilesAreRefusedWithTheirStatus) {
    Widget w = edit(makeEditGrid(1, 8, 8, 0));
    auto import = [&](const std::string& name, const std::string& text) {
        std::string path = dir.file(name);
        // An ASSERT would not compile here: it returns without a value, and this lambda returns
        // the status.
        EXPECT_TRUE(writeFile(path, text));
        return XvorlGlyphEditImportXBM(w, path.c_str());
    };
    // No file name, empty or null, counts as nothing to do rather than as a failure.
    EXPECT_EQ(XvorlGlyphEditImportXBM(w, ""), 0);
    EXPECT_EQ(XvorlGlyphEditImportXBM(w, nullptr), 0);
    EXPECT_EQ(XvorlGlyphEditImportXBM(w, dir.file("missing.xbm").c_str()), BitmapOpenFailed);
    // 16 x 16 pixels need 2 * 16 = 32 bytes and the file holds two.
    EXPECT_EQ(import("short.xbm",
                     "#define s_width 16\n#define s_height 16\nstatic char s_bits[] = {\n"
                     "0x01, 0x02 };\n"),
              BitmapFileInvalid);
    // The data is short here as well, yet the size is what gets reported: it is judged before the
    // missing bytes are. The pixel count, 10^16, does not fit in 32 bits.
    EXPECT_EQ(import("huge.xbm",
                     "#define h_width 100000000\n#define h_height 100000000\n"
                     "static char h_bits[] = {\n0x01 };\n"),
              XVORL_GLYPHEDIT_XBM_TOO_LARGE);
    // 1025 x 512: 129 bytes a row, 66048 bytes in all: one row too many.
    EXPECT_EQ(import("big.xbm",
                     "#define b_width 1025\n#define b_height 512\n"
                     "static char b_bits[] = {\n0x01 };\n"),
              XVORL_GLYPHEDIT_XBM_TOO_LARGE);
    // A negative size is an invalid file, not one that is too large.
    EXPECT_EQ(import("negative.xbm",
                     "#define n_width -5\n#define n_height 3\n"
                     "static char n_bits[] = {\n0x01 };\n"),
              BitmapFileInvalid);
    EXPECT_EQ(import("garbage.xbm", "hello\n"), BitmapFileInvalid);
    // All the imports above used this one widget, so a selection left by any of them would show
    // here.
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
    EXPECT_STRNE(XvorlGlyphEditXBMMessage(XVORL_GLYPHEDIT_XBM_TOO_LARGE), "");
    // An export into a directory that does not exist fails with 1.
    EXPECT_EQ(XvorlGlyphEditExportXBM(w, dir.file("no/such/dir.xbm").c_str()), 1);
    EXPECT_EQ(XvorlGlyphEditExportXBM(w, ""), 0);
}

TEST_F(GEditXbm, AnEmptyBitmapInsertsNothing) {
    Widget w = edit(makeEditGrid(1, 8, 8, 0));
    std::string path = dir.file("blank.xbm");
    ASSERT_TRUE(writeFile(path,
                          "#define b_width 4\n#define b_height 2\n"
                          "static char b_bits[] = {\n0x00, 0x00 };\n"));
    // Status 0 therefore does not promise a selection; a caller has to ask for it separately.
    EXPECT_EQ(XvorlGlyphEditImportXBM(w, path.c_str()), 0);
    EXPECT_FALSE(XvorlGlyphEditHasSelection(w));
}
