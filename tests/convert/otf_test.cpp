// quorvin-convert on OpenType, TrueType and collection files: recognition,
// --list, --face, --platform/--encoding, the size options and
// --no-hinting, checked against the library's own import of the same face.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <zlib.h>

#include "formats/otf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

// Runs the converter on outline, collection and bitmap-only fonts and compares what it prints and
// writes with the library's own import. libraryImport loads a face inside the test process with
// the settings a command line asks for, and summaryName and summaryValue pick the matching fields
// out of the summary that a run without an output file prints. The ConvertOtf fixture skips its
// tests unless three installed fonts can be read, and provides a temporary directory for written
// and cut files.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kTerminus[] = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const char kPcf[] = "/usr/share/fonts/X11/misc/6x13.pcf.gz";
const char kUnifontUpper[] = "/usr/share/fonts/opentype/unifont/unifont_upper.otf";
// Passed for platform and encoding together when the command line names no character map.
constexpr int kDefault = BDF_OTF_DEFAULT_MAP;

// What both sides are compared by. A default-made one, with an empty name and zero counts, is what
// libraryImport returns when the face or the font cannot be loaded.
struct Imported {
    std::string name;
    size_t glyphs = 0, unencoded = 0;
};

// The name and glyph counts the library gives for the face.
Imported libraryImport(const char* path, long face_index, int platform, int encoding, int points,
                       int hres, int vres) {
    // The order of declarations matters: library and bytes come before face, so they are destroyed
    // after it and outlive the face opened from them.
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    const std::vector<uint8_t> bytes = readBytes(path);
    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, face_index).take();
    if (!face) return {};
    // Only size and resolution are replaced; the other options keep the library's defaults, as a
    // command line without further options is expected to.
    BdfOptions o = bdfDefaultOptions();
    o.point_size = points;
    o.resolution_x = hres;
    o.resolution_y = vres;
    BdfFontPtr font = bdfLoadOtfFont(face.get(), platform, encoding, &o, nullptr, nullptr).take();
    if (!font) return {};
    return {font->name, font->glyphs.size(), font->unencoded.size()};
}

// A summary line's value ("Encoded glyphs:   223" gives "223").
std::string summaryValue(const std::string& out, const std::string& key) {
    // Takes the first place where the key is followed by a colon, which need not be the start of a
    // line. For "Encoded glyphs:   223" at the start of the text, the key has 14 characters, the
    // search for a non-blank begins at 15 and stops at 18, and the value runs up to the line's
    // end. A missing key gives a marker text that equals no number, so the failed comparison shows
    // which line was absent.
    auto at = out.find(key + ":");
    if (at == std::string::npos) return "<no " + key + ">";
    auto start = out.find_first_not_of(' ', at + key.size() + 1);
    return out.substr(start, out.find('\n', start) - start);
}

std::string summaryName(const std::string& out) {
    auto at = out.find("Name:");
    if (at == std::string::npos) return "<no summary>";
    // 5 is the length of "Name:"; the name may contain spaces, so it is taken up to the end of the
    // line.
    auto start = out.find_first_not_of(' ', at + 5);
    return out.substr(start, out.find('\n', start) - start);
}

class ConvertOtf : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        for (const char* path : {kDejaVu, kWqy, kTerminus})
            if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not installed";
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
    }
    TempDir temp_{"otfconv"};
    // Set in SetUp from temp_. Tests join it into command lines without quoting, so it must hold
    // no character that is special to the shell.
    std::string dir_;
};

}  // namespace

TEST_F(ConvertOtf, ListShowsFacesAndCharacterMaps) {
    RunResult r = convert(std::string("--list ") + kWqy);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Face 0: WenQuanYi Micro Hei\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Face 1: WenQuanYi Micro Hei Mono\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  --platform 3 --encoding 1: Microsoft, ISO10646\n"), std::string::npos);
    EXPECT_NE(r.out.find("  --platform 1 --encoding 0: Macintosh, MacRoman\n"), std::string::npos);
    // The full-repertoire map has its name from the cmap table, and is
    // the one taken without --platform and --encoding.
    EXPECT_NE(r.out.find("  --platform 3 --encoding 10: Microsoft, Unicode full repertoire "
                         "(default)\n"),
              std::string::npos)
        << r.out;

    r = convert(std::string("--list ") + kDejaVu);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("  --platform 0 --encoding 4: Apple Unicode, Unicode 2.0 full "
                         "repertoire\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  --platform 3 --encoding 1: Microsoft, ISO10646\n"), std::string::npos);
    EXPECT_NE(r.out.find("  --platform 3 --encoding 10: Microsoft, Unicode full repertoire "
                         "(default)\n"),
              std::string::npos);
    // The first and the last occurrence are at the same place, so there is exactly one; that there
    // is one at all was checked just above.
    EXPECT_EQ(r.out.find("(default)"), r.out.rfind("(default)")) << "one default map";
}

