// quorvin-convert's editing operations, run as a program on real fonts and
// compared with the library operations applied in the same order.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "bdf.h"
#include "edit_fonts.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

using namespace edit_test;
namespace fs = std::filesystem;

namespace {

// Gives the tests two real fonts as BDF files: fixed_, a character-cell font, and helv_, a
// proportional one. Tests run the converter on these paths, load the output and compare it with
// the originals or with the library's own result. The two files are only read; results go to other
// names in the same directory.
class ConvertEdit : public ::testing::Test {
protected:
    void SetUp() override {
        if (converterPath().empty() || !fs::exists(converterPath()))
            GTEST_SKIP() << "QUORVIN_CONVERT not set";
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
        fixed_ = pcfToBdf("/usr/share/fonts/X11/misc/9x15.pcf.gz", dir_);
        helv_ = pcfToBdf("/usr/share/fonts/X11/100dpi/helvR12-ISO8859-1.pcf.gz", dir_);
        if (fixed_.empty() || helv_.empty()) GTEST_SKIP() << "X fonts or pcf2bdf missing";
    }

    // The converter's status and standard error (its output goes to files).
    RunResult convert(const std::vector<std::string>& args) {
        // The leading :: is needed because this member hides the global function of the same name.
        return ::convert(shellWords(args), Stderr::Captured);
    }

    // The default name is shared by the runs of a test, so a result must be loaded before the next
    // run replaces the file.
    std::string out(const char* name = "out.bdf") { return (dir_ / name).string(); }

    TempDir temp_{"convert-edit"};
    fs::path dir_;
    std::string fixed_, helv_;
};

// Looks through the encoded glyphs only, never `unencoded`, and gives null when no glyph has the
// code. The pointer refers into the font's vector, so the font must outlive it and its glyph list
// must not change meanwhile.
const BdfGlyph* glyphAt(const BdfFont& font, long code) {
    for (const auto& g : font.glyphs)
        if (g.encoding == code) return &g;
    return nullptr;
}

// Compares codes and ink positions, not names or advance widths. The code lists are compared
// first: once they are equal, index i is valid in both fonts and means the same glyph. A failed
// ASSERT ends this helper, not the calling test.
void expectSameInk(const BdfFont& a, const BdfFont& b, const char* what) {
    ASSERT_EQ(codes(a.glyphs), codes(b.glyphs)) << what;
    for (size_t i = 0; i < a.glyphs.size(); ++i)
        ASSERT_EQ(inkPositions(a.glyphs[i], a.bpp), inkPositions(b.glyphs[i], b.bpp))
            << what << ": glyph " << a.glyphs[i].encoding;
}

}  // namespace

// A value the operation cannot use, or a range with no glyphs, is not an error: the converter
// warns, exits with 0 and still writes the font.
TEST_F(ConvertEdit, RejectedValuesLeaveTheFontUnchanged) {
    struct Case {
        std::vector<std::string> args;
        // Part of the expected warning. Ranges are reported in decimal, so 0x3000-0x3010 comes
        // back as 12288-12304.
        const char* message;
    } cases[] = {
        {{"--shear", "50"}, "--shear 50: the angle must lie in -45..45"},
        {{"--shear", "-46"}, "--shear -46"},
        {{"--rotate", "0"}, "--rotate 0"},
        {{"--translate", "0,0"}, "--translate 0,0"},
        {{"--range", "0x3000-0x3010", "--embolden"}, "--embolden: no glyphs 12288-12304"},
        {{"--delete", "0x3000-0x3010"}, "no glyphs there"},
    };
    auto original = loadBdfFile(helv_);
    ASSERT_TRUE(original);
    for (const auto& c : cases) {
        auto args = c.args;
        // The input and output names come last, after the options of the case.
        args.push_back(helv_);
        args.push_back(out());
        RunResult r = convert(args);
        EXPECT_EQ(r.status, 0) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("font unchanged"), std::string::npos) << r.err;
        // The file must exist and hold the same ink as the input, so the warning alone does not
        // pass the test.
        auto result = loadBdfFile(out());
        ASSERT_TRUE(result);
        expectSameInk(*original, *result, c.message);
    }
}

