// The specimen page: the WOFF2 it embeds, its sizes in whole pixels, the
// sample line, and a hostile font whose names, properties and characters
// reach the page only escaped.
#include <gtest/gtest.h>

#include <cstring>

#include "bdf.h"
#include "core/io.h"
#include "formats/specimen_html.h"
#include "formats/woff.h"
#include "load_bdf.h"

namespace {

std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

// A font of the glyphs given as codes, each a 4x6 box.
std::string fontText(const std::string& family, const std::vector<int>& codes,
                     const std::string& extra_properties = "", int extra_count = 0) {
    // The five fixed properties are counted here, so extra_count has to equal the number of
    // properties in extra_properties, each ending in a newline. The family goes in as it stands; a
    // quote inside it would have to be doubled, as in the NOTICE "a""b" further down.
    std::string text =
        "STARTFONT 2.1\nFONT -t-x-medium-r-normal--8-80-75-75-c-50-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 4 6 0 -1\nSTARTPROPERTIES " +
        std::to_string(5 + extra_count) + "\nFAMILY_NAME \"" + family +
        "\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nFONT_ASCENT 5\n"
        "FONT_DESCENT 1\n" +
        extra_properties + "ENDPROPERTIES\nCHARS " + std::to_string(codes.size()) + "\n";
    // Each glyph has six bitmap rows to match the box height of 6: F0 and 90 draw a hollow box
    // four pixels wide, and the blank last row lies below the baseline. With no codes the loop
    // adds nothing and the font says CHARS 0.
    for (int code : codes)
        text += "STARTCHAR g" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
                "\nSWIDTH 500 0\nDWIDTH 5 0\nBBX 4 6 0 -1\nBITMAP\nF0\n90\n90\n90\nF0\n00\n"
                "ENDCHAR\n";
    return text + "ENDFONT\n";
}

// Decodes up to the first character outside the alphabet, so "=" padding ends the input. Six bits
// come in per character and a byte goes out once eight are waiting: "TW" gives 19 and 22, group is
// 1238 with 12 bits, and 1238 >> 4 is 77, the letter M.
std::vector<uint8_t> fromBase64(const std::string& text) {
    std::vector<uint8_t> out;
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        // strchr also matches the terminating zero of digits, so a zero character has to be turned
        // away first or it would decode as the value 64.
        const char* at = c ? std::strchr(digits, c) : nullptr;
        if (!at) break;
        group = (group << 6) | uint32_t(at - digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already sent stay in the upper part of group; the cast to eight bits cuts them
            // off, and the shift in the unsigned group drops the oldest without harm.
            out.push_back(uint8_t(group >> bits));
        }
    }
    // The two or four bits left over before padding are filler and are dropped.
    return out;
}

TEST(SpecimenHtml, ThePageEmbedsTheWoff2AndShowsThreeWholePixelSizes) {
    BdfFontPtr font = loadBdfFile(sampleFont());
    ASSERT_TRUE(font);
    BdfResult<std::string> page = bdfMakeSpecimenHtml(*font);
    ASSERT_TRUE(page) << page.error();
    const std::string& html = page.value();

    // std::regex recurses once a character: too deep for a font's base64.
    const std::string start = "url(data:font/woff2;base64,";
    const size_t at = html.find(start);
    ASSERT_NE(at, std::string::npos);
    // Base64 has no closing parenthesis, so the first one after the start ends the url.
    const size_t end = html.find(')', at);
    ASSERT_NE(end, std::string::npos);
    const std::string encoded = html.substr(at + start.size(), end - at - start.size());
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    const std::vector<uint8_t> woff2 = fromBase64(encoded);
    BdfByteReader r(woff2);
    EXPECT_EQ(r.u32be(), 0x774F4632u) << "wOF2";
    // Passes over the flavor field, which lies between the signature and the total length at
    // offset 8.
    r.skip(4);
    EXPECT_EQ(r.u32be(), woff2.size()) << "the length the header gives";
    // Checks the padding, which fromBase64 would not miss because it stops there.
    EXPECT_EQ(encoded.size() % 4, 0u);

    // Font sizes and line heights: the pixel size (13) and the ascent and
    // descent (11 + 2) times 1, 2 and 3.
    EXPECT_NE(html.find(".x1 { font-size: 13px; line-height: 13px; }"), std::string::npos);
    EXPECT_NE(html.find(".x2 { font-size: 26px; line-height: 26px; }"), std::string::npos);
    EXPECT_NE(html.find(".x3 { font-size: 39px; line-height: 39px; }"), std::string::npos);
    // The list of every character makes room for the font's box (13 here).
    EXPECT_NE(html.find(".all { line-height: 26px; }"), std::string::npos);
    // The match runs from the end of the opening tag to the next "<", so the element must hold the
    // whole pangram and nothing before or after it.
    for (const char* id : {"sample-1", "sample-2", "sample-3"})
        EXPECT_NE(html.find(std::string("id=\"") + id +
                            "\">The quick brown fox jumps over the lazy dog<"),
                  std::string::npos)
            << id;
    EXPECT_NE(html.find("<h1>Fixed</h1>"), std::string::npos);
    EXPECT_NE(html.find(std::to_string(font->glyphs.size()) + " glyphs"), std::string::npos);
    EXPECT_NE(html.find("-webkit-font-smoothing: none"), std::string::npos);
    EXPECT_NE(html.find("data-font-status"), std::string::npos);
}

