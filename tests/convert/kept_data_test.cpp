// Round trips through quorvin-convert that must lose nothing, checked by
// programs no one here wrote: fonts with codes past U+FFFF (the gray
// fixtures, and Unifont glyphs moved to the upper planes by unifont-bin's
// hex2bdf) read by FreeType at every code; Debian's console fonts taken
// PSF -> BDF -> PSF and compared by kbd's psfgettable; the BDF carrying
// PSF mappings read by FreeType, bdftopcf and pcf2bdf exactly as without
// them; and a Unicode BDF font exported as PSF with a table kbd lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bdf.h"
#include "console_font_files.h"
#include "formats/psf.h"
#include "freetype_pixels.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace {

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

// Keeps all files of a test in one temporary directory. Loops reuse the same names there, so each
// round overwrites the files of the round before.
class KeptData : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string file(const std::string& name) const { return temp_.file(name); }

    // quorvin-convert IN OUT, which must succeed.
    void convertFile(const std::string& in, const std::string& out) {
        RunResult r = convert("-q " + shellQuote(in) + " " + shellQuote(out));
        ASSERT_EQ(r.status, 0) << in << " -> " << out << ": " << r.out;
    }

    // FreeType's view of both files must be the same at every code.
    void expectSameForFreeType(const std::string& original, const std::string& written,
                               size_t* past_ffff = nullptr) {
        std::map<unsigned long, FtGlyph> before, after;
        // freetypeGlyphs returns the error text, which is empty when the font was read.
        ASSERT_EQ(freetypeGlyphs(original, &before), "");
        ASSERT_EQ(freetypeGlyphs(written, &after), "");
        ASSERT_GT(before.size(), 0u);
        // Equal counts, together with finding each original code below, mean that the written file
        // has no additional codes either.
        EXPECT_EQ(after.size(), before.size()) << written;
        size_t wide = 0;
        for (const auto& [code, glyph] : before) {
            auto it = after.find(code);
            ASSERT_NE(it, after.end()) << "code " << std::hex << code << " lost in " << written;
            EXPECT_EQ(it->second.ink, glyph.ink) << "code " << std::hex << code;
            wide += code > 0xFFFF;
            // Stops at the first difference instead of reporting one for each code. HasFailure
            // also sees failures from earlier in the test, and *past_ffff is left as it was on
            // this path.
            if (HasFailure()) return;
        }
        if (past_ffff) *past_ffff = wide;
    }

    TempDir temp_{"kept-data"};
};

// Lines of Debian's unifont.hex, a sample, with their codes moved to plane
// 1 (prefix "1") or plane 16 (prefix "10"), and a few left in plane 0.
std::string movedUnifontLines() {
    std::ifstream in("/usr/share/unifont/unifont.hex");
    std::string line, out;
    // n counts every line read, including those skipped below, so the choice depends only on the
    // line's place in the file.
    for (size_t n = 0; std::getline(in, line); ++n) {
        // Accepts only lines with a four-digit code before the colon; with a longer code, a prefix
        // would not lead to the intended plane.
        if (line.size() < 6 || line[4] != ':') continue;
        // The prefix is put before the digits: 0041 becomes 10041 here and 100041 with the next
        // rule. A line picked by two rules yields copies in different planes, so the codes stay
        // distinct.
        if (n % 151 == 0) out += "1" + line + "\n";
        if (n % 601 == 7) out += "10" + line + "\n";
        if (n % 997 == 3) out += line + "\n";
    }
    return out;
}

}  // namespace

