// Unifont HEX and hexdraw: against Debian's unifont.hex and unifont-bin's
// hex2bdf and hexdraw, and on lines that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bdf.h"
#include "bdf/hex_sbit.h"
#include "format_files.h"
#include "formats/format_table.h"
#include "formats/hex.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Tests that read this path treat an empty read as an uninstalled file and skip, so a machine
// without the Unifont package still passes.
const std::string kUnifont = "/usr/share/unifont/unifont.hex";

// The span points into the caller's characters and copies nothing. A temporary string works as an
// argument because it lives to the end of the full expression, but a span kept longer than that
// would dangle.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Both settings are visible in results below: keep_unencoded is what puts codes above U+FFFF into
// `unencoded`, and file_name is the name quoted in the error for a text without glyph lines.
BdfFormatOptions keepingUnencoded() {
    BdfFormatOptions options;
    options.font.keep_unencoded = 1;
    options.file_name = "test.hex";
    return options;
}

// Loads text that must hold one font. A refusal is recorded as a test failure and gives null, so
// callers assert the pointer before using it.
BdfFontPtr loaded(const BdfFormat& format, std::string_view text,
                  const BdfFormatOptions& options = keepingUnencoded()) {
    BdfResult<BdfLoadedFonts> result = format.load(bytesOf(text), options, nullptr, nullptr);
    if (!result) {
        ADD_FAILURE() << result.error();
        return nullptr;
    }
    BdfLoadedFonts fonts = result.take();
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a pointer.
    EXPECT_EQ(fonts.fonts.size(), 1u);
    return std::move(fonts.fonts[0].font);
}

// Writes the font into memory and returns the text. A failure comes back as "!" and its message,
// which cannot equal HEX or hexdraw text, so the comparison in the caller fails and shows the
// reason.
std::string saved(const BdfFormat& format, BdfFont& font) {
    char* text = nullptr;
    size_t length = 0;
    std::FILE* file = open_memstream(&text, &length);
    if (!file) return "!no memory stream";
    const BdfStatus status = format.save(file, font, BdfFormatOptions(), nullptr, nullptr, nullptr);
    // open_memstream sets `text` and `length` for good when the stream is flushed or closed, so
    // the close has to come before they are read. The buffer then belongs to the caller and is
    // freed after the copy.
    std::fclose(file);
    std::string out(text, length);
    std::free(text);
    return status.ok() ? out : "!" + status.error();
}

// The lines of unifont.hex from the one starting `first` up to the one
// starting `last`.
std::string unifontSlice(const std::string& whole, const std::string& first,
                         const std::string& last) {
    // The added newline lets a search for newline, code and colon match at line starts, the first
    // line included. Without it "0041:" could match the tail of "010041:".
    const std::string text = "\n" + whole;
    const size_t start = text.find("\n" + first + ":");
    const size_t end = text.find("\n" + last + ":");
    // A code that is not in the file gives an empty slice.
    if (start == std::string::npos || end == std::string::npos) return {};
    // `end` is the newline before the last line, and the search from end + 1 finds the one that
    // closes it, so the last line is part of the slice. With "0000:a\n0001:b\n" and codes 0000 and
    // 0001, start is 0, end is 7 and the closing newline is at 14: 14 characters from 1, both
    // lines whole. If the final newline is missing, substr stops at the end of the text.
    return text.substr(start + 1, text.find('\n', end + 1) - start);
}

TEST(HexRead, UnifontComesBackByteForByteAsHexAndThroughHexdraw) {
    const std::string whole = readFile(kUnifont);
    if (whole.empty()) GTEST_SKIP() << kUnifont << " is not installed";
    BdfFontPtr font = loaded(BDF_FORMAT_HEX, whole);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    // A floor for the glyph count, so that a reader which drops much of the file is caught here
    // with a clear number before the long text comparison.
    EXPECT_GT(font->glyphs.size(), 50000u);
    EXPECT_EQ(saved(BDF_FORMAT_HEX, *font), whole);
    // The second trip goes HEX, font, hexdraw, font, HEX. Comparing the last text with the first
    // shows that the drawn form loses neither widths, codes nor pixels.
    const std::string draw = saved(BDF_FORMAT_HEXDRAW, *font);
    BdfFontPtr drawn = loaded(BDF_FORMAT_HEXDRAW, draw);
    ASSERT_TRUE(drawn);
    EXPECT_FALSE(drawn->partial);
    EXPECT_EQ(saved(BDF_FORMAT_HEX, *drawn), whole);
}

