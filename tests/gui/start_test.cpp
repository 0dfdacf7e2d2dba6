// The editor from the outside, at start-up: editors for the fonts on the
// command line, the failures reported on stderr, fonts the reader corrected
// and their messages window, the Editors menu, checks of the options, and
// the first-page picture.
#include "gui_app_support.h"

#include <regex>

#include "bdf.h"
#include "core/io.h"

using namespace qa;

namespace {

class StartTest : public testing::Test {
protected:
    void SetUp() override {
        screen = Desktop::get();
        if (!screen) GTEST_SKIP() << "no X server";
    }
    Desktop* screen = nullptr;
    TempDir home;
};

// A copy of the sample font whose SWIDTH values the reader has to correct.
std::string correctedFont(const TempDir& dir, const std::string& name) {
    std::string text = readFile(samplePath());
    text = std::regex_replace(text, std::regex("SWIDTH 640 0"), "SWIDTH 0 0");
    std::string path = dir / name;
    writeFile(path, text);
    return path;
}

TEST_F(StartTest, WithoutArgumentsOneEmptyEditorOpens) {
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u) << screen->describe();
    EXPECT_EQ(screen->visibleTitles().size(), 1u) << screen->describe();
    EXPECT_EQ(q.errors(), "");
}

TEST_F(StartTest, EachFontOnTheCommandLineGetsAnEditorAndTheEditorsMenuListsThem) {
    std::vector<std::string> paths;
    for (const char* name : {"a.bdf", "b.bdf", "c.bdf"}) {
        paths.push_back(home / name);
        writeFile(paths.back(), readFile(samplePath()));
    }
    Program q(paths, home.path());
    Window a = screen->waitFor(editorTitle("a.bdf"));
    Window b = screen->waitFor(editorTitle("b.bdf"));
    Window c = screen->waitFor(editorTitle("c.bdf"));
    ASSERT_TRUE(a && b && c) << screen->describe();

    // Editors → the second file name after New raises editor 1.
    auto stackIndex = [&](Window w) {
        auto all = screen->topLevels();
        return std::find(all.begin(), all.end(), w) - all.begin();
    };
    ASSERT_GT(stackIndex(c), stackIndex(b));
    menuBarKeys(screen, a, {"Right", "Right", "Right", "Right", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return stackIndex(b) > stackIndex(c); }, 30))
        << "editor 1 not raised by the Editors menu";
}

