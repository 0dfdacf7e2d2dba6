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

// Runs the converter on installed OpenType fonts and compares its summary with libraryImport(),
// which loads the same face in this process with the sizes and character map spelled out.
// summaryName() takes the font name out of the printed text so that the two can be matched. The
// fixture skips when the converter or one of three system fonts is missing, and files made by the
// tests go into its temporary directory. Further tests cover the face listing, unhinted output,
// compressed input, wrong options and truncated files.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kWqy[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kTerminus[] = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const char kPcf[] = "/usr/share/fonts/X11/misc/6x13.pcf.gz";

// The name and glyph count the library gives for the face.
std::pair<std::string, size_t> libraryImport(const char* path, long face_index, int platform,
                                             int encoding, int points, int hres, int vres) {
    // Declared before the face so that it is destroyed after it: locals go in reverse order, and a
    // FreeType face must not outlive its library.
    BdfFtLibraryPtr library = bdfOtfNewLibrary();
    BdfFtFacePtr face = bdfOtfOpenFileFace(library.get(), path, face_index).take();
    // A failed open or import gives an empty name and a count of 0, which callers must not mistake
    // for a match.
    if (!face) return {};
    // The defaults stay in force except for the three values that the cases vary.
    BdfOptions o = bdfDefaultOptions();
    o.point_size = points;
    o.resolution_x = hres;
    o.resolution_y = vres;
    BdfFontPtr font = bdfLoadOtfFont(face.get(), platform, encoding, &o, nullptr, nullptr).take();
    if (!font) return {};
    return {font->name, font->glyphs.size()};
}

// Skips the five characters of "Name:" and the padding spaces, then takes the rest of the line:
// "Name:    -A-B" gives "-A-B". Without a summary the result is a marker text, which differs from
// the empty name of a failed libraryImport(), so two failures do not compare equal.
std::string summaryName(const std::string& out) {
    auto at = out.find("Name:");
    if (at == std::string::npos) return "<no summary>";
    auto start = out.find_first_not_of(' ', at + 5);
    return out.substr(start, out.find('\n', start) - start);
}

class ConvertOtf : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        // Missing fonts skip the test instead of failing it, as they come from system packages.
        for (const char* path : {kDejaVu, kWqy, kTerminus})
            if (access(path, R_OK) != 0) GTEST_SKIP() << path << " is not installed";
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
    }
    TempDir temp_{"otfconv"};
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
    // An encoding without a known name is still listed, with the numbers that select it.
    EXPECT_NE(r.out.find("  --platform 3 --encoding 10: Microsoft, Unknown\n"), std::string::npos);
}

TEST_F(ConvertOtf, ImportsAsTheLibraryDoes) {
    // The first field is what the command line gets; the others spell out what it must amount to,
    // defaults included. The empty arguments therefore stand for face 0, map 3/1 and 12 points at
    // 75 dpi. The Terminus row asks for 16 points at 72 dpi, exactly 16 pixels, because that file
    // has bitmaps of fixed sizes.
    struct Case {
        std::string arguments;
        const char* path;
        long face;
        int platform, encoding, points, hres, vres;
    } cases[] = {
        {"", kDejaVu, 0, 3, 1, 12, 75, 75},
        {"--face 1", kWqy, 1, 3, 1, 12, 75, 75},
        {"--platform 1 --encoding 0", kDejaVu, 0, 1, 0, 12, 75, 75},
        {"-ps 9 -hres 100 -vres 75", kDejaVu, 0, 3, 1, 9, 100, 75},
        {"-ps 16 -res 72", kTerminus, 0, 3, 1, 16, 72, 72},
    };
    for (const Case& c : cases) {
        RunResult r = convert(c.arguments + " " + c.path);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.out;
        auto [name, glyphs] = libraryImport(c.path, c.face, c.platform, c.encoding, c.points,
                                            c.hres, c.vres);
        // Without this, a failed library import would be reported as a wrong name from the
        // converter.
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(summaryName(r.out), name) << c.arguments;
        // The newline closes the number, so that a count of 58 is not found in 580.
        EXPECT_NE(r.out.find("Encoded glyphs:   " + std::to_string(glyphs) + "\n"),
                  std::string::npos)
            << c.arguments << ": " << r.out;
    }
    // The loop compares two imports with each other; these checks pin the names themselves, so an
    // option ignored on both sides would show.
    EXPECT_NE(summaryName(convert(std::string("--face 1 ") + kWqy).out).find("Micro Hei Mono"),
              std::string::npos);
    EXPECT_NE(summaryName(convert(std::string("--platform 1 --encoding 0 ") + kDejaVu).out)
                  .find("-MacRoman-0"),
              std::string::npos);
}