// Uses whichever of the two sources is installed. Each font is converted twice: the first result
// is compared with the original through FreeType, the second with the first byte for byte.
TEST_F(KeptData, CodesPastFfffSurviveTheConverterAtEveryCode) {
    std::vector<std::string> fonts;
    for (const auto& path : grayFixtures())
        if (fileExists(path)) fonts.push_back(path);
    if (haveProgram("hex2bdf") && fileExists("/usr/share/unifont/unifont.hex")) {
        ASSERT_TRUE(writeFile(file("moved.hex"), movedUnifontLines()));
        RunResult made = runProgram("hex2bdf < " + shellQuote(file("moved.hex")) + " > " +
                                        shellQuote(file("unifont-moved.bdf")),
                                    Stderr::Captured);
        ASSERT_EQ(made.status, 0) << made.err;
        fonts.push_back(file("unifont-moved.bdf"));
    }
    if (fonts.empty()) GTEST_SKIP() << "neither the gray fixtures nor unifont-bin are installed";
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        const std::string written = file("written.bdf");
        convertFile(path, written);
        size_t wide = 0;
        expectSameForFreeType(path, written, &wide);
        // Without such codes the comparison above would pass and show nothing about them.
        EXPECT_GT(wide, 50u) << "the sample should hold codes past U+FFFF";
        // And once more: what was written is stable.
        const std::string again = file("again.bdf");
        convertFile(written, again);
        EXPECT_EQ(readFile(again), readFile(written));
        // The summary counts the glyphs that keep such codes.
        RunResult summary = convert(shellQuote(written));
        // Given an input and no output, the program prints a summary. Its count must agree with
        // the number of codes past U+FFFF that FreeType found in the same font.
        EXPECT_NE(summary.out.find("  past U+FFFF:    " + std::to_string(wide) + "\n"),
                  std::string::npos)
            << summary.out;
    }
}

TEST_F(KeptData, RangePastFfffSelectsTheGlyphsKeepingThoseCodes) {
    const std::string& serif = grayFixtures()[1];
    if (!fileExists(serif)) GTEST_SKIP() << serif << " is missing";
    auto font = loadBdfFile(serif);
    ASSERT_TRUE(font);
    size_t in_plane1 = 0;
    for (const auto& g : font->unencoded)
        in_plane1 += g.wide_code >= 0x10000 && g.wide_code <= 0x1FFFF;
    ASSERT_GT(in_plane1, 0u);
    const std::string out = file("deleted.bdf");
    RunResult r =
        convert("-q --delete 0x10000-0x1FFFF " + shellQuote(serif) + " " + shellQuote(out));
    ASSERT_EQ(r.status, 0) << r.out;
    auto after = loadBdfFile(out);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->glyphs_used(), font->glyphs_used());
    EXPECT_EQ(after->unencoded_used() + in_plane1, font->unencoded_used());
    for (const auto& g : after->unencoded)
        EXPECT_FALSE(g.wide_code >= 0x10000 && g.wide_code <= 0x1FFFF) << g.wide_code;

    // An operation on such a range changes those glyphs only.
    const std::string bold = file("bold.bdf");
    r = convert("-q --range U+10000-U+1FFFF --embolden " + shellQuote(serif) + " " +
                shellQuote(bold));
    ASSERT_EQ(r.status, 0) << r.out;
    auto thick = loadBdfFile(bold);
    ASSERT_TRUE(thick);
    for (size_t i = 0; i < font->glyphs.size(); ++i)
        ASSERT_EQ(artInk(thick->glyphs[i], font->bpp), artInk(font->glyphs[i], font->bpp))
            << font->glyphs[i].encoding;
    size_t changed = 0;
    for (size_t i = 0; i < font->unencoded.size(); ++i) {
        const bool selected = font->unencoded[i].wide_code >= 0x10000 &&
                              font->unencoded[i].wide_code <= 0x1FFFF;
        const bool differs = artInk(thick->unencoded[i], font->bpp) !=
                             artInk(font->unencoded[i], font->bpp);
        if (!selected) {
            EXPECT_FALSE(differs) << "unencoded " << i;
        }
        changed += differs;
    }
    EXPECT_GT(changed, 0u);
}

namespace {

// A sample of Debian's console fonts that kbd reads: every 29th, and
// Lat2-Terminus16.
std::vector<std::string> consoleSample() {
    std::vector<std::string> out;
    auto paths = debianPsfFonts();
    // Takes indexes 0, 29, 58 and so on. The one font added by name is needed by the test that
    // gives it sequences. The result is empty when the fonts are not installed.
    for (size_t i = 0; i < paths.size(); ++i)
        if (i % 29 == 0 || paths[i].find("/Lat2-Terminus16.psf") != std::string::npos)
            out.push_back(paths[i]);
    return out;
}

}  // namespace

