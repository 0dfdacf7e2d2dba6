// PSF reading, PSF2 and Unicode-map writing, and the mapping text form.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include "bdf.h"
#include "console_font_files.h"
#include "core/io.h"
#include "formats/psf.h"
#include "run_program.h"

namespace {

BdfFontPtr load(const Bytes& bytes, std::string* error = nullptr, int32_t* width = nullptr) {
    BdfResult<BdfFontPtr> font = bdfLoadPsfFont(bytes, nullptr, nullptr, width);
    if (error) *error = font.error();
    return font.take();
}

Bytes utf8(std::initializer_list<uint32_t> codes) {
    Bytes out;
    for (uint32_t c : codes) bdfPsfAppendUtf8(&out, c);
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Everything written to a temporary stream, and the reason of a refusal
// or failure ("" on success).
struct Captured {
    std::string result;
    Bytes bytes;
};

template <typename Write>
Captured capture(Write write) {
    std::FILE* file = std::tmpfile();
    Captured c;
    const BdfStatus status = write(file);
    c.result = status.error();
    std::fflush(file);
    long size = std::ftell(file);
    std::rewind(file);
    c.bytes.resize(size_t(size));
    if (size > 0) {
        EXPECT_EQ(std::fread(c.bytes.data(), 1, c.bytes.size(), file), c.bytes.size());
    }
    std::fclose(file);
    return c;
}

Captured exportFont(BdfFont* font, int32_t mode, long first, long last) {
    BdfOptions options = bdfDefaultOptions();
    options.psf_flags = mode;
    return capture([&](std::FILE* f) { return bdfExportPsfFont(f, font, &options, first, last); });
}

uint32_t le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A character-cell font of w x h cells with the given codes; glyph bitmaps
// carry a pattern derived from the code.
BdfFontPtr makeCellFont(const std::vector<int32_t>& codes, uint16_t w = 8, uint16_t h = 16,
                        int32_t spacing = BDF_SPACING_CHARCELL, uint16_t bpp = 1) {
    BdfFontPtr font = bdfNewFont(nullptr, h, 72, 72, spacing, bpp);
    font->bbx.width = w;
    font->bbx.height = h;
    font->bbx.x_offset = 0;
    font->bbx.y_offset = int16_t(-(h / 4));
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = w;
    for (int32_t code : codes) {
        BdfGlyph g;
        g.encoding = code;
        g.dwidth = w;
        g.bbx = font->bbx;
        g.bitmap = patternBytes(1, size_t(bdfRowBytes(w, bpp)) * h, uint32_t(code) + 7);
        // Keep the unused low bits of each row clear, as the layout demands.
        const uint32_t row = bdfRowBytes(w, bpp);
        const uint32_t spare = row * 8 - w * bpp;
        if (spare)
            for (uint32_t y = 0; y < h; ++y) g.bitmap[y * row + row - 1] &= uint8_t(0xFF << spare);
        font->glyphs.push_back(std::move(g));
    }
    return font;
}

std::vector<int32_t> codeRange(int32_t first, int32_t last) {
    std::vector<int32_t> codes;
    for (int32_t c = first; c <= last; ++c) codes.push_back(c);
    return codes;
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

TEST(PsfRead, Psf1GivesCharacterCellFont) {
    const Bytes glyphs = patternBytes(256, 16);
    int32_t width = 0;
    auto font = load(makePsf1(0x00, 16, glyphs), nullptr, &width);
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    EXPECT_EQ(width, 8);
    ASSERT_EQ(font->glyphs_used(), 256u);
    EXPECT_EQ(font->spacing, BDF_SPACING_CHARCELL);
    EXPECT_EQ(font->monowidth, 8);  // else a BDF save would write DWIDTH 0
    EXPECT_EQ(font->point_size, 16);
    EXPECT_EQ(font->resolution_x, 72u);
    EXPECT_EQ(font->bbx, (BdfBBX{8, 16, 0, -4, 12, 4}));
    EXPECT_EQ(font->logical_ascent, 12);
    EXPECT_EQ(font->logical_descent, 4);
    for (size_t i = 0; i < 256; ++i) {
        const BdfGlyph& g = font->glyphs[i];
        ASSERT_EQ(g.encoding, int32_t(i));
        EXPECT_EQ(g.swidth, 500);
        EXPECT_EQ(g.dwidth, 8);
        EXPECT_EQ(g.bbx, font->bbx);
        ASSERT_EQ(g.bitmap, Bytes(glyphs.begin() + i * 16, glyphs.begin() + (i + 1) * 16));
        EXPECT_TRUE(g.unicode.empty());
    }
    EXPECT_EQ(font->comments, "Font converted from PSF1 to BDF.\n");
    EXPECT_EQ(font->messages, "Font converted from PSF1 to BDF.\n");
    EXPECT_EQ(font->modified, 0);

    auto big = load(makePsf1(0x01, 8, patternBytes(512, 8)));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->glyphs_used(), 512u);

    // Mode 0x02 announces a table after the glyphs: a file that ends
    // before it has lost it.
    auto announced = load(makePsf1(0x02, 16, glyphs));
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->glyphs_used(), 256u);
    EXPECT_TRUE(announced->partial);
    EXPECT_TRUE(hasMessage(*announced,
                           "PSF font announces a Unicode table, but the file ends after its "
                           "glyphs."));
}

TEST(PsfRead, Psf1TableEntries) {
    // Glyph 0: U+00E9; glyph 1: A plus the sequence A, combining ring.
    std::vector<uint16_t> table = {0x00E9, 0xFFFF, 0x0041, 0xFFFE, 0x0041, 0x030A, 0xFFFF};
    table.resize(table.size() + 254, 0xFFFF);  // the other glyphs' empty entries
    auto font = load(makePsf1(0x02, 8, patternBytes(256, 8), table));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->partial);
    EXPECT_EQ(font->glyphs[0].unicode, (Bytes{0xC3, 0xA9}));
    EXPECT_EQ(font->glyphs[1].unicode, (Bytes{0x41, 0xFE, 0x41, 0xCC, 0x8A}));
    BdfPsfMappings m;
    EXPECT_TRUE(bdfPsfDecodeMappings(font->glyphs[1].unicode, &m).ok());
    EXPECT_EQ(m.singles, (std::vector<uint32_t>{0x41}));
    ASSERT_EQ(m.sequences.size(), 1u);
    EXPECT_EQ(m.sequences[0], (std::vector<uint32_t>{0x41, 0x30A}));
    EXPECT_TRUE(font->glyphs[2].unicode.empty());
    EXPECT_EQ(messageLines(*font).size(), 1u);  // only the conversion note

