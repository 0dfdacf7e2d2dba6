// The editor from the outside, importing and exporting: console fonts
// (also a CP file's three fonts), PK and GF fonts, Windows fonts through the
// selection dialog, each checked against quorvin-convert's reading of the
// same file; PSF exports in the three modes and HEX checked against the
// converter and kbd's psfgettable; the cancel paths, the overwrite
// question, a failing export, and Save after an import.
#include "gui_app_support.h"

#include <sys/stat.h>

#include "bdf.h"
#include "console_font_files.h"
#include "load_bdf.h"
#include "run_program.h"

using namespace qa;

namespace {

// The fonts under the two system directories are optional: a test that reads one checks for it
// first and skips when it is absent, so a machine without these packages reports no failure.
std::string consoleFontsDir() { return "/usr/share/consolefonts"; }
std::string wineFontsDir() { return "/usr/share/wine/fonts"; }
// These files belong to the source tree, so the tests use them without an existence check.
// QUORVIN_SOURCE_DIR has to be defined by the build as a string.
std::string texFixture(const std::string& name) {
    return std::string(QUORVIN_SOURCE_DIR) + "/tests/data/fixtures/tex/" + name;
}

// The same glyphs (codes, names, boxes, widths, bitmaps), the same
// properties (but the one the editor's save adds) and the same name.
void expectSameFont(const BdfFont& editor, const BdfFont& converter, const std::string& what) {
    EXPECT_EQ(editor.name, converter.name) << what;
    // The loop below indexes both vectors by the editor's count, so a different count has to stop
    // here. ASSERT returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_EQ(editor.glyphs.size(), converter.glyphs.size()) << what;
    for (size_t i = 0; i < editor.glyphs.size(); ++i) {
        const BdfGlyph& a = editor.glyphs[i];
        const BdfGlyph& b = converter.glyphs[i];
        EXPECT_EQ(a.encoding, b.encoding) << what << " glyph " << i;
        EXPECT_EQ(a.name, b.name) << what << " glyph " << i;
        EXPECT_EQ(a.dwidth, b.dwidth) << what << " glyph " << i;
        EXPECT_EQ(a.bbx.width, b.bbx.width) << what << " glyph " << i;
        EXPECT_EQ(a.bbx.height, b.bbx.height) << what << " glyph " << i;
        EXPECT_EQ(a.bbx.x_offset, b.bbx.x_offset) << what << " glyph " << i;
        EXPECT_EQ(a.bbx.y_offset, b.bbx.y_offset) << what << " glyph " << i;
        EXPECT_EQ(a.bitmap, b.bitmap) << what << " glyph " << i;
        // The code points attached to a glyph are compared as well, which matters for console
        // fonts, whose Unicode table can give one glyph several of them.
        EXPECT_EQ(a.unicode, b.unicode) << what << " glyph " << i;
    }
    // Each property becomes one string holding its name and all three value members, whatever its
    // format. The vector keeps order and duplicates, so the same properties in a different order
    // count as a difference.
    auto props = [](const BdfFont& f) {
        std::vector<std::string> out;
        for (const BdfProperty& p : f.props)
            if (p.name != "_QUORVIN_INFO")
                out.push_back(p.name + "=" + p.value.atom + "/" + std::to_string(p.value.int32) +
                              "/" + std::to_string(p.value.card32));
        return out;
    };
    EXPECT_EQ(props(editor), props(converter)) << what;
}

// Each test drives a running editor by keys and windows, then judges the result by the files it
// leaves: a font is saved, read back with loadBdfFile and compared with what the converter makes
// of the same input. The helpers that return a value use EXPECT and may hand back 0 or null, so
// the tests assert on the results they go on to use.
class ImportExportTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // GTEST_SKIP in the base SetUp returns from that function alone, so the skip has to be
        // looked up here before this SetUp goes on.
        if (IsSkipped()) return;
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    }

    // Imports `path` through the Import item of `key` and the open dialog
    // titled `title`.
    void importFile(Window w, const std::string& key, const std::string& title,
                    const std::string& path) {
        // Returns as soon as the path is entered, without waiting for the dialog to close:
        // depending on the file, a selection dialog or an error comes up next and the open dialog
        // stays. The caller waits for the window it expects.
        keys(w, {key});
        Window d = screen->waitFor(title);
        ASSERT_NE(d, 0u) << screen->describe();
        enterPath(d, path);
    }

    // quorvin-convert's reading of `input` written as BDF to `output`.
    BdfFontPtr converted(const std::string& arguments, const std::string& output) {
        // `arguments` goes to the shell as it is, so callers quote the paths in it themselves;
        // only `output` is quoted here.
        RunResult r = convert(arguments + " " + shellQuote(output));
        EXPECT_EQ(r.status, 0) << r.out;
        return loadBdfFile(output);
    }

    // Saves the editor's font through Save As under the proposed name and
    // reads it back.
    BdfFontPtr savedAs(Window w, const std::string& expected_path, const std::string& title) {
        keys(w, {"ctrl+w"});
        Window d = screen->waitFor("quorvin: Save File");
        EXPECT_NE(d, 0u) << screen->describe();
        // ASSERT cannot be used in a function that returns a value, so a missing dialog is
        // recorded by EXPECT and ends the helper with null.
        if (!d) return nullptr;
        // Return accepts the name the dialog proposes. The checks on the title and on
        // `expected_path` are thus also the check that the right name was derived from the
        // imported file.
        keys(d, {"Return"});
        EXPECT_NE(screen->waitFor(title), 0u) << screen->describe();
        EXPECT_TRUE(waitUntil([&] { return exists(expected_path); })) << expected_path;
        EXPECT_TRUE(screen->waitGone("quorvin: Save File"));
        return loadBdfFile(expected_path);
    }

    // Brings up hidden editor `index` through the Editors menu.
    Window showEditor(Window w, int index, const std::string& title) {
        std::vector<std::string> k;
        // One more Down than the index: index 0 takes one Down, index 1 takes two, and Return then
        // picks the entry.
        for (int i = 0; i <= index; ++i) k.push_back("Down");
        k.push_back("Return");
        menuMnemonics(screen, w, {"d"}, k);
        Window e = screen->waitFor(title);
        EXPECT_NE(e, 0u) << title << ": " << screen->describe();
        return e;
    }

    // Chooses one of the PSF options of the export dialog: `downs` steps
    // below the option shown now.
    void choosePsfOption(Window d, int downs) {
        // The steps are relative because the dialog opens with the option used last. Starting from
        // the font with its map, 1 gives the font only, and 1 in the next export gives the map
        // only.
        std::vector<std::string> k;
        for (int i = 0; i < downs; ++i) k.push_back("Down");
        k.push_back("Return");
        // Shift+Tab moves from the name field back to the option control and space opens its list,
        // in which the Downs and Return then choose.
        menuKeys(screen, d, {"shift+Tab", "space"}, k);
    }
};