// Compares the tables psfgettable lists before and after the round trip. One font is first given
// sequences, written to a new file and added to the sample, so that both kinds of mapping are
// covered.
TEST_F(KeptData, ConsoleFontTablesSurvivePsfToBdfToPsf) {
    auto sample = consoleSample();
    if (sample.size() < 10) GTEST_SKIP() << "Debian's console fonts are not installed";
    if (!haveProgram("/usr/bin/psfgettable") || !haveProgram("/usr/bin/psfxtable"))
        GTEST_SKIP() << "kbd's psfgettable and psfxtable are missing";
    // Debian's fonts carry no sequences: kbd gives one of them some.
    for (const auto& path : sample) {
        if (path.find("/Lat2-Terminus16.psf") == std::string::npos) continue;
        const std::string plain = file("terminus.psf"), table = file("sequences.txt");
        ASSERT_TRUE(writeBytes(plain, readInflated(path)));
        RunResult listed = runProgram("/usr/bin/psfgettable " + shellQuote(plain),
                                      Stderr::Discarded);
        ASSERT_EQ(listed.status, 0);
        std::istringstream lines(listed.out);
        std::string line, text;
        while (std::getline(lines, line)) {
            // A table line starts with its position in hexadecimal, and codes joined by commas
            // form one sequence. Position 0x041 gets one sequence; 0x045 passes both tests and
            // gets two, the first of them shared with 0x041.
            if (line.starts_with("0x041") || line.starts_with("0x045")) line += " U+0041,U+030A";
            if (line.starts_with("0x045")) line += " U+0045,U+0301,U+0302";
            text += line + "\n";
        }
        ASSERT_TRUE(writeFile(table, text));
        const std::string with_sequences = file("sequences.psf");
        RunResult made = runProgram("/usr/bin/psfxtable -i " + shellQuote(plain) + " -o " +
                                        shellQuote(with_sequences) + " -it " + shellQuote(table),
                                    Stderr::Merged);
        ASSERT_EQ(made.status, 0) << made.out;
        sample.push_back(with_sequences);
        // Leaving the loop here is required: push_back may move the vector's elements, after which
        // the iterator and path are no longer valid.
        break;
    }
    size_t compared = 0, with_sequences = 0;
    for (const auto& path : sample) {
        SCOPED_TRACE(path);
        const std::string original = file("original.psf");
        ASSERT_TRUE(writeBytes(original, readInflated(path)));
        KbdTable expected;
        std::string error;
        // A font without a table has nothing to lose and is passed over. It is not counted either,
        // so the minimum below refers to real comparisons.
        if (!kbdTable(original, &expected, &error) || expected.empty()) continue;
        const std::string bdf = file("font.bdf"), psf = file("again.psfu");
        convertFile(original, bdf);
        // Only the output's name asks for PSF here. The BDF in between is the sole carrier of the
        // mappings, so whatever it does not hold is missing from the second table.
        convertFile(bdf, psf);
        KbdTable got;
        ASSERT_TRUE(kbdTable(psf, &got, &error)) << error;
        EXPECT_EQ(got, expected);
        for (const auto& [position, mappings] : expected)
            if (!mappings.sequences.empty()) {
                ++with_sequences;
                // Counts fonts and not positions, so one position with sequences is enough.
                break;
            }
        ++compared;
    }
    // Fonts may have been skipped above; without a minimum the test could pass having compared
    // nothing.
    EXPECT_GE(compared, 10u);
    EXPECT_GT(with_sequences, 0u) << "the sample should hold sequences";
}

