// quorvin-convert writing PNG pictures: chosen by .png or --to png, --scale
// and --text checked before anything is read, charts too tall written as
// numbered pages (each replaced safely), charts too wide refused without a
// file.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/png_image.h"
#include "formats/png_chart.h"
#include "png_reference.h"
#include "run_program.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Has the converter draw fonts as PNG charts or lines of text, then decodes the pictures again to
// check their size and, where ImageMagick is installed, their pixels. The fixture gives each test
// a temporary directory and the helpers that name, quote and decode files in it. Fonts made up as
// BDF text have sizes chosen to pass the limit of 16384 pixels a side, in height for several pages
// and in width for a refusal. Status 2 stands for wrong arguments and status 1 for a conversion
// that failed.
const char* const kFont = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
const char* const kUnifont = "/usr/share/unifont/unifont.hex";

class ConvertPng : public testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, so the tests can rely on a
    // converter and a usable directory.
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT is not set";
        ASSERT_FALSE(temp_.path().empty());
    }
    std::string path(const std::string& name) const { return temp_.file(name); }
    // For command lines, which pass through a shell; path() is for calls that open the file
    // directly.
    std::string quoted(const std::string& name) const { return shellQuote(path(name)); }
    // Returns the decoder's result with its error, so a test can print why a picture could not be
    // read.
    BdfResult<BdfImage> picture(const std::string& name) const {
        return bdfReadPng(readBytes(path(name)), name);
    }
    TempDir temp_{"convert-png"};
};