TEST_F(ConvertOtf, ImportsAsTheLibraryDoes) {
    // Each row gives the same request twice: as options for the program and as numbers for
    // libraryImport. The empty first row thereby fixes the program's defaults at face 0, 12 points
    // and 75 dpi both ways. A new row must keep the two halves in step.
    struct Case {
        std::string arguments;
        const char* path;
        long face;
        int platform, encoding, points, hres, vres;
    } cases[] = {
        {"", kDejaVu, 0, kDefault, kDefault, 12, 75, 75},
        {"--face 1", kWqy, 1, kDefault, kDefault, 12, 75, 75},
        {"--platform 1 --encoding 0", kDejaVu, 0, 1, 0, 12, 75, 75},
        {"--platform 3 --encoding 1", kDejaVu, 0, 3, 1, 12, 75, 75},
        {"-ps 9 -hres 100 -vres 75", kDejaVu, 0, kDefault, kDefault, 9, 100, 75},
        {"-ps 16 -res 72", kTerminus, 0, kDefault, kDefault, 16, 72, 72},
        {"-ps 16 -res 72", kUnifontUpper, 0, kDefault, kDefault, 16, 72, 72},
        {"-ps 16 -res 72 --platform 3 --encoding 1", kUnifontUpper, 0, 3, 1, 16, 72, 72},
    };
    for (const Case& c : cases) {
        // SetUp has already checked the other three fonts, so only the Unifont file can be missing
        // here. That counts as a failure, but the remaining rows still run.
        if (access(c.path, R_OK) != 0) {
            ADD_FAILURE() << c.path << " is not installed";
            continue;
        }
        RunResult r = convert(c.arguments + " " + c.path);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.out;
        Imported want = libraryImport(c.path, c.face, c.platform, c.encoding, c.points, c.hres,
                                      c.vres);
        // An empty name means that the library's import failed, and its zero counts would be
        // nothing to compare with.
        ASSERT_FALSE(want.name.empty());
        EXPECT_EQ(summaryName(r.out), want.name) << c.arguments;
        EXPECT_EQ(summaryValue(r.out, "Encoded glyphs"), std::to_string(want.glyphs))
            << c.arguments << ": " << r.out;
        EXPECT_EQ(summaryValue(r.out, "past U+FFFF"), std::to_string(want.unencoded))
            << c.arguments << ": " << r.out;
    }
    // Unifont's upper planes: 13,000 glyphs past U+FFFF instead of one.
    if (access(kUnifontUpper, R_OK) == 0) {
        RunResult r = convert(std::string("-ps 16 -res 72 ") + kUnifontUpper);
        // If the summary had no such line, stoul would throw on the marker text and the test would
        // fail as well.
        EXPECT_GT(std::stoul(summaryValue(r.out, "past U+FFFF")), 13000u) << r.out;
    }
    // Fixed texts, independent of libraryImport: if program and library both ignored the face or
    // the map, the table above would still agree, but these two checks would not.
    EXPECT_NE(summaryName(convert(std::string("--face 1 ") + kWqy).out).find("Micro Hei Mono"),
              std::string::npos);
    EXPECT_NE(summaryName(convert(std::string("--platform 1 --encoding 0 ") + kDejaVu).out)
                  .find("-MacRoman-0"),
              std::string::npos);
}

