// Data the 16-bit grid has no place for survives reading, editing and
// writing: codes past U+FFFF that unencoded glyphs keep, and PSF Unicode
// mappings written into BDF files as glyph comments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "bdf.h"
#include "edit/glyph_list_wire.h"
#include "formats/psf.h"
#include "load_bdf.h"

namespace {

// Serialises a font to a string through an in-memory stream, with default options since the
// options pointer is null. A failed write is recorded with EXPECT, because ASSERT needs a function
// returning void, so the text written so far still comes back for the caller's own checks.
std::string save(BdfFont* font) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    EXPECT_TRUE(bdfSaveFont(f, font, nullptr, nullptr, nullptr).ok());
    // Closing the stream flushes it and settles buffer and size, so the text may be copied only
    // after this. The buffer belongs to the caller and is released with free.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Builds one BDF glyph of 2 x 2 pixels. The extra text goes between ENCODING and SWIDTH, so whole
// lines such as a COMMENT must bring their own newline. The bitmap follows the parity of the code:
// 65 gives rows 80 and 40, 0x10300 gives C0 and 00, and -1 counts as odd.
std::string glyphText(const std::string& name, long code, const std::string& extra = "") {
    std::string text = name.empty() ? "STARTCHAR\n" : "STARTCHAR " + name + "\n";
    return text + "ENCODING " + std::to_string(code) + "\n" + extra +
           "SWIDTH 600 0\nDWIDTH 6 0\nBBX 2 2 0 0\nBITMAP\n" +
           (code & 1 ? "80\n40\n" : "C0\n00\n") + "ENDCHAR\n";
}

// Wraps glyph text in a minimal font. The caller passes the number for the CHARS line, which is
// not derived from the text and has to match the glyphs given.
std::string fontText(const std::string& glyphs, int chars) {
    return "STARTFONT 2.1\nFONT -Test-Wide-Medium-R-Normal--10-100-72-72-P-60-ISO10646-1\n"
           "SIZE 10 72 72\nFONTBOUNDINGBOX 2 2 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 2\n"
           "FONT_DESCENT 0\nENDPROPERTIES\nCHARS " +
           std::to_string(chars) + "\n" + glyphs + "ENDFONT\n";
}

// Unencoded: a (U+10300), b (U+10FFFF), d (no code); encoded: c (65).
BdfFontPtr wideFont() {
    return loadBdfText(fontText(glyphText("a", 0x10300) + glyphText("b", 0x10FFFF) +
                                    glyphText("c", 65) + glyphText("d", -1),
                                4));
}

// Lists the wide codes in the order of the unencoded area, with -1 for a glyph that has none, so a
// single comparison checks codes, order and count.
std::vector<int32_t> wideCodes(const BdfFont& font) {
    std::vector<int32_t> codes;
    for (const auto& g : font.unencoded) codes.push_back(g.wide_code);
    return codes;
}

}  // namespace

TEST(WideCodes, KeptUnencodedWithOneMessagePerFont) {
    auto font = wideFont();
    ASSERT_TRUE(font);
    // Two glyphs lie past the grid, a and b, yet they share a single line. The glyph d with
    // ENCODING -1 is not counted.
    EXPECT_EQ(messageLines(*font),
              (std::vector<std::string>{
                  "Encodings above 65535: 2 glyphs kept unencoded with their codes."}));
    EXPECT_EQ(font->modified, 0) << "nothing was changed or lost";
    ASSERT_EQ(font->glyphs_used(), 1u);
    EXPECT_EQ(font->glyphs[0].wide_code, -1);
    ASSERT_EQ(font->unencoded_used(), 3u);
    EXPECT_EQ(font->unencoded[0].name, "a");
    // For an unencoded glyph the encoding field is its index in that area, here 0 for the first
    // one; the code from the file is held in wide_code.
    EXPECT_EQ(font->unencoded[0].encoding, 0);
    EXPECT_EQ(wideCodes(*font), (std::vector<int32_t>{0x10300, 0x10FFFF, -1}));

    // Codes past Unicode's range stay what they were: unencoded, no code.
    auto beyond = loadBdfText(fontText(glyphText("e", 0x110000), 1));
    ASSERT_TRUE(beyond);
    // 0x110000 is 1114112, one more than the highest Unicode code 0x10FFFF, so this checks the
    // upper bound from outside while glyph b checks it from inside.
    EXPECT_EQ(wideCodes(*beyond), (std::vector<int32_t>{-1}));
    EXPECT_TRUE(hasMessage(*beyond, "Encoding 1114112 (e) out of range changed to unencoded."));
}

