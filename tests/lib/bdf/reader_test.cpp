// The BDF reader: line reading and field splitting, the repairs and their
// messages, properties and comments, and real fonts checked against
// FreeType's BDF and PCF drivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "bdf.h"
#include "core/io.h"
#include "freetype_pixels.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// A source that hands out at most `chunk` bytes per read, to drive the
// line reader across its refill paths; optionally failing after `fail_at`.
class ChunkedSource : public BdfSource {
public:
    // With the default of -1 the source never fails. A value of 0 or more is a byte offset:
    // everything before it is delivered, and the next read from that offset on reports an error.
    ChunkedSource(std::string text, size_t chunk, long fail_at = -1)
        : text_(std::move(text)), chunk_(chunk), fail_at_(fail_at) {}
    // At the end of the text the remaining size is 0, so the read returns 0, which stands for a
    // normal end of input; only the simulated failure returns -1. That difference is what
    // separates the unterminated last line, which is handed out, from the line cut by a read
    // error, which is not.
    long read(uint8_t* buffer, size_t size) override {
        // This test comes before any size is computed. It makes the subtraction on the fail_at_
        // clamp below unable to wrap around, because past this point position_ is known to be
        // smaller than fail_at_.
        if (fail_at_ >= 0 && position_ >= static_cast<size_t>(fail_at_)) {
            error_ = "simulated failure";
            return -1;
        }
        size_t n = std::min({size, chunk_, text_.size() - position_});
        // Shortens the read so that it ends exactly at the failure offset. With chunk 3 and
        // fail_at 6, the calls return 3 bytes, 3 bytes and then -1; without the clamp a larger
        // chunk would run over the offset and deliver bytes that should not be seen.
        if (fail_at_ >= 0) n = std::min(n, static_cast<size_t>(fail_at_) - position_);
        std::memcpy(buffer, text_.data() + position_, n);
        position_ += n;
        return static_cast<long>(n);
    }

private:
    std::string text_;
    size_t chunk_;
    long fail_at_;
    size_t position_ = 0;
};

// One line as the handler received it. The equality and the stream output below exist for the
// googletest macros: the first lets whole vectors be compared in one EXPECT_EQ, the second makes a
// mismatch print text and number.
struct SeenLine {
    std::string text;
    long number;
    bool operator==(const SeenLine&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SeenLine& l) {
    return os << "(" << l.text << ", " << l.number << ")";
}

struct LineLog {
    std::vector<SeenLine> lines;
    // The value -1 matches no line, since the reader counts lines from 1, so by default reading
    // runs to the end.
    long stop_at = -1;  // line number whose handler returns 7
};

// Line handler shared by the reader tests. It copies the characters into a string because the
// vector is compared only after reading has finished. Any non-zero return asks the reader to stop,
// and 7 is simply a value that can be recognised again when it comes back as the result of
// bdfReadLines.
int logLine(char* line, long length, long number, BdfLineHandler*, void* data) {
    auto* log = static_cast<LineLog*>(data);
    // Checks on every call that the line is NUL-terminated and that the length passed agrees with
    // the terminator. Test input for this handler therefore cannot contain NUL bytes inside a
    // line, or this check would fail.
    EXPECT_EQ(static_cast<long>(std::strlen(line)), length);
    log->lines.push_back({std::string(line, static_cast<size_t>(length)), number});
    return number == log->stop_at ? 7 : 0;
}

// Runs one complete read and gives back the lines; the line count and the reader's result go out
// through the pointers. The handler is built without an overlong callback, which
// OverlongLinesWithoutAHandlerAreSkippedSilently depends on.
std::vector<SeenLine> readAllLines(BdfSource& source, long* count, int* result, long stop_at = -1) {
    LineLog log;
    log.stop_at = stop_at;
    *result = bdfReadLines(source, BdfLineHandler{logLine}, &log, count);
    return log.lines;
}

// A small, correct font: header, properties and the given glyph text.
std::string fontWith(const std::string& glyphs, int chars, const std::string& props = "",
                     const std::string& size = "SIZE 10 72 72") {
    return "STARTFONT 2.1\n"
           "FONT -Test-Face-Medium-R-Normal--10-100-72-72-P-60-ISO10646-1\n" +
           size +
           "\n"
           "FONTBOUNDINGBOX 8 10 0 -2\n"
           "STARTPROPERTIES 2\n"
           "FONT_ASCENT 8\n"
           "FONT_DESCENT 2\n" +
           props +
           "ENDPROPERTIES\n"
           "CHARS " +
           std::to_string(chars) + "\n" + glyphs + "ENDFONT\n";
}

// A glyph 8 wide, 10 high, whose metrics agree with the font above (SWIDTH
// 600 = 72000 * 6 / (10 * 72)).
std::string glyph(const std::string& name, long code, const std::string& rows = "") {
    // The six lines up to BITMAP are fixed, so the first row of a glyph is its seventh line. Code
    // -1 makes an unencoded glyph.
    std::string text = "STARTCHAR " + name + "\nENCODING " + std::to_string(code) +
                       "\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\n";
    // Without rows the glyph gets ten blank ones, matching the height of 10. Given rows go in as
    // they are: each needs its own line end, there may be fewer than ten, and they may hold other
    // lines, which is how tests place keywords or comments after BITMAP.
    if (rows.empty()) {
        for (int i = 0; i < 10; ++i) text += "00\n";
    } else {
        text += rows;
    }
    return text + "ENDCHAR\n";
}

}  // namespace

// ---------------------------------------------------------------------------
// Line reader

TEST(ReadLines, LineEndsCountsAndSkippedLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<SeenLine> lines;
        long count;
    } cases[] = {
        {"lf", "a\nb\n", {{"a", 1}, {"b", 2}}, 3},
        {"cr lf is two ends", "a\r\nb\r\n", {{"a", 1}, {"b", 3}}, 5},
        {"lf cr is one end", "a\n\rb\n\r", {{"a", 1}, {"b", 2}}, 3},
        {"cr alone", "a\rb\r", {{"a", 1}, {"b", 2}}, 3},
        {"skipped lines still count", "# x\n\x1a y\n\nz\n", {{"z", 4}}, 5},
        {"last line without end is handed out", "a\nlast", {{"a", 1}, {"last", 2}}, 3},
        {"only an unterminated line", "abc", {{"abc", 1}}, 2},
        {"empty input", "", {}, 1},
        {"blank lines are lines", " \n", {{" ", 1}}, 2},
    };
    for (const auto& c : cases) {
        // Every chunk size, so that line ends fall on every refill boundary.
        for (size_t chunk :
             {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64), size_t(1) << 20}) {
            ChunkedSource source(c.text, chunk);
            long count = 0;
            // Starts from a value the reader is not expected to return, so the check for 0 below
            // also shows that the result really was assigned.
            int result = -5;
            auto lines = readAllLines(source, &count, &result);
            EXPECT_EQ(lines, c.lines) << c.name << " chunk " << chunk;
            EXPECT_EQ(count, c.count) << c.name << " chunk " << chunk;
            EXPECT_EQ(result, 0) << c.name;
        }
    }
}

TEST(ReadLines, StopsAtFirstNonZeroResult) {
    // The length 6 leaves out the NUL that ends the string literal; with it the reader would see a
    // seventh byte after the last line end.
    BdfMemorySource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("a\nb\nc\n"), 6));
    long count = 0;
    int result = 0;
    auto lines = readAllLines(source, &count, &result, 2);
    // The handler's own non-zero value comes back unchanged as the result. The line that caused
    // the stop is still in the log, so two lines are recorded and c is never handed out.
    EXPECT_EQ(result, 7);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(count, 3);  // one more than the line at which reading stopped
}

namespace {
// Records negated line numbers, so the list of calls shows which of the two handlers received each
// line.
int secondHandler(char*, long, long number, BdfLineHandler*, void* data) {
    static_cast<std::vector<long>*>(data)->push_back(-number);
    return 0;
}
int firstHandler(char*, long, long number, BdfLineHandler* self, void* data) {
    static_cast<std::vector<long>*>(data)->push_back(number);
    self->function = secondHandler;
    return 0;
}
}  // namespace

TEST(ReadLines, HandlerReplacesItself) {
    std::string text = "x\ny\nz\n";
    BdfMemorySource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    std::vector<long> calls;
    long count = 0;
    EXPECT_EQ(bdfReadLines(source, BdfLineHandler{firstHandler}, &calls, &count), 0);
    EXPECT_EQ(calls, (std::vector<long>{1, -2, -3}));
}

// Extends LineLog so that one data pointer serves both callbacks. logLine reads that pointer as a
// LineLog and logOverlong reads it as a LongLineLog, so LineLog has to stay the first and only
// base.
struct LongLineLog : LineLog {
    std::vector<long> overlong;  // line numbers reported as too long
};

void logOverlong(long number, void* data) {
    static_cast<LongLineLog*>(data)->overlong.push_back(number);
}

// Like readAllLines, but with the overlong callback set, so skipped lines are recorded by number.
// The reader's own result is dropped here; the callers check lines, count and reported numbers
// instead.
std::vector<SeenLine> readLongLines(BdfSource& source, long* count, std::vector<long>* overlong) {
    LongLineLog log;
    BdfLineHandler handler{logLine};
    handler.overlong = logOverlong;
    bdfReadLines(source, handler, &log, count);
    *overlong = log.overlong;
    return log.lines;
}

