// quorvin-convert on Windows FNT/FON and TeX PK/GF files: recognition by
// content (also gzip-compressed), --list, --font N|all with the point size
// in the output names, and the written BDF read back against the library's
// own import of the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include <zlib.h>

#include "bdf.h"
#include "core/io.h"
#include "format_files.h"
#include "formats/fnt.h"
#include "formats/tex_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Runs the converter as a separate program on font files and holds what it prints, returns and
// writes against what the library makes of the same bytes inside the test. Input comes from an
// installed font or a fixture, is sometimes packed, renamed or damaged in memory, and goes through
// a per-test directory; the BDF that comes out is loaded again and compared glyph by glyph. For
// damaged input the offset helpers find the field to spoil in the whole file, viewOf then predicts
// the message and whether anything can be written, and the converter has to agree. Offsets
// therefore have to be taken before the bytes are cut.
const char kSerif[] = "/usr/share/wine/fonts/sserife.fon";

// The ASSERT macros return from this helper alone, so a caller goes on after a failure here, with
// the failure already recorded. gzwrite reports the uncompressed count, which is why it is
// compared with the input size.
void writeGzip(const std::string& path, const std::vector<uint8_t>& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), int(bytes.size()));
    // Closing flushes what zlib still buffers and writes the gzip trailer; before this the file on
    // disk is incomplete.
    gzclose(gz);
}

// Same glyphs (codes, advances, boxes and pixels), same name and properties
// that the converter's output has to carry over.
void expectSameFont(const BdfFont& written, const BdfFont& library, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(written.name, library.name);
    EXPECT_EQ(written.point_size, library.point_size);
    EXPECT_EQ(written.resolution_x, library.resolution_x);
    EXPECT_EQ(written.resolution_y, library.resolution_y);
    EXPECT_EQ(written.spacing, library.spacing);
    // Both glyph lists are walked with one index below, so differing counts have to end the
    // comparison here.
    ASSERT_EQ(written.glyphs_used(), library.glyphs_used());
    for (size_t i = 0; i < library.glyphs.size(); ++i) {
        const BdfGlyph& a = written.glyphs[i];
        const BdfGlyph& b = library.glyphs[i];
        // One missing glyph would shift every later pair, so a differing code stops the loop
        // instead of reporting each pair after it.
        ASSERT_EQ(a.encoding, b.encoding);
        EXPECT_EQ(a.dwidth, b.dwidth) << "code " << b.encoding;
        // The writer may crop glyph boxes; compare the ink by position.
        EXPECT_EQ(inkPositions(a), inkPositions(b)) << "code " << b.encoding;
    }
}

// Gives null when the file cannot be opened, so callers test the pointer before they dereference
// it.
BdfFontPtr libraryFnt(const std::string& path, long index) {
    BdfFntFilePtr file = openFntFile(path).take();
    if (!file) return nullptr;
    return bdfLoadFntFont(file.get(), index, nullptr, nullptr).take();
}

class ConvertFnt : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp keeps the test body from running, so no test starts without a
        // converter to call.
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
    }
    void requireFile(const std::string& path) {
        if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << path << " is not installed";
    }
    TempDir temp_{"fntconv"};
    // Path of temp_, filled in by SetUp and without a closing slash: the tests append names such
    // as "/serif.bdf".
    std::string dir_;
};

}  // namespace

TEST_F(ConvertFnt, ListShowsTheFontsAsTheSelectionDialog) {
    requireFile(kSerif);
    RunResult r = convert(std::string("--list ") + kSerif);
    ASSERT_EQ(r.status, 0) << r.out;
    BdfResult<BdfFntFilePtr> opened = openFntFile(kSerif);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    // The whole listing is built from the library's answers and compared for equality, so an extra
    // line or a missing newline in the converter's output also fails.
    std::string expected = "Fonts: " + std::to_string(bdfFntFontCount(file.get())) + "\n";
    for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i) {
        BdfResult<std::string> name = bdfFntFontName(file.get(), i, false);
        ASSERT_TRUE(name) << name.error();
        expected += "Font " + std::to_string(i) + ": " + name.value() + "\n";
    }
    EXPECT_EQ(r.out, expected);
    // The expected text above comes from the library itself, so a wrong name there could match on
    // both sides. This literal pins one name independently; numbering starts at 0, so font 1 is
    // the second.
    EXPECT_NE(r.out.find("Font 1: MS Sans Serif Medium 10pt\n"), std::string::npos) << r.out;
}

