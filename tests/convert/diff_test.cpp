// quorvin-convert --diff and --text-dump on Debian's 9x15: the font against
// itself and against its pcf2bdf BDF, against copies edited in the text
// (glyphs redrawn, renamed, moved, removed; properties), bad input, and the
// text dump as a git textconv driver in a repository of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <map>

#include "formats/png_diff.h"
#include "png_reference.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

const char kPcf[] = "/usr/share/fonts/X11/misc/9x15.pcf.gz";

// Holds the PCF's BDF text for the tests to edit. A test changes text_ with replace, redraw or
// erase, then writes it out and runs the converter on the PCF and the edited copy. Googletest
// builds a new fixture for each test, so edits never reach another test.
class ConvertDiff : public testing::Test {
protected:
    // A skip here also keeps the test body from running, so the tests can rely on a converter, the
    // PCF and a BDF text that is not empty.
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        if (!fs::exists(kPcf)) GTEST_SKIP() << kPcf << " is missing (xfonts-base)";
        std::string why;
        bdf_ = pcfToBdf(kPcf, dir_.path(), &why);
        if (bdf_.empty()) GTEST_SKIP() << why;
        text_ = readFile(bdf_);
        ASSERT_FALSE(text_.empty());
    }

    // The BDF text with `from` replaced by `to` once, after `after`.
    void replace(const std::string& after, const std::string& from, const std::string& to) {
        // The search for `from` begins at the start of `after`, not past its end, so the two may
        // overlap: renaming B passes "STARTCHAR B\n" as the anchor and "STARTCHAR B" as the text.
        // The anchor is what selects one glyph or section when the same text occurs in several. A
        // failed ASSERT leaves only this helper; the test goes on with the text as it was.
        const size_t start = text_.find(after);
        ASSERT_NE(start, std::string::npos) << after;
        const size_t at = text_.find(from, start);
        ASSERT_NE(at, std::string::npos) << from;
        text_.replace(at, from.size(), to);
    }

    // Row `row` of the bitmap of the glyph STARTCHAR `name` set to `hex`.
    void redraw(const std::string& name, int row, const std::string& hex) {
        // The newline ends the name, so that "A" does not match a longer name beginning with A.
        const size_t start = text_.find("STARTCHAR " + name + "\n");
        ASSERT_NE(start, std::string::npos) << name;
        // 7 is the length of "BITMAP\n", so `at` lands on the first digit of row 0.
        size_t at = text_.find("BITMAP\n", start) + 7;
        // Each step moves to the start of the next line. The row must lie inside the glyph's
        // bitmap, counted from 0 at the top, as nothing here stops at ENDCHAR.
        for (int i = 0; i < row; ++i) at = text_.find('\n', at) + 1;
        // The line's newline is kept. `hex` must be as long as the row it replaces: nine pixels
        // take two bytes, so FF80 sets all nine and leaves the seven padding bits clear.
        text_.replace(at, text_.find('\n', at) - at, hex);
    }

    // Runs --diff of the PCF against the edited text.
    RunResult diffEdited(Stderr stderr_to = Stderr::Captured) {
        const std::string edited = dir_.file("edited.bdf");
        // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(writeFile(edited, text_));
        return convert("-q --diff " + shellQuote(kPcf) + " " + shellQuote(edited), stderr_to);
    }

    TempDir dir_{"convert-diff"};
    std::string bdf_;
    // Edits change this copy alone; the file at bdf_ stays as pcf2bdf wrote it until a test writes
    // the text somewhere.
    std::string text_;
};

// The title lines of the glyph blocks (those that start with a code).
std::vector<std::string> glyphTitles(const std::string& out) {
    std::vector<std::string> titles;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("U+")) titles.push_back(line);
    return titles;
}

// Reduces titles to their first word, so "U+0041 A: pixels" becomes "U+0041". Being a set, it
// drops order and repeats; tests that care about either compare glyphTitles instead.
std::set<std::string> glyphCodes(const std::string& out) {
    std::set<std::string> codes;
    for (const std::string& title : glyphTitles(out))
        codes.insert(title.substr(0, title.find(' ')));
    return codes;
}

TEST_F(ConvertDiff, SameFontsGiveExitZeroAndNothing) {
    // The font against itself, and the PCF against its pcf2bdf BDF: not
    // a glyph, property or value differs.
    for (const std::string& other : {std::string(kPcf), bdf_}) {
        // Exit status 0 stands for no difference, 1 for differences and 2 for trouble, and the
        // tests below hold the converter to the same three values.
        RunResult run = convert("--diff " + shellQuote(kPcf) + " " + shellQuote(other));
        EXPECT_EQ(run.status, 0) << other;
        EXPECT_EQ(run.out, "") << other;
    }
}