TEST(ReadLines, LongLinesAndTheLineLimit) {
    // Lines past the first buffer's 64 KB are read whole, up to the limit;
    // a longer line is skipped (and reported), and reading goes on after it.
    const size_t limit = BDF_MAX_LINE_LENGTH;
    // The lengths sit on both sides of two borders: 65535 and 65536 around the first buffer's
    // size, limit and limit + 1 around the longest line kept. The last one, three times the limit
    // and 5 more, makes the reader go on discarding well past one full buffer before it finds the
    // line end.
    struct Case {
        size_t length;
        bool kept;
    } cases[] = {{65535, true}, {65536, true},      {70000, true},
                 {limit, true}, {limit + 1, false}, {3 * limit + 5, false}};
    for (size_t chunk : {size_t(4096), size_t(65536), size_t(1) << 20}) {
        for (const auto& c : cases) {
            for (const char* end : {"\n", "\r", "\n\r"}) {  // one line end each
                // The short line before makes the long one start at offset 2 rather than at the
                // start of the buffer. The short line after it shows that reading picks up again
                // at the right place, with no remains of the long line in front of b.
                std::string text = "a\n" + std::string(c.length, 'x') + end + "b\n";
                ChunkedSource source(text, chunk);
                long count = 0;
                std::vector<long> overlong;
                auto lines = readLongLines(source, &count, &overlong);
                SCOPED_TRACE(testing::Message() << "length " << c.length << " chunk " << chunk);
                if (c.kept) {
                    ASSERT_EQ(lines.size(), 3u);
                    EXPECT_EQ(lines[1].text.size(), c.length);
                    EXPECT_EQ(lines[1].number, 2);
                    EXPECT_TRUE(overlong.empty());
                } else {
                    ASSERT_EQ(lines.size(), 2u);
                    EXPECT_EQ(overlong, std::vector<long>{2});
                }
                EXPECT_EQ(lines.front(), (SeenLine{"a", 1}));
                EXPECT_EQ(lines.back(), (SeenLine{"b", 3}));
                EXPECT_EQ(count, 4);
            }
        }
        // A last line without a line end: kept up to the limit, else reported.
        for (const auto& c : cases) {
            ChunkedSource source(std::string(c.length, 'y'), chunk);
            long count = 0;
            std::vector<long> overlong;
            auto lines = readLongLines(source, &count, &overlong);
            EXPECT_EQ(lines.size(), c.kept ? 1u : 0u) << c.length;
            if (c.kept && !lines.empty()) {
                EXPECT_EQ(lines[0].text.size(), c.length);
            }
            EXPECT_EQ(overlong, c.kept ? std::vector<long>{} : std::vector<long>{1}) << c.length;
        }
    }
}

TEST(ReadLines, OverlongLinesWithoutAHandlerAreSkippedSilently) {
    ChunkedSource source("a\n" + std::string(BDF_MAX_LINE_LENGTH + 10, 'x') + "\nb\n", 65536);
    long count = 0;
    int result = 0;
    auto lines = readAllLines(source, &count, &result);
    EXPECT_EQ(lines, (std::vector<SeenLine>{{"a", 1}, {"b", 3}}));
}

TEST(ReadLines, ReadErrorEndsTheInput) {
    // The reads deliver "one", then a line end with "tw", then the error. The two letters of the
    // second line are dropped rather than handed out as a last line, so a truncated value cannot
    // be taken for a complete one.
    ChunkedSource source("one\ntwo\nthree\n", 3, 6);  // fails inside "two"
    long count = 0;
    int result = 0;
    auto lines = readAllLines(source, &count, &result);
    EXPECT_EQ(lines, (std::vector<SeenLine>{{"one", 1}}));
}

// ---------------------------------------------------------------------------
// Field splitter

TEST(SplitFields, Cases) {
    // A "+" at the end of the separators makes a run of separators count as one; elsewhere it is
    // an ordinary separator. A leading or trailing separator still yields an empty field: "SIZE 16
    // 75 75 " gives five fields, the last one empty. Only empty text gives no fields at all.
    struct Case {
        const char* separators;
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {" +", "SIZE 16 75 75 ", {"SIZE", "16", "75", "75", ""}},
        {" +", "SIZE  16   75", {"SIZE", "16", "75"}},
        {" ", "a  b", {"a", "", "b"}},
        {" +", " a", {"", "a"}},
        {" ", " a", {"", "a"}},
        {"-", "-misc-fixed-", {"", "misc", "fixed", ""}},
        {"-", "a", {"a"}},
        {"+ ", "a+b c", {"a", "b", "c"}},  // "+" not last: an ordinary separator
        {" \t+", "a \t b\t", {"a", "b", ""}},
        {" +", "", {}},
    };
    BdfFieldList list;  // reused across cases, as the reader does
    for (const auto& c : cases) {
        // The splitter needs writable characters, so each case works on its own copy of the text.
        // The copy stays alive until the fields have been collected into got.
        std::string buffer = c.text;
        bdfSplitFields(c.separators, buffer.data(), buffer.size(), &list);
        std::vector<std::string> got;
        for (size_t i = 0; i < list.used; ++i) got.emplace_back(list.field[i]);
        EXPECT_EQ(got, c.fields) << "\"" << c.text << "\" by \"" << c.separators << "\"";
        // The list holds the fields and one closing null pointer, nothing more. Because it is
        // reused, this also checks shrinking: after the first case with five fields it has six
        // entries, and the next case with three fields must leave four.
        ASSERT_EQ(list.field.size(), list.used + 1);
        EXPECT_EQ(list.field[list.used], nullptr);
    }
}

// ---------------------------------------------------------------------------
// Reading fonts: the main path

TEST(LoadFont, CleanFontIsUnmodifiedWithoutMessages) {
    // Only the first and last rows are full, so the checks on bytes 0, 1 and 9 further down would
    // notice rows stored in a wrong order or shifted by one.
    std::string rows = "FF\n81\n81\n81\n81\n81\n81\n81\n81\nFF\n";
    // The glyphs come in descending code order on purpose: B (66) before A (65). That lets the
    // index checks below show the sorting.
    auto font = loadBdfText(fontWith(glyph("B", 66, rows) + glyph("A", 65), 2));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    EXPECT_EQ(font->modified, 0);
    EXPECT_EQ(font->name, "-Test-Face-Medium-R-Normal--10-100-72-72-P-60-ISO10646-1");
    EXPECT_EQ(font->point_size, 10);
    EXPECT_EQ(font->resolution_x, 72u);
    EXPECT_EQ(font->bpp, 1);
    // The last two numbers are derived, not read: the ascent is height plus y offset, 10 - 2 = 8,
    // and the descent is the negated y offset, 2. The other box comparisons in these tests follow
    // the same order of fields.
    EXPECT_EQ(font->bbx, (BdfBBX{8, 10, 0, -2, 8, 2}));
    EXPECT_EQ(font->logical_ascent, 8);
    EXPECT_EQ(font->logical_descent, 2);
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].encoding, 65);  // sorted at ENDFONT
    EXPECT_EQ(font->glyphs[1].name, "B");
    const BdfGlyph& b = font->glyphs[1];
    EXPECT_EQ(b.swidth, 600);
    EXPECT_EQ(b.dwidth, 6);
    EXPECT_EQ(b.bbx, (BdfBBX{8, 10, 0, -2, 8, 2}));
    ASSERT_EQ(b.bitmap_size(), 10);
    EXPECT_EQ(b.bitmap[0], 0xFF);
    EXPECT_EQ(b.bitmap[1], 0x81);
    EXPECT_EQ(b.bitmap[9], 0xFF);
    EXPECT_TRUE(font->encoded_modified.none());
}

TEST(LoadFont, LastLineWithoutLineEndCompletesTheFont) {
    std::string text = fontWith(glyph("B", 66) + glyph("A", 65), 2);
    text.pop_back();  // "ENDFONT" without its LF
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    EXPECT_EQ(font->modified, 0);
    ASSERT_EQ(font->glyphs_used(), 2u);
    // Code 65 was written second, so finding it first shows that the unterminated ENDFONT line was
    // processed and the glyphs were sorted.
    EXPECT_EQ(font->glyphs[0].encoding, 65);
}

TEST(LoadFont, NullOnlyWithoutStartFont) {
    EXPECT_FALSE(loadBdfText(""));
    EXPECT_FALSE(loadBdfText("COMMENT hello\nFONT x\n"));
    EXPECT_FALSE(loadBdfText("# only comments\n\n"));
    auto font = loadBdfText("COMMENT before\nSTARTFONT 2.1\n");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->comments, "");  // comments before STARTFONT are dropped
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"[line 3] Font header corrupted or missing fields."}));
}