// The BDF written from a HEX file is the one written from hex2bdf's BDF of
// it: the same header, advances, boxes, names and bitmaps.
TEST(HexRead, GivesTheFontHex2bdfMakes) {
    const std::string whole = readFile(kUnifont);
    if (whole.empty() || !haveProgram("hex2bdf")) GTEST_SKIP() << "no unifont.hex or hex2bdf";
    TempDir dir("hex");
    // Latin with combining marks, CJK, and full-width forms beside half-width ones.
    const std::string slice = unifontSlice(whole, "0000", "036F") +
                              unifontSlice(whole, "4E00", "4EFF") +
                              unifontSlice(whole, "FF00", "FFFD");
    ASSERT_TRUE(writeFile(dir.file("slice.hex"), slice));
    const RunResult bdf = runProgram("hex2bdf " + shellQuote(dir.file("slice.hex")),
                                     Stderr::Discarded);
    ASSERT_EQ(bdf.status, 0);
    BdfFontPtr reference = loadBdfText(bdf.out);
    BdfFontPtr font = loaded(BDF_FORMAT_HEX, slice);
    ASSERT_TRUE(reference && font);
    // Both fonts go through the same BDF writer, so the comparison is about the fonts' contents
    // and not about how hex2bdf lays out its text.
    EXPECT_EQ(writeBdfText(*font), writeBdfText(*reference));
    // 14 rows above the baseline and 2 below make the 16 rows of a HEX glyph.
    EXPECT_EQ(font->logical_ascent, 14);
    EXPECT_EQ(font->logical_descent, 2);
    const BdfGlyph* a = bdfFindGlyph(font.get(), 'A', false);
    const BdfGlyph* one = bdfFindGlyph(font.get(), 0x4E00, false);
    ASSERT_TRUE(a && one);
    EXPECT_EQ(a->name, "U+0041");
    EXPECT_EQ(a->dwidth, 8);
    // The scalable width is in thousandths of the 16-pixel size: 8 / 16 * 1000 = 500 for the
    // half-width A, and 1000 for the full-width ideograph.
    EXPECT_EQ(a->swidth, 500);
    EXPECT_EQ(one->dwidth, 16);
    EXPECT_EQ(one->swidth, 1000);
    // Width, height, x offset, y offset, ascent, descent. The box starts 2 below the baseline and
    // is 16 high, so its top is at 16 - 2 = 14.
    EXPECT_EQ(a->bbx, (BdfBBX{8, 16, 0, -2, 14, 2}));
    EXPECT_EQ(one->bbx, (BdfBBX{16, 16, 0, -2, 14, 2}));
}

TEST(HexRead, HexdrawFormIsUnifontsHexdraw) {
    const std::string whole = readFile(kUnifont);
    if (whole.empty() || !haveProgram("hexdraw")) GTEST_SKIP() << "no unifont.hex or hexdraw";
    TempDir dir("hexdraw");
    const std::string slice = unifontSlice(whole, "0040", "0060") +
                              unifontSlice(whole, "4E00", "4E10");
    ASSERT_TRUE(writeFile(dir.file("slice.hex"), slice));
    const RunResult draw = runProgram("hexdraw", Stderr::Discarded, dir.file("slice.hex"));
    ASSERT_EQ(draw.status, 0);
    BdfFontPtr font = loaded(BDF_FORMAT_HEX, slice);
    ASSERT_TRUE(font);
    // hexdraw's own output is the reference here, so spacing, tabs and blank lines have to match
    // too.
    EXPECT_EQ(saved(BDF_FORMAT_HEXDRAW, *font), draw.out);
    BdfFontPtr drawn = loaded(BDF_FORMAT_HEXDRAW, draw.out);
    ASSERT_TRUE(drawn);
    // The reader is given the tool's text and not our own, so a mistake shared by our writer and
    // reader cannot hide.
    EXPECT_EQ(saved(BDF_FORMAT_HEX, *drawn), slice);
}