TEST_F(ConvertDiff, EditedCopyNamesExactlyTheEditedGlyphs) {
    // Row 5 of A is .#.....#. in the font, so FF80 turns two set pixels into nine.
    redraw("A", 5, "FF80");
    // Clearing a row counts as a change only if the row had ink, which the U+00E9 expected below
    // depends on.
    redraw("eacute", 3, "0000");
    redraw("SF100000", 0, "FF80");
    // This glyph keeps its pixels, so it must be reported for its name alone.
    replace("STARTCHAR B\n", "STARTCHAR B", "STARTCHAR Bee");
    RunResult run = diffEdited();
    EXPECT_EQ(run.status, 1) << run.err;
    // Comparing the whole set also fails on a glyph that was reported without having been edited.
    EXPECT_EQ(glyphCodes(run.out), (std::set<std::string>{"U+0041", "U+0042", "U+00E9", "U+2500"}))
        << run.out;
    EXPECT_NE(run.out.find("U+0042 B: name B -> Bee\n"), std::string::npos) << run.out;
    // The redrawn row, old and new side by side, marked.
    EXPECT_NE(run.out.find("U+0041 A: pixels\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("  .#.....#.   #########   *\n"), std::string::npos) << run.out;
    // Three redrawn glyphs and one renamed make the four changed: a new name counts as a change,
    // not as a removal plus an addition.
    EXPECT_NE(run.out.find("glyphs: 4 changed, 0 added, 0 removed, 0 moved; properties: 0; "
                           "font values: 0\n"),
              std::string::npos)
        << run.out;
}

TEST_F(ConvertDiff, MovedAndRemovedGlyphs) {
    // U+263A goes to a private-use code the font leaves free; U+2603's
    // glyph is dropped (the reader corrects the count it no longer has).
    ASSERT_EQ(text_.find("ENCODING 61440\n"), std::string::npos);
    // 9786 is 0x263A and 61440 is 0xF000, the codes that the expected title shows in hexadecimal.
    replace("STARTCHAR smileface\n", "ENCODING 9786\n", "ENCODING 61440\n");
    const size_t start = text_.find("STARTCHAR uni2603\n");
    ASSERT_NE(start, std::string::npos);
    // 8 is the length of "ENDCHAR\n"; adding it removes the closing line too, so the next
    // STARTCHAR follows directly on the previous glyph.
    text_.erase(start, text_.find("ENDCHAR\n", start) + 8 - start);
    RunResult run = diffEdited();
    EXPECT_EQ(run.status, 1) << run.err;
    // The vector fixes both the order, by old code, and the number of titles: the moved glyph
    // appears once, under its old code, with no separate entry for U+F000.
    EXPECT_EQ(glyphTitles(run.out), (std::vector<std::string>{"U+2603 uni2603: removed",
                                                              "U+263A smileface: moved to U+F000"}))
        << run.out;
}

TEST_F(ConvertDiff, PropertiesAndFontValues) {
    replace("STARTPROPERTIES", "COPYRIGHT \"Public domain font.  Share and enjoy.\"",
            "COPYRIGHT \"Someone's\"");
    replace("STARTPROPERTIES", "FONT_ASCENT 12\n", "FONT_ASCENT 13\n");
    // SIZE holds the point size and then the x and y resolution. It lies outside the property
    // list, so the change is reported as a font value, "resolution", and not as a property.
    replace("STARTFONT", "SIZE 14 75 75", "SIZE 14 75 100");
    RunResult run = diffEdited();
    EXPECT_EQ(run.status, 1) << run.err;
    // Changes to the header and properties alone must not bring up any glyph.
    EXPECT_TRUE(glyphTitles(run.out).empty()) << run.out;
    EXPECT_NE(run.out.find("property COPYRIGHT: \"Public domain font.  Share and enjoy.\" -> "
                           "\"Someone's\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("property FONT_ASCENT: 12 -> 13\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("resolution: 75 x 75 -> 75 x 100\n"), std::string::npos) << run.out;
}

TEST_F(ConvertDiff, TroubleGivesExitTwoWithTheReadersMessage) {
    // A PCF cut inside its tables, a BDF cut inside its glyphs, a file that
    // is no font, a missing file; and a missing argument.
    ASSERT_TRUE(writeFile(dir_.file("cut.bdf"), text_.substr(0, 4000)));
    // The cut is made in the inflated data, so that it falls inside the PCF tables; cutting the
    // .gz would test the decompression instead.
    const std::vector<uint8_t> pcf = readInflated(kPcf);
    // Ensures that 5000 bytes are a real cut, and that begin() + 5000 stays inside the vector.
    ASSERT_GT(pcf.size(), 5000u);
    ASSERT_TRUE(
        writeBytes(dir_.file("cut.pcf"), std::vector<uint8_t>(pcf.begin(), pcf.begin() + 5000)));
    ASSERT_TRUE(writeFile(dir_.file("notes.txt"), "no font here\n"));
    struct Case {
        std::string file, message;
    } cases[] = {
        {dir_.file("cut.pcf"),
         "cut.pcf: Problem loading font 'cut.pcf': the PCF file has no usable "
         "bitmaps"},
        {dir_.file("cut.bdf"), "reading stopped before the end of the font"},
        {dir_.file("notes.txt"), "notes.txt: not a font in any known format"},
        {dir_.file("missing.bdf"),
         "cannot read " + dir_.file("missing.bdf") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        // Either argument may be the bad one, so each file is tried as the old font and as the new
        // one, with the sound PCF on the other side.
        for (bool first : {true, false}) {
            SCOPED_TRACE(c.file + (first ? " first" : " second"));
            const std::string a = shellQuote(first ? c.file : std::string(kPcf));
            const std::string b = shellQuote(first ? std::string(kPcf) : c.file);
            RunResult run = convert("--diff " + a + " " + b, Stderr::Captured);
            EXPECT_EQ(run.status, 2);
            // Nothing may reach standard output, or a caller could take part of a comparison for a
            // result.
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        }
    }
    // A file of several fonts names how many.
    const std::string cp = "/usr/share/consolefonts/737.cp";
    // The console font is optional: without it this part is left out and the rest of the test
    // still runs.
    if (fs::exists(cp)) {
        RunResult several = convert("-q --diff " + shellQuote(cp) + " " + shellQuote(kPcf),
                                    Stderr::Captured);
        EXPECT_EQ(several.status, 2);
        EXPECT_NE(several.err.find("737.cp holds 3 fonts; --diff takes one"), std::string::npos)
            << several.err;
    }
    // With one font there is nothing to compare, which is a usage error with status 2, the same as
    // for an unreadable file.
    RunResult one = convert("--diff " + shellQuote(kPcf), Stderr::Captured);
    EXPECT_EQ(one.status, 2);
    EXPECT_NE(one.err.find("--diff takes two fonts"), std::string::npos) << one.err;
    RunResult both = convert("--diff --text-dump " + shellQuote(kPcf), Stderr::Captured);
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("cannot be combined"), std::string::npos) << both.err;
}

// Checks the picture by counting pixels of each marking colour, so the layout of the glyphs in it
// is free to change. The expected counts come from the edits made here and from the text output of
// the same run.
TEST_F(ConvertDiff, PictureOfTheDifferencesReadsBackInItsColours) {
    if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick is missing";
    // The PCF against itself writes no picture.
    const std::string same = dir_.file("same.png");
    RunResult run =
        convert("--diff " + shellQuote(kPcf) + " " + shellQuote(kPcf) + " " + shellQuote(same));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(same));

    // A's row 5 gains seven pixels; U+2603 is removed.
    redraw("A", 5, "FF80");
    const size_t start = text_.find("STARTCHAR uni2603\n");
    ASSERT_NE(start, std::string::npos);
    // Goes from STARTCHAR through the eight characters of "ENDCHAR\n", leaving the glyphs around
    // it whole.
    text_.erase(start, text_.find("ENDCHAR\n", start) + 8 - start);
    ASSERT_TRUE(writeFile(dir_.file("edited.bdf"), text_));
    const std::string png = dir_.file("diff.png");
    run = convert("-q --scale 2 --diff " + shellQuote(kPcf) + " " +
                      shellQuote(dir_.file("edited.bdf")) + " " + shellQuote(png),
                  Stderr::Captured);
    ASSERT_EQ(run.status, 1) << run.err;
    // The removed glyph's ink, as the text pictures show it.
    const size_t block = run.out.find("U+2603 uni2603: removed\n");
    ASSERT_NE(block, std::string::npos) << run.out;
    // The block ends at the first blank line, so '#' characters of other glyphs are not counted.
    // The title line has none itself.
    const std::string pictures = run.out.substr(block, run.out.find("\n\n", block) - block);
    const size_t snowman_ink = size_t(std::count(pictures.begin(), pictures.end(), '#'));
    // Guards the comparison below: with no ink found, an empty picture would satisfy it.
    ASSERT_GT(snowman_ink, 20u);

    std::optional<BdfImage> image = decodeWithImageMagick(png);
    ASSERT_TRUE(image);
    std::map<uint32_t, size_t> counts;
    // Four bytes a pixel, packed as 0xRRGGBB to match the BDF_PNG_DIFF constants: bytes 0x12,
    // 0x34, 0x56 give 0x123456. Alpha is ignored.
    for (size_t i = 0; i + 3 < image->rgba.size(); i += 4)
        ++counts[uint32_t(image->rgba[i]) << 16 | uint32_t(image->rgba[i + 1]) << 8 |
                 image->rgba[i + 2]];
    // Seven pixels of A are blank in the old font and inked in the new one, so they are marked
    // once on each side. --scale 2 draws a font pixel as 2 by 2, hence 7 * 4 = 28 of each colour.
    EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_BLANK], 7u * 4);
    EXPECT_EQ(counts[BDF_PNG_DIFF_NEW_INK], 7u * 4);
    // Zero because no glyph present in both fonts loses ink, and the removed glyph has no new side
    // to mark.
    EXPECT_EQ(counts[BDF_PNG_DIFF_NEW_BLANK], 0u);
    // The only old ink without a counterpart is that of U+2603.
    EXPECT_EQ(counts[BDF_PNG_DIFF_OLD_INK], snowman_ink * 4);

    // A picture that cannot be written is trouble, after the text.
    run = convert("-q --diff " + shellQuote(kPcf) + " " + shellQuote(dir_.file("edited.bdf")) +
                      " " + shellQuote(dir_.file("no-such-directory/diff.png")),
                  Stderr::Captured);
    // The fonts differ, which alone would give 1; the failed write takes precedence.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("U+0041 A: pixels"), std::string::npos);
    EXPECT_NE(run.err.find("cannot write " + dir_.file("no-such-directory/diff.png")),
              std::string::npos)
        << run.err;
}