TEST_F(StartTest, AFileThatCannotBeOpenedIsReportedAndTheFirstEditorStartsEmpty) {
    std::string missing = home / "missing.bdf";
    std::string b = home / "b.bdf";
    writeFile(b, readFile(samplePath()));
    std::string garbage = home / "garbage.bdf";
    writeFile(garbage, "this is no font\n");
    std::string missing2 = home / "missing2.bdf";
    Program q({missing, b, garbage, missing2}, home.path());
    ASSERT_NE(screen->waitFor(editorTitle("(unnamed0)")), 0u) << screen->describe();
    ASSERT_NE(screen->waitFor(editorTitle("b.bdf")), 0u) << screen->describe();
    // The unloadable file still gets its editor, empty and unnamed.
    ASSERT_NE(screen->waitFor(editorTitle("(unnamed2)")), 0u) << screen->describe();
    std::string errors = q.errors();
    EXPECT_NE(errors.find("quorvin: unable to open BDF font '" + missing + "'.\n"),
              std::string::npos)
        << errors;
    // The reason follows on a line of its own.
    EXPECT_NE(errors.find("quorvin: problem loading BDF font '" + garbage +
                          "'.\nquorvin: no STARTFONT line: not a BDF font\n"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("quorvin: unable to open BDF font '" + missing2 + "'.\n"),
              std::string::npos)
        << errors;
    // No editor for a missing file after the first.
    EXPECT_EQ(screen->visibleTitles().size(), 3u) << screen->describe();
}

TEST_F(StartTest, ACorrectedFontStartsModifiedAndItsMessagesCanBeRead) {
    std::string path = correctedFont(home, "bad.bdf");
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(path);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    BdfMemorySource source(bytes.value());
    BdfFontPtr reference = bdfLoadFont(source, nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(reference);
    ASSERT_FALSE(reference->messages.empty());

    Program q({path}, home.path());
    Window w = screen->waitFor(editorTitle("bad.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+a"});
    Window m = screen->waitFor("quorvin - Corrections: bad.bdf");
    ASSERT_NE(m, 0u) << screen->describe();
    // Select the whole text and read it back as the PRIMARY selection.
    keys(m, {"ctrl+slash"});
    std::string shown;
    waitUntil([&] { return !(shown = screen->selectionText()).empty(); }, 30);
    EXPECT_EQ(shown, reference->messages);
}

TEST_F(StartTest, AFontWithoutCorrectionsHasNoMessagesToShow) {
    Program q({samplePath()}, home.path());
    Window w = screen->waitFor(editorTitle("fixed-8x13.bdf"));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+a"});
    // The item is insensitive: its accelerator does nothing.
    EXPECT_FALSE(
        waitUntil([&] { return screen->find("quorvin - Corrections: fixed-8x13.bdf"); }, 0.5));
}

TEST_F(StartTest, InvalidBitsPerPixelAreReplacedByOne) {
    for (const char* bpp : {"3", "0"}) {
        TempDir h;
        Program q({"-bpp", bpp}, h.path());
        ASSERT_NE(screen->waitFor(editorTitle("(unnamed0)")), 0u) << screen->describe();
        EXPECT_EQ(q.errors(),
                  std::string("quorvin: invalid bits per pixel \"") + bpp + "\".  Setting to 1.\n");
    }
}

TEST_F(StartTest, TheFirstPageHookWritesAPictureOfTheWindowAndEnds) {
    std::string png = home / "shot.png";
    Program q({samplePath()}, home.path(),
              {{"QUORVIN_SCREENSHOT", png}, {"QUORVIN_EXIT_ON_FIRST_PAGE", "1"}});
    int status = -1;
    ASSERT_TRUE(q.waitExit(&status, 20)) << "still running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string bytes = readFile(png);
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    auto big32 = [&](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // A whole editor window: wider than its 16 grid columns of 42 pixels.
    EXPECT_GT(big32(16), 16u * 42u);
    EXPECT_GT(big32(20), 300u);
}

}  // namespace

namespace {

// The fonts of the command line are read while the toolkit starts, with
// the options known before the resources: whatever source sets the reading
// options, the font must come out as that source says.
TEST_F(StartTest, ReadingOptionsFromEveryResourceSourceApply) {
    std::string text = readFile(samplePath());
    text.insert(text.find("\nFONT ") + 1, "COMMENT kept only when comments are kept\n");
    struct Case {
        std::vector<std::string> args;
        bool comments;
    };
    for (const Case& c :
         {Case{{}, true}, Case{{"-nc"}, false}, Case{{"-xrm", "*noComments: 0"}, false},
          // The more specific resource wins over the option.
          Case{{"-xrm", "quorvin.noComments: 1", "-nc"}, true}}) {
        TempDir h;
        std::string a = h / "a.bdf";
        writeFile(a, text);
        std::vector<std::string> args = c.args;
        args.push_back(a);
        args.push_back(a);  // twice: two editors
        Program q(args, h.path());
        Window w = screen->waitFor(editorTitle("a.bdf"));
        ASSERT_NE(w, 0u) << screen->describe();
        ASSERT_TRUE(waitUntil([&] {
            auto t = screen->visibleTitles();
            return std::count(t.begin(), t.end(), editorTitle("a.bdf")) == 2;
        })) << screen->describe();
        keys(w, {"ctrl+x", "ctrl+s"});
        ASSERT_TRUE(waitUntil([&] { return exists(a + ".BAK"); })) << screen->describe();
        // The backup is linked before the new file is renamed over the old
        // one, so wait for the new contents, not just for a complete file.
        ASSERT_TRUE(waitUntil([&] {
            std::string now = readFile(a);
            return now != text && now.find("ENDFONT") != std::string::npos;
        }));
        EXPECT_EQ(readFile(a).find("COMMENT kept") != std::string::npos, c.comments)
            << testing::PrintToString(c.args);
        EXPECT_EQ(q.errors(), "");
    }
}

}  // namespace
