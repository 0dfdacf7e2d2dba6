// The helpers the other tests rely on: a wrong status or lost output here
// would let their checks pass or fail for the wrong reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "glyph_art.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

TEST(RunProgram, ExitStatusAndSignals) {
    EXPECT_EQ(runProgram("exit 0").status, 0);
    EXPECT_EQ(runProgram("exit 3").status, 3);
    EXPECT_EQ(runProgram("kill -TERM $$").status, 128 + 15);
    EXPECT_EQ(runProgram("no-such-program-here", Stderr::Discarded).status, 127);
}

TEST(RunProgram, StandardErrorWhereAsked) {
    const std::string both = "echo out; echo err >&2";
    RunResult merged = runProgram(both, Stderr::Merged);
    EXPECT_EQ(merged.out, "out\nerr\n");
    EXPECT_EQ(merged.err, "");
    RunResult captured = runProgram(both, Stderr::Captured);
    EXPECT_EQ(captured.out, "out\n");
    EXPECT_EQ(captured.err, "err\n");
    RunResult discarded = runProgram(both, Stderr::Discarded);
    EXPECT_EQ(discarded.out, "out\n");
    EXPECT_EQ(discarded.err, "");
}

// Both pipes filled far beyond their buffers at once: reading only one of
// them at a time would hang.
TEST(RunProgram, LargeOutputOnBothStreams) {
    RunResult r = runProgram(
        "i=0; while [ $i -lt 3000 ]; do echo 0123456789abcdef0123456789abcdef0123456789abcdef; "
        "echo ABCDEFGHIJKLMNOPQRSTUVWXYZ >&2; i=$((i+1)); done",
        Stderr::Captured);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.size(), 3000u * 49);
    EXPECT_EQ(r.err.size(), 3000u * 27);
}

TEST(RunProgram, StandardInputFromAFile) {
    TempDir dir("runprogram");
    ASSERT_FALSE(dir.path().empty());
    ASSERT_TRUE(writeFile(dir.file("in.txt"), "line one\nline two\n"));
    EXPECT_EQ(runProgram("cat", Stderr::Merged, dir.file("in.txt")).out, "line one\nline two\n");
    EXPECT_EQ(runProgram("cat").out, "");  // /dev/null unless given
}

TEST(RunProgram, QuotedWordsReachTheProgramUnchanged) {
    const std::vector<std::string> words = {"plain", "two words", "it's", "$HOME", "a\"b", ""};
    RunResult r = runProgram("printf '[%s]' " + shellWords(words));
    EXPECT_EQ(r.out, "[plain][two words][it's][$HOME][a\"b][]");
}

TEST(RunProgram, HaveProgram) {
    EXPECT_TRUE(haveProgram("sh"));
    EXPECT_TRUE(haveProgram("/bin/sh"));
    EXPECT_FALSE(haveProgram("no-such-program-here"));
    EXPECT_FALSE(haveProgram("/etc/passwd"));  // exists, not executable
}

TEST(TestFiles, TempDirGoesWithEverythingInIt) {
    std::string path;
    {
        TempDir dir("tempdir");
        path = dir.path();
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(fs::is_directory(path));
        fs::create_directories(dir.file("a/b"));
        ASSERT_TRUE(writeFile(dir.file("a/b/c.txt"), "x"));
        ASSERT_EQ(chmod(dir.file("a").c_str(), 0555), 0);  // read-only inside
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(TestFiles, WholeFilesKeepEveryByte) {
    TempDir dir("files");
    ASSERT_FALSE(dir.path().empty());
    const std::string text("a\0b\r\n\xff", 6);
    ASSERT_TRUE(writeFile(dir.file("t"), text));
    EXPECT_EQ(readFile(dir.file("t")), text);
    EXPECT_EQ(readBytes(dir.file("t")), std::vector<uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(writeFile(dir.file("t"), "short"));  // replaces, not appends
    EXPECT_EQ(readFile(dir.file("t")), "short");
    EXPECT_EQ(readFile(dir.file("missing")), "");
    EXPECT_FALSE(writeFile(dir.file("no/such/dir"), "x"));
}

TEST(GlyphArt, InkPositionsIgnoreBoxesAndValues) {
    // The same two pixels in a tight box and in a padded one, at 1 and 4 bits.
    BdfGlyph tight = makeArtGlyph(65, {"#.", ".#"}, 1, 0);
    BdfGlyph padded = makeArtGlyph(65, {"....", ".#..", "..#.", "...."}, 0, -1);
    BdfGlyph full = makeArtGlyph(65, {"#.", ".#"}, 1, 0, 4);
    BdfGlyph gray = makeArtGlyph(65, {"3.", ".5"}, 1, 0, 4);
    const std::set<std::pair<int, int>> want = {{1, 1}, {2, 0}};
    EXPECT_EQ(inkPositions(tight), want);
    EXPECT_EQ(inkPositions(padded), want);
    EXPECT_EQ(inkPositions(full, 4), want);
    EXPECT_EQ(inkPositions(gray, 4), want);
    EXPECT_NE(artInk(gray, 4), artInk(full, 4));  // artInk tells the values apart
}
