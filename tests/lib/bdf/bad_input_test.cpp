// Hostile and broken BDF input: every file gives a sound font with
// messages, or null when it has no STARTFONT line; nothing crashes, hangs
// or touches memory outside its buffers (this program also runs under the
// sanitizer build).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/io.h"
#include "load_bdf.h"

namespace {

// The data pointer must be a std::vector of BdfCallbackRecord, since the cast is unchecked.
// Storing stops at 100000 records, so input that brings a flood of messages cannot fill memory;
// past that point calls.back() is the last record stored, not the last one made.
void countCalls(BdfCallbackRecord* record, void* data) {
    auto* calls = static_cast<std::vector<BdfCallbackRecord>*>(data);
    if (calls->size() < 100000) calls->push_back(*record);
}

// The model's invariants, which every later operation relies on.
void expectSound(const BdfFont& font, const std::string& what) {
    // The trace adds the caller's text to each failure below. A failed ASSERT leaves only this
    // function, not the test that called it, so a caller that wants to stop has to look at
    // HasFatalFailure() itself.
    SCOPED_TRACE(what);
    // All three depths divide 8, so a pixel never straddles two bytes, and the padding check below
    // can work on the last byte of a row alone.
    ASSERT_TRUE(font.bpp == 1 || font.bpp == 2 || font.bpp == 4) << font.bpp;
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const BdfGlyph& g = font.glyphs[i];
        ASSERT_GE(g.encoding, 0);
        ASSERT_LE(g.encoding, BDF_MAX_CODE);
        // Strictly less, so the check rules out two glyphs with the same code as well as a wrong
        // order.
        if (i > 0) {
            ASSERT_LT(font.glyphs[i - 1].encoding, g.encoding);
        }
    }
    // Glyphs without a code carry their own position in the vector as encoding, so removing or
    // moving one means renumbering those after it.
    for (size_t i = 0; i < font.unencoded.size(); ++i)
        ASSERT_EQ(font.unencoded[i].encoding, static_cast<int32_t>(i));
    // An ASSERT inside the lambda returns from the lambda only: the remaining glyphs are still
    // checked after one has failed.
    auto checkBitmap = [&](const BdfGlyph& g) {
        ASSERT_LE(g.bitmap.size(), BDF_MAX_BITMAP_SIZE);
        // A glyph may have no bitmap whatever its box says; its size, padding and ascent are then
        // not compared.
        if (g.bitmap.empty()) return;
        uint32_t row_bytes = bdfRowBytes(g.bbx.width, font.bpp);
        ASSERT_EQ(g.bitmap.size(), size_t(row_bytes) * g.bbx.height);
        // Bits of the last byte that hold pixels; 0 means that the row fills it completely and
        // there is no padding. Width 5 at 1 bpp gives 5, and 0xFF >> 5 is 0x07, so the low three
        // bits must be clear. Width 3 at 2 bpp gives 6 and the mask 0x03.
        uint32_t used_bits = (uint32_t(g.bbx.width) * font.bpp) % 8;
        if (used_bits) {
            for (uint32_t y = 0; y < g.bbx.height; ++y)
                ASSERT_EQ(g.bitmap[y * row_bytes + row_bytes - 1] & (0xFF >> used_bits), 0);
        }
        // Ascent and descent are derived from the box: height 10 with y_offset -2 gives 8 and 2.
        // The sum is formed as int and then narrowed, so the comparison is made in 16 bits.
        ASSERT_EQ(g.bbx.ascent, static_cast<int16_t>(g.bbx.height + g.bbx.y_offset));
        ASSERT_EQ(g.bbx.descent, static_cast<int16_t>(-g.bbx.y_offset));
    };
    for (const BdfGlyph& g : font.glyphs) checkBitmap(g);
    for (const BdfGlyph& g : font.unencoded) checkBitmap(g);
    // Every entry of the index must point inside props and at a property of the same name; an
    // index left stale by an insertion or removal fails here.
    for (const auto& [name, index] : font.property_index) {
        ASSERT_LT(index, font.props.size());
        ASSERT_EQ(font.props[index].name, name);
    }
    // Both texts are collected as whole lines, so they are either empty or end in a newline.
    ASSERT_TRUE(font.messages.empty() || font.messages.back() == '\n');
    ASSERT_TRUE(font.comments.empty() || font.comments.back() == '\n');
}