TEST_F(ConvertOtf, NoHintingChangesTheWrittenGlyphs) {
    std::string hinted = dir_ + "/hinted.bdf", unhinted = dir_ + "/unhinted.bdf";
    // Both runs use the same size and resolution, so --no-hinting is the only difference in the
    // options. 9 points at 100 dpi are 12.5 pixels to the em, small enough for hinting to move
    // pixels.
    ASSERT_EQ(convert(std::string("-ps 9 -res 100 ") + kDejaVu + " " + hinted).status, 0);
    RunResult r = convert(std::string("-ps 9 -res 100 --no-hinting ") + kDejaVu + " " + unhinted);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> a = readBytes(hinted), b = readBytes(unhinted);
    // The source file is recorded as the editor's import records it.
    EXPECT_NE(std::string(a.begin(), a.end()).find("_TTF_FONTFILE \"DejaVuSans.ttf\""),
              std::string::npos);
    // Two short or empty files could differ as well; the bounds make sure that both hold a real
    // font before they are compared.
    ASSERT_GT(a.size(), 10000u);
    ASSERT_GT(b.size(), 10000u);
    EXPECT_NE(a, b);
}

TEST_F(ConvertOtf, RecognitionAndFailures) {
    // gzip-compressed input is recognised after inflating.
    std::vector<uint8_t> ttf = readBytes(kDejaVu);
    std::string gz = dir_ + "/DejaVuSans.ttf.gz";
    {
        // The block ends with gzclose, which writes out what zlib still holds; the converter must
        // not read the file before that.
        gzFile out = gzopen(gz.c_str(), "wb");
        ASSERT_TRUE(out);
        gzwrite(out, ttf.data(), static_cast<unsigned>(ttf.size()));
        gzclose(out);
    }
    RunResult r = convert(gz);
    EXPECT_EQ(r.status, 0) << r.out;
    // The expected name comes from the uncompressed font, so the compression must leave no trace
    // in it.
    EXPECT_EQ(summaryName(r.out), libraryImport(kDejaVu, 0, kDefault, kDefault, 12, 75, 75).name);

    // A PCF file is FreeType's too, but no OpenType: not taken as one.
    r = convert(kPcf);
    // Only the absence of the OpenType note is checked; the exit status of this run is left open.
    EXPECT_EQ(r.out.find("converted from OTF"), std::string::npos) << r.out;

    // In these rows, status 2 goes with an option value that is no number or out of range, and
    // status 1 with a well-formed request that cannot be met. Faces count from 0, so a collection
    // of 2 has faces 0 and 1.
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {std::string("--face 5 ") + kWqy, 1, "there is no face 5; the file has 2"},
        {std::string("--platform 3 ") + kDejaVu, 1, "give both"},
        {std::string("-ps 0 ") + kDejaVu, 2, "-ps takes a number from 1 to 65535"},
        {std::string("--face x ") + kDejaVu, 2, "--face takes a number"},
    };
    for (const Case& c : cases) {
        RunResult f = convert(c.arguments);
        EXPECT_EQ(f.status, c.status) << c.arguments << ": " << f.out;
        EXPECT_NE(f.out.find(c.message), std::string::npos) << c.arguments << ": " << f.out;
    }
}