TEST(HexRead, EachGlyphKeepsItsWidthAndUpperPlaneCodesTheirCodes) {
    // 32 digits are 16 bytes, one for each of 16 rows of 8 pixels. The FF at the end is the bottom
    // row, which the check of `bitmap.back()` looks for.
    const std::string rows8 = std::string(30, '0') + "FF";
    const std::string text = "0041:" + rows8 + "\n" +                   // 8 wide
                             "0042:" + std::string(64, 'F') + "\n" +    // 16
                             "0043:" + std::string(96, '8') + "\n" +    // 24
                             "0044:" + std::string(128, '1') + "\n" +   // 32
                             "01F600:" + std::string(64, 'A') + "\n" +  // past U+FFFF
                             "10FFFD:" + std::string(32, 'C') + "\n";
    BdfFontPtr font = loaded(BDF_FORMAT_HEX, text);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    // Six lines give four glyphs here, because the two codes above U+FFFF go to `unencoded`.
    ASSERT_EQ(font->glyphs.size(), 4u);
    const uint16_t widths[] = {8, 16, 24, 32};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(font->glyphs[i].bbx.width, widths[i]);
        EXPECT_EQ(font->glyphs[i].dwidth, widths[i]);
        // Rows are whole bytes and there are 16 of them: a 24-pixel glyph takes 24 / 8 * 16 = 48
        // bytes, which is its 96 digits.
        EXPECT_EQ(font->glyphs[i].bitmap.size(), widths[i] / 8u * 16);
    }
    EXPECT_EQ(font->glyphs[0].bitmap.back(), 0xFF);
    // The font's box is as wide as the widest glyph, the 32-pixel one.
    EXPECT_EQ(font->bbx.width, 32);
    ASSERT_EQ(font->unencoded.size(), 2u);
    EXPECT_EQ(font->unencoded[0].wide_code, 0x1F600);
    EXPECT_EQ(font->unencoded[0].name, "U+1F600");
    EXPECT_EQ(font->unencoded[1].wide_code, 0x10FFFD);
    EXPECT_TRUE(
        hasMessage(*font, "Encodings above 65535: 2 glyphs kept unencoded with their codes."))
        << font->messages;

    // Each width comes back as it was, upper planes included.
    EXPECT_EQ(saved(BDF_FORMAT_HEX, *font), text);
    // Half and full widths in a 16-pixel cell too.
    const std::string halves = "0041:" + rows8 + "\n0042:" + std::string(64, 'F') +
                               "\n01F600:" + std::string(64, 'A') +
                               "\n10FFFD:" + std::string(32, 'C') + "\n";
    BdfFontPtr two = loaded(BDF_FORMAT_HEX, halves);
    ASSERT_TRUE(two);
    EXPECT_EQ(saved(BDF_FORMAT_HEX, *two), halves);

    // Without unencoded glyphs, the upper planes are left out.
    BdfFormatOptions dropping;
    // Turning the option off must leave `partial` false: glyphs dropped on request are not lines
    // that failed to read.
    dropping.font.keep_unencoded = 0;
    BdfFontPtr bmp = loaded(BDF_FORMAT_HEX, text, dropping);
    ASSERT_TRUE(bmp);
    EXPECT_TRUE(bmp->unencoded.empty());
    EXPECT_FALSE(bmp->partial);
}