// A deterministic generator (xorshift64*), so that failures repeat.
class Random {
public:
    // A state of 0 would stay 0 through every shift and xor, and next() would return nothing but
    // 0; seed 0 is therefore replaced by 1.
    explicit Random(uint64_t seed) : state_(seed ? seed : 1) {}
    // The three shift steps change the state, and none of them can turn a nonzero state into 0.
    // The multiplication only scrambles the returned value and is not stored back.
    uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // Gives 0 to n - 1. For n == 0 it returns 0 without dividing and without advancing the
    // generator, so a caller must still check for an empty container before it uses the result as
    // an index.
    size_t below(size_t n) { return n ? static_cast<size_t>(next() % n) : 0; }

private:
    uint64_t state_;
};

// A valid font at 2 bits per pixel, the last number of SIZE. An 8 pixel row of A is 16 bits, hence
// four hex digits; a 3 pixel row is 6 bits, so FC and 30 leave the low two bits clear. B gives one
// row of its ten. CHARS 3 counts the unencoded glyph too. The tests below cut and edit this text
// and rely on it loading without a message and on its final newline.
const std::string kSmallFont =
    "STARTFONT 2.1\n"
    "COMMENT a small font\n"
    "FONT -Test-Small-Medium-R-Normal--10-100-72-72-C-80-ISO10646-1\n"
    "SIZE 10 72 72 2\n"
    "FONTBOUNDINGBOX 8 10 0 -2\n"
    "STARTPROPERTIES 4\n"
    "FONT_ASCENT 8\n"
    "FONT_DESCENT 2\n"
    "COPYRIGHT \"nobody\"\n"
    "DEFAULT_CHAR 65\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\n"
    "ENCODING 65\n"
    "SWIDTH 600 0\n"
    "DWIDTH 6 0\n"
    "BBX 8 4 0 0\n"
    "BITMAP\n"
    "FFFF\n"
    "C003\n"
    "C003\n"
    "FFFF\n"
    "ENDCHAR\n"
    "STARTCHAR unencoded\n"
    "ENCODING -1\n"
    "SWIDTH 600 0\n"
    "DWIDTH 6 0\n"
    "BBX 3 2 1 -2\n"
    "BITMAP\n"
    "FC\n"
    "30\n"
    "ENDCHAR\n"
    "STARTCHAR B\n"
    "ENCODING 66\n"
    "SWIDTH 600 0\n"
    "DWIDTH 6 0\n"
    "BBX 5 10 0 -2\n"
    "BITMAP\n"
    "FFC0\n"
    "ENDCHAR\n"
    "ENDFONT\n";

}  // namespace