TEST_F(ConvertDiff, TextDumpOfPcfAndBdfAgree) {
    RunResult pcf = convert("--text-dump " + shellQuote(kPcf), Stderr::Captured);
    RunResult bdf = convert("-q --text-dump " + shellQuote(bdf_), Stderr::Captured);
    ASSERT_EQ(pcf.status, 0) << pcf.err;
    ASSERT_EQ(bdf.status, 0) << bdf.err;
    // pcf2bdf adds a comment; nothing else may differ.
    auto withoutComments = [](const std::string& text) {
        // Rebuilds the dump line by line without the comment lines, so that both dumps pass
        // through the same filter before they are compared.
        std::string kept;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (!line.starts_with("comment ")) kept += line + "\n";
        return kept;
    };
    // Compared inside EXPECT_TRUE, so a mismatch reports false instead of printing two dumps of
    // the whole font.
    EXPECT_TRUE(withoutComments(pcf.out) == withoutComments(bdf.out));
    EXPECT_TRUE(
        pcf.out.starts_with("font -Misc-Fixed-Medium-R-Normal--15-140-75-75-C-90-ISO10646-1\n"))
        << pcf.out.substr(0, 200);
    // The box 9x15+0-3 has 15 rows and reaches 3 below the baseline, leaving 12 above it; the "_"
    // stands after the twelfth row, the last one above the baseline. Blank rows are part of the
    // picture, so it has the full 15.
    EXPECT_NE(pcf.out.find("\nglyph U+0041 A\n"
                           "  advance 9 576\n"
                           "  box 9x15+0-3\n"
                           "  .........\n"
                           "  .........\n"
                           "  ....#....\n"
                           "  ...#.#...\n"
                           "  ..#...#..\n"
                           "  .#.....#.\n"
                           "  .#.....#.\n"
                           "  .#.....#.\n"
                           "  .#######.\n"
                           "  .#.....#.\n"
                           "  .#.....#.\n"
                           "  .#.....#. _\n"
                           "  .........\n"
                           "  .........\n"
                           "  .........\n"),
              std::string::npos);
}