TEST(LoadFont, BitsPerPixelFromSize) {
    struct Case {
        // Accepted depths are 1, 2 and 4. Values of 0 or less become 1, while 3 and everything
        // above 4 become 4. The depth is taken only when the line splits into exactly five fields,
        // the keyword included, which is why the line with a further number falls back to 1.
        const char* size;
        uint16_t bpp;
        const char* message;  // empty: none
    } cases[] = {
        {"SIZE 12 75 75", 1, ""},
        {"SIZE 12 75 75 1", 1, ""},
        {"SIZE 12 75 75 2", 2, ""},
        {"SIZE 12 75 75 4", 4, ""},
        {"SIZE 12 75 75 3", 4, "SIZE bits per pixel field adjusted to 4."},
        {"SIZE 12 75 75 8", 4, "SIZE bits per pixel field adjusted to 4."},
        {"SIZE 12 75 75 5", 4, "SIZE bits per pixel field adjusted to 4."},
        {"SIZE 12 75 75 0", 1, "SIZE bits per pixel field adjusted to 1."},
        {"SIZE 12 75 75 -2", 1, "SIZE bits per pixel field adjusted to 1."},
        {"SIZE 12 75 75 ", 1, ""},       // empty fifth field after a trailing blank
        {"SIZE 12 75 75 2 9", 1, ""},    // six fields: no depth field
        {"SIZE  12  75  75  2", 2, ""},  // runs of blanks separate like one
    };
    for (const auto& c : cases) {
        // No glyphs, so the depth only shows in the font and the messages.
        std::string text = "STARTFONT 2.1\nFONT f\n" + std::string(c.size) +
                           "\nFONTBOUNDINGBOX 1 1 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 1\n"
                           "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 0\nENDFONT\n";
        auto font = loadBdfText(text);
        ASSERT_TRUE(font) << c.size;
        EXPECT_EQ(font->bpp, c.bpp) << c.size;
        EXPECT_EQ(font->point_size, 12) << c.size;
        EXPECT_EQ(font->resolution_y, 75u) << c.size;
        // An empty string in the table means that no message is expected. The comparison is with
        // the complete text, so the line end that closes each message has to be added here.
        std::string expected = *c.message ? std::string(c.message) + "\n" : "";
        EXPECT_EQ(font->messages, expected) << c.size;
        EXPECT_EQ(font->modified, 0) << c.size;  // the adjustment does not mark the font
    }
}

TEST(LoadFont, GrayBitmapRows) {
    // Width 3 at 4 bits per pixel: two bytes per row, the low nibble of the
    // second byte lies past the width and stays 0.
    std::string text =
        "STARTFONT 2.1\nFONT g\nSIZE 10 72 72 4\nFONTBOUNDINGBOX 3 2 0 0\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR g\nENCODING 1\n"
        "SWIDTH 300 0\nDWIDTH 3 0\nBBX 3 2 0 0\nBITMAP\nF8FF\n1\nENDCHAR\nENDFONT\n";
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    ASSERT_EQ(font->glyphs_used(), 1u);
    const BdfGlyph& g = font->glyphs[0];
    // Three pixels of 4 bits need 12 bits, so a row takes 2 bytes or four digits. F8FF has just
    // four digits and is therefore not too wide, but its last nibble is cleared, giving F8 F0. The
    // row "1" fills only the first nibble and the rest stays 0, giving 10 00.
    ASSERT_EQ(g.bitmap, (std::vector<uint8_t>{0xF8, 0xF0, 0x10, 0x00}));
    EXPECT_EQ(bdfGetPixel(g.bitmap.data(), 2, 4, 1, 0), 8);
    EXPECT_EQ(bdfGetPixel(g.bitmap.data(), 2, 4, 0, 1), 1);
}

TEST(LoadFont, RowsOfEveryLengthAndDepth) {
    // Full-ink rows of every width up to 70 pixels at each depth: every
    // pixel inside the width is ink, every padding bit stays 0.
    for (int bpp : {1, 2, 4}) {
        for (int width = 1; width <= 70; ++width) {
            uint32_t row_bytes = bdfRowBytes(width, bpp);
            // Two digits for each byte, so the first row has exactly the digits that fit,
            // including those that fall on padding. The second row is the same text without its
            // last digit, which gives an odd number of digits.
            std::string row(2 * row_bytes, 'F');
            std::string text = "STARTFONT 2.1\nFONT f\nSIZE 10 72 72 " + std::to_string(bpp) +
                               "\nFONTBOUNDINGBOX " + std::to_string(width) +
                               " 2 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\n"
                               "ENDPROPERTIES\nCHARS 1\nSTARTCHAR g\nENCODING 1\nSWIDTH 0 0\n"
                               "DWIDTH 0 0\nBBX " +
                               std::to_string(width) + " 2 0 0\nBITMAP\n" + row + "\n" +
                               row.substr(0, row.size() - 1) + "\nENDCHAR\nENDFONT\n";
            BdfOptions options = bdfDefaultOptions();
            // The glyph has zero SWIDTH and DWIDTH, which do not matter here. With corrections off
            // the metrics stay as read, and the empty message text checked below speaks for the
            // row parsing alone.
            options.correct_metrics = 0;
            auto font = loadBdfText(text, &options);
            ASSERT_TRUE(font);
            ASSERT_EQ(font->messages, "") << bpp << " " << width;
            const BdfGlyph& g = font->glyphs.at(0);
            ASSERT_EQ(g.bitmap_size(), 2 * row_bytes);
            const int ink = (1 << bpp) - 1;
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, 0), ink)
                    << bpp << " " << width;
                // The second row lacks its last digit: the last nibble is 0.
                int expected = (x * bpp) / 4 == int(2 * row_bytes - 1) ? 0 : ink;
                // The missing digit has index 2 * row_bytes - 1, and pixel x lies in digit x * bpp
                // / 4. At 2 bits and width 3 a row is one byte, so the second row is just "F":
                // pixels 0 and 1 are in digit 0 and read 3, pixel 2 is in digit 1 and reads 0. At
                // 1 bit and width 4 the missing digit holds only padding, so all pixels are ink.
                ASSERT_EQ(bdfGetPixel(g.bitmap.data(), row_bytes, bpp, x, 1), expected)
                    << bpp << " " << width << " x " << x;
            }
            // Number of bits used in the last byte of a row, or 0 when it is full and has no
            // padding to check. Width 3 at 2 bits uses 6, so the mask 0xFF >> 6 = 0x03 picks the
            // two padding bits, which must be clear although the digit there was F.
            uint32_t used_bits = (width * bpp) % 8;
            if (used_bits) {
                ASSERT_EQ(g.bitmap[row_bytes - 1] & (0xFF >> used_bits), 0);
            }
        }
    }
}

TEST(LoadFont, ExtraColumnsAndRowsReportedOncePerGlyph) {
    // Width 9: two bytes per row; FF80 fits, FF8000 has extra columns.
    auto make = [](const std::string& rows, int height) {
        return "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 9 " + std::to_string(height) +
               " 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
               "STARTCHAR w\nENCODING 7\nSWIDTH 900 0\nDWIDTH 9 0\nBBX 9 " +
               std::to_string(height) + " 0 0\nBITMAP\n" + rows + "ENDCHAR\nENDFONT\n";
    };
    // Nine pixels use one bit of the second byte. The row FFFF has no more than four digits, so it
    // is not reported as too wide, but the seven bits past the width are cleared and FF 80
    // remains.
    auto clean = loadBdfText(make("FF80\nFF80\nFFFF\n", 3));
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->messages, "");
    // The padding bits of the last row are cleared.
    EXPECT_EQ(clean->glyphs[0].bitmap, (std::vector<uint8_t>{0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}));

    auto wide = loadBdfText(make("FF8000\nFF80AB\nFF8\n", 3));
    ASSERT_TRUE(wide);
    // Two of the three rows are too wide and still only one message appears. The third row, FF8,
    // has an odd number of digits; its last digit fills the high nibble, so it also becomes FF 80.
    EXPECT_EQ(messageLines(*wide), (std::vector<std::string>{"Glyph 7 extra columns removed."}));
    EXPECT_EQ(wide->modified, 1);
    EXPECT_EQ(wide->glyphs[0].bitmap, (std::vector<uint8_t>{0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80}));

    // A non-hex character after the row is not an extra column.
    auto trailing = loadBdfText(make("FF80 \nFF80x\n8\n", 3));
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->messages, "");
    EXPECT_EQ(trailing->glyphs[0].bitmap[4], 0x80);

    auto tall = loadBdfText(make("FF80\nFF80\nFF80\n0100\n0100\n", 3));
    ASSERT_TRUE(tall);
    EXPECT_EQ(messageLines(*tall), (std::vector<std::string>{"Glyph 7 extra rows removed."}));
    EXPECT_EQ(tall->modified, 1);
    // Three rows of 2 bytes: the two surplus rows did not enlarge the bitmap, and together they
    // gave a single message.
    EXPECT_EQ(tall->glyphs[0].bitmap_size(), 6);

    // Missing rows stay blank; bad hex digits read as 0.
    auto short_rows = loadBdfText(make("FZ80\n", 3));
    ASSERT_TRUE(short_rows);
    EXPECT_EQ(short_rows->messages, "");
    // In FZ80 the Z takes the place of a zero digit instead of ending the row, so the following 80
    // still lands in the second byte.
    EXPECT_EQ(short_rows->glyphs[0].bitmap, (std::vector<uint8_t>{0xF0, 0x80, 0, 0, 0, 0}));
}