// Cuts the font after every byte, with both kinds of line end. The length alone decides the
// expected result: null before the end of STARTFONT, a font with an error up to the end of
// ENDFONT, a complete font from there on.
TEST(BadInput, EveryPrefixOfAFont) {
    std::string dos;
    // Doubling the line end also makes cuts that fall between the carriage return and the newline.
    for (char c : kSmallFont) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const size_t start_font = std::string("STARTFONT").size();
    const std::string* texts[] = {&kSmallFont, &dos};
    for (const std::string* text : texts) {
        // Counted to the last letter of ENDFONT: the newline behind it is not needed for a
        // complete font.
        const size_t complete_at = text->find("ENDFONT") + std::string("ENDFONT").size();
        for (size_t length = 0; length <= text->size(); ++length) {
            std::string prefix = text->substr(0, length);
            std::vector<BdfCallbackRecord> calls;
            auto font = loadBdfText(prefix, nullptr, countCalls, &calls);
            // Eight characters, "STARTFON", must give null, while the nine of "STARTFONT" are
            // enough for a font even without a version number.
            if (length < start_font) {
                EXPECT_FALSE(font) << length;
                continue;
            }
            ASSERT_TRUE(font) << length;
            expectSound(*font, "prefix " + std::to_string(length));
            bool complete = length >= complete_at;
            // Has to be an ASSERT, because back() on an empty vector is undefined.
            ASSERT_FALSE(calls.empty()) << length;
            // Comparing two truth values tests both directions: a cut font must end with
            // BDF_ERROR, and a complete one must not.
            EXPECT_EQ(calls.back().reason == BDF_ERROR, !complete) << length;
            // Without a callback the same stop shows as a message.
            auto quiet = loadBdfText(prefix);
            ASSERT_TRUE(quiet);
            EXPECT_EQ(quiet->messages.find("corrupted or missing fields.") != std::string::npos,
                      !complete)
                << length << "\n"
                << quiet->messages;
        }
    }
    // The control for the loop above: the uncut text loads without a single message, with A and B
    // encoded and the third glyph kept as unencoded.
    auto whole = loadBdfText(kSmallFont);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->messages, "");
    EXPECT_EQ(whole->glyphs_used(), 2u);
    EXPECT_EQ(whole->unencoded_used(), 1u);
}

TEST(BadInput, BinaryGarbage) {
    // The fixed seed makes a round number from a failure message enough to get the same bytes
    // again.
    Random random(20261220);
    for (int round = 0; round < 600; ++round) {
        // Lengths run from 0 to 2999, so empty input can occur as well.
        std::string bytes(random.below(3000), '\0');
        for (char& c : bytes) c = static_cast<char>(random.next());
        // Half of the rounds get past the first line, so that the garbage
        // reaches the later stages.
        if (round % 2) bytes = "STARTFONT 2.1\nFONT x\nSIZE 1 1 1\nSTARTPROPERTIES 1\n" + bytes;
        // Every fourth round also puts the start of the small font in front, cut just before the
        // first ENDCHAR. The header lines added above and the garbage then arrive while the bitmap
        // of glyph A is still open.
        if (round % 4 == 3) bytes = kSmallFont.substr(0, kSmallFont.find("ENDCHAR")) + bytes;
        // Null is an accepted result here, as plain garbage has no STARTFONT line; only a font
        // that does come back is checked.
        auto font = loadBdfText(bytes);
        if (font) expectSound(*font, "garbage round " + std::to_string(round));
    }
}