TEST_F(ConvertEdit, OperationsRunInOrderOnTheirRanges) {
    // Embolden then rotate differs from rotate then embolden; the ranges
    // given before each operation limit it.
    struct Case {
        // Pairs a command line with the library calls that should have the same effect, in the
        // same order. A case without --range corresponds to calls over 0 to 65535.
        std::vector<std::string> args;
        std::function<void(BdfFont*)> library;
    } cases[] = {
        {{"--range", "0x41-0x43", "--embolden", "--rotate", "90"},
         [](BdfFont* f) {
             // bdfEmboldenGlyphs reports through this flag; the test compares the ink instead and
             // never reads it.
             bool r;
             bdfEmboldenGlyphs(f, 0x41, 0x43, nullptr, nullptr, false, &r);
             bdfRotateGlyphs(f, 90, 0x41, 0x43, nullptr, nullptr, false);
         }},
        {{"--range", "0x41-0x43", "--rotate", "90", "--embolden"},
         [](BdfFont* f) {
             bool r;
             bdfRotateGlyphs(f, 90, 0x41, 0x43, nullptr, nullptr, false);
             bdfEmboldenGlyphs(f, 0x41, 0x43, nullptr, nullptr, false, &r);
         }},
        {{"--range", "U+0061-0x62", "--shear", "20", "--range", "0x30-48", "--rotate", "-30",
          "--translate", "2,-1"},
         [](BdfFont* f) {
             // 0x30 and 48 are the same code, so the range holds one glyph and shows that
             // hexadecimal and decimal ends can be mixed. It replaces the range 0x61-0x62 and
             // stays in force for both the rotation and the translation.
             bdfShearGlyphs(f, 20, 0x61, 0x62, nullptr, nullptr, false);
             bdfRotateGlyphs(f, -30, 0x30, 48, nullptr, nullptr, false);
             bdfTranslateGlyphs(f, 2, -1, 0x30, 48, nullptr, nullptr, false);
         }},
        {{"--rotate", "180"},
         [](BdfFont* f) { bdfRotateGlyphs(f, 180, 0, 65535, nullptr, nullptr, false); }},
    };
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back(helv_);
        args.push_back(out());
        RunResult r = convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Loaded afresh for every case, because the library calls change the font in place.
        auto expected = loadBdfFile(helv_);
        c.library(expected.get());
        auto result = loadBdfFile(out());
        ASSERT_TRUE(result);
        expectSameInk(*expected, *result, args[1].c_str());
    }
    // The two orders really differ, so the comparison above means something.
    auto a = loadBdfFile(helv_), b = loadBdfFile(helv_);
    cases[0].library(a.get());
    cases[1].library(b.get());
    // 0x41 lies in the range of both cases, so it has been through both operations in either
    // order.
    EXPECT_NE(inkPositions(*glyphAt(*a, 0x41), 1), inkPositions(*glyphAt(*b, 0x41), 1));
}