TEST(LoadFont, GlyphKeywordsAfterBitmapAreRows) {
    // Only COMMENT, ENDFONT, ENDCHAR, STARTCHAR and ENCODING end the rows.
    std::string rows = "BBX 1 1 0 0\nDWIDTH 9 0\nSWIDTH 1 0\nBITMAP\nC3\nCOMMENT c\n";
    auto font = loadBdfText(fontWith(glyph("a", 65, rows), 1));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    const BdfGlyph& g = font->glyphs.at(0);
    EXPECT_EQ(g.swidth, 600);
    EXPECT_EQ(g.dwidth, 6);
    EXPECT_EQ(g.bbx.width, 8);
    // "BB", "D0" ("DW": W reads as 0), "S" and "I" read as 0, "BI" -> B0.
    EXPECT_EQ(g.bitmap, (std::vector<uint8_t>{0xBB, 0xD0, 0x00, 0xB0, 0xC3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(font->comments, "c\n");
}

TEST(LoadFont, DuplicateEncodings) {
    std::string text = fontWith(glyph("first", 65) + glyph("second", 65) + glyph("third", -1), 3);
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    // The first glyph with a code keeps it, and a later one moves to the unencoded list. The glyph
    // with code -1 goes there directly and needs no message, since -1 is the regular way to mark
    // it.
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"Duplicate encoding 65 (second) changed to unencoded."}));
    EXPECT_EQ(font->modified, 1);
    ASSERT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->glyphs[0].name, "first");
    ASSERT_EQ(font->unencoded_used(), 2u);
    EXPECT_EQ(font->unencoded[0].name, "second");
    // An unencoded glyph gets its position in the unencoded list as its encoding, so the old value
    // 65 is gone: second has 0 and third has 1.
    EXPECT_EQ(font->unencoded[0].encoding, 0);
    EXPECT_EQ(font->unencoded[1].name, "third");
    EXPECT_EQ(font->unencoded[1].encoding, 1);

    BdfOptions options = bdfDefaultOptions();
    options.keep_unencoded = 0;
    auto dropped = loadBdfText(text, &options);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(messageLines(*dropped),
              (std::vector<std::string>{"Duplicate encoding 65 (second) changed to unencoded.",
                                        "Incorrect glyph count: 3 indicated but 1 found."}));
    EXPECT_EQ(dropped->glyphs_used(), 1u);
    EXPECT_EQ(dropped->unencoded_used(), 0u);
}

TEST(LoadFont, EncodingsOutsideTheCodeRangeBecomeUnencoded) {
    // The code 1114112 is 0x110000, one past the last Unicode code point. Of the negative codes,
    // -7 gets a message here, unlike -1. The second glyph at 65535 shows that a neighbour with a
    // valid code is not affected.
    struct Case {
        long code;
        const char* message;
    } cases[] = {
        {1114112, "Encoding 1114112 (g) out of range changed to unencoded."},
        {2147483647, "Encoding 2147483647 (g) out of range changed to unencoded."},
        {-7, "Encoding -7 (g) out of range changed to unencoded."},
    };
    for (const auto& c : cases) {
        auto font = loadBdfText(fontWith(glyph("g", c.code) + glyph("h", 65535), 2));
        ASSERT_TRUE(font);
        EXPECT_EQ(messageLines(*font), (std::vector<std::string>{c.message})) << c.code;
        EXPECT_EQ(font->modified, 1);
        ASSERT_EQ(font->unencoded_used(), 1u);
        EXPECT_EQ(font->unencoded[0].name, "g");
        ASSERT_EQ(font->glyphs_used(), 1u);
        EXPECT_EQ(font->glyphs[0].encoding, 65535);
    }
}

TEST(LoadFont, MissingFontAscentAndDescentAreAdded) {
    std::string text =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\nSTARTPROPERTIES 0\n"
        "ENDPROPERTIES\nCHARS 0\nENDFONT\n";
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(
        messageLines(*font),
        (std::vector<std::string>{"FONT_ASCENT property missing.  Added \"FONT_ASCENT 8\".",
                                  "FONT_DESCENT property missing.  Added \"FONT_DESCENT 2\"."}));
    EXPECT_EQ(font->modified, 1);
    // The added values come from the font box: 10 - 2 = 8 above the baseline and 2 below it. They
    // appear both as properties and as the font's logical metrics, and the index maps each name to
    // its position in props.
    EXPECT_EQ(font->logical_ascent, 8);
    EXPECT_EQ(font->logical_descent, 2);
    ASSERT_EQ(font->props_used(), 2u);
    EXPECT_EQ(font->props[0].name, "FONT_ASCENT");
    EXPECT_EQ(font->props[0].format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(font->props[0].is_standard, 1);
    EXPECT_EQ(font->props[0].value.int32, 8);
    EXPECT_EQ(font->property_index.at("FONT_DESCENT"), 1u);
}

TEST(LoadFont, WithoutPropertyBlockReadingStopsAtChars) {
    std::string text =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 0\n"
        "ENDFONT\n";
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"[line 6] Font header corrupted or missing fields."}));
}

// Each malformed file, the messages it gives (in order) and whether the
// font comes back marked modified.
TEST(LoadFont, RepairAndStopMessages) {
    const std::string head =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\n";  // 8 lines
    // The five lines that complete a glyph after its ENCODING line, without any bitmap rows. Its
    // metrics agree with head, so a case using it gets messages only for the fault it is about.
    const std::string body = "SWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nENDCHAR\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> messages;
        // Not every message sets this flag. Skipping an unknown keyword, a wrong glyph count and
        // changed metrics set it; stopping on a missing line does not do so by itself, nor does
        // filling in a missing SWIDTH. That is why the case with BBX before ENCODING announces 0
        // glyphs and stays at 0, while the similar SWIDTH case announces 1 and becomes 1.
        int modified;
    } cases[] = {
        {"size before font",
         "STARTFONT 2.1\nSIZE 10 72 72\n",
         {"[line 2] Missing \"FONT\" line.", "[line 3] Font header corrupted or missing fields."},
         0},
        {"box before size",
         "STARTFONT 2.1\nFONT f\nFONTBOUNDINGBOX 8 10 0 -2\n",
         {"[line 3] Missing \"SIZE\" line.", "[line 4] Font header corrupted or missing fields."},
         0},
        {"unknown header line",
         "STARTFONT 2.1\nFONT f\nBOGUS 1\nCHARS 1\n",
         {"[line 3] Unknown keyword \"BOGUS\" skipped.",
          "[line 5] Font header corrupted or missing fields."},
         1},
        {"glyph line before chars",
         head + "STARTCHAR a\n",
         {"[line 9] Missing \"CHARS\" line.", "[line 10] Font header corrupted or missing fields."},
         0},
        {"encoding outside a glyph",
         head + "CHARS 1\nENCODING 3\n",
         {"[line 10] Missing \"STARTCHAR\" line.",
          "Incorrect glyph count: 1 indicated but 0 found.",
          "[line 11] Font glyphs corrupted or missing fields."},
         1},
        {"swidth before encoding",
         head + "CHARS 1\nSTARTCHAR a\nSWIDTH 600 0\n",
         {"[line 11] Missing \"ENCODING\" line.", "Incorrect glyph count: 1 indicated but 0 found.",
          "[line 12] Font glyphs corrupted or missing fields."},
         1},
        {"bbx before encoding",
         head + "CHARS 0\nSTARTCHAR a\nBBX 1 1 0 0\n",
         {"[line 11] Missing \"ENCODING\" line.",
          "[line 12] Font glyphs corrupted or missing fields."},
         0},
        {"bitmap before bbx",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nBITMAP\n",
         {"[line 12] Missing \"BBX\" line.", "[line 13] Font glyphs corrupted or missing fields."},
         0},
        {"unknown glyph line",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nWHAT 1\n",
         {"[line 12] Unknown keyword \"WHAT\" skipped.",
          "[line 13] Font glyphs corrupted or missing fields."},
         1},
        {"no endfont",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\n" + body,
         {"[line 17] Font glyphs corrupted or missing fields."},
         0},
        {"missing swidth",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nDWIDTH 6 0\nBBX 8 10 0 -2\n"
                "BITMAP\nENDCHAR\nENDFONT\n",
         {"SWIDTH field missing at line 12.  Set automatically."},
         0},
        {"missing dwidth and swidth",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nBBX 6 10 0 -2\n"
                "BITMAP\nENDCHAR\nENDFONT\n",
         {"DWIDTH field missing at line 12.  Set to glyph width.",
          "Font width != actual width.  Old: 8 New: 6.",
          "Glyph scalable width (SWIDTH) adjustments made."},
         1},
        {"wrong glyph count",
         head + "CHARS 3\nSTARTCHAR a\nENCODING 1\n" + body + "ENDFONT\n",
         {"Incorrect glyph count: 3 indicated but 1 found."},
         1},
        {"zero swidth",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nSWIDTH 0 0\nDWIDTH 6 0\n"
                "BBX 8 10 0 -2\nBITMAP\nENDCHAR\nENDFONT\n",
         {"Glyph scalable width (SWIDTH) adjustments made."},
         1},
        // The scalable width of the design: the advance is a rounded pixel
        // value of it, and never gives it back exactly.
        {"swidth that the advance does not give",
         head + "CHARS 1\nSTARTCHAR a\nENCODING 1\nSWIDTH 1 0\nDWIDTH 6 0\n"
                "BBX 8 10 0 -2\nBITMAP\nENDCHAR\nENDFONT\n",
         {},
         0},
        {"font box corrections",
         "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 20 30 4 -9\nSTARTPROPERTIES 2\n"
         "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 2\n"
         "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 5 7 -1 -2\nBITMAP\nENDCHAR\n"
         "STARTCHAR b\nENCODING 2\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 9 1 0\nBITMAP\nENDCHAR\n"
         "ENDFONT\n",
         {"Font width != actual width.  Old: 20 New: 8.",
          "Font left bearing != actual left bearing.  Old: 4 New: -1.",
          "Font ascent != actual ascent.  Old: 21 New: 9.",
          "Font descent != actual descent.  Old: 9 New: 2.",
          "Font height != actual height. Old: 30 New: 11."},
         1},
        {"more glyphs than announced",
         "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\n"
         "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n"
         "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 8 0 -2\n"
         "BITMAP\nENDCHAR\nSTARTCHAR b\nENCODING 2\nSWIDTH 600 0\nDWIDTH 6 0\n"
         "BBX 8 1 0 7\nBITMAP\nENDCHAR\nENDFONT\n",
         {"Incorrect glyph count: 1 indicated but 2 found."},
         1},
    };
    for (const auto& c : cases) {
        auto font = loadBdfText(c.text);
        ASSERT_TRUE(font) << c.name;
        // Compares the complete list, so an additional message or a different order fails as well.
        // In the case with more glyphs than announced, the two boxes together span ascent 8 and
        // descent 2, just like the font box, which leaves the count as the only complaint.
        EXPECT_EQ(messageLines(*font), c.messages) << c.name;
        EXPECT_EQ(font->modified, c.modified) << c.name;
    }
}

