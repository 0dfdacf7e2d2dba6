// quorvin-convert on Windows FNT/FON and TeX PK/GF files: recognition by
// content (also gzip-compressed), --list, --font N|all with the point size
// in the output names, and the written BDF read back against the library's
// own import of the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <zlib.h>

#include "bdf.h"
#include "core/io.h"
#include "formats/fnt.h"
#include "formats/tex_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

const char kSerif[] = "/usr/share/wine/fonts/sserife.fon";

void writeGzip(const std::string& path, const std::vector<uint8_t>& bytes) {
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), int(bytes.size()));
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
    ASSERT_EQ(written.glyphs_used(), library.glyphs_used());
    for (size_t i = 0; i < library.glyphs.size(); ++i) {
        const BdfGlyph& a = written.glyphs[i];
        const BdfGlyph& b = library.glyphs[i];
        ASSERT_EQ(a.encoding, b.encoding);
        EXPECT_EQ(a.dwidth, b.dwidth) << "code " << b.encoding;
        // The writer may crop glyph boxes; compare the ink by position.
        EXPECT_EQ(inkPositions(a), inkPositions(b)) << "code " << b.encoding;
    }
}

BdfFontPtr libraryFnt(const std::string& path, long index) {
    BdfFntFilePtr file = bdfOpenFntFile(path.c_str()).take();
    if (!file) return nullptr;
    return bdfLoadFntFont(file.get(), index, nullptr, nullptr).take();
}

class ConvertFnt : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
    }
    void requireFile(const std::string& path) {
        if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << path << " is not installed";
    }
    TempDir temp_{"fntconv"};
    std::string dir_;
};

}  // namespace

TEST_F(ConvertFnt, ListShowsTheFontsAsTheSelectionDialog) {
    requireFile(kSerif);
    RunResult r = convert(std::string("--list ") + kSerif);
    ASSERT_EQ(r.status, 0) << r.out;
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntFile(kSerif);
    ASSERT_TRUE(opened.ok()) << opened.error();
    BdfFntFilePtr file = opened.take();
    std::string expected = "Fonts: " + std::to_string(bdfFntFontCount(file.get())) + "\n";
    for (long i = 0; i < long(bdfFntFontCount(file.get())); ++i) {
        std::string text;
        bdfFntFontName(file.get(), i, false, &text);
        expected += "Font " + std::to_string(i) + ": " + text + "\n";
    }
    EXPECT_EQ(r.out, expected);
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
    size_t table = ne + (bytes[ne + 36] | (bytes[ne + 37] << 8));
    size_t at = table + 2;
    while (bytes[at] | (bytes[at + 1] << 8)) {
        uint16_t type = bytes[at] | (bytes[at + 1] << 8);
        uint16_t count = bytes[at + 2] | (bytes[at + 3] << 8);
        if (type == 0x8008) {
            ASSERT_EQ(count, 3);
            std::copy(bytes.begin() + at + 8, bytes.begin() + at + 10, bytes.begin() + at + 8 + 24);
            break;
        }
        at += 8 + 12 * count;
    }
    writeBytes(dir_ + "/twice.fon", bytes);
    r = convert("--font all " + dir_ + "/twice.fon " + dir_ + "/t.bdf");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"/t8.bdf", "/t10.bdf", "/t8-2.bdf"})
        EXPECT_EQ(access((dir_ + name).c_str(), R_OK), 0) << name << "\n" << r.out;
}

TEST_F(ConvertFnt, RecognisedByContentAlsoCompressed) {
    requireFile(kSerif);
    std::string bare = std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt";
    requireFile(bare);
    writeGzip(dir_ + "/packed.dat", readBytes(kSerif));
    writeBytes(dir_ + "/renamed.txt", readBytes(bare));
    struct Case {
        std::string input;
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
    RunResult r = convert(std::string("--font 3 ") + kSerif + " " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("there is no font 3; the file has 3"), std::string::npos) << r.out;
    r = convert(std::string("--font many ") + kSerif);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("--font takes a font number or 'all'"), std::string::npos) << r.out;

    // A font whose last character lies below its first holds no glyph range:
    // it is partial, refused unless --partial keeps its empty remains.
    auto bytes = readBytes(std::string(QUORVIN_FIXTURES_DIR) + "/fnt/sserife-0.fnt");
    ASSERT_GT(bytes.size(), 148u);
    bytes[96] = static_cast<uint8_t>(bytes[95] - 1);
    writeBytes(dir_ + "/inverted.fnt", bytes);
    r = convert(dir_ + "/inverted.fnt " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("lies below the first"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--partial keeps"), std::string::npos) << r.out;
    EXPECT_NE(access((dir_ + "/x.bdf").c_str(), F_OK), 0);
    r = convert("--partial " + dir_ + "/inverted.fnt " + dir_ + "/x.bdf");
    EXPECT_EQ(r.status, 0) << r.out;

    // Truncated and random files never crash the converter.
    auto serif = readBytes(kSerif);
    std::mt19937 rng(99);
    for (int round = 0; round < 20; ++round) {
        auto cut = serif;
        cut.resize(rng() % serif.size());
        for (int k = 0; k < 4 && !cut.empty(); ++k) cut[rng() % cut.size()] = uint8_t(rng());
        writeBytes(dir_ + "/cut.fon", cut);
        r = convert(dir_ + "/cut.fon " + dir_ + "/cut.bdf");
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
            BdfFontPtr library = bdfLoadPkGfFont(readBytes(path), nullptr, nullptr, nullptr).take();
            ASSERT_TRUE(library);
            ASSERT_TRUE(written);
            // Named after the file and its resolution, as the editor names them.
            std::string stem = std::string(name).substr(0, std::string(name).find('.'));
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
    EXPECT_NE(access((dir_ + "/half.bdf").c_str(), F_OK), 0);
    r = convert("--partial " + dir_ + "/half.600pk " + dir_ + "/half.bdf");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("ends early"), std::string::npos) << r.out;
}
