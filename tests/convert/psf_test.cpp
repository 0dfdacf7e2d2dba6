// quorvin-convert with console font inputs and the PSF outputs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "bdf.h"
#include "console_font_files.h"
#include "core/io.h"
#include "formats/console.h"
#include "formats/psf.h"
#include "load_bdf.h"
#include "run_program.h"

namespace {

// Converts console fonts to PSF, Unicode map and BDF files, and X fonts to PSF, then reads the
// results back with the library and, where installed, with kbd's psfgettable as an independent
// judge. This reader returns the loaded font or a null pointer, so callers assert on it before
// using it. The fixture gives each test its own directory and the path helpers. Inputs are
// installed fonts, byte patterns or files cut to a chosen length. Refusals must end with status 1,
// and the tests check the reason printed and in many cases that no output appeared or an old one
// survived.
BdfFontPtr readPsf(const std::string& path) {
    Bytes bytes = readBytes(path);
    return bdfLoadPsfFont(bytes, nullptr, nullptr, nullptr).take();
}

// Reads four bytes with the lowest first, so 01 00 00 00 gives 1. Past the end of the data it
// returns 0 instead of reading outside the buffer, so a result of 0 alone does not prove that the
// field was there.
uint32_t le32(const Bytes& b, size_t at) {
    return b.size() < at + 4 ? 0
                             : uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                   uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

class ConvertPsf : public testing::Test {
protected:
    // Skipping or failing here stops the test body, so no test runs a command with an empty
    // program name or writes outside its directory.
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string path(const std::string& name) const { return temp_.file(name); }
    std::string quoted(const std::string& name) const { return shellQuote(path(name)); }
    TempDir temp_{"convert-psf"};
};

const char* const kTerminus = "/usr/share/consolefonts/Lat2-Terminus16.psf.gz";
const char* const kUnifont = "/usr/share/consolefonts/Unifont-APL8x16.psf.gz";

}  // namespace

// A Debian .psf.gz font (gzip, PSF1 or PSF2) written as .psfu: the same
// glyphs for our reader, the same table for kbd.
TEST_F(ConvertPsf, DebianFontToPsfu) {
    // The inner comparison goes glyph by glyph, because in a PSF font a glyph is known by its
    // position. Both bitmap and code points must agree at the same index.
    for (const char* source : {kTerminus, kUnifont}) {
        SCOPED_TRACE(source);
        BdfResult<Bytes> read = bdfReadWholeFile(source);
        if (!read) GTEST_SKIP() << source << " is missing";
        const Bytes original = read.take();
        std::string error;
        RunResult r = convert(shellQuote(source) + " " + quoted("out.psfu"));
        ASSERT_EQ(r.status, 0) << r.out;
        auto ours = readPsf(path("out.psfu"));
        auto theirs = bdfLoadPsfFont(original, nullptr, nullptr, nullptr).take();
        ASSERT_TRUE(ours && theirs);
        // Checked before the loop, which uses one index for both fonts.
        ASSERT_EQ(ours->glyphs_used(), theirs->glyphs_used());
        for (size_t i = 0; i < ours->glyphs.size(); ++i) {
            ASSERT_EQ(ours->glyphs[i].bitmap, theirs->glyphs[i].bitmap) << i;
            ASSERT_EQ(ours->glyphs[i].unicode, theirs->glyphs[i].unicode) << i;
        }
        // Without kbd the comparison through the library still counts, and only the second opinion
        // is left out.
        if (!haveProgram("/usr/bin/psfgettable")) continue;
        // The bytes were inflated on reading, so psfgettable is given a plain PSF file.
        ASSERT_TRUE(writeBytes(path("original.psf"), original));
        KbdTable kbd_out, kbd_in;
        ASSERT_TRUE(kbdTable(path("out.psfu"), &kbd_out, &error)) << error;
        ASSERT_TRUE(kbdTable(path("original.psf"), &kbd_in, &error)) << error;
        EXPECT_EQ(kbd_out, kbd_in);
        // Two empty tables would also be equal; this bound makes sure that there was something to
        // compare.
        EXPECT_GT(kbd_out.size(), 200u);
    }
}

TEST_F(ConvertPsf, ModesRangeAndMap) {
    BdfResult<Bytes> read = bdfReadWholeFile(kTerminus);
    if (!read) GTEST_SKIP() << kTerminus << " is missing";
    const Bytes original = read.take();
    std::string error;
    const std::string source = shellQuote(kTerminus);

    RunResult font_only = convert("--psf-mode font " + source + " " + quoted("font.psf"));
    ASSERT_EQ(font_only.status, 0) << font_only.out;
    Bytes b = readBytes(path("font.psf"));
    // Offset 12 of a PSF2 header holds the flags, whose lowest bit says that a Unicode table
    // follows the glyphs. The size check below backs this up: 32 bytes of header and 256 glyphs of
    // 16 bytes are 4128 bytes, with no room for a table or for a file too short to have flags.
    EXPECT_EQ(le32(b, 12), 0u);  // no table
    EXPECT_EQ(b.size(), 32u + 256u * 16u);

    RunResult all = convert("--psf-mode=all " + source + " " + quoted("all.psf"));
    ASSERT_EQ(all.status, 0) << all.out;
    // The same field is now 1, since this mode writes glyphs and table together. The option is
    // given with an equals sign here and with a space above, so both spellings are covered.
    EXPECT_EQ(le32(readBytes(path("all.psf")), 12), 1u);

    // The map alone, by extension or by mode.
    RunResult map = convert(source + " " + quoted("map.uni"));
    ASSERT_EQ(map.status, 0) << map.out;
    // The mode outweighs the extension: map.psf holds the same text as map.uni and no glyphs.
    RunResult map_by_mode = convert("--psf-mode unimap " + source + " " + quoted("map.psf"));
    ASSERT_EQ(map_by_mode.status, 0) << map_by_mode.out;
    Bytes text = readBytes(path("map.uni"));
    EXPECT_EQ(text, readBytes(path("map.psf")));
    // The map has one line per glyph, which gives 256 line ends. The first line is 13 characters
    // long: four for the position, a tab, seven for the code point and the line end.
    std::string s(text.begin(), text.end());
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 256);
    // psfgettable's first line for this font reads 0x000 U+00a9.
    EXPECT_EQ(s.substr(0, 13), "0x00\tU+000a9\n");