TEST_F(ConvertFnt, ChosenFontIsWrittenAsTheLibraryReadsIt) {
    requireFile(kSerif);
    struct Case {
        std::string arguments;
        long index;
        bool warns;
    } cases[] = {{"", 0, true}, {"--font 0", 0, false}, {"--font=2", 2, false}};
    for (const auto& c : cases) {
        std::string out = dir_ + "/serif.bdf";
        RunResult r = convert(c.arguments + " " + kSerif + " " + out);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.out;
        // Comparing the two truth values checks both directions: the notice must appear where
        // warns is set and must be absent where it is not.
        EXPECT_EQ(r.out.find("holds 3 fonts; converting font 0") != std::string::npos, c.warns)
            << r.out;
        auto written = loadBdfFile(out);
        auto library = libraryFnt(kSerif, c.index);
        ASSERT_TRUE(written && library);
        expectSameFont(*written, *library, c.arguments);
    }
}

TEST_F(ConvertFnt, AllFontsGetTheirPointSizeAndCollisionsANumber) {
    requireFile(kSerif);
    RunResult r = convert(std::string("--font all ") + kSerif + " " + dir_ + "/ms.bdf");
    ASSERT_EQ(r.status, 0) << r.out;
    // The point size goes between stem and extension, so ms.bdf becomes ms8.bdf, ms10.bdf and
    // ms12.bdf, in the order of the fonts in the file.
    const char* sizes[] = {"8", "10", "12"};
    for (long i = 0; i < 3; ++i) {
        auto written = loadBdfFile(dir_ + "/ms" + sizes[i] + ".bdf");
        auto library = libraryFnt(kSerif, i);
        ASSERT_TRUE(written && library) << sizes[i];
        EXPECT_EQ(library->point_size, std::stol(sizes[i]));
        expectSameFont(*written, *library, sizes[i]);
    }

    // The same font twice in one file: the second name gets a number.
    auto bytes = readBytes(kSerif);
    // Point the third resource at the first font by copying its entry.
    // Resource entries follow the 0x8008 type entry; find it.
    size_t ne = bytes[60] | (bytes[61] << 8);
    // The word at byte 36 of the NE header counts from that header, not from the start of the
    // file, so ne is added.
    size_t table = ne + (bytes[ne + 36] | (bytes[ne + 37] << 8));
    // The table opens with a two-byte shift count, and the first type entry follows it. A type of
    // zero ends the list.
    size_t at = table + 2;
    while (bytes[at] | (bytes[at + 1] << 8)) {
        uint16_t type = bytes[at] | (bytes[at + 1] << 8);
        uint16_t count = bytes[at + 2] | (bytes[at + 3] << 8);
        if (type == 0x8008) {
            ASSERT_EQ(count, 3);
            // A type entry has 8 bytes of its own and then 12 per resource. The first resource
            // starts at at + 8 and the third 24 bytes later; only the two-byte offset is copied,
            // so the third keeps its own length field.
            std::copy(bytes.begin() + at + 8, bytes.begin() + at + 10, bytes.begin() + at + 8 + 24);
            break;
        }
        // Steps over the 8 bytes of the type entry and its resources: with a count of 3 that is 8
        // + 36 = 44 bytes.
        at += 8 + 12 * count;
    }
    writeBytes(dir_ + "/twice.fon", bytes);
    // The sizes are now 8, 10 and 8. The first two fonts take t8.bdf and t10.bdf, and the third
    // finds t8 taken and becomes t8-2.bdf.
    r = convert("--font all " + dir_ + "/twice.fon " + dir_ + "/t.bdf");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"/t8.bdf", "/t10.bdf", "/t8-2.bdf"})
        EXPECT_EQ(access((dir_ + name).c_str(), R_OK), 0) << name << "\n" << r.out;
}