TEST_F(KeptData, MappingCommentsAreInvisibleToFreeTypeBdftopcfAndPcf2bdf) {
    auto sample = consoleSample();
    if (sample.size() < 10) GTEST_SKIP() << "Debian's console fonts are not installed";
    if (!haveProgram("bdftopcf") || !haveProgram("pcf2bdf"))
        GTEST_SKIP() << "bdftopcf or pcf2bdf missing";
    size_t checked = 0;
    // Every third font of the sample is enough here, as each one goes through two more programs
    // twice.
    for (size_t i = 0; i < sample.size(); i += 3) {
        SCOPED_TRACE(sample[i]);
        const std::string with = file("with.bdf"), without = file("without.bdf");
        convertFile(sample[i], with);
        // The same file without the mapping lines.
        std::istringstream lines(readFile(with));
        std::string line, stripped;
        size_t mapping_lines = 0;
        while (std::getline(lines, line)) {
            if (line.starts_with("COMMENT PSF_UNICODE ")) {
                ++mapping_lines;
                continue;
            }
            stripped += line + "\n";
        }
        // Without mapping lines both files would be the same, and comparing them would show
        // nothing.
        if (mapping_lines == 0) continue;
        ASSERT_TRUE(writeFile(without, stripped));
        expectSameForFreeType(without, with);
        // Both files take the same route through BDF, PCF and back, so any difference between the
        // results comes from the comment lines.
        for (const char* name : {"with", "without"}) {
            const std::string base = file(name);
            RunResult pcf = runProgram(
                "bdftopcf -o " + shellQuote(base + ".pcf") + " " + shellQuote(base + ".bdf"),
                Stderr::Merged);
            ASSERT_EQ(pcf.status, 0) << pcf.out;
            RunResult back = runProgram(
                "pcf2bdf -o " + shellQuote(base + ".pcf.bdf") + " " + shellQuote(base + ".pcf"),
                Stderr::Merged);
            ASSERT_EQ(back.status, 0) << back.out;
        }
        // Compared byte for byte, which also covers the properties and metrics that FreeType's
        // view above does not show.
        EXPECT_EQ(readFile(with + ".pcf"), readFile(without + ".pcf")) << "bdftopcf";
        EXPECT_EQ(readFile(with + ".pcf.bdf"), readFile(without + ".pcf.bdf")) << "pcf2bdf";
        ++checked;
    }
    EXPECT_GE(checked, 3u);
}

TEST_F(KeptData, UnicodeBdfFontExportedAsPsfHasATableKbdLists) {
    const std::string pcf = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
    if (!fileExists(pcf) || !haveProgram("pcf2bdf")) GTEST_SKIP() << "6x13 or pcf2bdf missing";
    if (!haveProgram("/usr/bin/psfgettable")) GTEST_SKIP() << "kbd's psfgettable is missing";
    std::string why;
    const std::string bdf = pcfToBdf(pcf, temp_.path(), &why);
    ASSERT_FALSE(bdf.empty()) << why;
    auto font = loadBdfFile(bdf);
    ASSERT_TRUE(font);
    const std::string psf = file("6x13.psfu");
    RunResult r = convert("-q --range 0x20-0x1FF " + shellQuote(bdf) + " " + shellQuote(psf));
    ASSERT_EQ(r.status, 0) << r.out;
    KbdTable table;
    std::string error;
    ASSERT_TRUE(kbdTable(psf, &table, &error)) << error;
    // Each glyph keeps its code as its position and stands for that code.
    size_t exported = 0;
    for (const auto& g : font->glyphs) {
        if (g.encoding < 0x20 || g.encoding > 0x1FF) continue;
        auto it = table.find(long(g.encoding));
        ASSERT_NE(it, table.end()) << "position " << g.encoding;
        EXPECT_EQ(it->second.singles, (std::vector<uint32_t>{uint32_t(g.encoding)}))
            << "position " << g.encoding;
        ++exported;
    }
    EXPECT_EQ(table.size(), exported);
    EXPECT_GT(exported, 400u);
}

namespace {

// Every glyph of a BDF text made unencoded with its code kept as the
// alternate one: ENCODING N becomes ENCODING -1 N.
std::string asAlternateCodes(const std::string& text, size_t* glyphs) {
    std::istringstream lines(text);
    std::string line, out;
    *glyphs = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("ENCODING ")) {
            line = "ENCODING -1 " + line.substr(9);
            ++*glyphs;
        }
        out += line + "\n";
    }
    return out;
}

// The ink of every encoded glyph, by code.
std::map<long, std::vector<int64_t>> inkByCode(const BdfFont& font) {
    std::map<long, std::vector<int64_t>> ink;
    for (const auto& g : font.glyphs) ink[g.encoding] = artInk(g, font.bpp);
    return ink;
}

}  // namespace