TEST(LoadFont, FontBoxCorrectionsFollowTheGlyphs) {
    std::string text =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 20 30 4 -9\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 5 7 -1 -2\nBITMAP\nENDCHAR\n"
        "STARTCHAR b\nENCODING 2\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 9 1 0\nBITMAP\nENDCHAR\n"
        "ENDFONT\n";
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    // The new box is the union of the glyph boxes. Horizontally, a covers -1 to 4 and b covers 1
    // to 7, so the left edge is -1 and the width 8. Vertically, the ascents are 5 and 9 and the
    // descents 2 and 0, so the height is 9 + 2 = 11 with a y offset of -2.
    EXPECT_EQ(font->bbx, (BdfBBX{8, 11, -1, -2, 9, 2}));

    BdfOptions options = bdfDefaultOptions();
    options.correct_metrics = 0;
    auto kept = loadBdfText(text, &options);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->messages, "");
    EXPECT_EQ(kept->bbx, (BdfBBX{20, 30, 4, -9, 21, 9}));
}

TEST(LoadFont, GlyphWithoutBitmapLinesAndBlankRows) {
    auto font =
        loadBdfText(fontWith("STARTCHAR e\nENCODING 5\nSWIDTH 600 0\nDWIDTH 6 0\n"
                             "BBX 8 10 0 -2\nBITMAP\nENDCHAR\n",
                             1));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    ASSERT_EQ(font->glyphs_used(), 1u);
    // The bitmap is sized from BBX, one byte for each of the ten rows, and is filled with zeros
    // even when ENDCHAR follows BITMAP at once.
    EXPECT_EQ(font->glyphs[0].bitmap, std::vector<uint8_t>(10, 0));
}

TEST(LoadFont, NamesCollapseBlanks) {
    std::string text = fontWith(
        "STARTCHAR  two   words \nENCODING 5\nSWIDTH 600 0\nDWIDTH 6 0\n"
        "BBX 8 10 0 -2\nBITMAP\nENDCHAR\nSTARTCHAR\nENCODING 6\n"
        "SWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nENDCHAR\n",
        2);
    size_t at = text.find("FONT -Test");
    // fontWith has a fixed FONT line, so the extra blanks are put in afterwards. The tab and the
    // runs of spaces must each become one space, and the blanks right after the keyword must not
    // become part of the name.
    text.replace(at, std::string("FONT -Test").size(), "FONT  a\t b   -Test");
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name, "a b -Test-Face-Medium-R-Normal--10-100-72-72-P-60-ISO10646-1");
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].name, "two words");
    EXPECT_EQ(font->glyphs[1].name, "");  // a glyph without a name
}

// ---------------------------------------------------------------------------
// Faults mended beyond the format's rules

TEST(LoadFont, OversizedBitmapIsRefused) {
    // 4 bits per pixel, 300 x 500: 150 bytes x 500 rows = 75000 bytes.
    std::string big =
        "STARTCHAR huge\nENCODING 70\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 300 500 0 0\n"
        "BITMAP\nFFFF\nFFFF\nSWIDTH 1 0\nENDCHAR\n";
    auto font = loadBdfText(fontWith(big + glyph("after", 71), 2, "", "SIZE 10 72 72 4"));
    ASSERT_TRUE(font);
    // The messages contain no font box correction, although the refused box of 300 by 500 is far
    // larger than the font box. The removed glyph thus counts neither for the box nor for the
    // number of glyphs found.
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{
                  "Glyph 70 (huge) too large (BBX width 300, height 500): a bitmap holds at most "
                  "65535 bytes.  Glyph removed.",
                  "Incorrect glyph count: 2 indicated but 1 found."}));
    EXPECT_EQ(font->modified, 1);
    ASSERT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->glyphs[0].name, "after");

    // The largest bitmap that fits is kept: 65535 bytes in one row.
    std::string widest =
        "STARTCHAR wide\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 65535 1 0 0\n"
        "BITMAP\n" +
        std::string(2 * 8192, 'F') + "\nENDCHAR\n";
    auto wide = loadBdfText(fontWith(widest, 1));
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->glyphs_used(), 1u);
    EXPECT_EQ(wide->glyphs[0].bitmap_size(), 8192);
    // At one bit per pixel, 65535 pixels need 8192 bytes: 8191 full ones hold 65528 pixels and the
    // last byte holds the other 7. Its lowest bit is padding and is cleared, so FF becomes FE.
    EXPECT_EQ(wide->glyphs[0].bitmap[8191], 0xFE);
}

TEST(LoadFont, MissingEndcharEndsTheGlyph) {
    std::string open =
        "STARTCHAR open\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 2 0 0\n"
        "BITMAP\nFF\n";
    auto font = loadBdfText(fontWith(open + glyph("next", 2, "81\n"), 2));
    ASSERT_TRUE(font);
    EXPECT_EQ(
        messageLines(*font),
        (std::vector<std::string>{"[line 17] Glyph 1 (open) has no ENDCHAR line; ended here."}));
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].bitmap, (std::vector<uint8_t>{0xFF, 0x00}));
    ASSERT_EQ(font->glyphs[1].bitmap_size(), 10);
    EXPECT_EQ(font->glyphs[1].bitmap[0], 0x81);

    // A second ENCODING line ends the glyph too; without a STARTCHAR the
    // reading then stops.
    auto twice = loadBdfText(fontWith(open + "ENCODING 9\n00\nENDCHAR\n", 1));
    ASSERT_TRUE(twice);
    EXPECT_EQ(messageLines(*twice),
              (std::vector<std::string>{"[line 17] Glyph 1 (open) has no ENDCHAR line; ended here.",
                                        "[line 17] Missing \"STARTCHAR\" line.",
                                        "Font ascent != actual ascent.  Old: 8 New: 2.",
                                        "Font descent != actual descent.  Old: 2 New: 0.",
                                        "Font height != actual height. Old: 10 New: 2.",
                                        "[line 18] Font glyphs corrupted or missing fields."}));
    ASSERT_EQ(twice->glyphs_used(), 1u);
    EXPECT_EQ(twice->glyphs[0].bitmap, (std::vector<uint8_t>{0xFF, 0x00}));
}

TEST(LoadFont, GlyphsAfterEndfontKeepTheOrder) {
    // Two glyphs are announced, one before and one after ENDFONT. The later one has the lower
    // code, so sorting once at ENDFONT would not be enough to give the order expected below.
    std::string text = fontWith(glyph("b", 66), 2) + glyph("a", 65);
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->glyphs[0].encoding, 65);
    EXPECT_EQ(font->glyphs[1].encoding, 66);
}

TEST(LoadFont, UnclosedPropertyBlockEndsAtChars) {
    std::string text = fontWith(glyph("a", 65), 1);
    text.erase(text.find("ENDPROPERTIES\n"), std::string("ENDPROPERTIES\n").size());
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"[line 8] Missing \"ENDPROPERTIES\" line."}));
    EXPECT_EQ(font->modified, 1);
    EXPECT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->props_used(), 2u);
    EXPECT_EQ(bdfGetProperty("STARTCHAR"), nullptr);  // glyph lines made no definitions
}

// ---------------------------------------------------------------------------
// Properties, spacing, comments