TEST_F(ConvertOtf, NoHintingChangesTheWrittenGlyphs) {
    // Both runs use 9 points at 100 dpi, 12.5 pixels per em, a size small enough for hinting to
    // move pixels.
    std::string hinted = dir_ + "/hinted.bdf", unhinted = dir_ + "/unhinted.bdf";
    ASSERT_EQ(convert(std::string("-ps 9 -res 100 ") + kDejaVu + " " + hinted).status, 0);
    RunResult r = convert(std::string("-ps 9 -res 100 --no-hinting ") + kDejaVu + " " + unhinted);
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> a = readBytes(hinted), b = readBytes(unhinted);
    // The source file is recorded as the editor's import records it.
    EXPECT_NE(std::string(a.begin(), a.end()).find("_TTF_FONTFILE \"DejaVuSans.ttf\""),
              std::string::npos);
    // Two broken or nearly empty files could differ as well, so both must have a real font's size
    // before the difference counts.
    ASSERT_GT(a.size(), 10000u);
    ASSERT_GT(b.size(), 10000u);
    EXPECT_NE(a, b);
}

TEST_F(ConvertOtf, RecognitionAndFailures) {
    // gzip-compressed input is recognised after inflating.
    std::vector<uint8_t> ttf = readBytes(kDejaVu);
    std::string gz = dir_ + "/DejaVuSans.ttf.gz";
    {
        gzFile out = gzopen(gz.c_str(), "wb");
        ASSERT_TRUE(out);
        gzwrite(out, ttf.data(), static_cast<unsigned>(ttf.size()));
        // Closing writes out the buffered data and the gzip trailer; the converter would otherwise
        // find an incomplete file.
        gzclose(out);
    }
    RunResult r = convert(gz);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(summaryName(r.out), libraryImport(kDejaVu, 0, 3, 1, 12, 75, 75).first);

    // A PCF file is FreeType's too, but no OpenType: not taken as one.
    r = convert(kPcf);
    // The status is left open here, since the file may be converted as PCF; what matters is that
    // the OpenType reader is not named.
    EXPECT_EQ(r.out.find("converted from OTF"), std::string::npos) << r.out;

    struct Case {
        // A value that is wrong in itself, such as "x" for a face, ends with 2. A well-formed
        // request that cannot be met ends with 1, and so does --platform without --encoding.
        std::string arguments;
        int status;
        const char* message;
    } cases[] = {
        {std::string("--face 5 ") + kWqy, 1, "there is no face 5; the file has 2"},
        {std::string("--platform 3 ") + kDejaVu, 1, "give both"},
        {std::string(kTerminus), 1, "bitmaps only, of 12, 14, 16"},
        {std::string("-ps 0 ") + kDejaVu, 2, "-ps takes a number from 1 to 65535"},
        {std::string("--face x ") + kDejaVu, 2, "--face takes a number"},
    };
    // Terminus is refused without size options because 12 points at 75 dpi is 12.5 pixels, which
    // is none of the bitmap sizes in the message.
    for (const Case& c : cases) {
        RunResult f = convert(c.arguments);
        EXPECT_EQ(f.status, c.status) << c.arguments << ": " << f.out;
        EXPECT_NE(f.out.find(c.message), std::string::npos) << c.arguments << ": " << f.out;
    }

    // Truncated files end with a message, never a signal.
    for (size_t length : {size_t(12), size_t(500), ttf.size() / 2, ttf.size() - 3}) {
        std::string path = dir_ + "/cut.ttf";
        writeBytes(path, std::vector<uint8_t>(ttf.begin(), ttf.begin() + length));
        RunResult f = convert(path + " " + dir_ + "/cut.bdf");
        // A shell reports death by signal n as 128 + n, so a segmentation fault would show as 139.
        EXPECT_LT(f.status, 128) << length << ": " << f.out;
        // Success is allowed too, as a file short of its last three bytes may still be usable; a
        // failure must carry the program's message.
        if (f.status != 0) EXPECT_NE(f.out.find("quorvin-convert: "), std::string::npos);
    }
}