// A font whose glyphs are all ENCODING -1 N (BDF 2.1's code in another
// encoding): saved, bdftopcf still finds every glyph at N, as it does in
// the original, and pcf2bdf shows the same glyphs.
TEST_F(KeptData, AlternateCodesReachBdftopcfAndPcf2bdf) {
    const std::string pcf = "/usr/share/fonts/X11/misc/5x7.pcf.gz";
    if (!fileExists(pcf)) GTEST_SKIP() << pcf << " missing";
    if (!haveProgram("bdftopcf") || !haveProgram("pcf2bdf"))
        GTEST_SKIP() << "bdftopcf or pcf2bdf missing";
    std::string why;
    const std::string bdf = pcfToBdf(pcf, temp_.path(), &why);
    ASSERT_FALSE(bdf.empty()) << why;
    size_t count = 0;
    ASSERT_TRUE(writeFile(file("alternate.bdf"), asAlternateCodes(readFile(bdf), &count)));
    ASSERT_GT(count, 1000u);
    convertFile(file("alternate.bdf"), file("saved.bdf"));
    const std::string saved = readFile(file("saved.bdf"));
    size_t written = 0;
    for (size_t at = 0; (at = saved.find("\nENCODING -1 ", at)) != std::string::npos; ++at)
        ++written;
    EXPECT_EQ(written, count);

    for (const char* name : {"alternate", "saved"}) {
        const std::string base = file(name);
        RunResult made = runProgram(
            "bdftopcf -o " + shellQuote(base + ".pcf") + " " + shellQuote(base + ".bdf"),
            Stderr::Merged);
        ASSERT_EQ(made.status, 0) << name << ": " << made.out;
        EXPECT_EQ(made.out.find("No characters with valid encodings"), std::string::npos)
            << name << ": " << made.out;
        RunResult back = runProgram(
            "pcf2bdf -o " + shellQuote(base + ".pcf.bdf") + " " + shellQuote(base + ".pcf"),
            Stderr::Merged);
        ASSERT_EQ(back.status, 0) << back.out;
    }
    auto original = loadBdfFile(bdf);
    auto reference = loadBdfFile(file("alternate.pcf.bdf"));
    auto again = loadBdfFile(file("saved.pcf.bdf"));
    ASSERT_TRUE(original && reference && again);
    EXPECT_EQ(again->glyphs_used(), count);
    EXPECT_EQ(inkByCode(*again), inkByCode(*reference));
    EXPECT_EQ(inkByCode(*again), inkByCode(*original));
}

// Courier's SWIDTH is 600 (a tenth of its em is 60 units of the design),
// which its advance of 6 pixels at 8 points and 100 dpi does not give back
// (540): reading, with or without metrics corrections, and writing BDF and
// PCF keep the widths as they are.
TEST_F(KeptData, ScalableWidthsAreWrittenAsRead) {
    const std::string pcf = "/usr/share/fonts/X11/100dpi/courBO08.pcf.gz";
    if (!fileExists(pcf)) GTEST_SKIP() << pcf << " missing (xfonts-100dpi)";
    if (!haveProgram("pcf2bdf")) GTEST_SKIP() << "pcf2bdf missing";
    std::string why;
    const std::string bdf = pcfToBdf(pcf, temp_.path(), &why);
    ASSERT_FALSE(bdf.empty()) << why;
    auto swidths = [](const std::string& text) {
        std::map<std::string, size_t> counts;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("SWIDTH ")) ++counts[line];
        return counts;
    };
    const auto expected = swidths(readFile(bdf));
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(expected.begin()->first, "SWIDTH 600 0");
    for (const char* options : {"", "-nm "}) {
        SCOPED_TRACE(options);
        RunResult r = convert(
            std::string(options) + shellQuote(bdf) + " " + shellQuote(file("out.bdf")),
            Stderr::Captured);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("SWIDTH"), std::string::npos) << r.err;
        EXPECT_EQ(swidths(readFile(file("out.bdf"))), expected);
        r = convert(
            std::string(options) + "-q " + shellQuote(bdf) + " " + shellQuote(file("out.pcf")),
            Stderr::Captured);
        ASSERT_EQ(r.status, 0) << r.err;
        RunResult back = runProgram("pcf2bdf " + shellQuote(file("out.pcf")), Stderr::Discarded);
        ASSERT_EQ(back.status, 0);
        EXPECT_EQ(swidths(back.out), expected);
    }
}