TEST(LoadFont, PropertyValuesFromText) {
    // These lines cover the value rules: only the outer quotes of a string are removed, blanks
    // after the closing quote are ignored, a name without a value gives an empty string, a number
    // ends at the first character that does not belong to it, and hexadecimal is accepted, so 0x4B
    // gives 75.
    std::string props =
        "COPYRIGHT \"Quoted \"inner\" text\"  \t\n"
        "FAMILY_NAME plain words\n"
        "ADD_STYLE_NAME \"\"\n"
        "WEIGHT_NAME\n"
        "PIXEL_SIZE -12 junk\n"
        "RESOLUTION_X 0x4B\n"
        "DEFAULT_CHAR 65\n"
        "QUORVIN_TEST_USER_PROP some value\n"
        "_XFREE86_GLYPH_RANGES 0_127\n"
        "\t# indented, and ignored as the written line would be\n"
        "PIXEL_SIZE 13\n"
        "COMMENT in properties\n"
        "COMMENT in properties\n";
    auto font = loadBdfText(fontWith("", 0, props));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");
    // Looks a property up by name through the index. Both calls to at throw when the entry is
    // missing, so an absent property fails the test instead of returning something arbitrary.
    auto prop = [&](const char* name) -> const BdfProperty& {
        return font->props.at(font->property_index.at(name));
    };
    EXPECT_EQ(prop("COPYRIGHT").value.atom, "Quoted \"inner\" text");
    EXPECT_EQ(prop("FAMILY_NAME").value.atom, "plain words");
    EXPECT_EQ(prop("ADD_STYLE_NAME").value.atom, "");
    EXPECT_EQ(prop("WEIGHT_NAME").value.atom, "");
    EXPECT_EQ(prop("PIXEL_SIZE").format, BDF_PROPERTY_INTEGER);
    EXPECT_EQ(prop("PIXEL_SIZE").value.int32, 13);  // the later line replaced the value
    EXPECT_EQ(prop("RESOLUTION_X").value.card32, 75u);
    EXPECT_EQ(font->default_code, 65);
    // The glyph range property is dropped on reading: it appears in no index entry, and its
    // absence causes no message either.
    EXPECT_EQ(font->property_index.count("_XFREE86_GLYPH_RANGES"), 0u);
    EXPECT_EQ(font->property_index.count("#"), 0u);
    EXPECT_EQ(bdfGetProperty("#"), nullptr);

    const BdfProperty& user = prop("QUORVIN_TEST_USER_PROP");
    EXPECT_EQ(user.value.atom, "some value");
    EXPECT_EQ(user.format, BDF_PROPERTY_ATOM);
    EXPECT_EQ(user.is_standard, 0);
    // This lookup takes no font, so the definition made while reading lives outside the font
    // object and is visible to other tests in the same process. A name used nowhere else keeps the
    // result independent of them.
    const BdfProperty* definition = bdfGetProperty("QUORVIN_TEST_USER_PROP");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->format, BDF_PROPERTY_ATOM);
    EXPECT_EQ(definition->is_standard, 0);

    // COMMENT properties repeat, in file order, and stay out of the index.
    EXPECT_EQ(font->property_index.count("COMMENT"), 0u);
    int comments = 0;
    for (const auto& p : font->props)
        if (p.name == "COMMENT") {
            ++comments;
            EXPECT_EQ(p.value.atom, "in properties");
        }
    EXPECT_EQ(comments, 2);
    // File order: the first property is FONT_ASCENT, the last a comment.
    EXPECT_EQ(font->props.front().name, "FONT_ASCENT");
    EXPECT_EQ(font->props.back().name, "COMMENT");
}

TEST(LoadFont, SpacingFromNameAndProperty) {
    struct Case {
        const char* name;
        const char* spacing_prop;  // empty: none
        // The spacing is decided in three steps: a SPACING property comes before the letter in the
        // font name, and the option is used when neither gives a known letter. Case does not
        // matter. The letter x and an empty property both lead back to the option, and each row
        // picks an option that makes the source of the result visible.
        int32_t option;
        int32_t expected;
    } cases[] = {
        {"-a-b-c-d-e--10-100-72-72-m-60-ISO10646-1", "", BDF_SPACING_PROPORTIONAL,
         BDF_SPACING_MONOWIDTH},
        {"-a-b-c-d-e--10-100-72-72-m-60-ISO10646-1", "SPACING \"C\"\n", BDF_SPACING_PROPORTIONAL,
         BDF_SPACING_CHARCELL},
        {"-a-b-c-d-e--10-100-72-72-C-60-ISO10646-1", "", BDF_SPACING_PROPORTIONAL,
         BDF_SPACING_CHARCELL},
        {"-a-b-c-d-e--10-100-72-72-p-60-ISO10646-1", "", BDF_SPACING_CHARCELL,
         BDF_SPACING_PROPORTIONAL},
        {"-a-b-c-d-e--10-100-72-72-x-60-ISO10646-1", "", BDF_SPACING_MONOWIDTH,
         BDF_SPACING_MONOWIDTH},
        {"not-an-xlfd", "", BDF_SPACING_CHARCELL, BDF_SPACING_CHARCELL},
        {"not-an-xlfd", "SPACING \"m\"\n", BDF_SPACING_PROPORTIONAL, BDF_SPACING_MONOWIDTH},
        {"not-an-xlfd", "SPACING \"\"\n", BDF_SPACING_MONOWIDTH, BDF_SPACING_MONOWIDTH},
    };
    for (const auto& c : cases) {
        std::string text = "STARTFONT 2.1\nFONT " + std::string(c.name) +
                           "\nSIZE 10 72 72\nFONTBOUNDINGBOX 7 10 1 -2\nSTARTPROPERTIES 3\n" +
                           c.spacing_prop +
                           "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 0\nENDFONT\n";
        BdfOptions options = bdfDefaultOptions();
        options.font_spacing = c.option;
        auto font = loadBdfText(text, &options);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->spacing, c.expected) << c.name << " " << c.spacing_prop;
        // Non-proportional fonts take the font box width as common width.
        EXPECT_EQ(font->monowidth, c.expected == BDF_SPACING_PROPORTIONAL ? 0 : 7);
    }
}

TEST(LoadFont, CommentsAndKeepComments) {
    std::string text =
        "COMMENT dropped before STARTFONT\n"
        "STARTFONT 2.1\n"
        "COMMENT header one\n"
        "COMMENT\n"
        "FONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\n"
        "COMMENT header two\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
        "COMMENT a property\n"
        "ENDPROPERTIES\n"
        "COMMENT after properties\n"
        "CHARS 1\n"
        "STARTCHAR a\nENCODING 1\nCOMMENT inside a glyph\nSWIDTH 600 0\n"
        "DWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nCOMMENT between rows\nENDCHAR\n"
        "ENDFONT\n";
    auto kept = loadBdfText(text);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->messages, "");
    // Comments from all sections after STARTFONT are joined in file order, one line end each. The
    // COMMENT line without text keeps its place as an empty line, and the one from the property
    // block is absent because it is stored as a property.
    EXPECT_EQ(kept->comments,
              "header one\n\nheader two\nafter properties\ninside a glyph\nbetween rows\n");
    EXPECT_EQ(kept->comments_len(), kept->comments.size());

    BdfOptions options = bdfDefaultOptions();
    options.keep_comments = 0;
    auto dropped = loadBdfText(text, &options);
    ASSERT_TRUE(dropped);
    // Also the comments of the glyph section go.
    EXPECT_EQ(dropped->comments, "");
    // The property-block comment is a property either way.
    EXPECT_EQ(dropped->props_used(), 3u);
    EXPECT_EQ(dropped->props[2].value.atom, "a property");
}

TEST(LoadFont, UnencodedGlyphsWithKeepUnencodedOff) {
    std::string text = fontWith(glyph("u1", -1) + glyph("a", 65) + glyph("u2", -1), 3);
    BdfOptions options = bdfDefaultOptions();
    options.keep_unencoded = 0;
    auto font = loadBdfText(text, &options);
    ASSERT_TRUE(font);
    // Leaving out the two glyphs with code -1 gives no message of its own. It shows only in the
    // count, where 1 of 3 announced glyphs was found.
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"Incorrect glyph count: 3 indicated but 1 found."}));
    EXPECT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->unencoded_used(), 0u);

    auto all = loadBdfText(text);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->messages, "");
    EXPECT_EQ(all->unencoded_used(), 2u);
    EXPECT_EQ(all->unencoded[1].name, "u2");
}

// Corrections give a glyph whose SWIDTH is 0 one from its advance; every
// other SWIDTH is kept as read.
TEST(LoadFont, SwidthCorrectionMarksGlyphs) {
    // Four glyphs for the rule: a and the unencoded u have an advance but no SWIDTH and get 72000
    // * 6 / (10 * 72) = 600, c has a SWIDTH that disagrees with its advance and keeps it, and d
    // has no advance to derive one from.
    std::string wrong =
        "STARTCHAR a\nENCODING 65\nSWIDTH 0 0\nDWIDTH 6 0\nBBX 8 10 0 -2\n"
        "BITMAP\nENDCHAR\nSTARTCHAR u\nENCODING -1\nSWIDTH 0 0\nDWIDTH 6 0\n"
        "BBX 8 10 0 -2\nBITMAP\nENDCHAR\nSTARTCHAR c\nENCODING 67\nSWIDTH 999 0\n"
        "DWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nENDCHAR\n"
        "STARTCHAR d\nENCODING 68\nSWIDTH 0 0\nDWIDTH 0 0\nBBX 8 10 0 -2\nBITMAP\nENDCHAR\n";
    auto font = loadBdfText(fontWith(wrong + glyph("b", 66), 5));
    ASSERT_TRUE(font);
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"Glyph scalable width (SWIDTH) adjustments made."}));
    EXPECT_EQ(font->modified, 1);
    // After sorting, the codes 65, 66, 67 and 68 are at indexes 0 to 3, with the added glyph b at
    // index 1. In the second load below b is absent, so code 67 is at index 1 there.
    ASSERT_EQ(font->glyphs_used(), 4u);
    EXPECT_EQ(font->glyphs[0].swidth, 600);
    EXPECT_EQ(font->glyphs[2].swidth, 999);
    EXPECT_EQ(font->glyphs[3].swidth, 0) << "no advance, no width";
    EXPECT_EQ(font->unencoded[0].swidth, 600);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 65, false));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 66, false));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 67, false));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 68, false));
    // With true as the last argument the number means a position in the unencoded list, so this
    // asks about the glyph u and not about code 0.
    EXPECT_TRUE(bdfGlyphModified(font.get(), 0, true));

    BdfOptions options = bdfDefaultOptions();
    options.correct_metrics = 0;
    auto kept = loadBdfText(fontWith(wrong, 4), &options);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->messages, "");
    EXPECT_EQ(kept->glyphs[0].swidth, 0);
    EXPECT_EQ(kept->glyphs[1].swidth, 999);
}