// A TrueType font cut short is never converted as if it were whole: exit
// status 1 and the output left alone unless --partial keeps what FreeType
// could read; a cut FreeType cannot open at all stays an error with its
// reason, --partial or not.
TEST_F(ConvertOtf, TruncatedFontsArePartialOrErrors) {
    const std::vector<uint8_t> ttf = readBytes(kDejaVu);
    // Used to try each cut in the test process, so that the expected outcome follows from FreeType
    // and no list of acceptable lengths is needed.
    BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    const std::string path = dir_ + "/cut.ttf", out = dir_ + "/cut.bdf";
    int opened = 0;
    for (size_t length : {size_t(12), size_t(500), ttf.size() / 2, ttf.size() * 9 / 10,
                          ttf.size() * 19 / 20, ttf.size() - 100, ttf.size() - 3}) {
        const std::vector<uint8_t> cut(ttf.begin(), ttf.begin() + length);
        ASSERT_TRUE(writeBytes(path, cut));
        // Written anew for each length, because the --partial run of the round before may have
        // replaced it.
        ASSERT_TRUE(writeBytes(out, {'o', 'l', 'd'}));
        const bool freetype_opens = bdfOtfOpenMemoryFace(library.get(), cut, 0).ok();
        // Adds 1 for a cut that FreeType opens and 0 otherwise; the total is checked after the
        // loop.
        opened += freetype_opens;

        // Without --partial the outcome is the same whether or not FreeType opens the cut:
        // refused, with the old output intact.
        RunResult refused = convert(path + " " + out);
        EXPECT_EQ(refused.status, 1) << length << ": " << refused.out;
        EXPECT_EQ(readBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << length;
        EXPECT_NE(refused.out.find("cut short"), std::string::npos)
            << length << ": " << refused.out;

        // Has to come after the checks on the refused run, since success here overwrites the
        // output they look at. Where FreeType cannot open the cut, the file must still hold "old"
        // after both runs.
        RunResult kept = convert("--partial " + path + " " + out);
        EXPECT_EQ(kept.status, freetype_opens ? 0 : 1) << length << ": " << kept.out;
        if (freetype_opens) {
            EXPECT_NE(kept.out.find("keeping the part that was read"), std::string::npos);
            EXPECT_GT(readBytes(out).size(), 10000u) << length;
        } else {
            EXPECT_NE(kept.out.find("FreeType cannot open face 0: "), std::string::npos)
                << length << ": " << kept.out;
            EXPECT_EQ(readBytes(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << length;
        }
    }
    // Of the seven lengths, at least two must open and at least two must not, so both branches in
    // the loop are sure to have run.
    EXPECT_GE(opened, 2) << "some cuts leave a face FreeType opens";
    EXPECT_LE(opened, 5) << "some cuts leave none";
    // The whole file converts without a word about damage.
    RunResult whole = convert(std::string(kDejaVu) + " " + out);
    EXPECT_EQ(whole.status, 0) << whole.out;
    EXPECT_EQ(whole.out.find("cut short"), std::string::npos) << whole.out;
}

// A bitmap-only font of one strike converts at that strike's size when no
// size is given; a size that is not the strike's, or a font of several
// strikes, is refused with the sizes it has.
TEST_F(ConvertOtf, SingleStrikeFontConvertsAtItsSize) {
    const std::string sample = std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf";
    // The strike font is made by the converter itself, so this test needs no bitmap font from the
    // system for its main part.
    const std::string otb = dir_ + "/x.otb";
    RunResult made = convert(sample + " " + otb);
    ASSERT_EQ(made.status, 0) << made.out;
    // The summary of the BDF source supplies the expected glyph count.
    RunResult original = convert(sample);

    RunResult r = convert(otb);
    ASSERT_EQ(r.status, 0) << r.out;
    // At 72 dpi a point is a pixel, so the strike of 13 pixels is reported as 13 points. The font
    // name repeats this as 13 pixels, 130 tenths of a point and 72 by 72 dpi.
    EXPECT_EQ(summaryValue(r.out, "Point size"), "13");
    EXPECT_EQ(summaryValue(r.out, "Resolution"), "72 x 72 dpi");
    EXPECT_EQ(summaryValue(r.out, "Encoded glyphs"), summaryValue(original.out, "Encoded glyphs"));
    EXPECT_EQ(summaryValue(r.out, "Spacing"), "monowidth (width 8)");
    EXPECT_NE(summaryName(r.out).find("-13-130-72-72-M-"), std::string::npos) << r.out;

    // An option left out keeps its default: -ps 10 alone is taken at 75 dpi, about 10.4 pixels,
    // and -res 96 alone at 12 points, 16 pixels; neither is 13. Terminus has several strikes, so
    // without a size there is no single one to take. The first message includes the padding of the
    // summary's columns and must change with it.
    struct Case {
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {"-ps 13 -res 72 " + otb, 0, "Point size:       13"},
        {"-ps 10 " + otb, 1, "bitmaps only, of 13 pixels; none matches 10 points at 75x75 dpi"},
        {"-res 96 " + otb, 1, "bitmaps only, of 13 pixels; none matches 12 points at 96x96 dpi"},
        {std::string(kTerminus), 1, "bitmaps only, of 12, 14, 16"},
    };
    for (const Case& c : cases) {
        RunResult f = convert(c.arguments);
        EXPECT_EQ(f.status, c.status) << c.arguments << ": " << f.out;
        EXPECT_NE(f.out.find(c.message), std::string::npos) << c.arguments << ": " << f.out;
    }
}