// The steps share files: over.bdf, written in the paste past 65535, is the source of the last
// paste, so that step must stay after it.
TEST_F(ConvertEdit, DeleteAndPaste) {
    auto fixed = loadBdfFile(fixed_);
    auto helv = loadBdfFile(helv_);
    ASSERT_TRUE(fixed && helv);

    // Delete a range.
    ASSERT_EQ(convert({"--delete", "0x41-0x5A", helv_, out()}).status, 0);
    auto deleted = loadBdfFile(out());
    for (long c = 0x41; c <= 0x5A; ++c) EXPECT_EQ(glyphAt(*deleted, c), nullptr);
    // 0x41 to 0x5A are 26 codes. The exact difference also shows that the font had all of them and
    // that no other glyph was lost.
    EXPECT_EQ(deleted->glyphs.size(), helv->glyphs.size() - 26);

    // Paste three glyphs of another font at 0x100 (replace).
    ASSERT_EQ(convert({"--paste", helv_ + ":0x41-0x43", "--at", "0x100", fixed_, out()}).status, 0);
    auto pasted = loadBdfFile(out());
    // Source code 0x41 + i lands at 0x100 + i, so the range keeps its order and spacing.
    for (long i = 0; i < 3; ++i) {
        ASSERT_NE(glyphAt(*pasted, 0x100 + i), nullptr) << i;
        EXPECT_EQ(inkPositions(*glyphAt(*pasted, 0x100 + i), 1),
                  inkPositions(*glyphAt(*helv, 0x41 + i), 1));
    }
    // 0x103 is the first code after the pasted range; its old name shows that the replacement
    // stopped there.
    EXPECT_EQ(glyphAt(*pasted, 0x103)->name, glyphAt(*fixed, 0x103)->name);

    // Without --at the glyphs keep their codes: overlay merges the ink.
    ASSERT_EQ(convert({"--paste", helv_ + ":0x41-0x41", "--mode", "overlay", fixed_, out()}).status,
              0);
    auto overlaid = loadBdfFile(out());
    auto mine = inkPositions(*glyphAt(*fixed, 0x41), 1);
    auto theirs = inkPositions(*glyphAt(*helv, 0x41), 1);
    // The expected overlay is the union of both glyphs' pixels, where a pixel set in both counts
    // once.
    std::set<std::pair<int, int>> both = mine;
    both.insert(theirs.begin(), theirs.end());
    EXPECT_EQ(inkPositions(*glyphAt(*overlaid, 0x41), 1), both);

    // Past 65535: two glyphs land at 0xFFFE and 0xFFFF, two are appended to
    // the unencoded glyphs.
    RunResult r =
        convert({"--paste", helv_ + ":0x41-0x44", "--at", "0xFFFE", fixed_, out("over.bdf")});
    // Glyphs without a code left are a warning, not a failure. The sources 0x41 to 0x44 would go
    // to 0xFFFE to 0x10001, of which only the first two fit.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 glyph(s) beyond code 65535"), std::string::npos) << r.err;
    auto overflow = loadBdfFile(out("over.bdf"));
    ASSERT_NE(glyphAt(*overflow, 0xFFFE), nullptr);
    EXPECT_EQ(inkPositions(*glyphAt(*overflow, 0xFFFF), 1), inkPositions(*glyphAt(*helv, 0x42), 1));
    ASSERT_EQ(overflow->unencoded.size(), fixed->unencoded.size() + 2);
    // The last unencoded glyph is the one from 0x44, so the overflow is appended in code order,
    // 0x43 before it.
    EXPECT_EQ(inkPositions(overflow->unencoded.back(), 1), inkPositions(*glyphAt(*helv, 0x44), 1));

    // Insert: the glyphs from --at on move up by the size of the range.
    ASSERT_EQ(convert({"--paste", helv_ + ":0x41-0x43", "--at", "0x41", "--mode", "insert", fixed_,
                       out()})
                  .status,
              0);
    auto inserted = loadBdfFile(out());
    // Three codes are inserted at 0x41, so the glyph that was there is now at 0x44, while 0x40,
    // just below the insertion, stays.
    EXPECT_EQ(glyphAt(*inserted, 0x44)->name, glyphAt(*fixed, 0x41)->name);
    EXPECT_EQ(inkPositions(*glyphAt(*inserted, 0x41), 1), inkPositions(*glyphAt(*helv, 0x41), 1));
    EXPECT_EQ(glyphAt(*inserted, 0x40)->name, glyphAt(*fixed, 0x40)->name);

    // Into the unencoded glyphs: FONT's unencoded glyphs are appended.
    ASSERT_EQ(convert({"--delete", "0-65535", "--paste", helv_ + ":0x41-0x42", "--unencoded",
                       "--paste", out("over.bdf"), helv_, out()})
                  .status,
              0);
    auto appended = loadBdfFile(out());
    // The --delete ran first and removed every encoded glyph, so what the first paste brought is
    // all that has a code.
    EXPECT_EQ(codes(appended->glyphs), (std::vector<long>{0x41, 0x42}));
    // The two added glyphs are those that passed 65535 in over.bdf. The count holds as long as the
    // 9x15 font has no unencoded glyphs of its own, since over.bdf would carry those along too.
    ASSERT_EQ(appended->unencoded.size(), helv->unencoded.size() + 2);
    EXPECT_EQ(inkPositions(appended->unencoded.back(), 1), inkPositions(*glyphAt(*helv, 0x44), 1));
}