TEST(BadInput, MutatedFonts) {
    // Lines of a valid font shuffled, repeated, cut and given extreme
    // numbers: the shapes a damaged real file has.
    std::vector<std::string> lines;
    // Splits at newlines and drops them. This relies on the text ending in a newline: otherwise
    // find() would give npos, end + 1 would wrap to 0 and the loop would start over for ever.
    for (size_t pos = 0; pos < kSmallFont.size();) {
        size_t end = kSmallFont.find('\n', pos);
        lines.push_back(kSmallFont.substr(pos, end - pos));
        pos = end + 1;
    }
    // Values at and just past the 16 and 32 bit limits, one too long for 32 bits, other notations,
    // and strings that are no number.
    const char* numbers[] = {"0",          "-1",          "65535",      "65536",
                             "2147483647", "-2147483648", "4294967295", "99999999999999",
                             "-32768",     "32767",       "0x7fffffff", "U+FFFF",
                             "",           "-",           "4000000000", "255"};
    const char* keywords[] = {"STARTFONT 2.1",   "FONT",          "SIZE",    "FONTBOUNDINGBOX",
                              "STARTPROPERTIES", "ENDPROPERTIES", "CHARS",   "STARTCHAR",
                              "ENCODING",        "SWIDTH",        "DWIDTH",  "BBX",
                              "BITMAP",          "ENDCHAR",       "ENDFONT", "COMMENT"};
    Random random(7);
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> mutated = lines;
        // One to four edits per round, so that much of the font stays valid and the damage is met
        // in the later stages too, not just at the first line.
        int edits = 1 + static_cast<int>(random.below(4));
        for (int e = 0; e < edits && !mutated.empty(); ++e) {
            size_t at = random.below(mutated.size());
            switch (random.below(6)) {
                case 0:
                    mutated.erase(mutated.begin() + static_cast<long>(at));
                    break;
                case 1:
                    // Repeats a line in place. Passing an element of the same vector is allowed:
                    // insert() must cope with an argument that aliases its own contents.
                    mutated.insert(mutated.begin() + static_cast<long>(at), mutated[at]);
                    break;
                case 2:
                    std::swap(mutated[at], mutated[random.below(mutated.size())]);
                    break;
                case 3:
                    // The + 1 makes the full length possible too, so the new length runs from 0,
                    // an empty line, to the unchanged line.
                    mutated[at].resize(random.below(mutated[at].size() + 1));
                    break;
                case 4: {
                    // Builds a line from any keyword and up to five values that need not suit it,
                    // and puts it at a random place, for example a BBX among the properties.
                    std::string line = keywords[random.below(std::size(keywords))];
                    for (size_t n = random.below(6); n > 0; --n)
                        line += std::string(" ") + numbers[random.below(std::size(numbers))];
                    mutated.insert(mutated.begin() + static_cast<long>(at), line);
                    break;
                }
                default: {
                    // Replace the numbers of a line.
                    std::string& line = mutated[at];
                    // Only what follows the first blank is replaced, so the keyword survives and
                    // the line is still recognised. A line without a blank, such as BITMAP or a
                    // row of digits, is left as it is.
                    size_t blank = line.find(' ');
                    if (blank == std::string::npos) break;
                    line.resize(blank);
                    // Zero to five values, so a line can end up with too few, too many or none.
                    for (size_t n = random.below(6); n > 0; --n)
                        line += std::string(" ") + numbers[random.below(std::size(numbers))];
                }
            }
        }
        std::string text;
        for (const auto& l : mutated) text += l + "\n";
        // Each text is loaded twice, with both options off and with both on, since they send the
        // same damage down different paths.
        for (int keep = 0; keep < 2; ++keep) {
            BdfOptions options = bdfDefaultOptions();
            options.keep_unencoded = keep;
            options.correct_metrics = keep;
            auto font = loadBdfText(text, &options);
            if (font) expectSound(*font, text);
            // Ends the test at the first unsound font. Without it the loop would carry on after
            // the failed ASSERT in expectSound and could print thousands of whole fonts.
            if (HasFatalFailure()) return;
        }
    }
}

// The counts in STARTPROPERTIES and CHARS are claims of the file. The test looks at capacity(),
// not size(), because a reserve() made from such a claim would show only there.
TEST(BadInput, AbsurdCountsDoNotSizeAllocations) {
    std::string glyph =
        "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nENDCHAR\n";
    std::string head = "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\n";
    std::vector<BdfCallbackRecord> calls;
    auto font = loadBdfText(head +
                                "STARTPROPERTIES 2147483647\nFONT_ASCENT 8\nFONT_DESCENT 2\n"
                                "ENDPROPERTIES\nCHARS 4000000000\n" +
                                glyph + "ENDFONT\n",
                            nullptr, countCalls, &calls);
    ASSERT_TRUE(font);
    expectSound(*font, "absurd counts");
    // 4000000000 fits in 32 unsigned bits but not in a signed int, so the message must show it
    // unchanged although the callback record below cannot hold it.
    EXPECT_EQ(font->messages, "Incorrect glyph count: 4000000000 indicated but 1 found.\n");
    EXPECT_LE(font->glyphs.capacity(), size_t(BDF_CODE_COUNT));
    EXPECT_LE(font->props.capacity(), 1000u);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().reason, BDF_LOAD_START);
    EXPECT_EQ(calls.front().maximum, INT32_MAX);  // clamped into the record's field

    // Counts that wrap or are not numbers at all.
    for (const char* count : {"99999999999999999999", "-1", "junk", ""}) {
        auto f = loadBdfText(head + "STARTPROPERTIES " + count +
                             "\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS " + count +
                             "\n" + glyph + "ENDFONT\n");
        ASSERT_TRUE(f) << count;
        expectSound(*f, count);
        EXPECT_LE(f->glyphs.capacity(), size_t(BDF_CODE_COUNT));
        EXPECT_EQ(f->glyphs_used(), 1u);
    }
}