TEST_F(ImportExportTest, AConsoleFontImportsAsTheConverterReadsItUnderItsBdfName) {
    const std::string source = consoleFontsDir() + "/Lat15-Terminus16.psf.gz";
    if (!exists(source)) GTEST_SKIP() << source;
    std::string input = home / "Lat15-Terminus16.psf.gz";
    // The editor gets a copy in the test's home directory, since the derived BDF name lies beside
    // the input and the save must not go to the system's font directory.
    writeFile(input, readFile(source));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    ASSERT_TRUE(screen->waitGone("quorvin: Import Console Font")) << screen->describe();
    w = screen->waitFor(editorTitle("Lat15-Terminus16.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    auto mine = savedAs(w, home / "Lat15-Terminus16.bdf", editorTitle("Lat15-Terminus16.bdf"));
    auto theirs = converted(shellQuote(input), home / "converted.bdf");
    ASSERT_TRUE(mine && theirs);
    // The font's name keeps the complete file name with both suffixes, while the proposed BDF file
    // name drops them.
    EXPECT_EQ(mine->name, "Lat15-Terminus16.psf.gz");
    // Checked apart from the comparison below, which would also pass if both sides had lost the
    // table.
    EXPECT_FALSE(mine->glyphs.front().unicode.empty()) << "the Unicode table came along";
    expectSameFont(*mine, *theirs, "console");
    EXPECT_EQ(q.errors(), "");
}

// The fonts arrive in the order of the file: 16 rows into the editor that imports, then 14 and 8
// rows into editors 1 and 2. The hidden ones must be brought up through the menu before keys can
// be sent to them.
TEST_F(ImportExportTest, ACodepageFileFillsThisEditorAndTwoNewHiddenOnes) {
    const std::string source = consoleFontsDir() + "/161.cp";
    if (!exists(source)) GTEST_SKIP() << source;
    std::string input = home / "161.cp";
    writeFile(input, readFile(source));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    w = screen->waitFor(editorTitle("161-16.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    EXPECT_EQ(screen->find(editorTitle("161-14.bdf", true)), 0u) << "the new editors stay hidden";
    Window e1 = showEditor(w, 1, editorTitle("161-14.bdf", true));
    Window e2 = showEditor(w, 2, editorTitle("161-08.bdf", true));
    ASSERT_TRUE(e1 && e2);
    // One output name serves for three fonts: the converter puts the height before the suffix, so
    // cp.bdf becomes cp-16.bdf, cp-14.bdf and cp-08.bdf.
    RunResult r = convert(shellQuote(input) + " " + shellQuote(home / "cp.bdf"));
    ASSERT_EQ(r.status, 0) << r.out;
    struct Case {
        Window window;
        const char* name;
        const char* converted;
    };
    for (const Case& c : {Case{w, "161-16", "cp-16.bdf"}, Case{e1, "161-14", "cp-14.bdf"},
                          Case{e2, "161-08", "cp-08.bdf"}}) {
        std::string file = std::string(c.name) + ".bdf";
        auto mine = savedAs(c.window, home / file, editorTitle(file));
        auto theirs = loadBdfFile(home / c.converted);
        ASSERT_TRUE(mine && theirs) << c.name;
        // Unlike the font from a PSF file above, a font out of a codepage file is named by stem
        // and height, for example 161-16, without a suffix.
        EXPECT_EQ(mine->name, c.name);
        expectSameFont(*mine, *theirs, c.name);
    }
}

// A codepage file of two fonts, the second cut short: this editor takes
// the first, one new hidden editor the second, which is reported as read
// in part; no third editor is made.
TEST_F(ImportExportTest, ACodepageFileOfTwoFontsTheSecondCut) {
    const std::string source = consoleFontsDir() + "/880.cp";
    if (!exists(source)) GTEST_SKIP() << source;
    const std::vector<CpFont> parts = splitCp(readBytes(source));
    // parts[2] is used next, so a file with another number of fonts has to end the test here.
    ASSERT_EQ(parts.size(), 3u);
    Bytes cp = makeCp({parts[0], parts[2]});
    // A font of 256 glyphs, 8 pixels wide and 8 rows high, has 2048 bytes of bitmap. Taking 1000
    // bytes off the end therefore leaves about half of it and does not reach the 16-row font in
    // front.
    cp.resize(cp.size() - 1000);
    std::string input = home / "880.cp";
    ASSERT_TRUE(writeBytes(input, cp));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    // The messages of the cut font come up with the error.
    EXPECT_NE(screen->waitFor("quorvin - Corrections: 880-08.bdf"), 0u) << screen->describe();
    // The error is dismissed before the editors are used, as the menu and save steps below need
    // the keyboard to reach them.
    keys(e, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
    w = screen->waitFor(editorTitle("880-16.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    Window e1 = showEditor(w, 1, editorTitle("880-08.bdf", true));
    ASSERT_NE(e1, 0u);
    auto mine = savedAs(w, home / "880-16.bdf", editorTitle("880-16.bdf"));
    ASSERT_TRUE(mine);
    // All 256 glyphs at the full height show that the damage to the second font cost the first one
    // nothing.
    EXPECT_EQ(mine->glyphs_used(), 256u);
    EXPECT_EQ(mine->bbx.height, 16);
    // The Editors menu lists the two editors and nothing more.
    EXPECT_EQ(screen->find(editorTitle("(unnamed2)")), 0u);
}

// Both files go through the same editor, the second import replacing the font just saved. The
// resolution in the suffix moves into the name: cmr10.600pk becomes cmr10-600.
TEST_F(ImportExportTest, PkAndGfFontsAreNamedAfterTheirResolution) {
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    struct Case {
        const char* fixture;
        const char* bdf;
    };
    std::string title = "(unnamed0)";
    for (const Case& c :
         {Case{"cmr10.600pk", "cmr10-600.bdf"}, Case{"cmbx12.300gf", "cmbx12-300.bdf"}}) {
        std::string input = home / c.fixture;
        writeFile(input, readFile(texFixture(c.fixture)));
        importFile(w, "ctrl+k", "quorvin: Import PK/GF Font", input);
        // The reader's additions mark the font modified.
        w = screen->waitFor(editorTitle(c.bdf, true));
        ASSERT_NE(w, 0u) << c.fixture << ": " << screen->describe();
        auto mine = savedAs(w, home / c.bdf, editorTitle(c.bdf));
        // Both results land in the same directory, so the prefix keeps the converter's file from
        // overwriting the one the editor saved.
        auto theirs = converted(shellQuote(input), home / (std::string("conv-") + c.bdf));
        ASSERT_TRUE(mine && theirs) << c.fixture;
        std::string stem = c.bdf;
        // Drops the four characters of ".bdf": cmr10-600.bdf has 13, which leaves the 9 of
        // cmr10-600.
        EXPECT_EQ(mine->name, stem.substr(0, stem.size() - 4));
        expectSameFont(*mine, *theirs, c.fixture);
    }
}

// Goes through the selection dialog three times, with Cancel, one font and all fonts. The steps
// build on each other: the file saved for the single font decides which editors can be saved
// without a question at the end.
TEST_F(ImportExportTest, AWindowsFontFileListsItsFontsAndImportsTheChosenOrAll) {
    const std::string source = wineFontsDir() + "/sserife.fon";
    if (!exists(source)) GTEST_SKIP() << source;
    std::string input = home / "sserife.fon";
    writeFile(input, readFile(source));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    // With all fonts asked for, the converter adds the point size to the stem and writes ss8.bdf,
    // ss10.bdf and ss12.bdf, which the comparisons below read.
    RunResult r = convert("--font all " + shellQuote(input) + " " + shellQuote(home / "ss.bdf"));
    ASSERT_EQ(r.status, 0) << r.out;

    // Cancel: nothing changes, the open dialog stays for another file.
    importFile(w, "ctrl+b", "quorvin: Import Windows Font", input);
    Window s = screen->waitFor("quorvin: Windows Font Select");
    ASSERT_NE(s, 0u) << screen->describe();
    keys(s, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Windows Font Select"));
    Window d = screen->find("quorvin: Import Windows Font");
    EXPECT_NE(d, 0u) << "the open dialog stays";
    EXPECT_NE(screen->find(editorTitle("(unnamed0)")), 0u) << screen->describe();

    // One font: the second in the list (10 points).
    keys(d, {"Return"});
    s = screen->waitFor("quorvin: Windows Font Select");
    ASSERT_NE(s, 0u);
    // Down moves to the second line, space selects it and Return imports the selection.
    keys(s, {"Down", "space", "Return"});
    w = screen->waitFor(editorTitle("sserife10.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    EXPECT_TRUE(screen->waitGone("quorvin: Windows Font Select"));
    EXPECT_TRUE(screen->waitGone("quorvin: Import Windows Font"));
    auto mine = savedAs(w, home / "sserife10.bdf", editorTitle("sserife10.bdf"));
    auto theirs = loadBdfFile(home / "ss10.bdf");
    ASSERT_TRUE(mine && theirs);
    expectSameFont(*mine, *theirs, "10pt");

    // All three: the first into this editor, the others into new ones.
    importFile(w, "ctrl+b", "quorvin: Import Windows Font", input);
    s = screen->waitFor("quorvin: Windows Font Select");
    ASSERT_NE(s, 0u);
    int x, y;
    unsigned width, height;
    // The button is reached by the mouse, so its place is worked out from the dialog's actual
    // size. In a dialog of 300 by 200 the click goes to 150, 188: the middle of the width, 12
    // pixels above the lower edge.
    screen->geometry(s, &x, &y, &width, &height);
    click(s, int(width) / 2, int(height) - 12);  // Import All, the middle third
    w = screen->waitFor(editorTitle("sserife8.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    Window e1 = showEditor(w, 1, editorTitle("sserife10.bdf", true));
    Window e2 = showEditor(w, 2, editorTitle("sserife12.bdf", true));
    ASSERT_TRUE(e1 && e2);
    struct Case {
        Window window;
        const char* file;
        const char* converted;
    };
    // The editor with sserife10.bdf is left out because that file exists already from the single
    // import, and a save there could bring up a question. That it was made at all is covered by
    // the assertion on e1.
    for (const Case& c :
         {Case{w, "sserife8.bdf", "ss8.bdf"}, Case{e2, "sserife12.bdf", "ss12.bdf"}}) {
        // Saved under the derived name: no file of that name exists yet,
        // so Save does not ask.
        keys(c.window, {"ctrl+s"});
        ASSERT_NE(screen->waitFor(editorTitle(c.file)), 0u) << screen->describe();
        auto m = loadBdfFile(home / c.file);
        auto t = loadBdfFile(home / c.converted);
        ASSERT_TRUE(m && t) << c.file;
        expectSameFont(*m, *t, c.file);
    }
}

// A CPI file made of two of Debian's codepage files: the console import
// lists its six fonts by code page and size, and the chosen one is what
// the converter reads as that font.
TEST_F(ImportExportTest, ACpiFileOffersEveryCodepageAndSize) {
    std::vector<CpiCodepage> pages;
    for (const char* name : {"161.cp", "162.cp"}) {
        const std::string source = consoleFontsDir() + "/" + name;
        if (!exists(source)) GTEST_SKIP() << source;
        const std::vector<uint8_t> cp = readBytes(source);
        CpiCodepage page;
        // The code page is a 16-bit number with the low byte first: bytes A1 00 give 0xA1 | 0x00
        // << 8 = 161. The shift binds tighter than the or.
        page.codepage = uint16_t(cp[16] | cp[17] << 8);
        page.fonts = splitCp(cp);
        pages.push_back(page);
    }
    const std::string input = home / "ega.cpi";
    const std::vector<uint8_t> cpi = makeCpi(CpiLayout::Font, pages);
    // writeFile takes a string; building it from the iterator pair keeps zero bytes, which a C
    // string would end at.
    writeFile(input, std::string(cpi.begin(), cpi.end()));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    // The converter counts fonts from 0 through all code pages. With three fonts a page, 0 to 2
    // belong to the first and 3 to 5 to the second, so 4 is pages[1].fonts[1].
    RunResult r = convert("--font 4 " + shellQuote(input) + " " + shellQuote(home / "conv.bdf"));
    ASSERT_EQ(r.status, 0) << r.out;

    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    Window s = screen->waitFor("quorvin: CPI Font Select");
    ASSERT_NE(s, 0u) << screen->describe();
    // Four Downs from the first line lead to the fifth, the same font the converter was given as
    // number 4.
    keys(s, {"Down", "Down", "Down", "Down", "space", "Return"});
    // The name is put together from the pages the file was built from, so it also checks that the
    // editor found the right code page and height for the chosen line.
    const std::string file = "ega-" + std::to_string(pages[1].codepage) + "-" +
                             std::to_string(pages[1].fonts[1].height) + ".bdf";
    w = screen->waitFor(editorTitle(file, true));
    ASSERT_NE(w, 0u) << screen->describe();
    EXPECT_TRUE(screen->waitGone("quorvin: CPI Font Select"));
    auto mine = savedAs(w, home / file, editorTitle(file));
    auto theirs = loadBdfFile(home / "conv.bdf");
    ASSERT_TRUE(mine && theirs);
    expectSameFont(*mine, *theirs, file);
}

TEST_F(ImportExportTest, PsfExportsInTheThreeModesAndHexMatchTheConverter) {
    const std::string source = consoleFontsDir() + "/Lat15-Terminus16.psf.gz";
    if (!exists(source) || !haveProgram("psfgettable")) GTEST_SKIP() << "no console font or kbd";
    std::string input = home / "t.psf.gz";
    writeFile(input, readFile(source));
    Program q({}, home.path());
    Questions questions{screen};
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    w = screen->waitFor(editorTitle("t.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    const std::string psfu = home / "t.psfu";

    // Font with Unicode map: the proposed name, the stem selected.
    keys(w, {"ctrl+f"});
    Window d = screen->waitFor("quorvin: Export PSF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    EXPECT_EQ(selected(), "t");
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export PSF Font")) << screen->describe();
    // The converter takes the output format from the suffix, here .psfu and further down .uni and
    // .hex, so the same input serves for each comparison.
    ASSERT_EQ(convert(shellQuote(input) + " " + shellQuote(home / "all.psfu")).status, 0);
    EXPECT_EQ(readFile(psfu), readFile(home / "all.psfu"));
    RunResult mine = runProgram("psfgettable " + shellQuote(psfu), Stderr::Discarded);
    // The input is compressed, so psfgettable is given an unpacked copy of the original.
    ASSERT_EQ(runProgram("zcat " + shellQuote(input) + " > " + shellQuote(home / "t.psf")).status,
              0);
    RunResult original = runProgram("psfgettable " + shellQuote(home / "t.psf"), Stderr::Discarded);
    EXPECT_EQ(mine.status, 0);
    // Guards against a run that succeeds but prints next to nothing.
    EXPECT_GT(mine.out.size(), 1000u);
    // The table as kbd reads it, past its header comment naming the file.
    auto table = [](const std::string& text) {
        size_t start = text.find("0x");
        return start == std::string::npos ? std::string() : text.substr(start);
    };
    // The lambda returns an empty string when it finds no "0x", and two empty tables would compare
    // equal; this rules that out.
    EXPECT_NE(table(original.out), "");
    EXPECT_EQ(table(mine.out), table(original.out));

    // Font only, onto the same file: the question, No keeps the file.
    keys(w, {"ctrl+f"});
    d = screen->waitFor("quorvin: Export PSF Font");
    ASSERT_NE(d, 0u);
    choosePsfOption(d, 1);
    keys(d, {"Return"});
    ASSERT_TRUE(questions.answer(false));
    EXPECT_EQ(readFile(psfu), readFile(home / "all.psfu"));
    EXPECT_NE(screen->find("quorvin: Export PSF Font"), 0u) << "the dialog stays";
    // After a No the dialog still holds the name and the option, so Return alone repeats the
    // export and the question comes again.
    keys(d, {"Return"});
    ASSERT_TRUE(questions.answer(true));
    ASSERT_TRUE(screen->waitGone("quorvin: Export PSF Font"));
    // The suffix .psfu by itself would give the font with its map, as in all.psfu, so the mode has
    // to be named.
    ASSERT_EQ(convert("--psf-mode font " + shellQuote(input) + " " + shellQuote(home / "font.psfu"))
                  .status,
              0);
    EXPECT_EQ(readFile(psfu), readFile(home / "font.psfu"));
    // Shows that the option took effect: without its map the font must not be the same file as
    // before.
    EXPECT_NE(readFile(psfu), readFile(home / "all.psfu"));

    // Unicode map only: the name turns into t.uni.
    keys(w, {"ctrl+f"});
    d = screen->waitFor("quorvin: Export PSF Font");
    ASSERT_NE(d, 0u);
    choosePsfOption(d, 1);
    // Changing the option rewrites the name and selects its stem anew. The wait lets that happen
    // before Return takes the name.
    EXPECT_TRUE(waitUntil([&] { return screen->selectionText() == "t"; }, 30));
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export PSF Font")) << screen->describe();
    ASSERT_EQ(convert(shellQuote(input) + " " + shellQuote(home / "conv.uni")).status, 0);
    EXPECT_TRUE(exists(home / "t.uni"));
    EXPECT_EQ(readFile(home / "t.uni"), readFile(home / "conv.uni"));

    // HEX through the File menu.
    menuMnemonics(screen, w, {"f", "x"}, {"g"});
    d = screen->waitFor("quorvin: Export HEX Font");
    ASSERT_NE(d, 0u) << screen->describe();
    EXPECT_EQ(selected(), "t");
    keys(d, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export HEX Font"));
    ASSERT_EQ(convert(shellQuote(input) + " " + shellQuote(home / "conv.hex")).status, 0);
    EXPECT_EQ(readFile(home / "t.hex"), readFile(home / "conv.hex"));

    // Cancel writes nothing; the editor's name and state stay.
    keys(w, {"ctrl+f"});
    d = screen->waitFor("quorvin: Export PSF Font");
    ASSERT_NE(d, 0u);
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Export PSF Font"));
    // Exporting is not saving: after several exports the editor keeps its BDF name and is still
    // marked modified, and no t.bdf has been written.
    EXPECT_NE(screen->find(editorTitle("t.bdf", true)), 0u) << screen->describe();
    EXPECT_FALSE(exists(home / "t.bdf"));
}

TEST_F(ImportExportTest, ABmfontImportsWithItsPagesAndExportsBesideItsDescriptor) {
    const std::string fixtures = std::string(QUORVIN_SOURCE_DIR) + "/tests/data/fixtures/bmfont/";
    // A BMFont descriptor refers to its page images by file name, so they are copied under their
    // own names into the same directory.
    for (const char* name : {"sample-xml.fnt", "sample_0.png", "sample_1.png"})
        ASSERT_TRUE(writeFile(home / name, readFile(fixtures + name)));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    menuMnemonics(screen, w, {"f", "i"}, {"b"});
    Window d = screen->waitFor("quorvin: Import BMFont");
    ASSERT_NE(d, 0u) << screen->describe();
    enterPath(d, home / "sample-xml.fnt");
    ASSERT_TRUE(screen->waitGone("quorvin: Import BMFont")) << screen->describe();
    w = screen->waitFor(editorTitle("sample-xml.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    auto mine = savedAs(w, home / "sample-xml.bdf", editorTitle("sample-xml.bdf"));
    auto theirs = converted(shellQuote(home / "sample-xml.fnt"), home / "converted.bdf");
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->glyphs.size(), 5u);
    expectSameFont(*mine, *theirs, "BMFont");

    // Exported under another name: the descriptor and its page beside it,
    // which read back to the same glyphs.
    menuMnemonics(screen, w, {"f", "x"}, {"b"});
    d = screen->waitFor("quorvin: Export BMFont");
    ASSERT_NE(d, 0u) << screen->describe();
    enterPath(d, home / "out.fnt");
    ASSERT_TRUE(screen->waitGone("quorvin: Export BMFont")) << screen->describe();
    // The page takes its name from the chosen descriptor, out.fnt giving out_0.png, and the
    // descriptor must refer to it by that bare name, without a directory.
    ASSERT_TRUE(waitUntil([&] { return exists(home / "out_0.png"); }));
    EXPECT_NE(readFile(home / "out.fnt").find("page id=0 file=\"out_0.png\""), std::string::npos);
    auto again = converted(shellQuote(home / "out.fnt"), home / "again.bdf");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->glyphs.size(), theirs->glyphs.size());
    // Glyphs are paired by index, so their order has to survive the round trip too. Box and bitmap
    // are compared; names and properties are not.
    for (size_t i = 0; i < again->glyphs.size(); ++i) {
        EXPECT_EQ(again->glyphs[i].bbx, theirs->glyphs[i].bbx) << i;
        EXPECT_EQ(again->glyphs[i].bitmap, theirs->glyphs[i].bitmap) << i;
    }
    EXPECT_EQ(q.errors(), "");
}

TEST_F(ImportExportTest, AFailingExportIsReportedAndLeavesTheOldFile) {
    const std::string source = consoleFontsDir() + "/Lat15-Terminus16.psf.gz";
    if (!exists(source)) GTEST_SKIP() << source;
    std::string dir = home / "ro";
    mkdir(dir.c_str(), 0755);
    // The input lies in the directory to be locked because the export proposes a name beside it.
    // Both files must be written before the directory is closed.
    std::string input = dir + "/t.psf.gz";
    writeFile(input, readFile(source));
    writeFile(dir + "/t.psfu", "old export\n");
    // A directory where no file can be made, also for root.
    bool immutable = geteuid() == 0;
    if (immutable) {
        if (runProgram("chattr +i " + shellQuote(dir), Stderr::Merged).status != 0)
            GTEST_SKIP() << "no chattr";
    } else {
        chmod(dir.c_str(), 0555);
    }
    // The destructor opens the directory again on every way out, including a failed ASSERT. As it
    // is declared before the editor's Program, it is destroyed after it, so the directory stays
    // closed while `q` exists.
    struct Restore {
        std::string dir;
        bool immutable;
        ~Restore() {
            if (immutable)
                runProgram("chattr -i " + shellQuote(dir), Stderr::Merged);
            else
                chmod(dir.c_str(), 0755);
        }
    } restore{dir, immutable};
    Program q({}, home.path());
    Questions questions{screen};
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    importFile(w, "ctrl+l", "quorvin: Import Console Font", input);
    w = screen->waitFor(editorTitle("t.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+f"});
    Window d = screen->waitFor("quorvin: Export PSF Font");
    ASSERT_NE(d, 0u);
    keys(d, {"Return"});
    ASSERT_TRUE(questions.answer(true));
    // The locked directory refuses new files, while t.psfu itself could still be written to. An
    // export that wrote over it in place would succeed and fail this test; the error comes from
    // needing a new file there.
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    EXPECT_EQ(readFile(dir + "/t.psfu"), "old export\n");
    EXPECT_NE(screen->find("quorvin: Export PSF Font"), 0u) << "the dialog stays";
}

TEST_F(ImportExportTest, SaveAfterAnImportAsksBeforeReplacingAFileItDidNotWrite) {
    // A file with one font: imported without the selection dialog, and
    // marked modified by the reader.
    const std::string source = wineFontsDir() + "/coure.fon";
    if (!exists(source)) GTEST_SKIP() << source;
    std::string input = home / "t.fon";
    writeFile(input, readFile(source));
    const std::string target = home / "t10.bdf";
    // Puts a font the editor knows nothing of where the import's derived name will point: t.fon
    // holding a 10-point font gives t10.bdf.
    writeFile(target, original);
    Program q({}, home.path());
    Questions questions{screen};
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);

    // A cancelled import changes nothing.
    keys(w, {"ctrl+b"});
    Window d = screen->waitFor("quorvin: Import Windows Font");
    ASSERT_NE(d, 0u);
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Import Windows Font"));
    EXPECT_NE(screen->find(editorTitle("(unnamed0)")), 0u);

    // A file that is no Windows font: reported, the dialog stays.
    std::string junk = home / "junk.fon";
    writeFile(junk, "not a font\n");
    importFile(w, "ctrl+b", "quorvin: Import Windows Font", junk);
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    keys(e, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
    d = screen->find("quorvin: Import Windows Font");
    ASSERT_NE(d, 0u) << "the dialog stays for another file";
    EXPECT_NE(screen->find(editorTitle("(unnamed0)")), 0u) << screen->describe();
    // The dialog left open by the failed import takes the next path, so it is not opened again.
    enterPath(d, input);
    w = screen->waitFor(editorTitle("t10.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();

    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(false));
    // The question must be gone before the next save, or the following answer could meet the old
    // window.
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_EQ(readFile(target), original);
    EXPECT_NE(screen->find(editorTitle("t10.bdf", true)), 0u) << screen->describe();
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(true));
    ASSERT_NE(screen->waitFor(editorTitle("t10.bdf")), 0u) << screen->describe();
    // Agreeing to replace the file does not lose it: its content is kept under the name with .BAK
    // added.
    EXPECT_EQ(readFile(target + ".BAK"), original);
    auto saved = loadBdfFile(target);
    ASSERT_TRUE(saved);
    // The glyph counts differ, so the target really holds the imported font and not the old one.
    EXPECT_NE(saved->glyphs_used(), loadBdfText(original)->glyphs_used());

    // Written by this editor now: the next save does not ask.
    ASSERT_NE(w = modify(w, "t10.bdf"), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("t10.bdf")), 0u) << screen->describe();
}

}  // namespace