// Without a range the source font's own glyphs are pasted, first code to
// last: an insertion moves the glyphs after it by that span.  Every glyph
// that an insertion near 65535 leaves without a code is reported, the
// font's own included.
TEST_F(ConvertEdit, InsertPasteMovesByTheSourcesSpanAndCountsEveryUnencodedGlyph) {
    auto fixed = loadBdfFile(fixed_);
    auto helv = loadBdfFile(helv_);
    ASSERT_TRUE(fixed && helv);
    ASSERT_FALSE(helv->glyphs.empty());
    // The span counts codes, not glyphs: a font running from 32 to 255 has a span of 224 even if
    // some codes between are empty. It relies on the glyphs being sorted by code.
    const long span = long(helv->glyphs.back().encoding) - helv->glyphs.front().encoding + 1;

    RunResult r = convert({"--paste", helv_, "--at", "0x41", "--mode", "insert", fixed_, out()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto inserted = loadBdfFile(out());
    ASSERT_TRUE(inserted);
    ASSERT_NE(glyphAt(*inserted, 0x41 + span), nullptr);
    EXPECT_EQ(glyphAt(*inserted, 0x41 + span)->name, glyphAt(*fixed, 0x41)->name);
    // The character-cell font keeps one cell: its widening may have moved
    // every glyph right, the pasted ones too, by the same columns.
    auto moved = inkPositions(helv->glyphs.front(), 1);
    const auto landed = inkPositions(*glyphAt(*inserted, 0x41), 1);
    // Both sets must hold ink, as begin() is dereferenced next.
    ASSERT_FALSE(moved.empty() || landed.empty());
    // The sets are ordered by x first, so the first element is a leftmost pixel and the difference
    // is the number of columns moved.
    const int dx = landed.begin()->first - moved.begin()->first;
    EXPECT_GE(dx, 0);
    std::set<std::pair<int, int>> shifted;
    for (auto [x, y] : moved) shifted.insert({x + dx, y});
    // Comparing the whole set shows that the glyph was moved sideways only, with its shape and
    // height on the baseline kept.
    EXPECT_EQ(landed, shifted);
    EXPECT_EQ(inserted->spacing, BDF_SPACING_CHARCELL);
    for (const BdfGlyph& g : inserted->glyphs) {
        // What makes it a character-cell font: all advances equal the font's width and all boxes
        // equal the font's box.
        ASSERT_EQ(g.dwidth, inserted->bbx.width) << g.encoding;
        ASSERT_EQ(g.bbx, inserted->bbx) << g.encoding;
    }
    EXPECT_EQ(glyphAt(*inserted, 0x40)->name, glyphAt(*fixed, 0x40)->name);
    // The fixed font's glyphs within `span` of 65535 are the only ones moved
    // to the unencoded glyphs, and the message counts them.
    size_t pushed = 0;
    // Adds 1 for each glyph at or after the insertion point whose new code would pass 65535. With
    // a span of 224, code 65311 moves to exactly 65535 and stays encoded, while 65312 is pushed
    // out.
    for (const auto& g : fixed->glyphs) pushed += g.encoding >= 0x41 && g.encoding + span > 65535;
    EXPECT_EQ(inserted->unencoded.size(), fixed->unencoded.size() + pushed);
    // No glyph may vanish: encoded and unencoded ones together are those of both fonts.
    EXPECT_EQ(inserted->glyphs.size() + inserted->unencoded.size(),
              fixed->glyphs.size() + fixed->unencoded.size() + helv->glyphs.size());
    EXPECT_NE(r.err.find(std::to_string(pushed) + " glyph(s) beyond code 65535"), std::string::npos)
        << r.err;

    // 26 glyphs inserted at 0xFFF0: 16 keep codes, 10 pass 65535, and the
    // font's own U+FFFC and U+FFFD are pushed past it too.
    ASSERT_NE(glyphAt(*fixed, 0xFFFC), nullptr);
    ASSERT_NE(glyphAt(*fixed, 0xFFFD), nullptr);
    r = convert(
        {"--paste", helv_ + ":0x41-0x5a", "--at", "0xFFF0", "--mode", "insert", fixed_, out()});
    ASSERT_EQ(r.status, 0) << r.err;
    auto near_end = loadBdfFile(out());
    ASSERT_TRUE(near_end);
    EXPECT_EQ(near_end->unencoded.size(), fixed->unencoded.size() + 12);
    EXPECT_NE(r.err.find("12 glyph(s) beyond code 65535"), std::string::npos) << r.err;
}

TEST_F(ConvertEdit, NameGlyphs) {
    const char* ucd = "/usr/share/unicode/UnicodeData.txt";
    if (!fs::exists(ucd)) GTEST_SKIP() << ucd << " missing (unicode-data)";
    std::string adobe = (dir_ / "adobe.txt").string();
    // The codes stand in falling order, so finding A also shows that the name file need not be
    // sorted.
    writeFile(adobe, "0042;B\n0041;A\n");
    struct Case {
        std::vector<std::string> args;
        long code;
        const char* name;
        long untouched;  // a glyph outside the range keeps its name
    } cases[] = {
        {{"--name-glyphs", std::string("unicode:") + ucd}, 0x41, "LATIN CAPITAL LETTER A", -1},
        {{"--range", "0x41-0x41", "--name-glyphs", "adobe:" + adobe}, 0x41, "A", 0x42},
        {{"--name-glyphs", "uni"}, 0x41, "uni0041", -1},
        {{"--name-glyphs", "0x"}, 0xE9, "0x00E9", -1},
        {{"--name-glyphs", "U+"}, 0xE9, "U+00E9", -1},
        {{"--range", "0x61-0x7A", "--name-glyphs", "\\u"}, 0x61, "\\u0061", 0x41},
    };
    auto original = loadBdfFile(helv_);
    for (const auto& c : cases) {
        auto args = c.args;
        args.push_back(helv_);
        args.push_back(out());
        RunResult r = convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        auto named = loadBdfFile(out());
        EXPECT_EQ(glyphAt(*named, c.code)->name, c.name);
        // -1 marks a case without a range, where there is no outside glyph to check.
        if (c.untouched >= 0) {
            EXPECT_EQ(glyphAt(*named, c.untouched)->name, glyphAt(*original, c.untouched)->name);
        }
    }
}

// Separates status 2, for a command line that makes no sense, from status 1, for a sound command
// whose file cannot be read.
TEST_F(ConvertEdit, UsageErrorsAndFailures) {
    // A directory opens as a name file, and reading it fails.
    const std::string dir = fs::path(out()).parent_path().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        // An empty message is found in any text, so the accepted case checks only the status and
        // the output file.
        std::string message;
    } cases[] = {
        {{"--range", "0x41"}, 0, ""},  // a single code is a range
        {{"--range", "1-0x110000"}, 2, "--range takes A-B"},
        {{"--rotate", "ninety"}, 2, "--rotate takes whole degrees"},
        {{"--translate", "1"}, 2, "--translate takes DX,DY"},
        {{"--name-glyphs", "latin"}, 2, "--name-glyphs takes"},
        {{"--at", "5"}, 2, "--at must follow --paste"},
        {{"--mode", "insert"}, 2, "--mode must follow --paste"},
        {{"--paste", "x.bdf", "--mode", "merge"}, 2, "--mode takes replace, insert or overlay"},
        {{"--paste", "x.bdf", "--at", "1", "--at", "2"}, 2, "--at given twice"},
        {{"--paste", "/nonexistent/font.bdf"}, 1, "cannot read /nonexistent/font.bdf"},
        {{"--name-glyphs", "unicode:/nonexistent/names.txt"}, 1, "cannot open /nonexistent"},
        {{"--name-glyphs", "adobe:" + dir},
         1,
         "--name-glyphs adobe:" + dir + ": the name file cannot be read: " + std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        // Removes the previous case's output, without which the existence check at the end could
        // see an old file.
        fs::remove(out());
        auto args = c.args;
        args.push_back(helv_);
        args.push_back(out());
        RunResult r = convert(args);
        EXPECT_EQ(r.status, c.status) << args[0] << " " << args[1] << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The output exists exactly when the run succeeded: a refused command must not leave a
        // font behind.
        EXPECT_EQ(fs::exists(out()), c.status == 0) << args[0] << " " << args[1];
    }
}
