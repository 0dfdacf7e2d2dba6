// quorvin-convert on PCF fonts: Debian's compressed PCF read by content,
// .pcf and .pcf.gz written by extension and shown by FreeType as
// bdftopcf's PCF of the same font, a cut font refused (and never written
// over itself), gray fonts refused without a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "bdf.h"
#include "core/io.h"
#include "formats/pcf.h"
#include "freetype_pixels.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the converter as a separate program on fonts in a temporary directory and judges it by exit
// status, printed text and the files it leaves. What it reads is compared with the library's own
// loader, and what it writes with FreeType's view of a bdftopcf build of the same BDF. Damaged and
// unsuitable fonts are expected to end with status 1. The tests share no state beyond this path,
// and each skips itself when a program or font it needs is absent.
const char kFont[] = "/usr/share/fonts/X11/75dpi/helvBO12.pcf.gz";

TEST(ConvertPcf, ReadsCompressedPcfByContent) {
    if (converterPath().empty() || !fs::exists(kFont)) GTEST_SKIP() << "converter or font missing";
    TempDir dir("convert-pcf");
    // The name says nothing: the content decides.
    fs::copy_file(kFont, dir.file("font.data"));
    // The copy has no telling extension and is still compressed, so the converter has to inflate
    // it and then recognise the PCF inside.
    RunResult run =
        convert(shellQuote(dir.file("font.data")) + " " + shellQuote(dir.file("o.bdf")));
    ASSERT_EQ(run.status, 0) << run.out;
    // Read as written: the BDF reader's corrections would recompute the
    // scalable widths.
    BdfOptions as_written = bdfDefaultOptions();
    as_written.correct_metrics = 0;
    BdfFontPtr written = loadBdfFile(dir.file("o.bdf"), &as_written);
    // The same font goes through the library directly, without the converter or a BDF file in
    // between. Equal BDF text from both then shows that neither writing nor rereading lost
    // anything the text records.
    BdfResult<BdfFontPtr> library = bdfLoadPcfFont(readInflated(kFont), nullptr, nullptr, nullptr);
    ASSERT_TRUE(written && library);
    EXPECT_TRUE(writeBdfText(*written) == writeBdfText(*library.value()));
    // With an input and no output the converter prints a summary of the font and still exits with
    // 0.
    RunResult summary = convert(shellQuote(kFont));
    EXPECT_EQ(summary.status, 0);
    EXPECT_NE(summary.out.find("Name:             -Adobe-Helvetica-Bold-O-Normal--12-"),
              std::string::npos)
        << summary.out;
}

TEST(ConvertPcf, WritesPcfAndCompressedPcf) {
    if (converterPath().empty() || !fs::exists(kFont) || !haveProgram("bdftopcf"))
        GTEST_SKIP() << "converter, font or bdftopcf missing";
    TempDir dir("convert-pcf");
    const std::string bdf = pcfToBdf(kFont, dir.path());
    ASSERT_FALSE(bdf.empty());
    // bdftopcf starts from the very BDF the converter is given below, so a difference between the
    // glyph maps comes from the PCF writing and not from the source.
    ASSERT_EQ(
        runProgram("bdftopcf -o " + shellQuote(dir.file("ref.pcf")) + " " + shellQuote(bdf)).status,
        0);
    std::map<unsigned long, FtGlyph> reference;
    // freetypeGlyphs returns an error text, and an empty one means success. Comparing with ""
    // makes a failure print FreeType's reason.
    ASSERT_EQ(freetypeGlyphs(dir.file("ref.pcf"), &reference), "");
    // The upper-case name checks that the extension is matched without regard to case.
    for (const char* name : {"out.pcf", "out.PCF", "out.pcf.gz"}) {
        SCOPED_TRACE(name);
        RunResult run = convert(shellQuote(bdf) + " " + shellQuote(dir.file(name)));
        ASSERT_EQ(run.status, 0) << run.out;
        const std::vector<uint8_t> raw = readBytes(dir.file(name));
        ASSERT_GE(raw.size(), 4u);
        const bool compressed = std::string(name).ends_with(".gz");
        // The raw bytes of out.pcf.gz must not look like a PCF, which shows that the file really
        // was compressed and not merely named so. The next check then finds the PCF once the bytes
        // are inflated.
        EXPECT_EQ(bdfIsPcf(raw), !compressed);
        EXPECT_TRUE(bdfIsPcf(readInflated(dir.file(name))));
        std::map<unsigned long, FtGlyph> ours;
        ASSERT_EQ(freetypeGlyphs(dir.file(name), &ours), "");
        EXPECT_EQ(ours, reference);
    }
}