TEST(SpecimenHtml, TheSampleIsThePangramWhenTheFontHasItElseItsFirstCharacters) {
    std::vector<int> ascii;
    // Stops at 0x7E, since 0x7F is a control character.
    for (int c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
    BdfFontPtr full = loadBdfText(fontText("Full", ascii));
    ASSERT_TRUE(full);
    EXPECT_EQ(bdfSpecimenSample(*full), U"The quick brown fox jumps over the lazy dog");

    // Controls and noncharacters are no text; the rest comes in code order,
    // past U+FFFF too.
    BdfFontPtr few = loadBdfText(fontText("Few", {0x7, 0x42, 0x41, 0xFFFE, 0x1F600, 0x9F}));
    ASSERT_TRUE(few);
    EXPECT_EQ(bdfSpecimenSample(*few), U"AB\U0001F600");

    std::vector<int> many;
    // A hundred ideographs and no Latin letters rule out the pangram, and the sample taken instead
    // is cut at 48 characters.
    for (int c = 0x4E00; c < 0x4E00 + 100; ++c) many.push_back(c);
    BdfFontPtr cjk = loadBdfText(fontText("Many", many));
    ASSERT_TRUE(cjk);
    EXPECT_EQ(bdfSpecimenSample(*cjk).size(), 48u);
}

TEST(SpecimenHtml, WhatTheFontSaysReachesThePageOnlyEscaped) {
    const std::string hostile = "<script>alert('x')</script>&\"";
    BdfFontPtr font =
        loadBdfText(fontText("<img src=x onerror=alert(1)>", {'<', '>', '&', '"', '\'', 'A'},
                             "COPYRIGHT \"" + std::string("</style><script>alert(2)</script>") +
                                 "\"\nNOTICE \"a\"\"b\"\n",
                             2));
    ASSERT_TRUE(font);
    // Set on the loaded font, so this name does not have to pass through the BDF text and its
    // quoting.
    font->name = hostile;
    BdfResult<std::string> page = bdfMakeSpecimenHtml(*font);
    ASSERT_TRUE(page) << page.error();
    const std::string& html = page.value();
    // The page's one script and style are its own.
    size_t scripts = 0;
    for (size_t at = html.find("<script"); at != std::string::npos;
         at = html.find("<script", at + 1))
        ++scripts;
    EXPECT_EQ(scripts, 1u);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("</style><script>alert"), std::string::npos);
    EXPECT_NE(html.find("<h1>&lt;img src=x onerror=alert(1)&gt;</h1>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;&quot;"),
              std::string::npos);
    EXPECT_NE(html.find("&lt;/style&gt;&lt;script&gt;alert(2)&lt;/script&gt;"), std::string::npos);
    // The doubled quote in NOTICE stands for a single one, which then appears escaped.
    EXPECT_NE(html.find("a&quot;b"), std::string::npos);
    // The characters themselves, in code order.
    EXPECT_NE(html.find("&quot;&amp;&#39;&lt;&gt;A</p>"), std::string::npos);
    // The length 6 is given because the literal holds a zero byte that would otherwise end the
    // string. The zero and the escape character are removed, while the tab stays.
    EXPECT_EQ(bdfHtmlEscape(std::string("a\0b\x1b\tc", 6)), "ab\tc");
}

TEST(SpecimenHtml, AFontWithoutEncodedGlyphsGetsTheWritersReason) {
    // A font with no glyphs still loads; it is making the page that fails.
    BdfFontPtr font = loadBdfText(fontText("None", {}));
    ASSERT_TRUE(font);
    BdfResult<std::string> page = bdfMakeSpecimenHtml(*font);
    EXPECT_FALSE(page);
    EXPECT_NE(page.error().find("no glyph has a character code"), std::string::npos)
        << page.error();
    std::FILE* file = std::tmpfile();
    ASSERT_TRUE(file);
    BdfStatus status = BDF_FORMAT_SPECIMEN.save(file, *font, BdfFormatOptions(), nullptr, nullptr,
                                                nullptr);
    // rfind from position 0 can match only at the start, so this tests that the message begins
    // with the prefix.
    EXPECT_EQ(status.error().rfind("Unable to write the specimen page: ", 0), 0u) << status.error();
    // The position is still zero, so the failed save left no partial page in the file.
    EXPECT_EQ(std::ftell(file), 0L);
    std::fclose(file);
}

}  // namespace