    // --range picks the exported codes; they keep their positions.
    RunResult range = convert("--range 0x41-0x5A " + source + " " + quoted("caps.psf"));
    ASSERT_EQ(range.status, 0) << range.out;
    auto caps = readPsf(path("caps.psf"));
    auto whole = readPsf(path("all.psf"));
    ASSERT_TRUE(caps && whole);
    // The range holds 26 codes, yet the font keeps all 256 positions. Moving the capitals down to
    // position 0 would break the comparisons by index that follow.
    ASSERT_EQ(caps->glyphs_used(), 256u);
    EXPECT_EQ(caps->glyphs[0x41].bitmap, whole->glyphs[0x41].bitmap);
    EXPECT_EQ(caps->glyphs[0x5A].unicode, whole->glyphs[0x5A].unicode);
    // 0x40 lies just before the range, so its position exists but stands for no character.
    EXPECT_TRUE(caps->glyphs[0x40].unicode.empty());

    RunResult one = convert("--range 0x41 " + source + " " + quoted("one.psf"));
    // A range of one code is a well-formed argument that cannot be exported, hence status 1. The
    // unknown mode below is an error in the arguments themselves and gives 2.
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.out.find("single code"), std::string::npos) << one.out;

    RunResult bad = convert("--psf-mode glyphs " + source + " " + quoted("bad.psf"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("--psf-mode takes font, unimap or all"), std::string::npos);
}