TEST(LoadFont, RepairsSurviveSavingAndReadingAgain) {
    // A damaged font: no FONT_ASCENT/FONT_DESCENT, a wrong font box, a
    // missing (0) SWIDTH, extra columns and rows, a duplicate code.
    std::string text =
        "STARTFONT 2.1\nFONT -Test-Face-Medium-R-Normal--10-100-72-72-P-60-ISO10646-1\n"
        "SIZE 10 72 72\nFONTBOUNDINGBOX 20 30 4 -9\nSTARTPROPERTIES 1\nFOUNDRY \"Test\"\n"
        "ENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR a\nENCODING 65\nSWIDTH 0 0\nDWIDTH 6 0\nBBX 5 3 0 -1\nBITMAP\nF8FF\n88\nF8\n"
        "00\nENDCHAR\n"
        "STARTCHAR b\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 4 2 1 0\nBITMAP\n90\n60\n"
        "ENDCHAR\nENDFONT\n";
    auto first = loadBdfText(text);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->modified, 1);
    // The eleven messages are five for the font box (width, left bearing, ascent, descent,
    // height), two for the added properties, one each for extra columns, extra rows and the
    // duplicate code, and one for the SWIDTH adjustment.
    EXPECT_EQ(messageLines(*first).size(), 11u) << first->messages;

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(bdfSaveFont(file, first.get(), nullptr, nullptr, nullptr).ok());
    // The same stream is written and then read, so it has to go back to the start in between;
    // rewinding also makes the change from writing to reading valid for the C library. The test
    // opened the file and closes it itself after loading.
    std::rewind(file);
    auto second = bdfLoadFont(file, nullptr, nullptr, nullptr).take();
    std::fclose(file);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->messages, "");
    // The central point of the test: the saved file contains the repaired values, so reading it
    // again finds nothing to mend. A repair that was made in memory but not written out would show
    // up here as a message.
    EXPECT_EQ(second->modified, 0);
    EXPECT_EQ(second->bbx, first->bbx);
    ASSERT_EQ(second->glyphs_used(), 1u);
    ASSERT_EQ(second->unencoded_used(), 1u);
    for (const auto* pair : {&second->glyphs[0], &second->unencoded[0]}) {
        // The two pointers in the loop stand for the encoded and the unencoded glyph of the second
        // font. Comparing the address tells which one this is, and so which glyph of the first
        // font is its counterpart.
        const BdfGlyph& before = pair == &second->glyphs[0] ? first->glyphs[0]
                                                            : first->unencoded[0];
        EXPECT_EQ(pair->name, before.name);
        EXPECT_EQ(pair->swidth, before.swidth);
        EXPECT_EQ(pair->dwidth, before.dwidth);
        EXPECT_EQ(pair->bbx, before.bbx);
        EXPECT_EQ(pair->bitmap, before.bitmap);
    }
    EXPECT_EQ(second->logical_ascent, first->logical_ascent);
    EXPECT_EQ(second->logical_descent, first->logical_descent);
}

// ---------------------------------------------------------------------------
// Progress and error callbacks

namespace {
struct Recorded {
    std::vector<BdfCallbackRecord> records;
};
// Stores a copy of each record rather than the pointer, so that the whole sequence can be examined
// once loading has returned.
void record(BdfCallbackRecord* r, void* data) {
    static_cast<Recorded*>(data)->records.push_back(*r);
}
}  // namespace

TEST(LoadFont, ProgressCallbacks) {
    Recorded rec;
    auto font = loadBdfText(fontWith(glyph("a", 1) + glyph("b", 2), 2), nullptr, record, &rec);
    ASSERT_TRUE(font);
    // One record at the start, one for each of the two glyphs and one at the end. The final one is
    // again BDF_LOADING, so a caller recognises completion by current having reached maximum.
    ASSERT_EQ(rec.records.size(), 4u);
    EXPECT_EQ(rec.records[0].reason, BDF_LOAD_START);
    EXPECT_EQ(rec.records[0].current, 0);
    EXPECT_EQ(rec.records[0].maximum, 2);
    EXPECT_EQ(rec.records[1].reason, BDF_LOADING);
    EXPECT_EQ(rec.records[1].current, 1);
    EXPECT_EQ(rec.records[2].current, 2);
    EXPECT_EQ(rec.records[3].reason, BDF_LOADING);
    EXPECT_EQ(rec.records[3].current, rec.records[3].maximum);

    // More glyphs than announced: the slots grow by 64.
    Recorded more;
    auto grown = loadBdfText(fontWith(glyph("a", 1) + glyph("b", 2), 1), nullptr, record, &more);
    ASSERT_TRUE(grown);
    // One glyph was announced, so the second one makes the slots grow to 1 + 64 = 65, and the
    // progress maximum follows. A caller showing progress has to expect the maximum to change
    // during a load.
    EXPECT_EQ(more.records[2].maximum, 65);
}

TEST(LoadFont, ErrorCallbackReplacesTheCorruptionMessage) {
    Recorded rec;
    std::string text = "STARTFONT 2.1\nFONT f\nCHARS 1\n";
    auto font = loadBdfText(text, nullptr, record, &rec);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->messages, "");  // a stop reported by callback adds no message
    // The stop happens at CHARS, before the glyph section begins, so there is no BDF_LOAD_START
    // and the error is the only record. Its line number, 4, again is one past the last line read.
    ASSERT_EQ(rec.records.size(), 1u);
    EXPECT_EQ(rec.records[0].reason, BDF_ERROR);
    EXPECT_EQ(rec.records[0].error_line, 4);

    // Ending before ENDFONT gives both the message and the error.
    Recorded early;
    // The first 150 bytes end two letters into the FONT_DESCENT line, so the input stops inside
    // the property block and no line of the file is rejected before that.
    auto truncated = loadBdfText(fontWith(glyph("a", 1), 1).substr(0, 150), nullptr, record,
                                 &early);
    ASSERT_TRUE(truncated);
    EXPECT_NE(truncated->messages.find("corrupted or missing fields."), std::string::npos);
    ASSERT_FALSE(early.records.empty());
    EXPECT_EQ(early.records.back().reason, BDF_ERROR);
}

TEST(LoadFont, Bdf22KeywordsAreSkippedAndTheGlyphsKept) {
    // METRICSSET and the vertical metrics of BDF 2.2, in the header and in
    // the glyphs: each unknown keyword is reported once, the font is whole,
    // and DWIDTH1 is not taken for DWIDTH.
    std::string vertical =
        "SWIDTH 600 0\nDWIDTH 6 0\nSWIDTH1 1000 0\nDWIDTH1 0 12\n"
        "VVECTOR 4 10\nBBX 8 10 0 -2\nBITMAP\n";
    // Each glyph contributes three unknown lines, nine in all, and the header adds four, which
    // makes the 13 of the closing message. SWIDTH1, DWIDTH1 and VVECTOR were already reported from
    // the header, so the glyph section adds no messages for them.
    std::string glyphs;
    for (int code : {65, 66, 67})
        glyphs += "STARTCHAR g\nENCODING " + std::to_string(code) + "\n" + vertical + "ENDCHAR\n";
    std::string text = fontWith(glyphs, 3);
    text.replace(text.find("STARTPROPERTIES"), 0,
                 "METRICSSET 2\nSWIDTH1 1000 0\nDWIDTH1 0 12\nVVECTOR 4 10\n");
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    EXPECT_EQ(font->glyphs_used(), 3u);
    // DWIDTH1 comes after DWIDTH and carries 0 12, so matching keywords by their beginning alone
    // would overwrite the advance of 6 with 0.
    for (const auto& g : font->glyphs) EXPECT_EQ(g.dwidth, 6) << g.encoding;
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{"[line 5] Unknown keyword \"METRICSSET\" skipped.",
                                        "[line 6] Unknown keyword \"SWIDTH1\" skipped.",
                                        "[line 7] Unknown keyword \"DWIDTH1\" skipped.",
                                        "[line 8] Unknown keyword \"VVECTOR\" skipped.",
                                        "13 lines with unknown keywords skipped in all."}));
    EXPECT_EQ(font->modified, 1);
}

TEST(LoadFont, FontsWhoseReadingStoppedEarlyArePartial) {
    const std::string whole = fontWith(glyph("a", 65) + glyph("b", 66), 2);
    struct Case {
        // What counts is whether ENDFONT was reached: a missing last line end or junk after
        // ENDFONT does not make the font partial. The read error is placed exactly between two
        // glyphs, where every line so far is complete, so it can only be noticed through the
        // missing end.
        const char* name;
        std::string text;
        long fail_at;  // simulated read error at this byte, or -1
        bool partial;
    } cases[] = {
        {"whole", whole, -1, false},
        {"whole, without the last line end", whole.substr(0, whole.size() - 1), -1, false},
        {"lines after ENDFONT", whole + "junk after the end\n", -1, false},
        {"cut inside a glyph", whole.substr(0, whole.find("STARTCHAR b") + 20), -1, true},
        {"cut in the header", whole.substr(0, whole.find("STARTPROPERTIES")), -1, true},
        {"no ENDFONT", whole.substr(0, whole.find("ENDFONT")), -1, true},
        {"read error", whole, static_cast<long>(whole.find("STARTCHAR b")), true},
        {"stopped: glyph before CHARS",
         fontWith(glyph("a", 65), 1).replace(fontWith(glyph("a", 65), 1).find("CHARS 1\n"), 8, ""),
         -1, true},
    };
    for (const auto& c : cases) {
        ChunkedSource source(c.text, 4096, c.fail_at);
        auto font = bdfLoadFont(source, nullptr, nullptr, nullptr).take();
        // A partial font is still returned with what was read up to the stop. Callers that need
        // the whole font have to look at the flag, since a null check does not tell them.
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->partial, c.partial) << c.name << ":\n" << font->messages;
    }
}