// A line that cannot be read is left out and named; the others are kept.
TEST(HexRead, BadLinesMakeThePartialFontAndAreNamed) {
    const std::string good = "0041:" + std::string(32, '0') + "\n";
    const struct {
        const char* what;
        std::string line;
        std::string message;
    } cases[] = {
        {"odd digits", "0042:" + std::string(33, '0'),
         "[line 2] HEX line not read: 33 digits after the code (32, 64, 96 or 128 are read)."},
        {"a length of no width", "0042:" + std::string(48, '0'),
         "[line 2] HEX line not read: 48 digits after the code (32, 64, 96 or 128 are read)."},
        {"too long", "0042:" + std::string(160, '0'),
         "[line 2] HEX line not read: 160 digits after the code (32, 64, 96 or 128 are read)."},
        {"no digits", "0042:",
         "[line 2] HEX line not read: 0 digits after the code (32, 64, 96 or 128 are read)."},
        {"not hex", "0042:" + std::string(31, '0') + "G",
         "[line 2] HEX line not read: a character that is not a hex digit."},
        {"code not hex", "00X2:" + std::string(32, '0'),
         "[line 2] HEX line not read: a code that is not hexadecimal."},
        {"short code", "042:" + std::string(32, '0'),
         "[line 2] HEX line not read: a code of 3 digits (4 to 6 are read)."},
        {"long code", "0000042:" + std::string(32, '0'),
         "[line 2] HEX line not read: a code of 7 digits (4 to 6 are read)."},
        {"past Unicode", "110000:" + std::string(32, '0'),
         "[line 2] HEX line not read: a code past U+10FFFF."},
        {"no colon", std::string(36, '0'), "[line 2] HEX line not read: no colon after a code."},
        {"repeated", good.substr(0, good.size() - 1),
         "[line 2] HEX line not read: code 0041 repeats an earlier glyph's."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A good line follows the bad one to show that reading goes on after it. It has no newline
        // at its end, so an unterminated last line is covered as well.
        BdfFontPtr font = loaded(BDF_FORMAT_HEX, good + c.line + "\n0043:" + std::string(32, 'F'));
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->partial);
        // Codes 0041 and 0043 remain. In the "repeated" case the second 0041 is the line left out,
        // so the count is still 2.
        ASSERT_EQ(font->glyphs.size(), 2u);
        EXPECT_EQ(font->glyphs[1].encoding, 0x43);
        EXPECT_TRUE(hasMessage(*font, c.message)) << font->messages;
    }
    // Out of order, nothing is lost: the glyphs are sorted.
    BdfFontPtr unsorted = loaded(BDF_FORMAT_HEX, "0043:" + std::string(32, 'F') + "\n" + good);
    ASSERT_TRUE(unsorted);
    // Sorting changes the order and loses no glyph, so it gives a message but does not mark the
    // font partial.
    EXPECT_FALSE(unsorted->partial);
    ASSERT_EQ(unsorted->glyphs.size(), 2u);
    EXPECT_EQ(unsorted->glyphs[0].encoding, 0x41);
    EXPECT_TRUE(hasMessage(*unsorted, "1 HEX lines out of code order; the glyphs are sorted."));
    // CR LF line ends and empty lines are read.
    BdfFontPtr dos = loaded(BDF_FORMAT_HEX, "\r\n0041:" + std::string(32, '0') + "\r\n\r\n");
    ASSERT_TRUE(dos);
    // A CR left on the glyph line would make 33 characters after the colon, and the line would be
    // rejected. Blank lines must not count as bad ones either.
    EXPECT_FALSE(dos->partial);
    // Many bad lines name the first ones and count all.
    std::string many = good;
    for (int i = 0; i < 30; ++i) many += "zz\n";
    BdfFontPtr noisy = loaded(BDF_FORMAT_HEX, many);
    ASSERT_TRUE(noisy);
    EXPECT_TRUE(hasMessage(*noisy, "30 HEX lines not read in all."));
    // The total is reported, but the list of messages is bounded: 30 bad lines must not produce 30
    // messages of their own.
    EXPECT_LE(messageLines(*noisy).size(), 23u);
}