TEST(WideCodes, SaveWritesThemBack) {
    auto font = wideFont();
    ASSERT_TRUE(font);
    // A glyph without a name is named after its code.
    font->unencoded[1].name.clear();
    std::string text = save(font.get());
    // The file holds decimal codes: 0x10300 is 66304 and 0x10FFFF is 1114111.
    EXPECT_NE(text.find("STARTCHAR a\nENCODING 66304\n"), std::string::npos) << text;
    EXPECT_NE(text.find("STARTCHAR char1114111\nENCODING 1114111\n"), std::string::npos) << text;
    EXPECT_NE(text.find("STARTCHAR d\nENCODING -1\n"), std::string::npos) << text;
    auto back = loadBdfText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(wideCodes(*back), wideCodes(*font));
    // The made-up name char1114111 is read back as an ordinary name, so the second save has
    // nothing left to fill in and must match the first byte for byte.
    EXPECT_EQ(save(back.get()), text);
}

TEST(WideCodes, RangeEditingOfTheUnencodedAreaKeepsThem) {
    auto font = wideFont();
    ASSERT_TRUE(font);
    BdfGlyphList list;
    // The last argument selects the unencoded area, where 0 to 1 are indexes and not codes: this
    // copies a and b.
    bdfCopyGlyphs(font.get(), 0, 1, &list, true);
    ASSERT_EQ(list.glyphs_used(), 2u);
    EXPECT_EQ(list.glyphs[0].wide_code, 0x10300);

    // Delete: the glyphs after move down and keep their codes.
    bdfDeleteGlyphs(font.get(), 0, 0, true);
    EXPECT_EQ(wideCodes(*font), (std::vector<int32_t>{0x10FFFF, -1}));
    // Paste (append), overlay (append): the codes come along.
    bdfReplaceGlyphs(font.get(), long(font->unencoded.size()), &list, true);
    // The start index is the current size of the area, one past its last glyph, so nothing is
    // replaced and the two copies land after b and d.
    EXPECT_EQ(wideCodes(*font), (std::vector<int32_t>{0x10FFFF, -1, 0x10300, 0x10FFFF}));
    bdfMergeGlyphs(font.get(), 0, &list, true);
    // The merge starts at index 0, where glyphs already exist, but overwrites none of them: four
    // glyphs become six, and the copies of a and b sit at 4 and 5.
    EXPECT_EQ(wideCodes(*font).size(), 6u);
    EXPECT_EQ(wideCodes(*font)[4], 0x10300);
    // After deleting and appending, every index must again equal the glyph's position, or later
    // edits by range would address the wrong glyphs.
    for (size_t i = 0; i < font->unencoded.size(); ++i)
        EXPECT_EQ(font->unencoded[i].encoding, int32_t(i));

    // In the encoded area a glyph has its grid code and nothing else.
    BdfGlyphList replace = list, insert = list, merge = list;
    bdfReplaceGlyphs(font.get(), 0x100, &replace, false);
    bdfInsertGlyphs(font.get(), 0x10, &insert);
    bdfMergeGlyphs(font.get(), 0x200, &merge, false);
    for (const auto& g : font->glyphs) EXPECT_EQ(g.wide_code, -1) << g.encoding;
    // Glyph c plus two glyphs from each of the three edits: 1 + 3 * 2 = 7. The target ranges lie
    // apart, so no pasted glyph replaces another.
    EXPECT_EQ(font->glyphs_used(), 7u);
}