    // Without mode bits 1 and 2 the same bytes are not a table; bit 2
    // alone (a table with sequences) announces one too.
    auto plain = load(makePsf1(0x00, 8, patternBytes(256, 8), table));
    EXPECT_TRUE(plain->glyphs[0].unicode.empty());
    auto sequences = load(makePsf1(0x04, 8, patternBytes(256, 8), table));
    EXPECT_EQ(sequences->glyphs[1].unicode, font->glyphs[1].unicode);
}

TEST(PsfRead, Psf2TableProblemsBecomeMessages) {
    constexpr uint32_t kGlyphs = 128;
    auto closed = [](uint32_t glyphs) {  // every entry up to `glyphs` holds its own code
        Bytes t;
        for (uint32_t g = 0; g < glyphs; ++g) {
            bdfPsfAppendUtf8(&t, 0x100 + g);
            t.push_back(0xFF);
        }
        return t;
    };
    struct Case {
        const char* name;
        Bytes table;
        const char* message;     // nullptr: none besides the conversion note
        uint32_t glyphs_mapped;  // glyphs 0..n-1 keep their full mapping
        bool partial;            // mappings of the file are lost
    } cases[] = {
        // Writers close every glyph's entry: a table that stops early was
        // cut, even between entries.
        {"ends after glyph 10", closed(11),
         "PSF Unicode table ends after the entries of 11 of 128 glyphs; the others have no "
         "mappings.",
         11, true},
        {"complete", closed(kGlyphs), nullptr, kGlyphs, false},
        {"one byte too many", concat({closed(kGlyphs), {0x41}}), "PSF Unicode table too long.",
         kGlyphs, false},
        {"three-byte character cut in glyph 0x41", concat({closed(0x41), {0xE2, 0x82}}),
         "PSF Unicode table too short at 0x0041 (65).", 0x41, true},
        {"0xFF inside a character", concat({closed(3), {0xC3, 0xFF}}),
         "PSF UTF-8 sequence corrupt at 0x0003 (3).", 3, true},
        {"0xFE inside a character", concat({closed(3), {0xE2, 0xFE, 0x80}}),
         "PSF UTF-8 sequence corrupt at 0x0003 (3).", 3, true},
        // Bytes that cannot start a character would make the glyph
        // impossible to export or list; they are reported the same way.
        {"stray continuation byte", concat({closed(5), {0x80, 0xFF}}),
         "PSF UTF-8 sequence corrupt at 0x0005 (5).", 5, true},
        {"0xFD", concat({closed(6), {0xFD}}), "PSF UTF-8 sequence corrupt at 0x0006 (6).", 6, true},
        {"continuation not 10xxxxxx", concat({closed(7), {0xC3, 0x41}}),
         "PSF UTF-8 sequence corrupt at 0x0007 (7).", 7, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = load(makePsf2(1, kGlyphs, 8, 8, 8, patternBytes(kGlyphs, 8), c.table));
        ASSERT_TRUE(font);
        auto lines = messageLines(*font);
        std::vector<std::string> expected;
        if (c.message) expected.push_back(c.message);
        expected.push_back("Font converted from PSF2 to BDF.");
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(font->partial, c.partial);
        for (uint32_t g = 0; g < kGlyphs; ++g) {
            Bytes want = g < c.glyphs_mapped ? utf8({0x100 + g}) : Bytes{};
            ASSERT_EQ(font->glyphs[g].unicode, want) << "glyph " << g;
        }
    }
    // The mappings read before an error stay, also inside the failing entry.
    auto font = load(makePsf2(1, kGlyphs, 8, 8, 8, patternBytes(kGlyphs, 8),
                              concat({closed(2), {0x41, 0xFE, 0x42, 0xE2}})));
    EXPECT_EQ(font->glyphs[2].unicode, (Bytes{0x41, 0xFE, 0x42}));
    EXPECT_TRUE(hasMessage(*font, "PSF Unicode table too short at 0x0002 (2)."));

    // PSF1: a table ending inside a 16-bit value.
    auto psf1 = load(concat({makePsf1(0x02, 8, patternBytes(256, 8), {0x41, 0xFFFF}), {0x42}}));
    EXPECT_TRUE(hasMessage(*psf1, "PSF Unicode table too short at 0x0001 (1)."));
    EXPECT_EQ(psf1->glyphs[0].unicode, (Bytes{0x41}));
}

TEST(PsfRead, Psf2Geometry) {
    // 12 x 20: rows of two bytes, descent 5, SWIDTH 12 * 72000 / (20 * 72).
    const Bytes glyphs = patternBytes(3, 40);
    auto font = load(makePsf2(0, 3, 40, 20, 12, glyphs));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->bbx, (BdfBBX{12, 20, 0, -5, 15, 5}));
    ASSERT_EQ(font->glyphs_used(), 3u);
    // Rows as in the file, with the four bits after pixel 11 cleared.
    Bytes third(glyphs.begin() + 80, glyphs.end());
    for (size_t k = 1; k < third.size(); k += 2) third[k] &= 0xF0;
    EXPECT_EQ(font->glyphs[2].bitmap, third);
    EXPECT_EQ(font->glyphs[0].swidth, 600);
    EXPECT_EQ(font->glyphs[0].dwidth, 12);

    // Taller than 133 rows: the box still follows the cell (default
    // metrics of a new font would give another height).
    auto tall = load(makePsf2(0, 2, 200, 200, 8, patternBytes(2, 200)));
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->bbx, (BdfBBX{8, 200, 0, -50, 150, 50}));
    EXPECT_EQ(tall->glyphs[1].bitmap.size(), 200u);

    // A header longer than 32 bytes: the glyphs start where it says.
    auto padded = load(makePsf2(0, 3, 40, 20, 12, glyphs, {}, 48));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->glyphs[2].bitmap, font->glyphs[2].bitmap);
    EXPECT_EQ(messageLines(*padded).size(), 1u);

    // A glyph size larger than the cell needs: the extra bytes are skipped.
    Bytes wide;
    for (int g = 0; g < 2; ++g) {
        Bytes cell = patternBytes(1, 8, g + 3);
        wide.insert(wide.end(), cell.begin(), cell.end());
        wide.insert(wide.end(), {0xAA, 0xBB});
    }
    auto loose = load(makePsf2(0, 2, 10, 8, 8, wide));
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->glyphs[1].bitmap, patternBytes(1, 8, 4));
    EXPECT_EQ(messageLines(*loose).size(), 2u);
}