TEST(BadInput, LongLinesAreReadAndOverlongOnesSkipped) {
    // Longer than 64 KB but far below the limits for a text or a line, so it has to come through
    // whole and without a message.
    const std::string huge(70000, 'A');
    // Used as a glyph name. Its line stays below the line limit, so the line is read and only the
    // name is shortened: 1048576 + 100 bytes in, 1048576 kept.
    const std::string past_text_limit(BDF_MAX_TEXT_LENGTH + 100, 'N');
    const std::string past_line_limit(BDF_MAX_LINE_LENGTH + 100, 'L');
    const std::string props = "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\n";
    const std::string glyph =
        "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nFF\nENDCHAR\n";
    const std::string tail = "ENDPROPERTIES\nCHARS 1\n" + glyph + "ENDFONT\n";
    auto font_with = [&](const std::string& name, const std::string& comment,
                         const std::string& property) {
        return "STARTFONT 2.1\n" + comment + "FONT " + name +
               "\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\n" + props + property + tail;
    };
    struct Case {
        const char* where;
        std::string text;
        const char* message;  // null: no message
    } cases[] = {
        {"70 KB font name", font_with(huge, "", ""), nullptr},
        {"70 KB COPYRIGHT", font_with("f", "", "COPYRIGHT \"" + huge + "\"\n"), nullptr},
        {"70 KB comment", font_with("f", "COMMENT " + huge + "\n", ""), nullptr},
        {"glyph name past the text limit",
         font_with("f", "", "")
             .replace(font_with("f", "", "").find("STARTCHAR a"), 11,
                      "STARTCHAR " + past_text_limit),
         "Text of 1048676 bytes cut to 1048576 bytes."},
        {"comment past the line limit", font_with("f", "COMMENT " + past_line_limit + "\n", ""),
         "[line 2] Line longer than 4 MB skipped."},
        {"property past the line limit", font_with("f", "", "COPYRIGHT " + past_line_limit + "\n"),
         "[line 8] Line longer than 4 MB skipped."},
    };
    for (const auto& c : cases) {
        auto font = loadBdfText(c.text);
        ASSERT_TRUE(font) << c.where;
        expectSound(*font, c.where);
        if (c.message) {
            EXPECT_NE(font->messages.find(c.message), std::string::npos)
                << c.where << ":\n"
                << font->messages.substr(0, 2000);
        } else {
            EXPECT_EQ(font->messages, "") << c.where;
        }
        // Skipping or cutting a line is a repair and not an end: reading goes on with the next
        // line, so the glyph at the end is present and the font is not partial.
        EXPECT_FALSE(font->partial) << c.where;
        EXPECT_EQ(font->glyphs_used(), 1u) << c.where;
        // The flag follows the messages: text that was changed on loading marks the font as
        // modified, and a long line that was read in full does not.
        EXPECT_EQ(font->modified, c.message ? 1 : 0) << c.where;
        // What is read is written so that it reads back the same.
        std::string written = writeBdfText(*font);
        auto again = loadBdfText(written);
        ASSERT_TRUE(again) << c.where;
        EXPECT_FALSE(again->partial) << c.where;
        // The second load may not shorten anything again. A name cut to exactly the text limit
        // must therefore pass at that length, and the writer may not produce a line that the
        // reader would skip.
        EXPECT_EQ(again->messages.find("skipped"), std::string::npos) << c.where;
        EXPECT_EQ(again->messages.find("cut"), std::string::npos) << c.where;
        EXPECT_EQ(again->glyphs_used(), 1u) << c.where;
        EXPECT_EQ(again->name, font->name) << c.where;
        EXPECT_EQ(again->comments, font->comments) << c.where;
        EXPECT_EQ(again->glyphs[0].name, font->glyphs[0].name) << c.where;
        // An ASSERT, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(again->props.size(), font->props.size()) << c.where;
        for (size_t i = 0; i < font->props.size(); ++i)
            EXPECT_EQ(again->props[i].value.atom, font->props[i].value.atom) << c.where;
    }
}