TEST(WideCodes, ClipboardCarriesThemInTheEncodingField) {
    auto font = wideFont();
    ASSERT_TRUE(font);
    BdfGlyphList list;
    bdfCopyGlyphs(font.get(), 0, 2, &list, true);
    BdfResult<std::vector<uint8_t>> encoded = bdfEncodeGlyphList(list);
    ASSERT_TRUE(encoded) << encoded.error();
    const std::vector<uint8_t>& bytes = encoded.value();
    // The first glyph's head follows the 20-byte header: its code, big-endian.
    const size_t head = BDF_CLIPLIST_HEADER_SIZE;
    // The four bytes are put together by hand, so the check does not depend on the machine's byte
    // order; 0x10300 is stored as 00 01 03 00.
    EXPECT_EQ((uint32_t(bytes[head]) << 24) | (uint32_t(bytes[head + 1]) << 16) |
                  (uint32_t(bytes[head + 2]) << 8) | bytes[head + 3],
              0x10300u);
    BdfResult<BdfGlyphList> result = bdfDecodeGlyphList(bytes);
    ASSERT_TRUE(result) << result.error();
    const BdfGlyphList& decoded = result.value();
    ASSERT_EQ(decoded.glyphs_used(), 3u);
    // The encoding field on the wire carries the wide code, so the decoder has to supply the index
    // itself: it comes out as 0, 1, 2 while the codes return to wide_code.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded.glyphs[i].encoding, int32_t(i));
        EXPECT_EQ(decoded.glyphs[i].wide_code, list.glyphs[i].wide_code);
        EXPECT_EQ(decoded.glyphs[i].bitmap, list.glyphs[i].bitmap);
    }

    // A code past the grid where the range has no index left is refused.
    BdfGlyphList one;
    // The copied range covers index 0 alone. Pushing a second glyph does not widen it, so two
    // glyphs share room for one index. The encoder accepts such a list; the decoder is the one to
    // turn it down.
    bdfCopyGlyphs(font.get(), 0, 0, &one, true);
    one.glyphs.push_back(one.glyphs[0]);
    encoded = bdfEncodeGlyphList(one);
    ASSERT_TRUE(encoded) << encoded.error();
    EXPECT_FALSE(bdfDecodeGlyphList(encoded.value()));
}

// ---------------------------------------------------------------------------
// ENCODING -1 N: an unencoded glyph with its code in another encoding

namespace {

// Unencoded: a (-1 65), d (-1, none); encoded: c (66).
BdfFontPtr alternateFont() {
    // The replacement starts just past the STARTCHAR line and covers the 11 characters of
    // "ENCODING -1", leaving the newline and the rest of the glyph in place.
    return loadBdfText(fontText(
        glyphText("a", -1).replace(std::string("STARTCHAR a\n").size(), 11, "ENCODING -1 65") +
            glyphText("c", 66) + glyphText("d", -1),
        3));
}

// The counterpart of wideCodes for alternate_code: one entry per unencoded glyph in order, -1
// where there is none.
std::vector<int32_t> alternateCodes(const BdfFont& font) {
    std::vector<int32_t> codes;
    for (const auto& g : font.unencoded) codes.push_back(g.alternate_code);
    return codes;
}

}  // namespace