TEST(PsfRead, HostileHeadersAreRefusedOrBounded) {
    struct Refused {
        const char* name;
        Bytes bytes;
    } refused[] = {
        {"no magic", {0x00, 0x01, 0x02, 0x03}},
        {"PSF1 header cut", {0x36, 0x04, 0x02}},
        {"PSF2 header cut",
         [] {
             Bytes b = makePsf2(0, 1, 8, 8, 8, {});
             b.resize(31);
             return b;
         }()},
        {"PSF1 charsize 0", makePsf1(0x02, 0, {})},
        {"PSF2 width 0", makePsf2(0, 4, 8, 8, 0, patternBytes(4, 8))},
        {"PSF2 height 0", makePsf2(0, 4, 0, 0, 8, {})},
        {"PSF2 width 2^32-1", makePsf2(0, 1, 16, 16, 0xFFFFFFFFu, patternBytes(1, 16))},
        {"PSF2 bitmap over 65535 bytes", makePsf2(0, 1, 0xFFFFFFFFu, 300, 2000, {})},
        {"PSF2 glyph size below the cell", makePsf2(0, 1000, 1, 200, 200, patternBytes(1000, 1))},
    };
    for (const auto& c : refused) {
        std::string error;
        EXPECT_FALSE(load(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }

    // Huge glyph counts: only glyphs with bytes in the file are made.
    // (Bytes meant as a table are glyph bytes here: the glyphs never end.)
    auto font = load(makePsf2(1, 0xFFFFFFFFu, 8, 8, 8, patternBytes(3, 8), {0x41, 0xFF}));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs_used(), 4u);
    EXPECT_EQ(font->glyphs[3].bitmap, (Bytes{0x41, 0xFF, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(font->partial);
    EXPECT_TRUE(hasMessage(*font,
                           "PSF font ends inside glyph 3 of 4294967295: its missing rows are "
                           "blank, and the 4294967291 glyphs after it are missing."))
        << font->messages;
    EXPECT_TRUE(font->glyphs[0].unicode.empty());
    auto exact = load(makePsf2(0, 0xFFFFFFFFu, 8, 8, 8, patternBytes(3, 8)));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->glyphs_used(), 3u);
    EXPECT_TRUE(hasMessage(*exact, "PSF font ends after 3 of 4294967295 glyphs."));
    EXPECT_TRUE(exact->partial);

    // More glyphs than encodings: the first 65536 are kept, the table for
    // them is read and the rest of it ignored.
    Bytes table;
    for (uint32_t g = 0; g < 70000; ++g) table.insert(table.end(), {uint8_t('A' + g % 26), 0xFF});
    auto many = load(makePsf2(1, 70000, 1, 1, 1, Bytes(70000, 0x80), table));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->glyphs_used(), 65536u);
    EXPECT_EQ(many->glyphs.back().encoding, 65535);
    EXPECT_EQ(many->glyphs[65535].unicode, Bytes{uint8_t('A' + 65535 % 26)});
    EXPECT_TRUE(hasMessage(*many, "PSF font holds 70000 glyphs; only the first 65536 are kept."));
    EXPECT_TRUE(many->partial);
    EXPECT_FALSE(hasMessage(*many, "PSF Unicode table too long."));

    // A file ending inside a glyph: its missing rows are blank.
    Bytes cut = makePsf1(0x00, 16, patternBytes(256, 16));
    cut.resize(4 + 16 * 10 + 5);
    auto partial = load(cut);
    ASSERT_TRUE(partial);
    ASSERT_EQ(partial->glyphs_used(), 11u);
    EXPECT_EQ(Bytes(partial->glyphs[10].bitmap.begin() + 5, partial->glyphs[10].bitmap.end()),
              Bytes(11, 0));
    EXPECT_TRUE(partial->partial);
    EXPECT_TRUE(hasMessage(*partial,
                           "PSF font ends inside glyph 10 of 256: its missing rows are blank, and "
                           "the 245 glyphs after it are missing."))
        << partial->messages;
    // A header without a single glyph byte after it is no font.
    cut.resize(4);
    std::string error;
    EXPECT_FALSE(load(cut, &error));
    EXPECT_EQ(error, "PSF font of 256 glyphs ends before its first glyph");
}

// Every prefix of small files and deterministic random bytes behind both
// magic numbers: a font or a refusal, never more glyphs than the bytes can
// hold, and only well-formed mappings.
TEST(PsfRead, EveryPrefixAndRandomBytes) {
    Bytes table;
    for (uint32_t g = 0; g < 4; ++g) {
        bdfPsfAppendUtf8(&table, 0x41 + g);
        table.push_back(0xFE);
        bdfPsfAppendUtf8(&table, 0x20AC + g);
        bdfPsfAppendUtf8(&table, 0x1F600 + g);
        table.push_back(0xFF);
    }
    std::vector<Bytes> files = {
        makePsf2(1, 4, 32, 16, 9, patternBytes(4, 32), table),
        makePsf1(0x03, 4, patternBytes(512, 4), {0x41, 0xFFFE, 0x42, 0x43, 0xFFFF, 0xE9, 0xFFFF}),
    };
    auto check = [](const Bytes& bytes) {
        std::string error;
        auto font = load(bytes, &error);
        if (!font) {
            EXPECT_FALSE(error.empty());
            return;
        }
        EXPECT_LE(font->glyphs.size(), bytes.size());
        for (const auto& g : font->glyphs) {
            ASSERT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
            BdfPsfMappings m;
            ASSERT_TRUE(bdfPsfDecodeMappings(g.unicode, &m).ok());
        }
    };
    for (const Bytes& file : files)
        for (size_t n = 0; n <= file.size(); ++n) check(Bytes(file.begin(), file.begin() + n));

    std::mt19937 random(4242);
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes(random() % 400);
        for (auto& b : bytes) b = uint8_t(random());
        // Small header values now and then, so that the glyph and table
        // paths are reached too.
        if (round % 2 == 0) {
            bytes = concat({{0x72, 0xB5, 0x4A, 0x86}, bytes});
            if (bytes.size() >= 32 && round % 4 == 0)
                for (size_t at : {20, 24, 28}) {
                    bytes[at] = uint8_t(1 + random() % 16);
                    bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
                }
        } else {
            bytes = concat({{0x36, 0x04}, bytes});
        }
        check(bytes);
    }
}

// ---------------------------------------------------------------------------
// Writing

// Glyphs keep their codes as positions where those fit the export's 256
// or 512 glyphs; blank glyphs fill the gaps.
TEST(PsfWrite, RangeWithGapKeepsPositions) {
    std::vector<int32_t> codes = codeRange(0x20, 0x7E);
    codes.erase(std::find(codes.begin(), codes.end(), 0x40));
    auto font = makeCellFont(codes);
    auto out = exportFont(font.get(), BDF_PSF_ALL, 0x20, 0x7E);
    ASSERT_EQ(out.result, "");
    ASSERT_GE(out.bytes.size(), 32u);
    EXPECT_EQ(le32(out.bytes, 4), 0u);     // version
    EXPECT_EQ(le32(out.bytes, 8), 32u);    // header size
    EXPECT_EQ(le32(out.bytes, 12), 0u);    // no glyph has mappings: no table
    EXPECT_EQ(le32(out.bytes, 16), 256u);  // a console font's glyph count
    EXPECT_EQ(le32(out.bytes, 20), 16u);
    EXPECT_EQ(le32(out.bytes, 24), 16u);
    EXPECT_EQ(le32(out.bytes, 28), 8u);
    EXPECT_EQ(out.bytes.size(), 32u + 256u * 16u);
    auto back = load(out.bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->glyphs_used(), 256u);
    for (int32_t code : {0x20, 0x3F, 0x41, 0x7E})
        EXPECT_EQ(back->glyphs[size_t(code)].bitmap, bdfFindGlyph(font.get(), code, false)->bitmap);
    for (int32_t blank : {0x00, 0x1F, 0x40, 0x7F, 0xFF})
        EXPECT_EQ(back->glyphs[size_t(blank)].bitmap, Bytes(16, 0)) << blank;
}

TEST(PsfWrite, LayoutOfCodesThatDoNotFit) {
    auto glyphsOf = [](const std::vector<int32_t>& codes) {
        std::vector<BdfGlyph> glyphs(codes.size());
        for (size_t i = 0; i < codes.size(); ++i) glyphs[i].encoding = codes[i];
        return glyphs;
    };
    struct Case {
        const char* name;
        std::vector<int32_t> codes;
        uint32_t count;
        std::vector<int32_t> positions;
    } cases[] = {
        {"nothing", {}, 0, {}},
        {"all fit", {0x41, 0xA0, 0xFF}, 256, {0x41, 0xA0, 0xFF}},
        // After the highest kept position first, then the gaps below it.
        {"beyond the count", {0x10, 0x41, 0x2500, 0x2501}, 256, {0x10, 0x41, 0x42, 0x43}},
        {"beyond, wrapping", {0x20, 0xFF, 0x100, 0x101}, 256, {0x20, 0xFF, 0x00, 0x01}},
        {"none fits", {0x400, 0x401}, 256, {0x00, 0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto glyphs = glyphsOf(c.codes);
        BdfPsfLayout layout = bdfPsfExportLayout(glyphs);
        EXPECT_EQ(layout.glyph_count, c.count);
        EXPECT_EQ(layout.positions, c.positions);
    }
    // 300 glyphs: 512 positions, codes below 512 stay.
    std::vector<int32_t> codes = codeRange(0, 199);
    for (int32_t c = 0x2500; c < 0x2500 + 100; ++c) codes.push_back(c);
    auto glyphs = glyphsOf(codes);
    BdfPsfLayout layout = bdfPsfExportLayout(glyphs);
    EXPECT_EQ(layout.glyph_count, 512u);
    EXPECT_EQ(layout.positions[199], 199);
    EXPECT_EQ(layout.positions[200], 200);
    EXPECT_EQ(layout.positions[299], 299);
    // 600 glyphs: the 88 highest find no place.
    auto many = glyphsOf(codeRange(1000, 1599));
    layout = bdfPsfExportLayout(many);
    EXPECT_EQ(layout.positions[511], 511);
    EXPECT_EQ(layout.positions[512], -1);
    EXPECT_EQ(std::count(layout.positions.begin(), layout.positions.end(), -1), 88);
}

TEST(PsfWrite, AtMost512GlyphsAndTextMapPositions) {
    auto font = makeCellFont(codeRange(0, 599));
    auto out = exportFont(font.get(), BDF_PSF_ALL, 0, 599);
    ASSERT_EQ(out.result, "");
    EXPECT_EQ(le32(out.bytes, 16), 512u);
    auto back = load(out.bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->glyphs_used(), 512u);
    EXPECT_EQ(back->glyphs[511].bitmap, font->glyphs[511].bitmap);

    auto map = exportFont(font.get(), BDF_PSF_UNIMAP, 0, 599);
    ASSERT_EQ(map.result, "");
    std::string text(map.bytes.begin(), map.bytes.end());
    EXPECT_EQ(text.substr(0, 6), "0x000\n");
    EXPECT_EQ(text.substr(text.size() - 6), "0x1ff\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 512);

    auto small = makeCellFont(codeRange(0, 255));
    auto small_map = exportFont(small.get(), BDF_PSF_UNIMAP, 0, 255);
    std::string small_text(small_map.bytes.begin(), small_map.bytes.end());
    EXPECT_EQ(small_text.substr(0, 5), "0x00\n");
    EXPECT_EQ(small_text.substr(small_text.size() - 5), "0xff\n");
}

TEST(PsfWrite, TableByMode) {
    auto font = makeCellFont(codeRange(0x40, 0x43));
    font->glyphs[1].unicode = concat({utf8({0xE9}), {0xFE}, utf8({0x41, 0x30A})});
    font->glyphs[3].unicode = utf8({0x1F600});

    auto only = exportFont(font.get(), BDF_PSF_FONT, 0x40, 0x43);
    ASSERT_EQ(only.result, "");
    EXPECT_EQ(le32(only.bytes, 12), 0u);
    EXPECT_EQ(only.bytes.size(), 32u + 256u * 16u);

    auto all = exportFont(font.get(), BDF_PSF_ALL, 0x40, 0x43);
    ASSERT_EQ(all.result, "");
    EXPECT_EQ(le32(all.bytes, 12), 1u);
    Bytes table(all.bytes.begin() + 32 + 256 * 16, all.bytes.end());
    EXPECT_EQ(table, concat({Bytes(0x41, 0xFF),
                             font->glyphs[1].unicode,
                             {0xFF, 0xFF},
                             font->glyphs[3].unicode,
                             Bytes(0xFF - 0x43 + 1, 0xFF)}));
    auto back = load(all.bytes);
    ASSERT_TRUE(back);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(back->glyphs[0x40 + i].unicode, font->glyphs[i].unicode);
    EXPECT_EQ(messageLines(*back).size(), 1u);
    EXPECT_FALSE(back->partial);
}

TEST(PsfWrite, TextMapLine) {
    auto font = makeCellFont(codeRange(0, 0x50));
    font->glyphs[0x41].unicode = Bytes{0xC3, 0xA9, 0xFE, 0x41, 0xCC, 0x8A};
    font->glyphs[0x42].unicode =
        concat({utf8({0x42, 0x1F600}), {0xFE}, utf8({0x61, 0x301, 0x302})});
    auto map = exportFont(font.get(), BDF_PSF_UNIMAP, 0, 0x50);
    ASSERT_EQ(map.result, "");
    std::string text(map.bytes.begin(), map.bytes.end());
    EXPECT_NE(text.find("\n0x40\n0x41\tU+000e9 U+00041,U+0030a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n0x42\tU+00042 U+1f600 U+00061,U+00301,U+00302\n"), std::string::npos);
}

TEST(PsfWrite, RefusalsWriteNothing) {
    auto cell = makeCellFont(codeRange(0x41, 0x45));
    auto proportional = makeCellFont(codeRange(0x41, 0x45), 8, 16, BDF_SPACING_PROPORTIONAL);
    auto empty = makeCellFont({});
    auto bad_mapping = makeCellFont(codeRange(0x41, 0x45));
    bad_mapping->glyphs[2].unicode = Bytes{0x41, 0xE2, 0x82};  // cut-off character
    struct Case {
        const char* name;
        BdfFont* font;
        int32_t mode;
        long first, last;
        const char* reason;
    } cases[] = {
        {"proportional", proportional.get(), BDF_PSF_ALL, 0x41, 0x45,
         "the font is proportional; PSF holds character-cell and monowidth fonts only"},
        {"no glyphs", empty.get(), BDF_PSF_ALL, 0, 255, "the font has no encoded glyphs"},
        {"one code", cell.get(), BDF_PSF_ALL, 0x42, 0x42, "the range 66-66 holds a single code"},
        {"range without glyphs", cell.get(), BDF_PSF_ALL, 0x100, 0x200,
         "no encoded glyph in the range 256-512"},
        {"malformed mapping, with table", bad_mapping.get(), BDF_PSF_ALL, 0x41, 0x45,
         "the Unicode mapping of glyph 67 (0x0043): malformed UTF-8 character at byte 1"},
    };
    for (const auto& c : cases) {
        auto out = exportFont(c.font, c.mode, c.first, c.last);
        EXPECT_EQ(out.result, c.reason) << c.name;
        EXPECT_TRUE(out.bytes.empty()) << c.name;
    }
    // Without the table the malformed mapping does not matter; the text map
    // stops at it and keeps the lines before.
    EXPECT_EQ(exportFont(bad_mapping.get(), BDF_PSF_FONT, 0x41, 0x45).result, "");
    auto map = exportFont(bad_mapping.get(), BDF_PSF_UNIMAP, 0x41, 0x45);
    EXPECT_NE(map.result.find("glyph 67 (0x0043)"), std::string::npos) << map.result;
    EXPECT_EQ(std::string(map.bytes.begin(), map.bytes.end()), "0x41\n0x42\n");
    // Reversed and out-of-range bounds select the same glyphs.
    EXPECT_EQ(exportFont(cell.get(), BDF_PSF_ALL, 0x45, 0x41).bytes,
              exportFont(cell.get(), BDF_PSF_ALL, -5, 1000000).bytes);
}

TEST(PsfWrite, WriteErrorIsReported) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "/dev/full is not available";
    auto font = makeCellFont(codeRange(0, 255));
    BdfOptions options = bdfDefaultOptions();
    // The system's reason: /dev/full has no space left.
    const std::string no_space = std::strerror(ENOSPC);
    EXPECT_EQ(bdfExportPsfFont(full, font.get(), &options, 0, 255).error(), no_space);
    std::clearerr(full);
    options.psf_flags = BDF_PSF_UNIMAP;
    EXPECT_EQ(bdfExportPsfFont(full, font.get(), &options, 0, 255).error(), no_space);
    std::fclose(full);
}

// A cell no glyph can fill (a font box grown far by one glyph) is refused
// before anything is written: its blank rows would fill the disk.
TEST(PsfWrite, ACellLargerThanAGlyphIsRefused) {
    auto font = makeCellFont(codeRange(0x41, 0x42));
    // The second glyph far above and right of the first: the cell that
    // holds both is 4008 x 4020 pixels.
    BdfGlyph& far = font->glyphs[1];
    far.bbx.x_offset = 4000;
    far.bbx.y_offset = 4000;
    bdfUpdateBBXDerived(&far.bbx);
    for (int32_t mode : {BDF_PSF_FONT, BDF_PSF_ALL}) {
        Captured out = exportFont(font.get(), mode, 0, 255);
        EXPECT_EQ(out.result,
                  "the glyphs' cell of 4008 x 4020 pixels would take 2014020 bytes per PSF "
                  "glyph, more than the 65535 a glyph may hold")
            << mode;
        EXPECT_TRUE(out.bytes.empty()) << mode;
    }
}

// Gray fonts: any ink, however light, becomes a set pixel.
TEST(PsfWrite, GrayInkBecomesSetPixels) {
    for (uint16_t bpp : {2, 4}) {
        SCOPED_TRACE(bpp);
        auto font = makeCellFont(codeRange(0, 1), 8, 8, BDF_SPACING_CHARCELL, bpp);
        const uint32_t row = bdfRowBytes(8, bpp);
        for (auto& g : font->glyphs) {
            std::fill(g.bitmap.begin(), g.bitmap.end(), 0);
            for (uint32_t x = 0; x < 8; ++x)
                bdfSetPixel(g.bitmap.data(), row, bpp, x, 2, int(x % (1u << bpp)));
            bdfSetPixel(g.bitmap.data(), row, bpp, 7, 7, 1);
        }
        const Bytes before = font->glyphs[0].bitmap;
        auto out = exportFont(font.get(), BDF_PSF_FONT, 0, 1);
        ASSERT_EQ(out.result, "");
        auto back = load(out.bytes);
        ASSERT_TRUE(back);
        Bytes expected(8, 0);
        // Pixel values 0, 1, 2, 3, 0, 1, ... along row 2 (2 bits), 0..7 (4 bits).
        expected[2] = bpp == 2 ? 0x77 : 0x7F;
        expected[7] = 0x01;
        EXPECT_EQ(back->glyphs[0].bitmap, expected);
        EXPECT_EQ(font->glyphs[0].bitmap, before);  // the font is not changed
    }
}

// A monowidth font's glyphs with their own boxes land in the common cell on
// the baseline; a character-cell font's glyphs come out as they are.
TEST(PsfWrite, GlyphsPlacedInCommonCell) {
    BdfFontPtr font = bdfNewFont(nullptr, 10, 72, 72, BDF_SPACING_MONOWIDTH, 1);
    font->monowidth = 6;
    auto glyph = [](int32_t code, uint16_t w, uint16_t h, int16_t x, int16_t y, Bytes rows) {
        BdfGlyph g;
        g.encoding = code;
        g.dwidth = 6;
        g.bbx = {w, h, x, y, 0, 0};
        bdfUpdateBBXDerived(&g.bbx);
        g.bitmap = std::move(rows);
        return g;
    };
    // A 1 x 1 dot at x 2 on the baseline row; a 6 x 10 bar from y -2.
    font->glyphs.push_back(glyph(0x2E, 1, 1, 2, 0, {0x80}));
    font->glyphs.push_back(glyph(0x7C, 6, 10, 0, -2, Bytes(10, 0x84)));
    auto out = exportFont(font.get(), BDF_PSF_FONT, 0x2E, 0x7C);
    ASSERT_EQ(out.result, "");
    EXPECT_EQ(le32(out.bytes, 24), 10u);
    EXPECT_EQ(le32(out.bytes, 28), 6u);
    auto back = load(out.bytes);
    ASSERT_TRUE(back);
    Bytes dot(10, 0);
    dot[7] = 0x20;  // ascent 8: the baseline row is row 7
    EXPECT_EQ(back->glyphs[0x2E].bitmap, dot);
    EXPECT_EQ(back->glyphs[0x7C].bitmap, Bytes(10, 0x84));

    auto cell = makeCellFont(codeRange(0, 9), 11, 13);
    auto cell_out = exportFont(cell.get(), BDF_PSF_FONT, 0, 9);
    auto cell_back = load(cell_out.bytes);
    ASSERT_TRUE(cell_back);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(cell_back->glyphs[i].bitmap, cell->glyphs[i].bitmap);
}

// ---------------------------------------------------------------------------
// Mapping text form

TEST(PsfMappingText, StringsToMappings) {
    struct Case {
        std::vector<std::string> strings;
        Bytes mapping;
    } cases[] = {
        {{"U+0041 U+030A", "0x41"}, {0x41, 0xFE, 0x41, 0xCC, 0x8A}},
        {{"U+00e9"}, {0xC3, 0xA9}},
        {{"u-20ac", "U+1F600"}, concat({utf8({0x20AC}), utf8({0x1F600})})},
        {{"041"}, {0x41}},                             // a "0" starts a number
        {{"Unicode U+41"}, {0x41}},                    // "U"s that start no number are skipped
        {{"U+", "x", ""}, {}},                         // no codes, nothing added
        {{"U+200000", "U+1FFFFF"}, utf8({0x1FFFFF})},  // beyond 21 bits: dropped
        {{"U+0062 U+0063", "U+0061 U+0063"},
         concat({{0xFE}, utf8({0x61, 0x63}), {0xFE}, utf8({0x62, 0x63})})},
    };
    for (const auto& c : cases) {
        Bytes mapping = {0x99};  // replaced, not appended to
        bdfPsfStringsToMappings(c.strings, &mapping);
        EXPECT_EQ(mapping, c.mapping) << c.strings[0];
    }
}

TEST(PsfMappingText, MappingsToStringsAndBack) {
    const Bytes mapping =
        concat({utf8({0xE9, 0x41}), {0xFE}, utf8({0x41, 0x30A}), {0xFE}, utf8({0x1F600})});
    auto strings = bdfPsfMappingsToStrings(mapping);
    EXPECT_EQ(strings,
              (std::vector<std::string>{"U+000e9", "U+00041", "U+00041 U+0030a", "U+1f600"}));
    EXPECT_TRUE(bdfPsfMappingsToStrings({}).empty());
    // A one-code sequence comes back as a single: the text form cannot tell.
    Bytes round;
    bdfPsfStringsToMappings(strings, &round);
    EXPECT_EQ(round, concat({utf8({0x41, 0xE9, 0x1F600}), {0xFE}, utf8({0x41, 0x30A})}));
    // Decoding stops at a malformed character and keeps what came before.
    EXPECT_EQ(bdfPsfMappingsToStrings(Bytes{0x41, 0xC3}), (std::vector<std::string>{"U+00041"}));
}

// ---------------------------------------------------------------------------
// Debian's console fonts and kbd

namespace {

struct RealFont {
    std::string path;
    Bytes bytes;
    BdfFontPtr font;
};

RealFont loadReal(const std::string& path) {
    RealFont r;
    r.path = path;
    BdfResult<Bytes> bytes = bdfReadWholeFile(path);
    EXPECT_TRUE(bytes.ok()) << path << ": " << bytes.error();
    r.bytes = bytes.take();
    BdfResult<BdfFontPtr> font = bdfLoadPsfFont(r.bytes, nullptr, nullptr, nullptr);
    EXPECT_TRUE(font.ok()) << path << ": " << font.error();
    r.font = font.take();
    return r;
}

bool tableMessage(const BdfFont& font) {
    return font.messages.find("PSF Unicode table") != std::string::npos ||
           font.messages.find("PSF UTF-8") != std::string::npos;
}

}  // namespace

// Every PSF font Debian ships loads; its glyph count, cell and bitmaps
// agree with the header and the file length, and table problems are
// exactly where kbd finds them.
TEST(PsfRealFonts, DebianConsoleFontsLoad) {
    auto paths = debianPsfFonts();
    if (paths.size() < 50) GTEST_SKIP() << "console-setup-linux fonts are not installed";
    size_t psf1 = 0, psf2 = 0, with_table = 0;
    for (const auto& path : paths) {
        RealFont r = loadReal(path);
        if (!r.font) continue;
        const Bytes& b = r.bytes;
        const int version = bdfPsfVersion(b);
        ASSERT_NE(version, 0) << path;
        uint32_t count, height, width, data;
        if (version == 1) {
            ++psf1;
            count = (b[2] & 1) ? 512 : 256;
            height = b[3];
            width = 8;
            data = 4;
        } else {
            ++psf2;
            count = le32(b, 16);
            height = le32(b, 24);
            width = le32(b, 28);
            data = le32(b, 8);
        }
        const uint32_t charsize = bdfRowBytes(width, 1) * height;
        ASSERT_EQ(r.font->glyphs_used(), count) << path;
        // Whole files: nothing is missing, every table closes every glyph
        // (lat5u-16's table has a byte too many, which is only a message).
        EXPECT_FALSE(r.font->partial) << path << ": " << r.font->messages;
        EXPECT_EQ(r.font->bbx.width, width) << path;
        EXPECT_EQ(r.font->bbx.height, height) << path;
        // Rows as in the file, with the bits after the last pixel cleared
        // (some Terminus fonts carry stray bits there).
        const uint32_t row = bdfRowBytes(width, 1);
        const uint8_t spare = uint8_t(0xFF << ((8 - width % 8) % 8));
        for (size_t i = 0; i < count; i += 37) {
            Bytes rows(b.begin() + data + i * charsize, b.begin() + data + (i + 1) * charsize);
            for (size_t y = 0; y < height; ++y) rows[y * row + row - 1] &= spare;
            ASSERT_EQ(r.font->glyphs[i].bitmap, rows) << path << " glyph " << i;
        }
        bool mapped = false;
        for (const auto& g : r.font->glyphs) mapped = mapped || !g.unicode.empty();
        with_table += mapped;
    }
    EXPECT_GT(psf1, 0u);
    EXPECT_GT(psf2, 0u);
    EXPECT_GT(with_table, paths.size() / 2);
}

// Our Unicode tables against psfgettable's for a sample (PSF1 and PSF2),
// including Unifont's and a font whose table kbd rejects.
TEST(PsfRealFonts, UnicodeTablesMatchPsfgettable) {
    auto paths = debianPsfFonts();
    if (paths.size() < 50) GTEST_SKIP() << "console-setup-linux fonts are not installed";
    if (!haveProgram("/usr/bin/psfgettable")) GTEST_SKIP() << "kbd's psfgettable is missing";
    const TempDir temp("psfget");
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    size_t compared = 0, rejected = 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        RealFont r = loadReal(paths[i]);
        if (!r.font) continue;
        const bool sample = i % 8 == 0 || paths[i].find("Unifont") != std::string::npos ||
                            paths[i].find("lat5u-16") != std::string::npos;
        if (!sample) continue;
        const std::string plain = dir + "/font.psf";
        ASSERT_TRUE(writeBytes(plain, r.bytes));
        KbdTable kbd;
        std::string error;
        if (!kbdTable(plain, &kbd, &error)) {
            // kbd refuses tables with trailing bytes or broken entries; we
            // load such fonts and say what is wrong.
            EXPECT_TRUE(tableMessage(*r.font)) << paths[i] << ": " << error;
            ++rejected;
            continue;
        }
        EXPECT_FALSE(tableMessage(*r.font)) << paths[i] << ": " << r.font->messages;
        EXPECT_EQ(ourTable(*r.font), kbd) << paths[i];
        ++compared;
    }
    EXPECT_GT(compared, 40u);
    // console-data's lat5u-16 carries bytes after its table's last entry.
    const bool have_lat5u = std::any_of(paths.begin(), paths.end(), [](const std::string& p) {
        return p.find("/lat5u-16.psf") != std::string::npos;
    });
    if (have_lat5u) {
        EXPECT_GT(rejected, 0u);
    }
    std::printf("compared %zu tables with psfgettable; %zu fonts rejected by kbd\n", compared,
                rejected);
}

// Our PSF2 export of real fonts, read back by our reader and by kbd:
// the same glyphs and the same Unicode table.
TEST(PsfRealFonts, ExportReadBackByUsAndKbd) {
    auto paths = debianPsfFonts();
    if (paths.size() < 50) GTEST_SKIP() << "console-setup-linux fonts are not installed";
    if (!haveProgram("/usr/bin/psfgettable") || !haveProgram("/usr/bin/psfxtable"))
        GTEST_SKIP() << "kbd's psfgettable and psfxtable are missing";
    const TempDir temp("psfexport");
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    size_t exported = 0;
    for (size_t i = 0; i < paths.size(); i += 23) {
        RealFont r = loadReal(paths[i]);
        if (!r.font || tableMessage(*r.font)) continue;
        BdfFont& font = *r.font;
        SCOPED_TRACE(paths[i]);
        const std::string ours = dir + "/ours.psf";
        std::FILE* file = std::fopen(ours.c_str(), "wb");
        ASSERT_TRUE(file);
        BdfOptions options = bdfDefaultOptions();
        ASSERT_TRUE(bdfExportPsfFont(file, &font, &options, 0, font.glyphs.back().encoding).ok());
        ASSERT_EQ(std::fclose(file), 0);

        auto back = bdfLoadPsfFont(readBytes(ours), nullptr, nullptr, nullptr).take();
        ASSERT_TRUE(back);
        ASSERT_EQ(back->glyphs_used(), font.glyphs_used());
        for (size_t g = 0; g < font.glyphs.size(); ++g) {
            ASSERT_EQ(back->glyphs[g].bitmap, font.glyphs[g].bitmap) << "glyph " << g;
            ASSERT_EQ(back->glyphs[g].unicode, font.glyphs[g].unicode) << "glyph " << g;
        }

        KbdTable kbd;
        std::string error;
        ASSERT_TRUE(kbdTable(ours, &kbd, &error)) << error;
        EXPECT_EQ(kbd, ourTable(font));
        // kbd rewrites the glyphs (without table); they must be ours.
        const std::string rewritten = dir + "/kbd.psf";
        ASSERT_EQ(runProgram("/usr/bin/psfxtable -i " + shellQuote(ours) + " -o " +
                                 shellQuote(rewritten) + " -nt",
                             Stderr::Merged)
                      .status,
                  0);
        auto kbd_font = bdfLoadPsfFont(readBytes(rewritten), nullptr, nullptr, nullptr).take();
        ASSERT_TRUE(kbd_font);
        ASSERT_EQ(kbd_font->glyphs_used(), font.glyphs_used());
        for (size_t g = 0; g < font.glyphs.size(); ++g)
            ASSERT_EQ(kbd_font->glyphs[g].bitmap, font.glyphs[g].bitmap) << "glyph " << g;
        ++exported;
    }
    EXPECT_GT(exported, 10u);
}

// Our plain-text map in kbd: psfxtable attaches it to a font and
// psfgettable lists the same table, sequences included.  kbd reads codes of
// exactly four hex digits, while the map writes at least five ("U+000e9"),
// so the codes are narrowed before kbd sees them; the rest of the syntax
// (positions, tab, spaces, comma-joined sequences) is kbd's.
TEST(PsfRealFonts, TextMapReadByKbd) {
    if (!haveProgram("/usr/bin/psfgettable") || !haveProgram("/usr/bin/psfxtable"))
        GTEST_SKIP() << "kbd's psfgettable and psfxtable are missing";
    const TempDir temp("psfmap");
    const std::string& dir = temp.path();
    auto font = makeCellFont(codeRange(0, 255));
    for (auto& g : font->glyphs) {
        const uint32_t c = uint32_t(g.encoding);
        if (c % 5 == 0) continue;  // some glyphs without mappings
        g.unicode = utf8({0x100 + c});
        if (c % 3 == 0) bdfPsfAppendUtf8(&g.unicode, 0x2000 + c);
        if (c % 7 == 0)
            g.unicode = concat({g.unicode, {0xFE}, utf8({0x41 + c % 26, 0x300 + c % 16})});
    }
    const std::string map_path = dir + "/map.uni", plain = dir + "/plain.psf",
                      narrow = dir + "/narrow.uni", joined = dir + "/joined.psf";
    for (auto [path, mode] :
         {std::pair{map_path, BDF_PSF_UNIMAP}, std::pair{plain, BDF_PSF_FONT}}) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        BdfOptions options = bdfDefaultOptions();
        options.psf_flags = mode;
        ASSERT_TRUE(bdfExportPsfFont(file, font.get(), &options, 0, 255).ok());
        ASSERT_EQ(std::fclose(file), 0);
    }
    std::string text;
    for (uint8_t b : readBytes(map_path)) text += char(b);
    std::string narrowed;
    for (size_t i = 0; i < text.size(); ++i) {
        narrowed += text[i];
        if (text.compare(i, 3, "U+0") == 0) {
            narrowed += '+';
            i += 2;  // drop the leading zero of the five digits
        }
    }
    ASSERT_TRUE(writeBytes(narrow, Bytes(narrowed.begin(), narrowed.end())));
    RunResult joining = runProgram("/usr/bin/psfxtable -i " + shellQuote(plain) + " -it " +
                                       shellQuote(narrow) + " -o " + shellQuote(joined),
                                   Stderr::Merged);
    ASSERT_EQ(joining.status, 0) << joining.out;
    EXPECT_EQ(joining.out, "");
    KbdTable kbd;
    std::string error;
    ASSERT_TRUE(kbdTable(joined, &kbd, &error)) << error;
    EXPECT_EQ(kbd, ourTable(*font));
}
