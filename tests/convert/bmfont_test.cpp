// quorvin-convert and BMFont: .fnt output names its two formats, --to
// chooses one, pages are read beside the descriptor (or, from standard
// input, in the current folder) and written beside it, one per font.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "bdf.h"
#include "formats/fnt.h"
#include "formats/format_table.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"

namespace {

const std::string kFixtures = std::string(QUORVIN_FIXTURES_DIR) + "/bmfont";

bool exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class ConvertBmfont : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
        ASSERT_FALSE(temp_.path().empty());
        font_ = temp_.file("tiny.bdf");
        ASSERT_TRUE(
            writeFile(font_,
                      "STARTFONT 2.1\nFONT -Test-Tiny-Medium-R-Normal--4-40-75-75-P-30-ISO10646-1\n"
                      "SIZE 4 75 75\nFONTBOUNDINGBOX 3 4 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                      "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
                      "STARTCHAR A\nENCODING 65\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 3 4 0 -1\nBITMAP\n"
                      "40\nA0\nE0\nA0\nENDCHAR\n"
                      "STARTCHAR B\nENCODING 66\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 2 3 0 0\nBITMAP\n"
                      "C0\n80\nC0\nENDCHAR\nENDFONT\n"));
    }
    RunResult run(const std::string& arguments) { return convert(arguments, Stderr::Captured); }
    std::string path(const std::string& name) const { return temp_.file(name); }

    TempDir temp_{"bmfont-convert"};
    std::string font_;
};

}  // namespace

TEST_F(ConvertBmfont, FntOutputNamesItsFormatsUntilToChoosesOne) {
    RunResult shared = run(shellWords({font_, path("out.fnt")}));
    EXPECT_EQ(shared.status, 2);
    EXPECT_NE(shared.err.find("is that of several formats: name one with --to (BMFont or FNT)"),
              std::string::npos)
        << shared.err;
    EXPECT_FALSE(exists(path("out.fnt")));

    RunResult games = run(shellWords({"--to", "bmfont", font_, path("out.fnt")}));
    ASSERT_EQ(games.status, 0) << games.err;
    EXPECT_TRUE(exists(path("out_0.png")));
    const std::string descriptor = readFile(path("out.fnt"));
    EXPECT_EQ(descriptor.rfind("info face=\"Tiny\" size=4 ", 0), 0u) << descriptor;
    EXPECT_NE(descriptor.find("page id=0 file=\"out_0.png\"\n"), std::string::npos);
    // Read back by content, its page found beside it from any folder.
    RunResult back = convert("-q " + shellWords({path("out.fnt"), path("back.bdf")}));
    ASSERT_EQ(back.status, 0) << back.out;
    BdfFontPtr original = loadBdfFile(font_), again = loadBdfFile(path("back.bdf"));
    ASSERT_TRUE(original && again);
    ASSERT_EQ(again->glyphs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again->glyphs[i].bbx, original->glyphs[i].bbx);
        EXPECT_EQ(again->glyphs[i].bitmap, original->glyphs[i].bitmap);
    }

    // The Windows writer makes a bare FNT of a .fnt name, which reads as one.
    RunResult windows = run(shellWords({"--to", "fnt", font_, path("win.fnt")}));
    ASSERT_EQ(windows.status, 0) << windows.err;
    const std::vector<uint8_t> fnt = readBytes(path("win.fnt"));
    ASSERT_GT(fnt.size(), 2u);
    EXPECT_EQ(fnt[0] | fnt[1] << 8, 0x0300);
    EXPECT_EQ(bdfDetectFormat(fnt), &BDF_FORMAT_FNT);
    // Extensions of one format keep choosing it.
    RunResult fon = run(shellWords({"-q", font_, path("win.fon")}));
    EXPECT_EQ(fon.status, 0) << fon.err;
    EXPECT_EQ(readBytes(path("win.fon")).at(0), 'M');
}

TEST_F(ConvertBmfont, PagesBesideTheDescriptorAndEachFontItsOwn) {
    // Standard output has no folder to put the page in.
    RunResult to_stdout = run(shellWords({"--to", "bmfont", font_, "-"}));
    EXPECT_EQ(to_stdout.status, 1);
    EXPECT_NE(to_stdout.err.find("name an output file"), std::string::npos) << to_stdout.err;

    // Standard input's pages come from the current folder.
    RunResult from_stdin = runProgram("cd " + shellQuote(kFixtures) + " && " +
                                          shellQuote(converterPath()) + " -q - " +
                                          shellQuote(path("stdin.bdf")) + " < sample-text.fnt",
                                      Stderr::Captured);
    ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
    BdfFontPtr sample = loadBdfFile(path("stdin.bdf"));
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->glyphs.size(), 5u);

    // A missing page makes the font partial: refused unless --partial.
    ASSERT_TRUE(writeFile(path("sample.fnt"), readFile(kFixtures + "/sample-text.fnt")));
    ASSERT_TRUE(writeBytes(path("sample_1.png"), readBytes(kFixtures + "/sample_1.png")));
    RunResult partial = run(shellWords({path("sample.fnt"), path("part.bdf")}));
    EXPECT_EQ(partial.status, 1);
    EXPECT_NE(partial.err.find("Page 0 'sample_0.png': cannot read"), std::string::npos)
        << partial.err;
    RunResult kept = run(shellWords({"--partial", path("sample.fnt"), path("part.bdf")}));
    EXPECT_EQ(kept.status, 0) << kept.err;
    BdfFontPtr part = loadBdfFile(path("part.bdf"));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->glyphs.size(), 1u);

    // A file of several fonts: each descriptor names its own page.
    const std::string cp = "/usr/share/consolefonts/737.cp";
    if (!exists(cp)) GTEST_SKIP() << cp << " is not installed";
    RunResult several = run(shellWords({"-q", "--to", "bmfont", cp, path("cp.fnt")}));
    ASSERT_EQ(several.status, 0) << several.err;
    for (const char* height : {"16", "14", "08"}) {
        const std::string stem = std::string("cp-") + height;
        EXPECT_TRUE(exists(path(stem + "_0.png"))) << stem;
        EXPECT_NE(readFile(path(stem + ".fnt")).find("file=\"" + stem + "_0.png\""),
                  std::string::npos)
            << stem;
    }
}