TEST(AlternateCodes, ReadFromTheSecondNumberOfAnUnencodedGlyph) {
    struct Case {
        const char* line;
        int32_t alternate;  // of the unencoded glyph; -2: the glyph is encoded
        const char* message;
    };
    // The cases walk the edges of the accepted range: 0 and 2147483647 are kept, -5 and 2147483648
    // are dropped. Decimal and 0x notation both work, a tab separates as well as a space, and a
    // trailing space alone is no second number.
    const Case cases[] = {
        {"ENCODING -1 65", 65, nullptr},
        {"ENCODING -1\t0x41", 65, nullptr},
        {"ENCODING -1 0", 0, nullptr},
        {"ENCODING -1 2147483647", 2147483647, nullptr},
        {"ENCODING -1", -1, nullptr},
        {"ENCODING -1 ", -1, nullptr},
        // Only an unencoded glyph has one.
        {"ENCODING 66 67", -2, nullptr},
        {"ENCODING -1 -5", -1, "Alternate encoding -5 (g) out of range dropped."},
        {"ENCODING -1 2147483648", -1, "Alternate encoding 2147483648 (g) out of range dropped."},
        {"ENCODING -1 six", -1, "Alternate encoding six (g) out of range dropped."},
        {"ENCODING -1 65x", -1, "Alternate encoding 65x (g) out of range dropped."},
    };
    for (const Case& c : cases) {
        std::string glyph = glyphText("g", 66);
        // The glyph starts out as an encoded one with code 66, and its 11 characters "ENCODING 66"
        // are swapped for the line under test.
        glyph.replace(glyph.find("ENCODING 66"), 11, c.line);
        auto font = loadBdfText(fontText(glyph, 1));
        ASSERT_TRUE(font) << c.line;
        if (c.alternate == -2) {
            ASSERT_EQ(font->glyphs_used(), 1u) << c.line;
            EXPECT_EQ(font->glyphs[0].alternate_code, -1) << c.line;
        } else {
            ASSERT_EQ(font->unencoded_used(), 1u) << c.line;
            EXPECT_EQ(font->unencoded[0].alternate_code, c.alternate) << c.line;
        }
        // A dropped code is lost data, so the message goes together with the modified flag.
        // Without a message the font must still count as unchanged.
        if (c.message) {
            EXPECT_EQ(messageLines(*font), std::vector<std::string>{c.message}) << c.line;
            EXPECT_EQ(font->modified, 1) << c.line;
        } else {
            EXPECT_EQ(font->messages, "") << c.line;
            EXPECT_EQ(font->modified, 0) << c.line;
        }
    }
    // A code past the grid, a duplicate or an out-of-range code are no
    // alternate codes.
    auto others = loadBdfText(fontText(
        glyphText("w", 0x10300) + glyphText("x", 66) + glyphText("y", 66) + glyphText("z", -7), 4));
    ASSERT_TRUE(others);
    // The three unencoded glyphs are w, y and z; x keeps code 66 in the grid because it comes
    // first. Only w has a code worth keeping, and it goes to wide_code, not here.
    EXPECT_EQ(alternateCodes(*others), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(wideCodes(*others), (std::vector<int32_t>{0x10300, -1, -1}));
}

TEST(AlternateCodes, SaveWritesThemBack) {
    auto font = alternateFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(alternateCodes(*font), (std::vector<int32_t>{65, -1}));
    font->unencoded[0].name.clear();
    std::string text = save(font.get());
    // The substitute name uses the glyph's index, 0, and not its alternate code 65, unlike a glyph
    // with a wide code, which is named after that code.
    EXPECT_NE(text.find("STARTCHAR unencoded0\nENCODING -1 65\n"), std::string::npos) << text;
    EXPECT_NE(text.find("STARTCHAR d\nENCODING -1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("STARTCHAR c\nENCODING 66\n"), std::string::npos) << text;
    auto back = loadBdfText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(alternateCodes(*back), alternateCodes(*font));
    EXPECT_EQ(back->messages, "");
    EXPECT_EQ(save(back.get()), text);

    // Padded character-cell glyphs keep theirs too.
    font->spacing = BDF_SPACING_CHARCELL;
    EXPECT_NE(save(font.get()).find("ENCODING -1 65\n"), std::string::npos);
}

TEST(AlternateCodes, RangeEditingClipboardAndUndoKeepThem) {
    auto font = alternateFont();
    ASSERT_TRUE(font);
    BdfGlyphList list;
    bdfCopyGlyphs(font.get(), 0, 1, &list, true);
    ASSERT_EQ(list.glyphs_used(), 2u);
    EXPECT_EQ(list.glyphs[0].alternate_code, 65);

    // Through the clipboard format and back.
    BdfResult<std::vector<uint8_t>> bytes = bdfEncodeGlyphList(list);
    ASSERT_TRUE(bytes) << bytes.error();
    BdfResult<BdfGlyphList> back = bdfDecodeGlyphList(bytes.value());
    ASSERT_TRUE(back) << back.error();
    BdfGlyphList decoded = back.take();
    EXPECT_EQ(decoded.glyphs[0].alternate_code, 65);
    EXPECT_EQ(decoded.glyphs[1].alternate_code, -1);

    // Cut (delete) and paste (append), overlay (append): they come along.
    bdfDeleteGlyphs(font.get(), 0, 0, true);
    EXPECT_EQ(alternateCodes(*font), (std::vector<int32_t>{-1}));
    // This pastes the list that went through the clipboard format, while the merge below uses the
    // direct copy, so both routes have to deliver code 65.
    bdfReplaceGlyphs(font.get(), long(font->unencoded.size()), &decoded, true);
    EXPECT_EQ(alternateCodes(*font), (std::vector<int32_t>{-1, 65, -1}));
    bdfMergeGlyphs(font.get(), 0, &list, true);
    EXPECT_EQ(alternateCodes(*font), (std::vector<int32_t>{-1, 65, -1, 65, -1}));
    EXPECT_NE(save(font.get()).find("ENCODING -1 65\n"), std::string::npos);

    // Pasted into the encoded area a glyph has its grid code and no other.
    BdfGlyphList replace = list, insert = list, merge = list;
    bdfReplaceGlyphs(font.get(), 0x100, &replace, false);
    bdfInsertGlyphs(font.get(), 0x10, &insert);
    bdfMergeGlyphs(font.get(), 0x200, &merge, false);
    EXPECT_EQ(font->glyphs_used(), 7u);
    for (const auto& g : font->glyphs) EXPECT_EQ(g.alternate_code, -1) << g.encoding;
}

// ---------------------------------------------------------------------------

TEST(MappingComments, AnyBytesReadBackExactly) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0x41},
        {0xC3, 0xA9},
        {0x41, 0xFE, 0x41, 0xCC, 0x8A},  // one code and a sequence
        {0xFE, 0x41},                    // a sequence of one code
        {0xFE, 0xFE, 0x41},              // an empty sequence
        {0xF0, 0x90, 0x8C, 0x80},        // U+10300
        {0xC3, 0x41},                    // a broken character
        {0xC0, 0x80},                    // an overlong form
        {0xFF, 0x80},
    };
    for (const auto& bytes : cases) {
        // The reader appends to this vector, so a mapping spread over several lines is rebuilt by
        // passing the lines in order.
        std::vector<uint8_t> back;
        for (const std::string& line : bdfMappingCommentLines(bytes))
            EXPECT_TRUE(bdfReadMappingComment(line, &back)) << line;
        EXPECT_EQ(back, bytes);
    }
    // In PSF tables 0xFE starts a sequence, shown here as a semicolon; the bytes CC 8A are the
    // UTF-8 form of U+030A.
    EXPECT_EQ(bdfMappingCommentLines({0x41, 0xFE, 0x41, 0xCC, 0x8A}),
              (std::vector<std::string>{"PSF_UNICODE U+0041 ; U+0041 U+030A"}));
    // C3 announces a two-byte character, but 41 cannot continue it. The stray byte is written as
    // an escape and reading resumes at 41, so no byte is lost.
    EXPECT_EQ(bdfMappingCommentLines({0xC3, 0x41}),
              (std::vector<std::string>{"PSF_UNICODE \\xC3 U+0041"}));

    // Long mappings are spread over short lines.
    std::vector<uint8_t> many;
    for (uint32_t c = 0x400; c < 0x500; ++c) bdfPsfAppendUtf8(&many, c);
    auto lines = bdfMappingCommentLines(many);
    // 256 codes over 16 lines, 16 to a line on average.
    EXPECT_EQ(lines.size(), 16u);
    std::vector<uint8_t> back;
    for (const auto& line : lines) {
        EXPECT_LT(line.size(), 200u);
        EXPECT_TRUE(bdfReadMappingComment(line, &back));
    }
    EXPECT_EQ(back, many);

    // Texts that only look like one are not taken.
    for (const char* text : {"PSF_UNICODE", "PSF_UNICODE hello", "PSF_UNICODEX U+0041",
                             "PSF_UNICODE U+", "PSF_UNICODE U+0041 \\xZZ", "psf_unicode U+0041"}) {
        std::vector<uint8_t> none;
        EXPECT_FALSE(bdfReadMappingComment(text, &none)) << text;
        // Rejection must leave the output untouched, even where a valid code comes before the bad
        // part, as in "U+0041 \xZZ".
        EXPECT_TRUE(none.empty()) << text;
    }
}