// A CP file gives three fonts; OUTPUT's stem takes their suffixes.  The
// input may be gzip-compressed: recognition by size sees the inflated bytes.
TEST_F(ConvertPsf, CodepageFileGivesThreeFonts) {
    auto files = debianCpFiles();
    if (files.empty()) GTEST_SKIP() << "console-data's .cp files are not installed";
    // gzip -c leaves the installed file alone. The new name has no .cp in it, so nothing but the
    // content can identify the font.
    ASSERT_EQ(
        runProgram("gzip -c " + shellQuote(files[0]) + " > " + quoted("cp.gz"), Stderr::Inherited)
            .status,
        0);
    for (const std::string& input : {files[0], path("cp.gz")}) {
        SCOPED_TRACE(input);
        RunResult r = convert(shellQuote(input) + " " + quoted("cp.bdf"));
        ASSERT_EQ(r.status, 0) << r.out;
        // The suffix is the glyph height in two digits, so the font of 8 rows becomes -08. The
        // heights below stand in the same order, and one index serves both lists.
        const char* suffixes[3] = {"-16", "-14", "-08"};
        const uint16_t heights[3] = {16, 14, 8};
        for (int k = 0; k < 3; ++k) {
            auto font = loadBdfFile(path(std::string("cp") + suffixes[k] + ".bdf"));
            ASSERT_TRUE(font) << suffixes[k];
            EXPECT_EQ(font->glyphs_used(), 256u);
            EXPECT_EQ(font->bbx.height, heights[k]);
            EXPECT_EQ(font->glyphs[0x41].dwidth, 8);
        }
        RunResult psf = convert(shellQuote(input) + " " + quoted("cp.psf"));
        ASSERT_EQ(psf.status, 0) << psf.out;
        auto small = readPsf(path("cp-08.psf"));
        ASSERT_TRUE(small);
        EXPECT_EQ(small->bbx.height, 8);
        EXPECT_EQ(small->glyphs_used(), 256u);
        // A compressed OUTPUT: the suffixes go before ".psf.gz".
        RunResult packed = convert(shellQuote(input) + " " + quoted("cp.psf.gz"));
        ASSERT_EQ(packed.status, 0) << packed.out;
        for (const char* suffix : {"-16", "-14", "-08"}) {
            std::string name = path(std::string("cp") + suffix + ".psf.gz");
            // Inflating must give exactly the plain .psf written just before, so that conversion
            // has to run first. Standard error is captured apart to keep gzip's messages out of
            // the compared bytes.
            RunResult unpacked = runProgram("gzip -dc " + shellQuote(name), Stderr::Captured);
            EXPECT_EQ(unpacked.status, 0) << name << ": " << unpacked.err;
            EXPECT_EQ(unpacked.out, readFile(path(std::string("cp") + suffix + ".psf"))) << name;
        }
    }
}