// PCF codes have two bytes: a glyph read with a code past 65535 is written
// without a code, and the converter says so (unless told to be quiet).
TEST(ConvertPcf, CodesPastTwoBytesAreKeptWithoutACodeAndTold) {
    if (converterPath().empty()) GTEST_SKIP() << "converter missing";
    TempDir dir("convert-pcf");
    // Both glyphs share this body, two rows of eight pixels, and differ only in name and code: 65
    // fits in two bytes, 128512 does not.
    const std::string glyph = "SWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\n81\nENDCHAR\n";
    ASSERT_TRUE(
        writeFile(dir.file("wide.bdf"),
                  "STARTFONT 2.1\nFONT -misc-wide-medium-r-normal--2-20-75-75-c-80-iso10646-1\n"
                  "SIZE 2 75 75\nFONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 2\n"
                  "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 2\nSTARTCHAR A\nENCODING 65\n" +
                      glyph + "STARTCHAR smile\nENCODING 128512\n" + glyph + "ENDFONT\n"));
    const std::string note =
        "1 glyphs with codes above 65535 were written without a code: PCF codes have two bytes.";
    RunResult run = convert(shellQuote(dir.file("wide.bdf")) + " " + shellQuote(dir.file("w.pcf")));
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find(note), std::string::npos) << run.out;
    BdfResult<BdfFontPtr> again = bdfLoadPcfFont(readBytes(dir.file("w.pcf")), nullptr, nullptr,
                                                 nullptr);
    ASSERT_TRUE(again) << again.error();
    // The glyph with code 65 stays encoded. The other must come back in the unencoded list under
    // its own name, so it lost its code but not its place in the font.
    ASSERT_EQ(again.value()->glyphs.size(), 1u);
    ASSERT_EQ(again.value()->unencoded.size(), 1u);
    EXPECT_EQ(again.value()->unencoded[0].name, "smile");
    RunResult quiet =
        convert("-q " + shellQuote(dir.file("wide.bdf")) + " " + shellQuote(dir.file("q.pcf")));
    ASSERT_EQ(quiet.status, 0) << quiet.out;
    EXPECT_EQ(quiet.out.find(note), std::string::npos) << quiet.out;
}

// A compressed PCF cut short inside its bitmaps: converting it over itself
// fails (exit 1) and leaves the file as it was, the messages say what is
// missing; --partial keeps the glyphs that were read.
TEST(ConvertPcf, CutFontIsRefusedAndNotWrittenOverItself) {
    if (converterPath().empty() || !fs::exists(kFont)) GTEST_SKIP() << "converter or font missing";
    TempDir dir("convert-pcf");
    std::vector<uint8_t> pcf = readInflated(kFont);
    BdfResult<BdfFontPtr> whole = bdfLoadPcfFont(pcf, nullptr, nullptr, nullptr);
    ASSERT_TRUE(whole) << whole.error();
    // The cut is made in the inflated bytes and the result compressed afterwards. The gzip stream
    // is therefore complete, and the errors below come from the PCF reader and not from inflating.
    // The whole font was loaded first because its glyph count is needed at the end.
    pcf.resize(pcf.size() / 2);
    ASSERT_TRUE(writeBytes(dir.file("cut.pcf"), pcf));
    // gzip replaces cut.pcf by cut.pcf.gz, and -n keeps the name and time out of its header.
    ASSERT_EQ(runProgram("gzip -n " + shellQuote(dir.file("cut.pcf"))).status, 0);
    const std::string cut = dir.file("cut.pcf.gz");
    // Taken before the first run, since that run names this file as both input and output.
    const std::vector<uint8_t> before = readBytes(cut);

    RunResult over = convert(shellQuote(cut) + " " + shellQuote(cut));
    EXPECT_EQ(over.status, 1) << over.out;
    EXPECT_NE(over.out.find("cut.pcf.gz: The bitmap data is cut short"), std::string::npos)
        << over.out;
    EXPECT_NE(over.out.find("cut.pcf.gz: The encodings table lies past the end of the file"),
              std::string::npos)
        << over.out;
    EXPECT_NE(over.out.find("--partial keeps the part that was read"), std::string::npos)
        << over.out;
    EXPECT_EQ(readBytes(cut), before);
    // A cut font also fails when only a summary is asked for, so the status does not depend on
    // there being an output.
    EXPECT_EQ(convert(shellQuote(cut)).status, 1);

    RunResult kept = convert("--partial " + shellQuote(cut) + " " + shellQuote(dir.file("p.bdf")));
    ASSERT_EQ(kept.status, 0) << kept.out;
    BdfFontPtr part = loadBdfFile(dir.file("p.bdf"));
    ASSERT_TRUE(part);
    // The encodings table is among the lost parts, so glyphs that were read may have no code.
    // Counting both lists finds them wherever they ended up.
    const size_t read = part->glyphs.size() + part->unencoded.size();
    EXPECT_GT(read, 0u);
    EXPECT_LT(read, whole.value()->glyphs.size() + whole.value()->unencoded.size());
}

TEST(ConvertPcf, GrayFontIsRefused) {
    if (converterPath().empty()) GTEST_SKIP() << "converter missing";
    TempDir dir("convert-pcf");
    // The expected message names 2 bits per pixel, so it holds for the first gray fixture in
    // particular; a change in the order of the fixtures would change the number.
    RunResult run = convert(shellQuote(grayFixtures()[0]) + " " + shellQuote(dir.file("g.pcf")));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("PCF fonts hold 1-bit glyphs only; this font has 2 bits per pixel"),
              std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(dir.file("g.pcf")));
}

}  // namespace
