// WOFF and WOFF2 made of an sfnt: the WOFF container read back field by
// field and inflated with zlib to the sfnt's own tables, FreeType opening
// both as the font they carry, and the refusals of bytes that are no sfnt.
#include <gtest/gtest.h>
#include <zlib.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>

#include "bdf.h"
#include "core/byte_writer.h"
#include "core/io.h"
#include "formats/otb.h"
#include "formats/sfnt_directory.h"
#include "formats/woff.h"
#include "freetype_pixels.h"
#include "load_bdf.h"
#include "test_files.h"

namespace {

// Packs sfnt files into WOFF and WOFF2 and judges the result from outside the packer. makeSfnt and
// noise build small files whose tables need not make sense, which lets layout, checksums and
// refusals be tested byte by byte. The last two tests start from a BDF font instead and go through
// bdfMakeWebFont or a format's save, ending at FreeType or the error text. The sample font is read
// from the source tree, whose path the build must supply as a macro.
std::string sampleFont() { return std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf"; }

struct Table {
    // Must be four characters, padded with a space as in "CFF ", since a directory record has 16
    // bytes for tag, checksum, offset and length.
    std::string tag;
    std::vector<uint8_t> data;
};

// An sfnt of the tables given, in the order given, with made-up checksums
// that the container must keep as they are.
std::vector<uint8_t> makeSfnt(const std::vector<Table>& tables, uint32_t flavor = 0x00010000) {
    BdfByteWriter w;
    w.u32(flavor);
    w.u16(uint32_t(tables.size()));
    w.zeros(6);
    // Table data starts after the directory: with three tables at 12 + 48 = 60.
    size_t offset = 12 + 16 * tables.size();
    for (size_t i = 0; i < tables.size(); ++i) {
        w.tag(tables[i].tag);
        // The checksum carries the table's place in the input, so a test can tell that it was
        // copied and not computed anew.
        w.u32(0x1000 + uint32_t(i));
        w.u32(uint32_t(offset));
        w.u32(uint32_t(tables[i].data.size()));
        // Rounds up to a multiple of 4, 54 to 56 and 5 to 8, which must match the padding that
        // align adds below; the recorded length stays unpadded.
        offset += (tables[i].data.size() + 3) & ~size_t(3);
    }
    for (const Table& table : tables) {
        w.append(table.data);
        w.align(4);
    }
    return w.take();
}

std::vector<uint8_t> noise(size_t size) {
    std::vector<uint8_t> bytes(size);
    // The fixed seed gives the same bytes on every run, and a shorter call gives the start of a
    // longer one.
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1103515245 + 12345;
        b = uint8_t(state >> 16);
    }
    return bytes;
}

std::vector<uint8_t> inflated(std::span<const uint8_t> stream, size_t size) {
    std::vector<uint8_t> out(size);
    uLongf length = uLongf(size);
    // length goes in as the room available and comes out as the bytes written; a stream of another
    // size counts as a failure and gives an empty vector.
    if (uncompress(out.data(), &length, stream.data(), uLong(stream.size())) != Z_OK ||
        length != size)
        return {};
    return out;
}

TEST(Woff, TheContainerHoldsEveryTableInTagOrderAlignedWithItsChecksum) {
    // Out of order, one table that compresses, one that does not (noise),
    // one whose length is no multiple of 4.
    const std::vector<Table> tables = {{"zzzz", std::vector<uint8_t>(1000, 7)},
                                       {"head", noise(54)},
                                       {"cmap", noise(5)}};
    const std::vector<uint8_t> sfnt = makeSfnt(tables);
    BdfResult<std::vector<uint8_t>> woff = bdfWoffFromSfnt(sfnt);
    ASSERT_TRUE(woff) << woff.error();
    BdfByteReader r(woff.value());
    // Each read moves r on, so these lines must keep the order of the header's fields.
    EXPECT_EQ(r.u32be(), 0x774F4646u);
    EXPECT_EQ(r.u32be(), 0x00010000u);
    EXPECT_EQ(r.u32be(), woff->size());
    EXPECT_EQ(woff->size() % 4, 0u);
    EXPECT_EQ(r.u16be(), 3u);
    EXPECT_EQ(r.u16be(), 0u);
    // The sfnt the reader rebuilds: header, directory, padded tables.
    EXPECT_EQ(r.u32be(), 12u + 3 * 16 + 1000 + 56 + 8);
    r.skip(4);  // version: head here is noise
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.u32be(), 0u) << "metadata and private data";

    // Place of each table in the input, from which its data and its expected checksum follow: cmap
    // must show 0x1002.
    const std::map<std::string, size_t> order = {{"cmap", 2}, {"head", 1}, {"zzzz", 0}};
    // Header and directory take 44 + 60 = 104 bytes. So cmap runs from 104 to 109, head from 112
    // to 166, and zzzz starts at 168, each start rounded up from the end before.
    uint32_t last_end = 44 + 3 * 20;
    std::string last_tag;
    for (int i = 0; i < 3; ++i) {
        char tag[4];
        for (char& c : tag) c = char(r.u8());
        const std::string name(tag, 4);
        EXPECT_LT(last_tag, name);
        last_tag = name;
        const uint32_t offset = r.u32be();
        const uint32_t stored = r.u32be();
        const uint32_t length = r.u32be();
        const uint32_t checksum = r.u32be();
        ASSERT_TRUE(order.count(name)) << name;
        const Table& original = tables[order.at(name)];
        SCOPED_TRACE(name);
        EXPECT_EQ(checksum, 0x1000 + order.at(name));
        EXPECT_EQ(length, original.data.size());
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_EQ(offset, (last_end + 3) & ~3u);
        last_end = offset + stored;
        // Added in 64 bits so the sum cannot wrap, and fatal because the span below would
        // otherwise reach past the buffer.
        ASSERT_LE(uint64_t(offset) + stored, woff->size());
        const std::span<const uint8_t> data(woff->data() + offset, stored);
        if (name == "zzzz") {
            EXPECT_LT(stored, length);
            EXPECT_EQ(inflated(data, length), original.data);
        } else {
            // Noise does not shrink: it is stored as it is.
            EXPECT_EQ(stored, length);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), original.data.begin()));
        }
    }
    EXPECT_EQ((last_end + 3) & ~3u, woff->size());
}