TEST(MappingComments, TravelInsideTheGlyphSection) {
    auto font = wideFont();
    ASSERT_TRUE(font);
    font->glyphs[0].unicode = {0x41, 0xFE, 0x41, 0xCC, 0x8A};
    font->unencoded[0].unicode = {0xF0, 0x90, 0x8C, 0x80};
    std::string text = save(font.get());
    EXPECT_NE(text.find("ENCODING 65\nCOMMENT PSF_UNICODE U+0041 ; U+0041 U+030A\nSWIDTH"),
              std::string::npos)
        << text;
    auto back = loadBdfText(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->glyphs[0].unicode, font->glyphs[0].unicode);
    EXPECT_EQ(back->unencoded[0].unicode, font->unencoded[0].unicode);
    EXPECT_TRUE(back->unencoded[1].unicode.empty());
    EXPECT_EQ(back->comments, "") << "mappings are not font comments";
    EXPECT_EQ(back->modified, 0);

    // Comments that are not mappings, or stand outside a glyph, stay comments.
    auto other = loadBdfText(fontText(
        "COMMENT PSF_UNICODE U+0042\n" + glyphText("c", 65, "COMMENT PSF_UNICODE hello\n"), 1));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->glyphs[0].unicode.empty());
    // Both lines survive in file order: the first is a valid mapping but stands before any
    // STARTCHAR, the second is inside a glyph but does not parse.
    EXPECT_EQ(other->comments, "PSF_UNICODE U+0042\nPSF_UNICODE hello\n");

    // The mappings of a glyph that is dropped go with it.
    BdfOptions options = bdfDefaultOptions();
    options.keep_unencoded = 0;
    auto dropped = loadBdfText(text, &options);
    ASSERT_TRUE(dropped);
    // Glyph a carried a mapping and is dropped here; its comment line must not drift into the
    // font's comments.
    EXPECT_EQ(dropped->comments, "");
    EXPECT_EQ(dropped->glyphs[0].unicode, font->glyphs[0].unicode);

    // Mappings are glyph data: reading without comments keeps them.
    options = bdfDefaultOptions();
    options.keep_comments = 0;
    auto no_comments = loadBdfText(text, &options);
    ASSERT_TRUE(no_comments);
    EXPECT_EQ(no_comments->glyphs[0].unicode, font->glyphs[0].unicode);
    EXPECT_EQ(no_comments->unencoded[0].unicode, font->unencoded[0].unicode);
}