TEST_F(ConvertPng, TheExtensionOrTheFormatNameChoosesAPicture) {
    if (!fs::exists(kFont)) GTEST_SKIP() << kFont << " is missing";
    RunResult r = convert(shellQuote(kFont) + " " + quoted("chart.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    // A conversion with nothing to report prints nothing at all.
    EXPECT_EQ(r.out, "");
    BdfResult<BdfImage> chart = picture("chart.png");
    ASSERT_TRUE(chart) << chart.error();

    r = convert("--to png " + shellQuote(kFont) + " " + quoted("chart.img"));
    ASSERT_EQ(r.status, 0) << r.out;
    // Equal bytes show that --to png and the extension lead to the same chart, and that the
    // output's name leaves no trace in it.
    EXPECT_EQ(readBytes(path("chart.img")), readBytes(path("chart.png")));

    // Larger pixels make a larger chart of the same rows.
    r = convert("--scale 4 " + shellQuote(kFont) + " " + quoted("large.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    BdfResult<BdfImage> large = picture("large.png");
    ASSERT_TRUE(large) << large.error();
    EXPECT_GT(large->width, chart->width * 2);
    EXPECT_GT(large->height, chart->height * 3);
    if (haveImageMagick()) {
        std::optional<BdfImage> theirs = decodeWithImageMagick(path("large.png"));
        ASSERT_TRUE(theirs);
        EXPECT_EQ(theirs->rgba, large->rgba);
    }

    // A specimen to standard output; what it cannot show is said.
    RunResult specimen = runProgram(shellQuote(converterPath()) +
                                        " --to png --text 'Hi \xE2\x82\xAC' " + shellQuote(kFont) +
                                        " - > " + quoted("hi.png"),
                                    Stderr::Captured);
    ASSERT_EQ(specimen.status, 0) << specimen.err;
    // The three bytes in the text are the UTF-8 form of U+20AC. The shell sends standard output to
    // hi.png, so the note has to arrive on standard error or it would damage the picture.
    EXPECT_EQ(specimen.err,
              "quorvin-convert: U+20AC is not in the font: drawn as its default glyph\n");
    BdfResult<BdfImage> hi = picture("hi.png");
    ASSERT_TRUE(hi) << hi.error();
    // Four characters of a 6 by 13 font take about 24 pixels, while a chart with its 16 columns
    // would need at least 96. The limit of 40 tells the two apart.
    EXPECT_LT(hi->width, 40u);
}

TEST_F(ConvertPng, BadScalesAndTextsAreUsageErrors) {
    struct Bad {
        std::string arguments;
        const char* message;
    };
    // The scales lie just outside the range, below zero or are no number at all. In the first text
    // the lead byte 0xC3 follows three letters and has no continuation, hence byte 4 counted from
    // 1. In the second, 0xC0 can start no valid sequence, hence byte 1.
    const Bad bad[] = {
        {"--scale 0", "--scale takes a number from 1 to 16, not '0'"},
        {"--scale 17", "--scale takes a number from 1 to 16, not '17'"},
        {"--scale=-2", "--scale takes a number from 1 to 16, not '-2'"},
        {"--scale two", "--scale takes a number from 1 to 16, not 'two'"},
        {"--text 'caf\xC3'", "--text: the text is not valid UTF-8 (at byte 4)"},
        {"--text '\xC0\xAF'", "--text: the text is not valid UTF-8 (at byte 1)"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.arguments);
        // The input does not exist. Status 2 with the option's own message shows that the
        // arguments were checked before the font was opened.
        RunResult r = convert(b.arguments + " no-such-font.bdf " + quoted("out.png"));
        EXPECT_EQ(r.status, 2);
        // Only the first line is compared, so the converter may print more after it.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("quorvin-convert: ") + b.message);
        EXPECT_FALSE(fs::exists(path("out.png")));
    }
    // A plain return keeps the checks above as a passed test; a skip would report them as not run.
    if (!fs::exists(kFont)) return;
    RunResult r = convert("--scale 16 " + shellQuote(kFont) + " " + quoted("out.png"));
    EXPECT_EQ(r.status, 0) << r.out;
}

// BDF text of 40 glyphs 1 by 1200 pixels, each in a row of its own: a
// chart of four pages.
std::string tallFont() {
    std::string text =
        "STARTFONT 2.1\nFONT tall\nSIZE 10 75 75\nFONTBOUNDINGBOX 1 1200 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 1200\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 40\n";
    // A chart row holds 16 codes, so codes 0, 16, 32 up to 624 put each glyph in a row of its own.
    for (int i = 0; i < 40; ++i) {
        text += "STARTCHAR g" + std::to_string(i) + "\nENCODING " + std::to_string(i * 16) +
                "\nSWIDTH 500 0\nDWIDTH 1 0\nBBX 1 1200 0 0\nBITMAP\n";
        for (int y = 0; y < 1200; ++y) text += y % 2 ? "80\n" : "00\n";
        text += "ENDCHAR\n";
    }
    return text + "ENDFONT\n";
}

TEST_F(ConvertPng, TallChartsAreWrittenAsNumberedPages) {
    ASSERT_TRUE(writeFile(path("tall.bdf"), tallFont()));
    RunResult r = convert(quoted("tall.bdf") + " " + quoted("tall.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(fs::exists(path("tall.png")));
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const std::string name = "tall-" + std::to_string(page) + ".png";
        BdfResult<BdfImage> image = picture(name);
        ASSERT_TRUE(image) << image.error();
        // A row takes 1203 pixels and each page 23 more. Thirteen rows make 15662 pixels, and a
        // fourteenth would make 16865, past the limit of 16384. The 40 rows therefore fall into
        // three pages of 13 and a last one with a single row, 1226 pixels high.
        EXPECT_EQ(image->height, page < 4 ? 13 * 1203 + 23u : 1203 + 23u);
        if (haveImageMagick()) {
            std::optional<BdfImage> theirs = decodeWithImageMagick(path(name));
            ASSERT_TRUE(theirs);
            EXPECT_EQ(theirs->rgba, image->rgba);
        }
    }
    EXPECT_FALSE(fs::exists(path("tall-5.png")));

    // Standard output takes one file only.
    r = convert(quoted("tall.bdf") + " --to png -", Stderr::Captured);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorvin-convert: the output of " + path("tall.bdf") +
                         " is several files; name an OUTPUT file to write them all\n");
    // The refusal comes before any picture data is sent, so a program reading the pipe gets no
    // partial file.
    EXPECT_EQ(r.out, "");

    // A page that cannot be replaced (a directory in its place) fails the
    // conversion and stays as it was; the pages before it are whole.
    fs::remove(path("tall-3.png"));
    // The page from the first run has to be removed first, because a directory cannot be created
    // where a file stands.
    fs::create_directory(path("tall-3.png"));
    r = convert(quoted("tall.bdf") + " " + quoted("tall.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "quorvin-convert: cannot write " + path("tall-3.png") + ": is a directory\n");
    EXPECT_TRUE(fs::is_directory(path("tall-3.png")));
    EXPECT_TRUE(picture("tall-2.png"));
}

TEST_F(ConvertPng, UnifontsChartFitsInPagesWithinTheLimits) {
    if (!fs::exists(kUnifont)) GTEST_SKIP() << kUnifont << " is missing";
    RunResult r = convert("-q " + shellQuote(kUnifont) + " " + quoted("unifont.png"));
    ASSERT_EQ(r.status, 0) << r.out;
    int pages = 0;
    // Counts pages until the first missing number, so a gap in the numbering would end the count
    // early. With no page at all the count stays 0 and fails the lower bound.
    for (; fs::exists(path("unifont-" + std::to_string(pages + 1) + ".png")); ++pages) {
        BdfResult<BdfImage> image = picture("unifont-" + std::to_string(pages + 1) + ".png");
        ASSERT_TRUE(image) << image.error();
        EXPECT_LE(image->height, BDF_PNG_MAX_SIDE);
        EXPECT_LE(image->width, BDF_PNG_MAX_SIDE);
    }
    // Some 3,500 rows of 16 codes, 19 pixels each.
    EXPECT_GE(pages, 4);
    // 3,500 rows of 19 pixels are 66,500 pixels, a little over four full pages of 16384. The
    // bounds leave room for a Unifont with somewhat more or fewer rows.
    EXPECT_LE(pages, 6);
}

TEST_F(ConvertPng, AChartTooWideIsRefusedWithoutAFile) {
    std::string text =
        "STARTFONT 2.1\nFONT wide\nSIZE 10 75 75\nFONTBOUNDINGBOX 1100 1 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 1\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 1100 0\nBBX 1100 1 0 0\nBITMAP\n" +
        std::string(276, 'F') + "\nENDCHAR\nENDFONT\n";
    // The bitmap row of 1100 pixels needs 138 bytes, hence 276 hex digits. Sixteen columns of that
    // width are already 17600 pixels, although the font has only one glyph.
    ASSERT_TRUE(writeFile(path("wide.bdf"), text));
    RunResult r = convert(quoted("wide.bdf") + " " + quoted("wide.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "quorvin-convert: cannot write " + path("wide.png") +
                         ": a chart of this font would be 17681 by 27 pixels, more than 16384 on "
                         "a side\n");
    // Counting the directory's entries also catches temporary files and numbered pages, which a
    // check for wide.png alone would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 1)
        << "only the font";
}

}  // namespace