TEST(HexRead, TextThatIsNotHexIsRefusedAndNotClaimed) {
    // Two of these texts hold a valid glyph line, one after a comment and one before prose. They
    // still have to probe as 0, so one good line is not enough to claim a file.
    const std::string texts[] = {
        "",
        "\n\n",
        "Hello: world\n",
        "STARTFONT 2.1\nFONT x\n",
        "# comment\n0041:" + std::string(32, '0') + "\n",
        "key: value\nother: thing\n",
        "0041:" + std::string(32, '0') + "\nsome prose follows\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bdfProbeHex(bytesOf(text)), 0);
        EXPECT_EQ(bdfProbeHexdraw(bytesOf(text)), 0);
    }
    // The loader is called directly because `loaded` would record the expected refusal as a test
    // failure.
    BdfResult<BdfLoadedFonts> none = bdfLoadHex(bytesOf("no hex here\n"), keepingUnencoded(),
                                                nullptr, nullptr);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "'test.hex' holds no HEX glyph line");

    const std::string hex = "0041:" + std::string(32, '0') + "\n0042:" + std::string(64, '0');
    // Detection gets the bytes and no file name, so the content alone has to tell HEX from
    // hexdraw. For output the choice goes by the name's extension, as checked below.
    EXPECT_EQ(bdfDetectFormat(bytesOf(hex)), &BDF_FORMAT_HEX);
    BdfFontPtr font = loaded(BDF_FORMAT_HEX, hex);
    ASSERT_TRUE(font);
    const std::string draw = saved(BDF_FORMAT_HEXDRAW, *font);
    EXPECT_EQ(bdfDetectFormat(bytesOf(draw)), &BDF_FORMAT_HEXDRAW);
    EXPECT_EQ(formatForOutput("u.draw"), &BDF_FORMAT_HEXDRAW);
    EXPECT_EQ(formatForOutput("u.hex"), &BDF_FORMAT_HEX);
}

TEST(HexdrawRead, ReadsBothCodeLineFormsAndNamesBadGlyphs) {
    std::string rows;
    // A '#' is a set bit with the leftmost pixel highest, so "---##---" is 00011000, or 0x18, in
    // row 3.
    for (int y = 0; y < 16; ++y) rows += (y == 3 ? "---##---\n" : "--------\n");
    // The first row on the code line (as hexdraw writes it) or below it.
    BdfFontPtr font = loaded(BDF_FORMAT_HEXDRAW, "0041:\t" + rows + "\n0042:\n" + rows);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    ASSERT_EQ(font->glyphs.size(), 2u);
    EXPECT_EQ(font->glyphs[0].bitmap[3], 0x18);
    EXPECT_EQ(font->glyphs[1].bitmap[3], 0x18);

    // Dropping the first line leaves 15 rows. The cases that put a line of their own before these
    // have 16 again, so the row itself is what fails and not the count.
    std::string short_rows = rows.substr(rows.find('\n') + 1);
    const struct {
        const char* what;
        std::string glyph;
        std::string message;
    } cases[] = {
        {"15 rows", "0042:\n" + short_rows,
         "[line 19] hexdraw line not read: a glyph of 15 rows (16 are read)."},
        {"17 rows", "0042:\n" + rows + "--------\n",
         "[line 19] hexdraw line not read: a glyph of more than 16 rows."},
        {"a wider row", "0042:\n----------------\n" + short_rows,
         "[line 21] hexdraw line not read: a row of 8 pixels in a glyph 16 wide."},
        {"other characters", "0042:\n--x-----\n" + short_rows,
         "[line 20] hexdraw line not read: a row that is not 8, 16, 24 or 32 of '-' and '#'."},
        {"a bad code", "0X42:\n" + rows,
         "[line 19] hexdraw line not read: a code that is not hexadecimal."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BdfFontPtr bad = loaded(BDF_FORMAT_HEXDRAW,
                                "0041:\n" + rows + "\n" + c.glyph + "\n0043:\n" + rows);
        ASSERT_TRUE(bad);
        EXPECT_TRUE(bad->partial);
        // The whole bad glyph is dropped, not just its bad row, and the glyph after it is still
        // read.
        ASSERT_EQ(bad->glyphs.size(), 2u);
        EXPECT_EQ(bad->glyphs[1].encoding, 0x43);
        EXPECT_TRUE(hasMessage(*bad, c.message)) << bad->messages;
    }
}

}  // namespace