// ---------------------------------------------------------------------------
// Real fonts: FreeType's BDF and PCF drivers as the independent reference

namespace {

struct FreeTypeFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // On any failure the face stays null and the users of this type check for that. The assignment
    // after a failed FT_New_Face makes sure of it.
    explicit FreeTypeFace(const fs::path& path) {
        if (FT_Init_FreeType(&library)) return;
        if (FT_New_Face(library, path.c_str(), 0, &face)) face = nullptr;
        // FreeType selects a Unicode charmap by itself when there is one. Fonts with other codes,
        // such as the two-byte JIS font below, may be left without an active charmap, and then
        // every lookup by code would give 0; the first charmap is chosen for them.
        if (face && !face->charmap && face->num_charmaps > 0)
            FT_Set_Charmap(face, face->charmaps[0]);
    }
    // The face goes before the library, because FT_Done_FreeType also destroys the faces that
    // belong to it and the face pointer would then no longer be valid.
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Compares one glyph with FreeType's rendering of the same code; returns
// an empty string when they agree.
std::string compareWithFreeType(FT_Face face, const BdfFont& font, const BdfGlyph& g) {
    std::ostringstream why;
    FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(g.encoding));
    // FreeType returns index 0 for a code it does not have. Code 0 is exempt, because there the
    // glyph itself may have index 0.
    if (index == 0 && g.encoding != 0) {
        why << "code " << g.encoding << " unknown to FreeType";
        return why.str();
    }
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) return "FreeType cannot load it";
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    if (b.width != g.bbx.width || b.rows != g.bbx.height) {
        why << "size " << b.width << "x" << b.rows << " vs " << g.bbx.width << "x" << g.bbx.height;
        return why.str();
    }
    // The origin is compared only when there are pixels, since an empty bitmap has no meaningful
    // position. FreeType's bitmap_top is the distance from the baseline up to the top row, which
    // is what the ascent of the glyph box holds.
    if (b.width && b.rows &&
        (slot->bitmap_left != g.bbx.x_offset || slot->bitmap_top != g.bbx.ascent)) {
        why << "origin " << slot->bitmap_left << "," << slot->bitmap_top << " vs " << g.bbx.x_offset
            << "," << g.bbx.ascent;
        return why.str();
    }
    // FreeType gives the advance in 1/64 pixel units, so an advance of 6 pixels arrives as 384 and
    // the shift by 6 turns it back into 6.
    if ((slot->advance.x >> 6) != g.dwidth) {
        why << "advance " << (slot->advance.x >> 6) << " vs " << g.dwidth;
        return why.str();
    }
    const uint32_t row_bytes = bdfRowBytes(g.bbx.width, font.bpp);
    for (unsigned y = 0; y < b.rows; ++y)
        for (unsigned x = 0; x < b.width; ++x) {
            int ours = bdfGetPixel(g.bitmap.data(), row_bytes, font.bpp, x, y);
            if (ours != freetypePixel(b, x, y)) {
                why << "pixel " << x << "," << y << ": " << ours << " vs "
                    << freetypePixel(b, x, y);
                return why.str();
            }
        }
    return std::string();
}

// Compares every encoded glyph of the font with the reference file; unencoded glyphs cannot be
// looked up by code and are left out. The minimum number of glyphs keeps a nearly empty font from
// passing just because there was little to compare.
void expectAllGlyphsMatch(const fs::path& reference, const BdfFont& font, size_t min_glyphs) {
    FreeTypeFace ft(reference);
    // A failed ASSERT returns from this helper only, so the test that called it goes on with its
    // next font.
    ASSERT_NE(ft.face, nullptr) << reference;
    EXPECT_GE(font.glyphs_used(), min_glyphs) << reference;
    int failures = 0;
    for (const BdfGlyph& g : font.glyphs) {
        std::string why = compareWithFreeType(ft.face, font, g);
        // The counter goes up only for mismatches, because the second operand is evaluated only
        // when there is a reason. All of them are counted, but only the first five are printed, so
        // one systematic error does not flood the output.
        if (!why.empty() && ++failures <= 5)
            ADD_FAILURE() << reference << " glyph " << g.encoding << " (" << g.name << "): " << why;
    }
    EXPECT_EQ(failures, 0) << reference;
}

}  // namespace

TEST(RealFonts, GrayFixturesMatchFreeType) {
    struct Case {
        const char* file;
        uint16_t bpp;
    } cases[] = {{"dejavusansmono-14-2bpp.bdf", 2}, {"dejavuserif-12-4bpp.bdf", 4}};
    for (const auto& c : cases) {
        fs::path path = fs::path(QUORVIN_FIXTURES_DIR) / "bdf" / c.file;
        ASSERT_TRUE(fs::exists(path)) << "fixture missing: " << path;
        auto font = loadBdfFile(path);
        ASSERT_TRUE(font) << path;
        EXPECT_EQ(font->bpp, c.bpp) << path;
        // The glyph count the file announces is the number read.
        std::ifstream in(path);
        std::string line;
        long announced = -1;
        // Finds the line by its beginning and reads the number after the six characters of "CHARS
        // ". If there is no such line, announced stays -1 and the comparison below fails, as a
        // number of glyphs cannot be negative.
        while (std::getline(in, line))
            if (line.rfind("CHARS ", 0) == 0) announced = std::stol(line.substr(6));
        EXPECT_EQ(static_cast<long>(font->glyphs_used() + font->unencoded_used()), announced);
        EXPECT_EQ(font->messages.find("corrupted"), std::string::npos) << font->messages;
        expectAllGlyphsMatch(path, *font, 100);
    }
}

TEST(RealFonts, GzipCompressedBdfIsRecognisedByContent) {
    fs::path source = fs::path(QUORVIN_FIXTURES_DIR) / "bdf" / "dejavusansmono-14-2bpp.bdf";
    ASSERT_TRUE(fs::exists(source)) << "fixture missing: " << source;
    TempDir dir("reader");
    ASSERT_FALSE(dir.path().empty());
    fs::path packed = dir.file("font.bdf");  // no .gz in the name on purpose
    {
        std::string bytes = readFile(source);
        gzFile gz = gzopen(packed.c_str(), "wb9");
        ASSERT_NE(gz, nullptr);
        ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())),
                  static_cast<int>(bytes.size()));
        // The file has to be closed before it is loaded, since the last compressed data and the
        // gzip trailer are written only at this point.
        ASSERT_EQ(gzclose(gz), Z_OK);
    }
    auto plain = loadBdfFile(source);
    auto unpacked = loadBdfFile(packed);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(unpacked);
    // The messages must be identical too, so the compressed copy is read without any extra notice
    // about its packing.
    EXPECT_EQ(unpacked->messages, plain->messages);
    ASSERT_EQ(unpacked->glyphs_used(), plain->glyphs_used());
    for (size_t i = 0; i < plain->glyphs.size(); ++i) {
        EXPECT_EQ(unpacked->glyphs[i].bitmap, plain->glyphs[i].bitmap);
        EXPECT_EQ(unpacked->glyphs[i].name, plain->glyphs[i].name);
    }
}

TEST(RealFonts, PcfFontsConvertedByPcf2bdfMatchFreeType) {
    if (!haveProgram("pcf2bdf")) GTEST_SKIP() << "pcf2bdf is not installed";
    const fs::path fonts[] = {
        "/usr/share/fonts/X11/misc/6x13.pcf.gz",  // ISO 10646, thousands of glyphs
        "/usr/share/fonts/X11/misc/9x15B.pcf.gz",
        "/usr/share/fonts/X11/misc/12x13ja.pcf.gz",             // two-byte JIS codes
        "/usr/share/fonts/X11/misc/cursor.pcf.gz",              // odd metrics
        "/usr/share/fonts/X11/75dpi/helvR12-ISO8859-1.pcf.gz",  // proportional
    };
    TempDir dir("reader");
    ASSERT_FALSE(dir.path().empty());
    int checked = 0;
    for (const fs::path& pcf : fonts) {
        // Which fonts are installed differs between systems, so missing ones are passed over. The
        // counter makes the test report itself as skipped when none was found, instead of passing
        // without having compared anything.
        if (!fs::exists(pcf)) continue;
        std::string why, bdf = pcfToBdf(pcf, dir.path(), &why);
        ASSERT_FALSE(bdf.empty()) << why;
        auto font = loadBdfFile(bdf);
        ASSERT_TRUE(font) << bdf;
        EXPECT_EQ(font->messages.find("corrupted"), std::string::npos) << bdf << font->messages;
        // The reference is the PCF file itself, not the converted BDF. FreeType thus reads the
        // original through its PCF driver, while the font under test has gone through pcf2bdf and
        // this reader.
        expectAllGlyphsMatch(pcf, *font, 10);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no PCF fonts in /usr/share/fonts/X11";
}

// Monowidth fonts whose glyphs stick out of their cells (Courier) have a
// font box wider than the advance; the common width is the shared advance,
// or saving would widen every glyph.
TEST(LoadFont, MonowidthIsTheSharedAdvanceNotTheBoxWidth) {
    const std::string mono = "SPACING \"M\"\n";
    // Glyphs 8 wide with DWIDTH 6 in a font box 8 wide.
    auto font = loadBdfText(fontWith(glyph("A", 65) + glyph("B", 66), 2, mono));
    ASSERT_TRUE(font);
    ASSERT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(font->bbx.width, 8);
    EXPECT_EQ(font->monowidth, 6);
    // Without glyphs the box width is all there is.
    auto empty = loadBdfText(fontWith("", 0, mono));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->monowidth, 8);
}