TEST(BadInput, RowsLongerThanTheFirstBuffer) {
    // A row past 64 KB is a bitmap row like any other: its extra digits go.
    const std::string text =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 2\n"
        "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nFF\nENDCHAR\n"
        "STARTCHAR b\nENCODING 2\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\n" +
        std::string(70000, 'A') + "\nENDCHAR\nENDFONT\n";
    auto font = loadBdfText(text);
    ASSERT_TRUE(font);
    expectSound(*font, "long row");
    EXPECT_EQ(font->glyphs_used(), 2u);
    EXPECT_FALSE(font->partial);
    // At one bit per pixel a row 8 wide takes two hex digits, so of the 70000 only "AA" is kept
    // and the rest is reported as extra columns.
    EXPECT_EQ(font->glyphs[1].bitmap[0], 0xAA);
    EXPECT_NE(font->messages.find("Glyph 2 extra columns removed."), std::string::npos);
}

TEST(BadInput, KeywordsInTheWrongOrder) {
    const std::string glyph =
        "STARTCHAR a\nENCODING 1\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2\nBITMAP\nFF\nENDCHAR\n";
    const std::string props = "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\n";
    // All of these begin with STARTFONT, so each must give a font. They cover header lines swapped
    // or absent, a stray ENDCHAR, BITMAP ahead of ENCODING or BBX, metrics changed after the rows,
    // content behind ENDFONT, and STARTPROPERTIES nested in itself.
    const std::string cases[] = {
        "STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nSIZE 10 72 72\nFONT f\n" + props,
        "STARTFONT 2.1\n" + props + "FONT f\nSIZE 10 72 72\nCHARS 1\n" + glyph + "ENDFONT\n",
        "STARTFONT 2.1\n" + props + "CHARS 1\n" + glyph + "ENDFONT\n",  // no FONT, SIZE, box
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props + "CHARS 1\nENDCHAR\n" + glyph +
            "ENDFONT\n",
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props +
            "CHARS 1\nSTARTCHAR a\nBITMAP\nENCODING 1\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props +
            "CHARS 1\nSTARTCHAR a\nENCODING 1\nBITMAP\nBBX 8 10 0 -2\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props +
            "CHARS 1\nSTARTCHAR a\nENCODING 1\nBBX 8 10 0 -2\nBITMAP\nFF\nBBX 1 1 0 0\n"
            "DWIDTH 9 0\nSWIDTH 1 0\nENDCHAR\nENDFONT\n",
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props + "ENDFONT\nCHARS 1\n" + glyph,
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\n" + props + "CHARS 1\n" + glyph + "ENDFONT\n" +
            "STARTPROPERTIES 1\nFOO 1\nENDPROPERTIES\n",
        "STARTFONT 2.1\nENDFONT\nSTARTFONT 2.1\n",
        "STARTFONT 2.1\nSTARTPROPERTIES 1\nSTARTPROPERTIES 1\nENDPROPERTIES\nENDPROPERTIES\n",
    };
    for (const auto& text : cases) {
        auto font = loadBdfText(text);
        ASSERT_TRUE(font) << text;
        expectSound(*font, text);
        // Asks only that something was reported, not which message, so the wording and number of
        // messages can change without breaking this test.
        EXPECT_FALSE(font->messages.empty()) << text;
    }
}