TEST(Woff, BytesThatAreNoSfntAreRefusedWithTheReason) {
    std::vector<uint8_t> good = makeSfnt({{"head", noise(54)}, {"cmap", noise(8)}});
    std::vector<uint8_t> past_end = good;
    // Byte 43 is the low byte of the big-endian length in the second record, after its tag,
    // checksum and offset. cmap starts at 100 in a file of 108 bytes, so 200 bytes run past the
    // end.
    past_end[12 + 16 + 12 + 3] = 200;  // cmap's length
    std::vector<uint8_t> twice = makeSfnt({{"head", noise(54)}, {"head", noise(8)}});
    // The PNG has 12 bytes, enough for a header, so it is its first four that get it refused. The
    // cut at 30 bytes falls inside the second of two records, which end at 44.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "the font is too short for an sfnt header"},
        {"a PNG",
         {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13},
         "the font is no TrueType or OpenType font"},
        {"no tables", makeSfnt({}), "the font has no tables"},
        {"directory cut", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         "the font's table directory is cut short"},
        {"table past the end", past_end, "a table of the font lies past its end"},
        {"a table twice", twice, "the font holds a table twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BdfResult<std::vector<uint8_t>> woff = bdfWoffFromSfnt(c.bytes);
        EXPECT_FALSE(woff);
        EXPECT_EQ(woff.error(), c.reason);
        BdfResult<std::vector<uint8_t>> woff2 = bdfWoff2FromSfnt(c.bytes);
        EXPECT_FALSE(woff2);
        EXPECT_EQ(woff2.error(), c.reason);
    }
    // The unchanged input passes, which shows that the changes made to it above caused the
    // refusals.
    EXPECT_TRUE(bdfWoffFromSfnt(good));
    // A CFF font keeps its flavor.
    BdfResult<std::vector<uint8_t>> cff =
        bdfWoffFromSfnt(makeSfnt({{"CFF ", noise(9)}}, 0x4F54544F));
    ASSERT_TRUE(cff) << cff.error();
    EXPECT_EQ(BdfByteReader(cff.value()).sub(4, 4).u32be(), 0x4F54544Fu);
}

// FreeType opens both containers and finds the glyphs of the font they
// were made from.
TEST(Woff, FreeTypeReadsBothAsTheFontTheyCarry) {
    BdfFontPtr font = loadBdfFile(sampleFont());
    ASSERT_TRUE(font);
    BdfResult<BdfWebFont> web = bdfMakeWebFont(*font);
    ASSERT_TRUE(web) << web.error();
    EXPECT_EQ(web->pixel_size, 13);
    EXPECT_EQ(web->glyphs, long(font->glyphs.size()));
    TempDir temp("woff");
    ASSERT_TRUE(writeBytes(temp.file("font.ttf"), web->sfnt));
    std::map<unsigned long, FtGlyph> original;
    ASSERT_EQ(freetypeGlyphs(temp.file("font.ttf"), &original), "");
    // Guards the comparison below, which two empty maps would also pass.
    EXPECT_GT(original.size(), 100u);
    // Both functions have one signature, so one loop serves them. FreeType knows the format by
    // content, so both can be written to the same file name.
    for (auto pack : {bdfWoffFromSfnt, bdfWoff2FromSfnt}) {
        BdfResult<std::vector<uint8_t>> packed = pack(web->sfnt);
        ASSERT_TRUE(packed) << packed.error();
        EXPECT_LT(packed->size(), web->sfnt.size());
        ASSERT_TRUE(writeBytes(temp.file("font.web"), packed.value()));
        std::map<unsigned long, FtGlyph> read;
        EXPECT_EQ(freetypeGlyphs(temp.file("font.web"), &read), "");
        EXPECT_EQ(read, original);
    }
}

TEST(Woff, AFontWithoutEncodedGlyphsIsRefusedBeforeAnythingIsWritten) {
    BdfFontPtr font = loadBdfText(
        "STARTFONT 2.1\nFONT -x-empty-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
        "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR lost\nENCODING -1\nSWIDTH 750 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
        "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n");
    ASSERT_TRUE(font);
    for (const BdfFormat* format : {&BDF_FORMAT_WOFF, &BDF_FORMAT_WOFF2}) {
        SCOPED_TRACE(format->name);
        std::FILE* file = std::tmpfile();
        ASSERT_TRUE(file);
        BdfStatus status = format->save(file, *font, BdfFormatOptions(), nullptr, nullptr, nullptr);
        EXPECT_FALSE(status);
        EXPECT_EQ(
            status.error().rfind(std::string("Unable to export as ") + format->name + ": ", 0), 0u)
            << status.error();
        EXPECT_NE(status.error().find("no glyph has a character code"), std::string::npos)
            << status.error();
        // ftell counts bytes still in the buffer too, so 0 means that save wrote nothing, not
        // merely that nothing was flushed.
        EXPECT_EQ(std::ftell(file), 0L);
        std::fclose(file);
    }
}

}  // namespace
