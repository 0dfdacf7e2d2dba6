#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bdf.h"
#include "load_bdf.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A span of `count` bytes numbered from `first`, placed in `arena`.
BdfGlyphBytes placed(BdfGlyphArena& arena, size_t count, uint8_t first) {
    BdfGlyphBytes bytes;
    uint8_t* data = arena.place(&bytes, count);
    for (size_t i = 0; i < count; ++i) data[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

// A font of `count` 8x2 glyphs whose rows are the code and its complement.
std::string fontText(int count) {
    std::string text =
        "STARTFONT 2.1\nFONT f\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 2 0 0\n"
        "STARTPROPERTIES 2\nFONT_ASCENT 2\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS " +
        std::to_string(count) + "\n";
    char line[128];
    for (int c = 0; c < count; ++c) {
        std::snprintf(line, sizeof line,
                      "STARTCHAR g%d\nENCODING %d\nSWIDTH 0 0\nDWIDTH 8 0\nBBX 8 2 0 0\n"
                      "BITMAP\n%02X\n%02X\nENDCHAR\n",
                      c, c, c & 0xFF, ~c & 0xFF);
        text += line;
    }
    return text + "ENDFONT\n";
}

}  // namespace

TEST(GlyphBytes, CopiesOwnTheirBytesAndMovesHandTheSpanOver) {
    BdfGlyphArena arena;
    BdfGlyphBytes original = placed(arena, 4, 1);
    ASSERT_TRUE(original.inArena());

    BdfGlyphBytes copy = original;
    EXPECT_FALSE(copy.inArena());
    EXPECT_NE(copy.data(), original.data());
    copy[0] = 0xEE;  // an undo snapshot or a clipboard copy being edited
    EXPECT_EQ(original, (Bytes{1, 2, 3, 4}));
    BdfGlyphBytes assigned;
    assigned = original;
    EXPECT_FALSE(assigned.inArena());
    EXPECT_EQ(assigned, original);

    const uint8_t* span = original.data();
    BdfGlyphBytes moved = std::move(original);
    EXPECT_EQ(moved.data(), span);
    EXPECT_TRUE(moved.inArena());
    EXPECT_TRUE(original.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty

    // A glyph copied as a whole (undo, glyph lists) copies its bytes too.
    BdfGlyph glyph;
    glyph.bitmap = std::move(moved);
    const BdfGlyph snapshot = glyph;
    glyph.bitmap[1] = 0;
    EXPECT_EQ(snapshot.bitmap, (Bytes{1, 2, 3, 4}));
}

TEST(GlyphBytes, SpansOutliveTheirArenaAndFont) {
    BdfGlyphBytes kept;
    {
        BdfGlyphArena arena;
        kept = placed(arena, 3, 7);
        BdfGlyphBytes dropped = placed(arena, 3, 9);
    }
    // The block is still held by `kept` (the sanitizer build checks).
    EXPECT_EQ(kept, (Bytes{7, 8, 9}));

    BdfGlyph taken;
    {
        BdfFontPtr font = loadBdfText(fontText(3));
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->glyphs[2].bitmap.inArena());
        taken = std::move(font->glyphs[2]);
    }
    EXPECT_EQ(taken.bitmap, (Bytes{0x02, 0xFD}));
}

TEST(GlyphBytes, GrowingMovesASpanIntoItsOwnBuffer) {
    BdfGlyphArena arena;
    BdfGlyphBytes a = placed(arena, 4, 1);
    BdfGlyphBytes b = placed(arena, 4, 5);
    a.resize(2);  // shrinking stays in place
    EXPECT_TRUE(a.inArena());
    EXPECT_EQ(a, (Bytes{1, 2}));
    a.resize(6, 0xAA);
    EXPECT_FALSE(a.inArena());
    EXPECT_EQ(a, (Bytes{1, 2, 0xAA, 0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(b, (Bytes{5, 6, 7, 8})) << "the neighbour in the block is untouched";

    b.push_back(9);
    EXPECT_FALSE(b.inArena());
    EXPECT_EQ(b, (Bytes{5, 6, 7, 8, 9}));

    BdfGlyphBytes c = placed(arena, 3, 1);
    c.assign(5, 0x11);
    EXPECT_FALSE(c.inArena());
    EXPECT_EQ(c, Bytes(5, 0x11));
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.data(), nullptr);
}

TEST(GlyphBytes, BehavesAsAByteVector) {
    BdfGlyphBytes bytes{1, 2, 3};
    const Bytes middle{8, 9}, last{4};
    bytes.insert(bytes.begin() + 1, middle.begin(), middle.end());
    EXPECT_EQ(bytes, (Bytes{1, 8, 9, 2, 3}));
    bytes.insert(bytes.end(), last.begin(), last.end());
    EXPECT_EQ(bytes.back(), 4);
    bytes.shrink_to_fit();
    bytes.insert(bytes.begin(), bytes.data() + 3, 2);  // its own bytes, reallocated
    EXPECT_EQ(bytes, (Bytes{2, 3, 1, 8, 9, 2, 3, 4}));
    bytes.assign(bytes.begin() + 2, bytes.end());
    // Assigning a part of itself.
    bytes.assign(bytes.begin() + 1, bytes.begin() + 3);
    EXPECT_EQ(bytes, (Bytes{8, 9}));
    const Bytes as_vector = bytes;
    EXPECT_EQ(as_vector, (Bytes{8, 9}));
    EXPECT_TRUE(bytes == as_vector);
    EXPECT_FALSE(bytes != as_vector);
    bytes = Bytes{};
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(bytes, BdfGlyphBytes{});
    BdfGlyphBytes many;
    for (int i = 0; i < 1000; ++i) many.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(many.size(), 1000u);
    EXPECT_EQ(many[999], static_cast<uint8_t>(999));
    many.resize(10);
    many.shrink_to_fit();
    EXPECT_EQ(many.capacity(), 10u);
}

TEST(GlyphBytes, ArenaFillsBlocksWithoutOverlap) {
    BdfGlyphArena arena;
    // Several blocks' worth, with sizes up to the largest span.
    std::vector<BdfGlyphBytes> spans;
    size_t total = 0;
    for (size_t i = 0; total < (size_t(3) << 20); ++i) {
        const size_t count = i % 7 == 6 ? 32767 : 1 + i % 61;
        spans.push_back(placed(arena, count, static_cast<uint8_t>(i)));
        total += count;
    }
    for (size_t i = 0; i < spans.size(); ++i) {
        const BdfGlyphBytes& s = spans[i];
        EXPECT_TRUE(s.inArena());
        for (size_t k = 0; k < s.size(); ++k)
            if (s[k] != static_cast<uint8_t>(i + k)) FAIL() << "span " << i << " byte " << k;
    }
    // Placed bytes start out zero, also where a block is reused.
    BdfGlyphBytes again;
    const uint8_t* zeros = arena.place(&again, 100);
    for (int k = 0; k < 100; ++k) EXPECT_EQ(zeros[k], 0);
    // The largest bitmaps get buffers of their own, zeroed as well.
    BdfGlyphBytes huge;
    arena.place(&huge, BDF_MAX_BITMAP_SIZE);
    EXPECT_FALSE(huge.inArena());
    EXPECT_EQ(huge.size(), BDF_MAX_BITMAP_SIZE);
    EXPECT_EQ(huge[BDF_MAX_BITMAP_SIZE - 1], 0);
    huge.resize(40000);
    EXPECT_EQ(huge.size(), 40000u);
}

TEST(GlyphBytes, CompactionKeepsEveryBitmap) {
    BdfFontPtr font = loadBdfText(fontText(300));
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 300u);
    for (const BdfGlyph& g : font->glyphs) ASSERT_TRUE(g.bitmap.inArena());
    // Edits that leave dead space behind: grown, replaced and removed glyphs.
    font->glyphs[1].bitmap.resize(4, 0x55);
    font->glyphs[2].bitmap = Bytes{0x80};
    font->glyphs.erase(font->glyphs.begin() + 3, font->glyphs.begin() + 100);
    std::vector<Bytes> before;
    for (const BdfGlyph& g : font->glyphs) before.push_back(g.bitmap);

    bdfCompactGlyphBytes(font.get());
    ASSERT_EQ(font->glyphs.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(font->glyphs[i].bitmap.inArena()) << i;
        EXPECT_EQ(font->glyphs[i].bitmap, before[i]) << i;
    }
    // The compacted glyphs follow each other in one block.
    const uint8_t* grown = font->glyphs[1].bitmap.data();
    const uint8_t* next = font->glyphs[2].bitmap.data();
    EXPECT_GE(next, grown + 4);
    EXPECT_LT(next, grown + 64);
}

TEST(GlyphBytes, CopiedGlyphRunsShareBlocksButNoBytes) {
    BdfFontPtr font = loadBdfText(fontText(300));
    ASSERT_TRUE(font);
    // Names past the inline limit, one empty, and mapping bytes on a few.
    for (BdfGlyph& g : font->glyphs) g.name = "a-longer-name-" + std::to_string(g.encoding);
    font->glyphs[5].name.clear();
    font->glyphs[7].unicode = Bytes{0x41, 0xFF};
    font->glyphs[8].bitmap.resize(3);  // an owned buffer, not a span
    font->glyphs[8].bitmap.resize(2);

    BdfGlyphList list;
    bdfCopyGlyphs(font.get(), 0, 65535, &list, false);
    ASSERT_EQ(list.glyphs.size(), 300u);
    BdfFont pasted;
    bdfReplaceGlyphs(&pasted, 0, &list, false);
    ASSERT_EQ(pasted.glyphs.size(), 300u);
    // Pasting cuts or pads a bitmap to its box.
    BdfGlyphList uneven;
    bdfCopyGlyphs(&pasted, 9, 10, &uneven, false);
    uneven.glyphs[0].bitmap.resize(1);
    uneven.glyphs[1].bitmap.resize(5, 0x22);
    bdfReplaceGlyphs(&pasted, 9, &uneven, false);
    EXPECT_EQ(pasted.glyphs[9].bitmap, (Bytes{0x09, 0x00}));
    EXPECT_EQ(pasted.glyphs[10].bitmap, (Bytes{0x0A, 0xF5}));
    EXPECT_TRUE(pasted.glyphs[9].bitmap.inArena());
    pasted.glyphs[9].bitmap = font->glyphs[9].bitmap;
    const std::vector<BdfGlyph> snapshot = bdfCopyGlyphRun(
        font->glyphs.data(), font->glyphs.data() + font->glyphs.size());

    const std::vector<BdfGlyph>* copied[] = {&list.glyphs, &pasted.glyphs, &snapshot};
    for (const std::vector<BdfGlyph>* copies : copied)
        for (size_t i = 0; i < 300; ++i) {
            const BdfGlyph& from = font->glyphs[i];
            const BdfGlyph& to = (*copies)[i];
            EXPECT_TRUE(to.bitmap.inArena()) << i;
            EXPECT_NE(to.bitmap.data(), from.bitmap.data()) << i;
            EXPECT_EQ(to.bitmap, from.bitmap) << i;
            EXPECT_EQ(to.unicode, from.unicode) << i;
            EXPECT_EQ(to.name, from.name) << i;
            if (!from.name.empty()) {
                EXPECT_NE(to.name.c_str(), from.name.c_str()) << i;
            }
            EXPECT_EQ(to.encoding, from.encoding) << i;
            EXPECT_EQ(to.bbx, from.bbx) << i;
        }
    // Editing a copy leaves the source and the other copies alone.
    list.glyphs[7].bitmap[0] ^= 0xFF;
    list.glyphs[7].unicode[0] = 0;
    EXPECT_EQ(font->glyphs[7].bitmap, (Bytes{0x07, 0xF8}));
    EXPECT_EQ(font->glyphs[7].unicode, (Bytes{0x41, 0xFF}));
    EXPECT_EQ(pasted.glyphs[7].bitmap, (Bytes{0x07, 0xF8}));
    EXPECT_EQ(list.glyphs[8].bitmap, (Bytes{0x08, 0xF7}));

    // The copies outlive the font and the list they came from (the
    // sanitizer build checks), and copying a list over itself keeps it.
    font.reset();
    bdfCopyGlyphs(&pasted, 0, 65535, &list, false);
    list.glyphs = bdfCopyGlyphRun(list.glyphs.data(), list.glyphs.data() + 200);
    pasted.glyphs.clear();
    ASSERT_EQ(list.glyphs.size(), 200u);
    EXPECT_EQ(list.glyphs[199].name, "a-longer-name-199");
    EXPECT_EQ(list.glyphs[199].bitmap, (Bytes{0xC7, 0x38}));
    EXPECT_TRUE(list.glyphs[5].name.empty());
}