TEST_F(ConvertDiff, TextDumpServesGitAsTextconvDriver) {
    if (!haveProgram("git")) GTEST_SKIP() << "git is missing";
    const std::string psf_source = "/usr/share/consolefonts/Lat15-Fixed16.psf.gz";
    // Without the console font the PSF steps are left out and the BDF and PCF ones still run.
    const bool with_psf = fs::exists(psf_source);
    const std::string repo = dir_.file("repo");
    fs::create_directory(repo);
    // A repository that sees no configuration but its own.
    const std::string git = "cd " + shellQuote(repo) +
                            " && GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null git "
                            "-c user.name=test -c user.email=test@localhost ";
    // Every git command goes through here and must succeed. Plain git diff exits with 0 even when
    // it finds differences, so the check holds for the diffs below as well.
    auto run = [&](const std::string& command) {
        RunResult r = runProgram(git + command);
        EXPECT_EQ(r.status, 0) << command << "\n" << r.out;
        return r;
    };
    // The textconv value set next is quoted twice: the inner quoting protects the converter's path
    // when git passes the command to a shell, the outer one carries the whole command through the
    // shell that runs git config.
    run("init -q .");
    // The README's lines.
    run("config diff.quorvin.textconv " +
        shellQuote(shellQuote(converterPath()) + " -q --text-dump"));
    // Ties the file names to the driver. Without a matching pattern git would not call the
    // converter for that file.
    ASSERT_TRUE(writeFile(repo + "/.gitattributes",
                          "*.bdf diff=quorvin\n*.pcf diff=quorvin\n*.pcf.gz diff=quorvin\n"
                          "*.psf diff=quorvin\n*.psf.gz diff=quorvin\n"));
    ASSERT_TRUE(writeFile(repo + "/font.bdf", text_));
    fs::copy_file(kPcf, repo + "/font.pcf.gz");
    if (with_psf) fs::copy_file(psf_source, repo + "/font.psf.gz");
    // git diff compares the working files with what is staged here, so this must come before the
    // fonts are changed.
    run("add -A");
    run("commit -q -m fonts");

    // The glyph A redrawn in the BDF; the PCF written from that BDF; one
    // glyph of the console font turned.
    redraw("A", 5, "FF80");
    ASSERT_TRUE(writeFile(repo + "/font.bdf", text_));
    // With the committed copy gone, the file compared below can only be the one the converter
    // writes next.
    fs::remove(repo + "/font.pcf.gz");
    ASSERT_EQ(
        convert("-q " + shellQuote(repo + "/font.bdf") + " " + shellQuote(repo + "/font.pcf.gz"))
            .status,
        0);
    if (with_psf) {
        // The rotation takes the range given before it, so only 0x41 is turned; the wider range
        // that follows does not extend it.
        ASSERT_EQ(
            convert("-q " + shellQuote(psf_source) + " --range 0x41 --rotate 180 --range 0-255 " +
                    shellQuote(repo + "/font.psf"))
                .status,
            0);
    }
    // Moves the result onto the tracked name. As font.psf it would be untracked, and git diff
    // would show nothing for it.
    if (with_psf) fs::rename(repo + "/font.psf", repo + "/font.psf.gz");

    for (const char* file : {"font.bdf", "font.pcf.gz"}) {
        SCOPED_TRACE(file);
        // Colour codes would break up the lines that are searched for below.
        const RunResult diff = run(std::string("diff --no-color ") + file);
        // The hunk names the glyph; the row shows as pictures, not hex.
        EXPECT_NE(diff.out.find("@@ glyph U+0041 A\n"), std::string::npos) << diff.out;
        // After git's "-" or "+" come the two spaces with which the dump indents its rows.
        EXPECT_NE(diff.out.find("\n-  .#.....#.\n+  #########\n"), std::string::npos) << diff.out;
        // The raw BDF holds the new row as FF80, so finding it would mean that git compared the
        // file itself and not its dump.
        EXPECT_EQ(diff.out.find("FF80"), std::string::npos) << diff.out;
    }
    if (with_psf) {
        const RunResult diff = run("diff --no-color font.psf.gz");
        EXPECT_NE(diff.out.find("@@ glyph "), std::string::npos) << diff.out;
        // Checks only that some indented line was added, without fixing which row of the turned
        // glyph it is.
        EXPECT_NE(diff.out.find("\n+  "), std::string::npos) << diff.out;
    }
}

}  // namespace