// Raw dumps and vfonts through the converter, and the refusals.
TEST_F(ConvertPsf, OtherKindsAndRefusals) {
    // 256 glyphs of 14 one-byte rows are 3584 bytes with no header, so the size is what tells the
    // converter the glyph height.
    Bytes raw = patternBytes(256, 14, 3);
    ASSERT_TRUE(writeBytes(path("font.raw"), raw));
    RunResult r = convert(quoted("font.raw") + " " + quoted("raw.psf"));
    ASSERT_EQ(r.status, 0) << r.out;
    auto back = readPsf(path("raw.psf"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->glyphs_used(), 256u);
    // Glyph 200 starts at byte 200 * 14 = 2800 and ends before 2814. A wrong height or a shifted
    // start would show here, far from the beginning of the file.
    EXPECT_EQ(back->glyphs[200].bitmap, Bytes(raw.begin() + 200 * 14, raw.begin() + 201 * 14));

    // A vfont with two glyphs of different boxes is proportional: no PSF.
    Bytes vf(BDF_VFONT_BITMAP_OFFSET, 0);
    vf[0] = 0x01, vf[1] = 0x1E, vf[7] = 10;
    // One entry of ten bytes per glyph, with two-byte numbers high byte first. The first glyph has
    // its 10 bitmap bytes at offset 0 and the second its 4 bytes at offset 10. Their boxes and
    // widths differ, and that makes the font proportional.
    const uint8_t entries[2][10] = {{0, 0, 0, 10, 8, 2, 0, 5, 0, 6},
                                    {0, 10, 0, 4, 2, 0, 0, 2, 0, 3}};
    // The entries follow a header of ten bytes and are indexed by code, so the one for 0x41 starts
    // at 10 + 65 * 10 = 660 and the next at 670.
    for (int k = 0; k < 2; ++k)
        std::copy(entries[k], entries[k] + 10, vf.begin() + 10 + (0x41 + k) * 10);
    // The bitmaps of both glyphs, 10 and 4 bytes, lie one after the other behind the table.
    for (int k = 0; k < 14; ++k) vf.push_back(0xF8);
    ASSERT_TRUE(writeBytes(path("font.vf"), vf));
    RunResult to_bdf = convert(quoted("font.vf") + " " + quoted("vf.bdf"));
    // BDF stores a box for each glyph, so the same file converts here. The refusal below is
    // therefore about the PSF format and not about reading the vfont.
    ASSERT_EQ(to_bdf.status, 0) << to_bdf.out;
    auto vfont = loadBdfFile(path("vf.bdf"));
    ASSERT_TRUE(vfont);
    EXPECT_EQ(vfont->glyphs_used(), 2u);
    RunResult to_psf = convert(quoted("font.vf") + " " + quoted("vf.psf"));
    EXPECT_EQ(to_psf.status, 1);
    EXPECT_NE(to_psf.out.find("proportional"), std::string::npos) << to_psf.out;
    EXPECT_NE(access(path("vf.psf").c_str(), F_OK), 0);  // nothing left behind

    // The start of the text is enough to recognise a combined font, and the user gets a specific
    // reason instead of an unknown format.
    ASSERT_TRUE(writeBytes(path("combined.txt"), Bytes{'#', ' ', 'c', 'o', 'm', 'b', '\n'}));
    RunResult combined = convert(quoted("combined.txt") + " " + quoted("c.bdf"));
    EXPECT_EQ(combined.status, 1);
    EXPECT_NE(combined.out.find("Combined PSF fonts not yet supported.  Edit them individually."),
              std::string::npos)
        << combined.out;

    // A PSF2 header that cannot be used is refused with the reason.
    Bytes hostile = makePsf2(0, 1, 1, 200, 200, {0});
    ASSERT_TRUE(writeBytes(path("hostile.psf"), hostile));
    RunResult refused = convert(quoted("hostile.psf") + " " + quoted("h.bdf"));
    EXPECT_EQ(refused.status, 1);
    // This message names the file without its directory, unlike the messages about output files,
    // which give the path as it was passed.
    EXPECT_NE(refused.out.find("Problem loading console font 'hostile.psf'"), std::string::npos)
        << refused.out;
}

// A character-cell font whose second glyph lies far from the first needs a
// cell larger than any glyph may be: the refusal names the cell and the
// limit, and no file is written.
TEST_F(ConvertPsf, ACellLargerThanAGlyphIsRefusedWithTheLimit) {
    // The second glyph is only 8 by 8 pixels but sits at 4000, 4000. A cell that holds both
    // reaches from 0 to 4008 in each direction, which is 501 bytes a row and 501 * 4008 = 2008008
    // bytes a glyph. The spacing "C" declares a character-cell font, so the refusal is about size
    // and not about being proportional.
    ASSERT_TRUE(writeFile(path("far.bdf"),
                          "STARTFONT 2.1\nFONT far\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
                          "STARTPROPERTIES 1\nSPACING \"C\"\nENDPROPERTIES\nCHARS 2\n"
                          "STARTCHAR A\nENCODING 65\nSWIDTH 750 0\nDWIDTH 8 0\nBBX 8 8 0 0\n"
                          "BITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\n"
                          "STARTCHAR B\nENCODING 66\nSWIDTH 750 0\nDWIDTH 8 0\n"
                          "BBX 8 8 4000 4000\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
                          "ENDCHAR\nENDFONT\n"));
    RunResult r = convert(quoted("far.bdf") + " " + quoted("far.psf"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot write " + path("far.psf") +
                         ": Unable to export as PSF: the glyphs' cell of 4008 x 4008 pixels would "
                         "take 2008008 bytes per PSF glyph, more than the 65535 a glyph may hold."),
              std::string::npos)
        << r.out;
    EXPECT_NE(access(path("far.psf").c_str(), F_OK), 0);
}

// A cut console font is refused unless --partial keeps what was read; the
// output file is not touched by a refusal.
TEST_F(ConvertPsf, CutConsoleFontsNeedPartial) {
    // The lengths are sums of the format's parts. In the first case 4 bytes of header, 133 glyphs
    // of 16 bytes and 5 more rows end inside glyph 133, which leaves 256 - 134 = 122 glyphs
    // missing. The PSF2 case stops exactly between two glyphs, so none is cut in half. At 5000
    // bytes the CP file is past the 4096 glyph bytes of its first font and within the second.
    struct Case {
        const char* name;
        std::string source;
        size_t keep;          // bytes kept of the (inflated) file
        const char* message;  // part of the messages
    } cases[] = {
        {"PSF1 cut in the glyphs", kTerminus, 4 + 16 * 133 + 5,
         "PSF font ends inside glyph 133 of 256: its missing rows are blank, and the 122 glyphs "
         "after it are missing."},
        {"PSF1 cut in the table", kTerminus, 4 + 16 * 256 + 301, "PSF Unicode table"},
        {"PSF2 cut in the glyphs", "/usr/share/consolefonts/Uni3-Terminus32x16.psf.gz",
         32 + 64 * 100, "PSF font ends after 100 of 512 glyphs."},
        {"CP file cut in its second font", "/usr/share/consolefonts/880.cp", 5000,
         "CP font 2 (8 x 14): the file ends inside glyph"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BdfResult<Bytes> read = bdfReadWholeFile(c.source);
        if (!read) GTEST_SKIP() << c.source << " is missing";
        Bytes bytes = read.take();
        // resize() would lengthen a shorter file with zeros instead of cutting it, and the case
        // would then test something else.
        ASSERT_LT(c.keep, bytes.size());
        bytes.resize(c.keep);
        ASSERT_TRUE(writeBytes(path("cut.font"), bytes));
        // An older output with known content, to see whether a refusal touches it. It is written
        // anew in each round, because the --partial run of the round before replaced it.
        ASSERT_TRUE(writeBytes(path("out.bdf"), Bytes{'o', 'l', 'd', '\n'}));
        // The kind of case is taken from the start of its name, so a new CP case needs a name that
        // begins with "CP".
        const bool cp = std::string(c.name).rfind("CP", 0) == 0;
        // A CP file gives one output per font. The second font, 14 rows high, is the one cut here,
        // so its file is the one to watch.
        const std::string output = cp ? path("out-14.bdf") : path("out.bdf");
        if (cp) {
            ASSERT_TRUE(writeBytes(output, Bytes{'o', 'l', 'd', '\n'}));
        }
        RunResult refused = convert(quoted("cut.font") + " " + quoted("out.bdf"));
        EXPECT_EQ(refused.status, 1) << refused.out;
        EXPECT_NE(refused.out.find(c.message), std::string::npos) << refused.out;
        EXPECT_NE(refused.out.find("--partial keeps the part that was read"), std::string::npos)
            << refused.out;
        EXPECT_EQ(readFile(output), "old\n");
        RunResult kept = convert("--partial " + quoted("cut.font") + " " + quoted("out.bdf"));
        EXPECT_EQ(kept.status, 0) << kept.out;
        // The old content is no BDF font, so loading one from the same path proves that --partial
        // replaced the file.
        auto font = loadBdfFile(output);
        ASSERT_TRUE(font) << kept.out;
        EXPECT_GT(font->glyphs_used(), 0u);
    }
}

// Files of a raw dump's size that are something else are refused, with
// what they are; a raw dump is read and says why.
TEST_F(ConvertPsf, RawDumpsOnlyWithoutSignature) {
    // 256 glyphs of 16 rows are 4096 bytes, the size of a raw font. By its size alone this file
    // would be taken for one.
    Bytes com = patternBytes(256, 16, 4);
    com[0] = 0xEB, com[1] = 0x3C;  // a DOS program's jump over its data
    ASSERT_TRUE(writeBytes(path("prog.com"), com));
    RunResult refused = convert(quoted("prog.com") + " " + quoted("prog.bdf"));
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("prog.com: not a font in any known format"), std::string::npos)
        << refused.out;
    EXPECT_NE(access(path("prog.bdf").c_str(), F_OK), 0);

    // Only the first byte changes while the size stays the same. That the file is now accepted
    // shows that the refusal above came from its first bytes.
    com[0] = 0;
    ASSERT_TRUE(writeBytes(path("font.f16"), com));
    RunResult raw = convert(quoted("font.f16") + " " + quoted("font.bdf"));
    EXPECT_EQ(raw.status, 0) << raw.out;
    // Raw data has nothing that confirms the guess, so the converter has to tell the user what it
    // was based on.
    EXPECT_NE(raw.out.find("Read as a raw VGA/EGA font because its size is 256 glyphs of 16 rows."),
              std::string::npos)
        << raw.out;
}

// CP files of one and two fonts, made of a Debian file's fonts: one output
// per font, named by its height (a single font takes OUTPUT's name).
TEST_F(ConvertPsf, CodepageFilesOfOneAndTwoFonts) {
    auto files = debianCpFiles();
    if (files.empty()) GTEST_SKIP() << "console-data's .cp files are not installed";
    const std::vector<CpFont> parts = splitCp(readBytes(files[0]));
    // The cases below pick fonts by index and expect the order 16, 14 and 8 rows, so all three
    // must be there.
    ASSERT_EQ(parts.size(), 3u);
    // One suffix for each font, in the same order. An empty suffix means that the output keeps the
    // name given on the command line.
    struct Case {
        std::vector<CpFont> fonts;
        std::vector<std::string> suffixes;
    } cases[] = {{{parts[0]}, {""}},
                 {{parts[0], parts[2]}, {"-16", "-08"}},
                 {{parts[1], parts[2]}, {"-14", "-08"}}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets a stem of its own, so files left by an earlier one cannot pass for its
        // outputs.
        const std::string stem = "cp" + std::to_string(++n);
        ASSERT_TRUE(writeBytes(path(stem + ".cp"), makeCp(c.fonts)));
        RunResult r = convert(quoted(stem + ".cp") + " " + quoted(stem + ".bdf"));
        ASSERT_EQ(r.status, 0) << r.out;
        for (size_t k = 0; k < c.fonts.size(); ++k) {
            auto font = loadBdfFile(path(stem + c.suffixes[k] + ".bdf"));
            ASSERT_TRUE(font) << stem << c.suffixes[k];
            EXPECT_EQ(font->bbx.height, c.fonts[k].height);
            EXPECT_EQ(font->glyphs_used(), 256u);
        }
        if (c.fonts.size() > 1) {
            // With several fonts each output has a suffix, and nothing may appear under the plain
            // name.
            EXPECT_NE(access(path(stem + ".bdf").c_str(), F_OK), 0);
        }
    }
}

// "With Unicode map" of X fonts in 8-bit charsets: ISO 8859-1 codes are
// Unicode as they stand, ISO 8859-2 and KOI8-R go through iconv; every glyph
// keeps its code as its position.  kbd's psfgettable reads the table.
TEST_F(ConvertPsf, CharsetFontsGetTheirUnicodeTable) {
    if (!haveProgram("/usr/bin/psfgettable")) GTEST_SKIP() << "kbd's psfgettable is missing";
    // The pairs show where charset and Unicode part. 0x41 is the same in all three fonts, but 0xA1
    // of ISO 8859-2 must become U+0104 and 0xC1 of KOI8-R must become U+0430. Codes copied
    // unchanged would pass for ISO 8859-1 alone.
    struct Case {
        const char* font;
        std::vector<std::pair<long, uint32_t>> expected;  // position, code point
    } cases[] = {
        {"8x13-ISO8859-1", {{0x41, 0x41}, {0xA0, 0xA0}, {0xE9, 0xE9}, {0xFF, 0xFF}}},
        {"8x13-ISO8859-2", {{0x41, 0x41}, {0xA1, 0x104}, {0xB1, 0x105}, {0xFF, 0x2D9}}},
        {"8x13-KOI8-R", {{0x41, 0x41}, {0xC1, 0x430}, {0xE1, 0x410}, {0xB3, 0x401}}},
    };
    // Counts the fonts that were found. A missing one is passed over, and only when none was there
    // does the test report a skip instead of passing without a check.
    int checked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const std::string pcf = std::string("/usr/share/fonts/X11/misc/") + c.font + ".pcf.gz";
        if (access(pcf.c_str(), R_OK) != 0) continue;
        const std::string out = path(std::string(c.font) + ".psfu");
        RunResult r = convert("-q " + shellQuote(pcf) + " " + shellQuote(out));
        ASSERT_EQ(r.status, 0) << r.out;
        KbdTable table;
        std::string error;
        ASSERT_TRUE(kbdTable(out, &table, &error)) << error;
        for (const auto& [position, code] : c.expected) {
            auto it = table.find(position);
            // Checked before the iterator is used, since a position without a code point may be
            // absent from the table.
            ASSERT_NE(it, table.end()) << "position " << position;
            // The list must hold exactly this one code point, so an extra one at the position
            // fails as well.
            EXPECT_EQ(it->second.singles, std::vector<uint32_t>{code}) << "position " << position;
        }
        // The glyph at 0xA0..0xFF is the font's glyph of that code.
        auto psf = readPsf(out);
        ASSERT_TRUE(psf);
        EXPECT_EQ(psf->glyphs_used(), 256u);
        // Not every position has a character. The ISO 8859 sets have 95 printing codes in ASCII
        // and 96 from 0xA0 on, 191 together, so the bound stays a little below that.
        EXPECT_GT(table.size(), 180u);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "xfonts-base's 8x13 fonts are missing";
}