namespace {

// The ink of a glyph on a HEX cell: columns from the left edge of `box`,
// rows up from the baseline.
std::set<std::pair<int, int>> inkOnCell(const BdfGlyph& g, const BdfBBX& box) {
    std::set<std::pair<int, int>> out;
    for (auto [x, y] : inkPositions(g)) out.insert({x - box.x_offset, y});
    return out;
}

}  // namespace

// HEX output read back by Unifont's hex2bdf: the glyphs of a font of
// another height than 16 rows, placed on Unifont's 16-row cell (baseline
// 2 rows above the bottom), pixel for pixel, also the ink that a narrow
// advance does not cover; a font whose glyphs do not fit is refused.
TEST_F(KeptData, HexExportReadBackByHex2bdf) {
    if (!haveProgram("hex2bdf")) GTEST_SKIP() << "hex2bdf missing (unifont-bin)";
    const std::string times = "/usr/share/fonts/X11/75dpi/timR12.pcf.gz";
    std::vector<std::string> fonts = {std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"};
    size_t narrow_with_ink_beyond = 0;
    if (fileExists(times) && haveProgram("pcf2bdf")) {
        std::string why;
        const std::string bdf = pcfToBdf(times, temp_.path(), &why);
        ASSERT_FALSE(bdf.empty()) << why;
        // Its glyphs reach 15 rows above the baseline and 5 below.
        RunResult refused = convert(shellQuote(bdf) + " " + shellQuote(file("times.hex")),
                                    Stderr::Captured);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("HEX glyphs are 16 rows high, at most 14 above the baseline "
                                   "and 2 below it, but the glyphs of this font (20 rows high) "
                                   "reach 15 rows above and 5 below"),
                  std::string::npos)
            << refused.err;
        EXPECT_FALSE(fileExists(file("times.hex")));
        // Its glyphs that fit make a font HEX holds.
        auto font = loadBdfFile(bdf);
        ASSERT_TRUE(font);
        std::vector<BdfGlyph> fitting;
        for (const auto& g : font->glyphs) {
            bool fits = true;
            for (auto [x, y] : inkPositions(g)) fits = fits && y < 14 && y >= -2;
            if (fits) fitting.push_back(g);
        }
        font->glyphs = fitting;
        ASSERT_GT(font->glyphs.size(), 700u);
        ASSERT_TRUE(writeFile(file("times-fitting.bdf"), writeBdfText(*font)));
        fonts.push_back(file("times-fitting.bdf"));
    }
    for (const auto& path : fonts) {
        SCOPED_TRACE(path);
        const std::string hex = file("font.hex"), back = file("back.bdf");
        convertFile(path, hex);
        const std::string lines = readFile(hex);
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);)
            ASSERT_TRUE(line.size() == 5 + 32 || line.size() == 5 + 64) << line;
        RunResult made = runProgram("hex2bdf " + shellQuote(hex) + " > " + shellQuote(back),
                                    Stderr::Captured);
        ASSERT_EQ(made.status, 0) << made.err;
        auto original = loadBdfFile(path);
        auto read = loadBdfFile(back);
        ASSERT_TRUE(original && read);
        ASSERT_EQ(read->glyphs_used(), original->glyphs_used());
        const BdfBBX& box = original->bbx;
        const uint32_t half = box.width / 2;
        for (size_t i = 0; i < original->glyphs.size(); ++i) {
            const BdfGlyph& g = original->glyphs[i];
            ASSERT_EQ(read->glyphs[i].encoding, g.encoding);
            const auto ink = inkOnCell(g, box);
            EXPECT_EQ(inkPositions(read->glyphs[i]), ink) << "glyph " << g.encoding;
            // A narrow advance whose ink passes the columns of a narrow line.
            if (g.dwidth <= half && !ink.empty() && ink.rbegin()->first >= 8)
                ++narrow_with_ink_beyond;
        }
    }
    if (fonts.size() > 1) {
        EXPECT_GT(narrow_with_ink_beyond, 30u);
    }
}
