// The text helpers every window formats its labels and names with.
#include <gtest/gtest.h>

#include <string>

#include "bdf.h"
#include "fonted/editor.h"
#include "ui/motif.h"

TEST(Format, WritesWhatPrintfWouldOfAnyLength) {
    EXPECT_EQ(Format("quorvin_editor_%ld_mainw", 12L), "quorvin_editor_12_mainw");
    EXPECT_EQ(Format("%s", ""), "");
    // Long enough to overrun a modest fixed buffer; all 5002 characters must come back.
    std::string long_text(5000, 'x');
    EXPECT_EQ(Format("<%s>", long_text.c_str()), "<" + long_text + ">");
}

TEST(GlyphInfoText, KeepsALongGlyphNameWhole) {
    BdfGlyph glyph;
    glyph.encoding = 65;
    glyph.name = std::string(1500, 'a');
    std::string text = GlyphInfoText(16, 65, &glyph);
    // 1502 is the 1500 letters and both quotes. The ascent line found next shows that a long name
    // does not push out what follows it.
    EXPECT_EQ(text.substr(0, 1502), "\"" + glyph.name + "\"");
    EXPECT_NE(text.find("\nascent "), std::string::npos);
}