TEST(BadInput, ExtremeBoxesEncodingsAndWidths) {
    const std::string head =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\n"
        "CHARS 1\n";
    // The offsets show where the box limit lies. With height 10, y offset -32767 gives an ascent
    // of -32757, which fits in 16 bits, and the glyph stays. With 32767 the ascent would be 32777,
    // which does not fit, and the glyph is dropped. A negative width or height is set to 0
    // instead, and the glyph is kept.
    struct Case {
        const char* lines;    // ENCODING to BBX
        const char* message;  // a line the messages must contain
        size_t kept;          // glyphs kept, encoded and unencoded
    } cases[] = {
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 65535 65535 0 0", "too large", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 4294967295 1 0 0", "too large", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 1 99999 0 0", "too large", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 524281 1 0 0", "too large", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 8 10 -32768 -32767", "Font", 1},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 8 10 -32768 32767", "box out of range", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 8 10 99999 -99999", "box out of range", 0},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX -8 10 0 0",
         "BBX value -8 out of range; set to 0.", 1},
        {"ENCODING 1\nSWIDTH 1 0\nDWIDTH 8 0\nBBX 8 -10 0 0",
         "BBX value -10 out of range; set to 0.", 1},
        {"ENCODING 1\nSWIDTH -1 0\nDWIDTH -5 0\nBBX 8 10 0 -2", "SWIDTH", 1},
        {"ENCODING 1\nSWIDTH 99999999 0\nDWIDTH 99999999 0\nBBX 8 10 0 -2", "SWIDTH", 1},
        {"ENCODING 1114112\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2", "out of range", 1},
        {"ENCODING 2147483647\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2", "out of range", 1},
        {"ENCODING -2147483648\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2", "out of range", 1},
        {"ENCODING 99999999999\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 8 10 0 -2", "out of range", 1},
    };
    for (const auto& c : cases) {
        std::string text = head + "STARTCHAR g\n" + c.lines +
                           "\nBITMAP\nFF\nFF\nENDCHAR\nENDFONT\n";
        for (int keep = 0; keep < 2; ++keep) {
            BdfOptions options = bdfDefaultOptions();
            options.keep_unencoded = keep;
            auto font = loadBdfText(text, &options);
            ASSERT_TRUE(font) << c.lines;
            expectSound(*font, c.lines);
            // A search and not a comparison, since one case can bring several messages: the same
            // two rows follow every box, whatever its height.
            EXPECT_NE(font->messages.find(c.message), std::string::npos) << c.lines << ":\n"
                                                                         << font->messages;
            EXPECT_EQ(font->modified, 1) << c.lines;
            // The count is compared only when unencoded glyphs are kept. A glyph whose ENCODING is
            // out of range can stay only as an unencoded one, so with the option off the expected
            // number would differ.
            if (keep) {
                EXPECT_EQ(font->glyphs_used() + font->unencoded_used(), c.kept) << c.lines;
            }
        }
    }

    // Extreme font boxes and sizes read without harm.
    for (const char* box : {"FONTBOUNDINGBOX 65535 65535 -32768 32767",
                            "FONTBOUNDINGBOX -8 -16 99999 -99999", "FONTBOUNDINGBOX"}) {
        // The glyph sits at code 0, the lowest valid one, and has no SWIDTH. It must survive
        // however the sizes and the box in the header are read; the last box has no numbers at
        // all.
        std::string text = std::string("STARTFONT 2.1\nFONT f\nSIZE 4294967295 4294967295 0\n") +
                           box +
                           "\nSTARTPROPERTIES 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR a\nENCODING 0\n"
                           "DWIDTH 65535 0\nBBX 8 1 0 0\nBITMAP\nFF\nENDCHAR\nENDFONT\n";
        auto font = loadBdfText(text);
        ASSERT_TRUE(font) << box;
        expectSound(*font, box);
        EXPECT_EQ(font->glyphs_used(), 1u);
    }
}