// ---------------------------------------------------------------------------

TEST(PsfExportOfUnicodeFonts, GlyphsWithoutMappingsStandForTheirCodes) {
    // The two spellings of ISO10646 must give the same table, so the registry's case does not
    // matter.
    for (const char* registry : {"ISO10646", "iso10646", "ISO8859"}) {
        BdfFontPtr font = bdfNewFont(nullptr, 2, 72, 72, BDF_SPACING_CHARCELL, 1);
        font->bbx = {2, 2, 0, 0, 2, 0};
        font->monowidth = 2;
        bdfAddFontPropertyAtom(font.get(), "CHARSET_REGISTRY", registry);
        // 0xD800 is a surrogate, not a character, so it has no UTF-8 form to map to even in a
        // Unicode font.
        for (int32_t code : {0x41, 0xE9, 0xD800, 0x2500}) {
            BdfGlyph g;
            g.encoding = code;
            g.dwidth = 2;
            g.bbx = font->bbx;
            g.bitmap = {0xC0, 0x40};
            font->glyphs.push_back(g);
        }
        font->glyphs[3].unicode = {0xE2, 0x94, 0x80, 0x41};  // its own mappings win
        std::FILE* file = std::tmpfile();
        BdfOptions options = bdfDefaultOptions();
        ASSERT_TRUE(bdfExportPsfFont(file, font.get(), &options, 0, 0xFFFF).ok());
        // The stream still stands at the end of what was written, so its position is the file
        // size. The rewind then also makes the switch from writing to reading legal.
        std::vector<uint8_t> bytes(size_t(std::ftell(file)));
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
        // 256 positions: 0x41 and 0xE9 at their codes, 0xD800 and 0x2500
        // after them.
        ASSERT_GE(bytes.size(), 32u + 256 * 2);
        // The table follows the 32-byte header and 256 glyphs of two bytes each, one byte per row.
        std::vector<uint8_t> table(bytes.begin() + 32 + 256 * 2, bytes.end());
        // The two glyphs beyond 256 fill the positions after 0xE9: 0xD800 takes 0xEA and 0x2500
        // takes 0xEB. Its own mapping is kept whatever the registry.
        std::map<size_t, std::vector<uint8_t>> mapped = {{0xEB, {0xE2, 0x94, 0x80, 0x41}}};
        if (std::string(registry) != "ISO8859") {  // a charset without an encoding maps nothing
            mapped[0x41] = {0x41};
            mapped[0xE9] = {0xC3, 0xA9};
        }
        std::vector<uint8_t> expected;
        for (size_t position = 0; position < 256; ++position) {
            if (mapped.count(position))
                expected.insert(expected.end(), mapped[position].begin(), mapped[position].end());
            // Each position ends with 0xFF, including the empty ones, since a reader finds a
            // glyph's entry by counting these terminators.
            expected.push_back(0xFF);
        }
        // Byte 12 is the low byte of the PSF2 flags, where 1 announces the Unicode table. It is
        // set for ISO8859 too, because the last glyph has mappings of its own.
        EXPECT_EQ(bytes[12], 1) << "a glyph has mappings";
        EXPECT_EQ(table, expected) << registry;
        // The font itself is not changed.
        EXPECT_TRUE(font->glyphs[0].unicode.empty());
    }
}