TEST_F(ConvertFnt, RecognisedByContentAlsoCompressed) {
    requireFile(kSerif);
    std::string bare = std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt";
    requireFile(bare);
    // Neither .dat nor .txt hints at a font, so only the contents can tell the converter what
    // these files are.
    writeGzip(dir_ + "/packed.dat", readBytes(kSerif));
    writeBytes(dir_ + "/renamed.txt", readBytes(bare));
    struct Case {
        std::string input;
        // The library reads the plain original even where the converter gets the packed copy, so
        // unpacking must not change the font.
        std::string library_path;
    } cases[] = {{dir_ + "/packed.dat", kSerif}, {dir_ + "/renamed.txt", bare}};
    for (const auto& c : cases) {
        RunResult r = convert("--font 0 " + c.input + " " + dir_ + "/out.bdf");
        ASSERT_EQ(r.status, 0) << c.input << ": " << r.out;
        auto written = loadBdfFile(dir_ + "/out.bdf");
        auto library = libraryFnt(c.library_path, 0);
        ASSERT_TRUE(written && library);
        expectSameFont(*written, *library, c.input);
    }
}

TEST_F(ConvertFnt, Failures) {
    requireFile(kSerif);
    // Valid numbers are 0 to 2, which makes 3 the first one out of range.
    RunResult r = convert(std::string("--font 3 ") + kSerif + " " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("there is no font 3; the file has 3"), std::string::npos) << r.out;
    r = convert(std::string("--font many ") + kSerif);
    // An argument that cannot be understood exits with 2, while a well-formed request that cannot
    // be met exits with 1, as just above.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--font takes a font number or 'all'"), std::string::npos) << r.out;

    // A font whose last character lies below its first holds no glyph range:
    // it is partial, refused unless --partial keeps its empty remains.
    auto bytes = readBytes(std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt");
    ASSERT_GT(bytes.size(), 148u);
    // Byte 95 holds the first character and byte 96 the last. With a first of 0x20 the last
    // becomes 0x1F, a range that holds nothing.
    bytes[96] = static_cast<uint8_t>(bytes[95] - 1);
    writeBytes(dir_ + "/inverted.fnt", bytes);
    r = convert(dir_ + "/inverted.fnt " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("lies below the first"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--partial keeps"), std::string::npos) << r.out;
    // The run with --font 3 named this same output, so its absence shows that neither refused
    // conversion left a file behind.
    EXPECT_NE(access((dir_ + "/x.bdf").c_str(), F_OK), 0);
    r = convert("--partial " + dir_ + "/inverted.fnt " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 0) << r.out;

    // Without --font, the first font of a file cut after it converts, and
    // the others are named as damaged; --font all fails.
    auto serif_bytes = readBytes(kSerif);
    // 9000 bytes give three different cases in one file: font 0 is whole, font 1 can be read in
    // part, and font 2 cannot be loaded at all. That is why fonts 1 and 2 are reported in
    // different words.
    serif_bytes.resize(9000);
    writeBytes(dir_ + "/cut9000.fon", serif_bytes);
    r = convert(dir_ + "/cut9000.fon " + dir_ + "/c.bdf");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("cut9000.fon: font 1 is damaged (read only in part)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("cut9000.fon: font 2 is damaged (font 2: its resource at offset"),
              std::string::npos)
        << r.out;
    r = convert("--font all " + dir_ + "/cut9000.fon " + dir_ + "/c.bdf");
    EXPECT_EQ(r.status, 1) << r.out;

    // Truncated and random files never crash the converter.
    auto serif = readBytes(kSerif);
    // The fixed seed gives the same cuts and byte changes on every run, so a failure can be
    // repeated.
    std::mt19937 rng(99);
    for (int round = 0; round < 20; ++round) {
        auto cut = serif;
        // The remainder is at most size - 1, so the file always loses something, and it can come
        // out empty. The emptiness test in the next loop keeps the modulus from being zero.
        cut.resize(rng() % serif.size());
        for (int k = 0; k < 4 && !cut.empty(); ++k) cut[rng() % cut.size()] = uint8_t(rng());
        writeBytes(dir_ + "/cut.fon", cut);
        r = convert(dir_ + "/cut.fon " + dir_ + "/cut.bdf");
        // What a random cut holds is not known in advance, so success, refusal and a usage error
        // all pass.
        EXPECT_LT(r.status, 3) << r.out;
    }
}

// ---------------------------------------------------------------------------

TEST_F(ConvertFnt, PkAndGfFilesConvert) {
    for (const char* name : {"cmr10.600pk", "cmbx12.300gf"}) {
        std::string path = std::string(QUORVIN_FIXTURES_DIR) + "/tex/" + name;
        requireFile(path);
        std::string gz = dir_ + "/" + name + ".gz";
        writeGzip(gz, readBytes(path));
        for (const std::string& input : {path, gz}) {
            RunResult r = convert(input + " " + dir_ + "/tex.bdf");
            ASSERT_EQ(r.status, 0) << r.out;
            auto written = loadBdfFile(dir_ + "/tex.bdf");
            // For the packed input too the reference is read from the plain file, so both rounds
            // of the inner loop must give the same font.
            BdfFontPtr library = bdfLoadPkGfFont(readBytes(path), nullptr, nullptr, nullptr).take();
            ASSERT_TRUE(library);
            ASSERT_TRUE(written);
            // Named after the file and its resolution, as the editor names them.
            std::string stem = std::string(name).substr(0, std::string(name).find('.'));
            // The library gets bare bytes here and cannot know the file name, so the expected name
            // is set by hand. The stem ends at the first dot: cmr10.600pk at a resolution of 600
            // gives "cmr10-600", and the .gz copy must give the same.
            library->name = stem + "-" + std::to_string(library->resolution_x);
            expectSameFont(*written, *library, input);
        }
    }
    // A damaged PK file says where reading stopped; only --partial converts
    // what it holds.
    auto bytes = readBytes(std::string(QUORVIN_FIXTURES_DIR) + "/tex/cmr10.600pk");
    bytes.resize(bytes.size() / 2);
    writeBytes(dir_ + "/half.600pk", bytes);
    RunResult r = convert(dir_ + "/half.600pk " + dir_ + "/half.bdf");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("ends early, after 57 whole characters"), std::string::npos) << r.out;
    // The refused run must not leave a partial result under the output name; the same command with
    // --partial then succeeds but still prints the reason.
    EXPECT_NE(access((dir_ + "/half.bdf").c_str(), F_OK), 0);
    r = convert("--partial " + dir_ + "/half.600pk " + dir_ + "/half.bdf");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ends early"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------------------
// Damaged real files: the library marks what it read in part, and the
// converter refuses it unless --partial, leaving its output alone.

namespace {

// The caller has to make sure that at + 1 lies inside b. The helpers below rely on this too, which
// is why they are given files that are still whole.
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | uint32_t(b[at + 1]) << 8; }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16;
}
// Each byte is widened before the shift, since a byte of 0x80 or more moved up 24 bits would not
// fit in a signed int.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// Overwrites four bytes that must already exist; the size of the vector stays the same.
void putLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void putBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Where the fields that the damages below change live.
struct NeFontEntry {
    size_t entry;  // the resource entry in the table
    // Counted in bytes from the start of the file, with the table's shift already applied: a
    // stored 0x12 with a shift of 4 gives 0x120.
    uint32_t offset;
};
// Collects the 0x8008 resources in table order, so index 0 is font 0. The walk trusts the table to
// be well formed and closed by a zero type. The results are plain numbers and stay usable after
// the bytes are changed.
std::vector<NeFontEntry> neFontEntries(const std::vector<uint8_t>& b) {
    std::vector<NeFontEntry> out;
    const uint32_t ne = le32(b, 60);
    const uint32_t table = ne + le16(b, ne + 36);
    const uint32_t shift = le16(b, table);
    for (size_t at = table + 2; le16(b, at);) {
        const uint32_t count = le16(b, at + 2);
        // For another resource type the condition fails at once and nothing is collected, while
        // the step after the loop still passes over its entries.
        for (uint32_t i = 0; i < count && le16(b, at) == 0x8008; ++i) {
            size_t entry = at + 8 + 12 * i;
            out.push_back({entry, le16(b, entry) << shift});
        }
        at += 8 + 12 * count;
    }
    return out;
}
// The glyph table entry (version 0x0300) of `code` in a bare FNT.
size_t fntEntry(const std::vector<uint8_t>& b, unsigned code) { return 148 + 6 * (code - b[95]); }
// GF: post, found from the pointer after post_post.
size_t gfPost(const std::vector<uint8_t>& b) {
    size_t end = b.size();
    while (b[end - 1] == 223) --end;
    // With the 223 filler dropped, end - 1 is the identification byte, and the four bytes before
    // it, end - 5 to end - 2, are the big-endian pointer to post.
    return be32(b, end - 5);
}
// PK: the first character's flag byte, and post.
size_t pkFirstCharacter(const std::vector<uint8_t>& b) { return 3 + b[2] + 16; }
size_t pkPost(const std::vector<uint8_t>& b) {
    size_t at = b.size();
    while (b[at - 1] == 246) --at;
    // Only no-op bytes (246) may follow post, so the last byte that is not one of them is post
    // itself.
    return at - 1;
}

// What the library makes of the bytes, as the converter run on them with
// --font all sees it: whether anything is partial or fails, the text the
// converter has to print (the reason of the first failure, which ends the
// conversion, else the first message of the first partial font), all the
// messages and reasons, and whether --partial then writes a font.
struct LibraryView {
    bool damaged = false;
    bool writable = false;  // something --partial can write
    // Stays empty when nothing is damaged. The converter's output is searched for exactly this
    // text.
    std::string says;
    std::string all;
};

// Text without a newline comes back whole, since substr takes npos as "to the end".
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

LibraryView viewOf(const std::vector<uint8_t>& bytes) {
    LibraryView v;
    if (bdfPkGfKind(bytes) != BDF_PKGF_NONE) {
        BdfResult<BdfFontPtr> font = bdfLoadPkGfFont(bytes, nullptr, nullptr, nullptr);
        // Once bytes are recognised as PK or GF, damage is expected to give a partial font, not an
        // error. Bytes that are not recognised, whatever file they were cut from, go on to the FNT
        // path below.
        EXPECT_TRUE(font.ok());
        v.damaged = !font.ok() || font.value()->partial;
        v.writable = font.ok();
        v.all = font.ok() ? font.value()->messages : font.error();
        if (v.damaged) v.says = firstLine(v.all);
        return v;
    }
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    if (!opened) {
        v.damaged = true;
        // A file that cannot be opened leaves writable false, so --partial is expected to fail on
        // it as well.
        v.says = v.all = opened.error();
        return v;
    }
    BdfFntFilePtr file = opened.take();
    std::string failure, partial;
    // The loop goes on after a failure, because a later font may still be writable and its
    // messages belong in the collected text.
    for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i) {
        BdfResult<BdfFontPtr> font = bdfLoadFntFont(file.get(), i, nullptr, nullptr);
        v.all += (font.ok() ? font.value()->messages : font.error()) + "\n";
        if (!font.ok() && failure.empty()) failure = font.error();
        if (font.ok() && font.value()->partial && partial.empty())
            partial = firstLine(font.value()->messages);
        v.writable = v.writable || font.ok();
    }
    v.damaged = !failure.empty() || !partial.empty();
    // A failure outranks a partial font even if that came earlier: with font 0 partial and font 1
    // failing, the text is font 1's error.
    v.says = failure.empty() ? partial : failure;
    return v;
}

// The end of what the library reads of a whole file: a cut before it is
// damage, a cut after it (padding) loses nothing.
size_t readEnd(const std::vector<uint8_t>& bytes) {
    size_t end = 0;
    if (bdfPkGfKind(bytes) != BDF_PKGF_NONE) {
        EXPECT_TRUE(bdfLoadPkGfFont(bytes, nullptr, nullptr, nullptr, &end).ok());
        return end;
    }
    BdfFntFilePtr file = bdfOpenFntBytes(bytes).take();
    EXPECT_TRUE(file);
    for (long i = 0; file && i < long(bdfFntFontCount(file.get())); ++i) {
        EXPECT_TRUE(bdfLoadFntFont(file.get(), i, nullptr, nullptr).ok());
        // Each load updates loaded_end, so it is read after every font and the largest value kept.
        end = std::max<size_t>(end, file->loaded_end);
    }
    return end;
}

}  // namespace

TEST_F(ConvertFnt, DamagedFilesArePartialAndRefusedWithoutPartial) {
    const std::string fixtures = QUORVIN_FIXTURES_DIR;
    const std::string fnt = fixtures + "/fnt/sserife-0.fnt";
    const std::string pk = fixtures + "/tex/cmr10.600pk";
    const std::string gf = fixtures + "/tex/cmr10.600gf";
    using Bytes = std::vector<uint8_t>;
    struct Damage {
        const char* what;
        std::string path;
        // Changes a whole copy of the file in place; offsets it needs are worked out from that
        // copy before it is cut.
        std::function<void(Bytes&)> apply;
        const char* says;  // in the library's text and the converter's output
    };
    // In the first entry, 148 + 6 * 10 + 3 = 211 bytes end inside the eleventh glyph entry, before
    // any bitmap, so all 224 glyphs from 0x20 to 0xFF count as missing.
    const Damage damages[] = {
        {"FNT cut inside the glyph table", fnt, [](Bytes& b) { b.resize(148 + 6 * 10 + 3); },
         "The file ends before the bitmap of glyph 0x20: 224 of 224 glyphs missing."},
        {"FNT cut inside a bitmap", fnt,
         [](Bytes& b) { b.resize(le32(b, fntEntry(b, 0x41) + 2) + 3); },
         "The file ends inside glyph 0x41: "},
        {"FNT cut inside the face name", fnt, [](Bytes& b) { b.resize(le32(b, 105) + 2); },
         "The font's header gives its size as"},
        {"FNT size larger than the file", fnt,
         [](Bytes& b) { putLe32(b, 2, uint32_t(b.size()) + 100); }, "100 bytes missing."},
        {"FNT last character below the first", fnt, [](Bytes& b) { b[96] = b[95] - 1; },
         "The last character 0x1F lies below the first 0x20"},
        {"FNT bitmap offset past the end", fnt,
         [](Bytes& b) { putLe32(b, fntEntry(b, 0x41) + 2, 0x7FFFFFF0); },
         "The file ends before the bitmap of glyph 0x41: 1 of 224 glyphs missing."},
        {"FON cut after its first font", kSerif,
         [](Bytes& b) {
             const uint32_t first = neFontEntries(b)[0].offset;
             // The size in the font's own header, at byte 2, gives the cut: it falls right behind
             // the first font, while the resource table still lists the rest.
             b.resize(first + le32(b, first + 2));
         },
         "font 1: its resource at offset"},
        {"FON font resource longer than the file", kSerif,
         [](Bytes& b) {
             size_t last = neFontEntries(b).back().entry;
             // This is the high byte of the entry's length word, so adding 1 lengthens the
             // resource by 256 units. With a shift of 4 that is 256 * 16 = 4096 bytes, the number
             // in the message.
             b[last + 3] = static_cast<uint8_t>(b[last + 3] + 1);
         },
         "The font's resource runs 4096 bytes past the end of the file."},
        {"PK without post", pk, [](Bytes& b) { b.resize(pkPost(b)); },
         "The PK file ends without its postamble, after 128 characters."},
        {"PK cut inside a character", pk, [](Bytes& b) { b.resize(b.size() / 3); },
         "The PK file ends early, after "},
        {"PK packet length one too long", pk, [](Bytes& b) { ++b[pkFirstCharacter(b) + 1]; },
         "its raster ends at byte"},
        {"PK invalid command instead of post", pk, [](Bytes& b) { b[pkPost(b)] = 250; },
         "Invalid PK command 250 at byte"},
        {"GF without postamble", gf, [](Bytes& b) { b.resize(gfPost(b)); },
         "The GF file ends early, after 128 whole characters"},
        {"GF cut inside the postamble", gf, [](Bytes& b) { b.resize(gfPost(b) + 60); },
         "The GF file ends inside its postamble"},
        {"GF character locator pointing elsewhere", gf,
         [](Bytes& b) {
             // post takes 37 bytes, and the first character locator follows it. Its pointer sits
             // 14 bytes in for the long form (245) and 7 for the short one; moving it by one makes
             // it miss the character's start.
             size_t loc = gfPost(b) + 37;
             size_t pointer = loc + (b[loc] == 245 ? 14 : 7);
             putBe32(b, pointer, be32(b, pointer) + 1);
         },
         "The postamble places character 0 at byte"},
        {"GF pointer to post damaged", gf,
         [](Bytes& b) {
             size_t end = b.size();
             while (b[end - 1] == 223) --end;
             // The low byte of the pointer to post, so the pointer no longer leads to post while
             // the bytes around it stay intact.
             ++b[end - 2];
         },
         "The GF file's closing bytes are damaged"},
        {"GF cut in its closing bytes", gf, [](Bytes& b) { b.resize(b.size() - 2); },
         "The GF file ends inside its closing bytes after post_post."},
    };
    const std::string out = dir_ + "/out.bdf";
    // Known contents for the output file, so that truncating or rewriting it during a refused run
    // shows up.
    const std::vector<uint8_t> kept = {'k', 'e', 'e', 'p', '\n'};
    // The converter on damaged bytes: exit 1 with the library's text, the
    // output untouched and nothing else written; with --partial it writes
    // what was read.
    auto expectRefused = [&](const Bytes& bytes, const LibraryView& library,
                             const std::string& what) {
        SCOPED_TRACE(what);
        const std::string input = dir_ + "/damaged.bin";
        ASSERT_TRUE(writeBytes(input, bytes));
        ASSERT_TRUE(writeBytes(out, kept));
        RunResult r = convert("--font all " + input + " " + out);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(library.says), std::string::npos) << library.says << "\n" << r.out;
        EXPECT_EQ(readBytes(out), kept);
        auto listing = std::filesystem::directory_iterator(dir_);
        // Any stray file, such as a numbered or temporary output, raises the count. The directory
        // must therefore hold nothing else when the lambda is called.
        EXPECT_EQ(std::distance(begin(listing), end(listing)), 2);  // input and output
        r = convert("--partial --font all " + input + " " + out);
        EXPECT_EQ(r.status, library.writable ? 0 : 1) << r.out;
        // With --font all the names carry point sizes, so everything but the input is removed to
        // restore the count of two for the next call.
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path() != input) std::filesystem::remove(e.path());
    };

    int tried = 0;
    for (const Damage& d : damages) {
        if (access(d.path.c_str(), R_OK) != 0) continue;
        ++tried;
        Bytes bytes = readBytes(d.path);
        d.apply(bytes);
        LibraryView library = viewOf(bytes);
        EXPECT_TRUE(library.damaged) << d.what;
        // The text in the table is looked for among all messages, while expectRefused looks for
        // the one line the converter has to print; the two need not be the same line.
        EXPECT_NE(library.all.find(d.says), std::string::npos) << d.what << ": " << library.all;
        expectRefused(bytes, library, d.what);
    }
    // There are 17 damages, two of them made from the installed FON file. The bound of 15 lets
    // that file be absent but not a fixture.
    EXPECT_GE(tried, 15);

    // Cut anywhere before the end of what is read: every offset near the
    // start, then a stride; the converter at a few of them.
    for (const std::string& path :
         {fnt, std::string(kSerif), pk, gf, fixtures + "/tex/specials.300gf",
          fixtures + "/tex/shapes.2400pk"}) {
        if (access(path.c_str(), R_OK) != 0) continue;
        const Bytes whole = readBytes(path);
        const size_t end = readEnd(whole);
        ASSERT_GT(end, 0u) << path;
        ASSERT_LE(end, whole.size()) << path;
        // The uncut file must be free of damage, or the cuts below would prove nothing.
        EXPECT_FALSE(viewOf(whole).damaged) << path;
        // Goes 0, 1, 2 up to 512 and then 523, 534 and so on.
        for (size_t n = 0; n < end; n += n < 512 ? 1 : 11) {
            const Bytes cut(whole.begin(), whole.begin() + n);
            LibraryView library = viewOf(cut);
            ASSERT_TRUE(library.damaged) << path << " cut at " << n;
            // An empty text would be found in any output, so a damaged view without a reason would
            // let the search in expectRefused pass for nothing.
            ASSERT_FALSE(library.says.empty()) << path << " cut at " << n;
        }
        // end - 1 is the smallest loss, a single byte of what the library reads.
        for (size_t n : {end / 10, end / 3, end / 2, end - 1}) {
            const Bytes cut(whole.begin(), whole.begin() + n);
            expectRefused(cut, viewOf(cut), path + " cut at " + std::to_string(n));
        }
    }
}

TEST_F(ConvertFnt, ListGivesTheReasonOfAFontItCannotRead) {
    requireFile(kSerif);
    std::vector<uint8_t> bytes = readBytes(kSerif);
    // Only the first font is left; the table still lists the others.
    const uint32_t first = neFontEntries(bytes)[0].offset;
    bytes.resize(first + le32(bytes, first + 2));
    const std::string input = dir_ + "/cut.fon";
    ASSERT_TRUE(writeBytes(input, bytes));
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    ASSERT_TRUE(opened.ok()) << opened.error();
    // Opening succeeds because the table survives the cut; only asking for font 1 meets the
    // missing resource.
    BdfResult<std::string> name = bdfFntFontName(opened.value().get(), 1, false);
    ASSERT_FALSE(name);
    EXPECT_NE(name.error().find("font 1: its resource at offset"), std::string::npos)
        << name.error();
    RunResult r = convert("--list " + input);
    // An unreadable font does not make --list fail: its reason takes the place of the name, and
    // the fonts that can be read are listed as usual.
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Font 0: MS Sans Serif Medium 8pt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Font 1: (unreadable: " + name.error() + ")\n"), std::string::npos)
        << r.out;
}