namespace {

// A source that repeats `unit` after `head` without end.
class EndlessSource : public BdfSource {
public:
    // The unit must not be empty: read() would then copy nothing in each pass and never leave its
    // loop. An empty head is fine, as the first pass moves straight on to the unit.
    EndlessSource(std::string head, std::string unit)
        : head_(std::move(head)), unit_(std::move(unit)) {}
    // Fills the buffer completely on every call and never signals an end or an error, so the
    // loader has to stop by itself. With a head of 14 bytes and a buffer of 64, the first call
    // copies the head and 50 bytes of the unit, and the next call goes on at byte 50.
    long read(uint8_t* buffer, size_t size) override {
        size_t n = 0;
        while (n < size) {
            const std::string& text = head_done_ ? unit_ : head_;
            size_t take = std::min(size - n, text.size() - position_);
            std::memcpy(buffer + n, text.data() + position_, take);
            n += take;
            position_ += take;
            // The end of the head and the end of a unit are handled alike: start again at 0, from
            // now on always in the unit.
            if (position_ == text.size()) {
                position_ = 0;
                head_done_ = true;
            }
        }
        // Counts the bytes handed out, including those the loader has buffered but not yet used.
        total_ += n;
        return static_cast<long>(n);
    }
    size_t total() const { return total_; }

private:
    std::string head_, unit_;
    // Offset into the text in use, first the head and then the unit; it is kept between calls, so
    // a unit may be split over two buffers.
    size_t position_ = 0;
    bool head_done_ = false;
    size_t total_ = 0;
};

}  // namespace

TEST(BadInput, EndlessInputStopsAtTheInputLimit) {
    // Endless comment lines: dropped (-nc) or kept, reading ends at the
    // limit with a message, and the font is partial.
    for (int keep : {0, 1}) {
        EndlessSource source("STARTFONT 2.1\n", "COMMENT " + std::string(1000, 'c') + "\n");
        BdfOptions options = bdfDefaultOptions();
        options.keep_comments = keep;
        auto font = bdfLoadFont(source, &options, nullptr, nullptr).take();
        ASSERT_TRUE(font);
        EXPECT_TRUE(font->partial);
        // The loader may overshoot the limit by what it reads ahead: the bound leaves room for two
        // blocks of 64 KB and one line of the greatest length.
        EXPECT_LE(source.total(), BDF_MAX_INPUT_SIZE + 2 * 65536 + BDF_MAX_LINE_LENGTH);
        EXPECT_NE(font->messages.find("Read error: input larger than 256 MB."), std::string::npos)
            << font->messages;
        EXPECT_LE(font->comments.size(), BDF_MAX_INPUT_SIZE);
        // Nothing is stored in this case, yet the same message is expected: the limit applies to
        // the input read, not to what is kept from it.
        if (!keep) {
            EXPECT_EQ(font->comments, "");
        }
    }
}

TEST(BadInput, AFontHoldsNoMoreThanTheLimit) {
    // Unencoded glyphs whose rows the text leaves out cost more in memory
    // than in text: what the font holds stops reading before the input does.
    const std::string head =
        "STARTFONT 2.1\nFONT f\nSIZE 10 72 72\nFONTBOUNDINGBOX 8 10 0 -2\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n";
    // One unit is 72 bytes of text. Its 8 by 64 box takes 64 bytes of bitmap at one bit per pixel,
    // and the BdfGlyph with its own fields comes on top, so memory grows faster than the input.
    EndlessSource source(head,
                         "STARTCHAR\nENCODING -1\nSWIDTH 0 0\nDWIDTH 8 0\nBBX 8 64 0 0\n"
                         "BITMAP\nENDCHAR\n");
    auto font = bdfLoadFont(source, nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->partial);
    // Strictly less, which shows that the limit on the held size ended the reading and not the one
    // on the input.
    EXPECT_LT(source.total(), BDF_MAX_INPUT_SIZE);
    EXPECT_NE(font->messages.find("The font holds more than 256 MB: reading stopped."),
              std::string::npos)
        << font->messages.substr(0, 1000);
    // Counts the glyph records alone, without their bitmaps, so it is a lower bound of what the
    // font holds and must stay within the limit.
    EXPECT_LE(font->unencoded.size() * sizeof(BdfGlyph), BDF_MAX_INPUT_SIZE);
}
