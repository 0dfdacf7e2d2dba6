// Start-up without windows: the option table, the four resource converters
// (called directly, with the toolkit's destination rules and warnings), the
// screen resolution rule, and the three layers of settings (built-in
// defaults, ~/.quorvinrc, resources and the command line), each case in a
// child process of its own that runs the program's start-up.
#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "core/command_line.h"
#include "core/settings.h"
#include "quorvin_version.h"
#include "run_program.h"
#include "start/startup.h"
#include "test_files.h"
#include "xvfb_server.h"

namespace {

// ---------------------------------------------------------------------------
// The option table

TEST(OptionTable, SeventeenOptionsInOrder) {
    // One row of the expected table. `value` is null for options that take their value from the
    // next word, since those rows have no fixed value to compare.
    struct Expected {
        const char* option;
        const char* specifier;
        XrmOptionKind kind;
        const char* value;
    };
    // The array takes its size from the program's own count. If that count grows without a new row
    // here, the last rows are filled with null and the string comparisons below fail; if it
    // shrinks, the extra rows no longer compile.
    const Expected expected[QUORVIN_OPTION_COUNT] = {
        {"-nm", "*noMetricsCorrections", XrmoptionNoArg, "0"},
        {"-nu", "*noUnencodedGlyphs", XrmoptionNoArg, "0"},
        {"-nc", "*noComments", XrmoptionNoArg, "0"},
        {"-np", "*padCharacterCells", XrmoptionNoArg, "0"},
        {"-bp", "*skipBlankGlyphPages", XrmoptionNoArg, "0"},
        {"-ps", "*fontPointSize", XrmoptionSepArg, nullptr},
        {"-hres", "*fontHorizontalResolution", XrmoptionSepArg, nullptr},
        {"-vres", "*fontVerticalResolution", XrmoptionSepArg, nullptr},
        {"-res", "*fontResolution", XrmoptionSepArg, nullptr},
        {"-sp", "*fontSpacing", XrmoptionSepArg, nullptr},
        {"-ed", "*reallyExitDialog", XrmoptionNoArg, "0"},
        {"-im", "*gridOverwriteMode", XrmoptionNoArg, "0"},
        {"-bpp", "*bitsPerPixel", XrmoptionSepArg, nullptr},
        {"-eol", "*eolType", XrmoptionSepArg, nullptr},
        {"-g", "*initialGlyph", XrmoptionSepArg, nullptr},
        {"-pb", "*progressBar", XrmoptionNoArg, "0"},
        {"-cb", "*codeBase", XrmoptionSepArg, nullptr},
    };
    // Rows are matched by index, so moving an option in the program's table fails here even if its
    // contents are unchanged. The index is printed with a mismatch to show which row it was.
    for (int i = 0; i < QUORVIN_OPTION_COUNT; ++i) {
        EXPECT_STREQ(quorvinOptions[i].option, expected[i].option) << i;
        EXPECT_STREQ(quorvinOptions[i].specifier, expected[i].specifier) << i;
        EXPECT_EQ(quorvinOptions[i].argKind, expected[i].kind) << i;
        if (expected[i].value) {
            // The table stores the value as an untyped X pointer, so it is cast back to text. "0"
            // is the resource string that a no-argument option puts in the database when it is
            // given.
            EXPECT_STREQ(reinterpret_cast<const char*>(quorvinOptions[i].value), expected[i].value);
        }
    }
    EXPECT_STREQ(quorvinFallbackResources[0],
                 "*fontList: -adobe-new century schoolbook-medium-r-normal--14-140-75-75-p-82-"
                 "iso8859-1");
    // The toolkit walks the fallback resources until it meets a null entry, so the list has to end
    // right after its one string.
    EXPECT_EQ(quorvinFallbackResources[1], nullptr);
}

// ---------------------------------------------------------------------------
// Converters

class Converters : public testing::Test {
protected:
    // Runs once for the whole group, so the tests share one toolkit context and one display
    // connection. Without a server it returns early and `dpy` stays null, which SetUp turns into a
    // skip.
    static void SetUpTestSuite() {
        if (!XvfbServer::shared()) return;
        XtToolkitInitialize();
        app = XtCreateApplicationContext();
        // XtOpenDisplay takes writable `char**` arguments and may remove words it recognises, so
        // the name and the vector are arrays rather than string literals.
        static char name[] = "quorvin";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        // The null display string leaves the choice of display to the toolkit, which falls back to
        // DISPLAY. No option table is passed, because the converters are called directly and need
        // nothing but a connection.
        dpy = XtOpenDisplay(app, nullptr, name, const_cast<char*>("Quorvin"), nullptr, 0, &argc,
                            argv);
    }
    void SetUp() override {
        if (!dpy) GTEST_SKIP() << "no X server";
    }

    using Converter = Boolean (*)(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);

    // Converts into an int; `warnings` receives what the toolkit printed.
    bool convert(Converter cvt, const char* text, int32_t* out, std::string* warnings,
                 Cardinal num_args = 0) {
        // The size counts the terminating NUL, as the toolkit does for string resources: "0x41" is
        // passed with size 5.
        XrmValue from = {static_cast<unsigned>(std::strlen(text) + 1), const_cast<XPointer>(text)};
        // A marker that none of the conversions tested here produces. If it is still there
        // afterwards, the converter did not write to its destination.
        int32_t value = -12345;
        XrmValue to = {sizeof value, reinterpret_cast<XPointer>(&value)};
        // With `num_args` 1 the converter is handed this one empty argument; with 0 it gets a null
        // list. The count goes by address, as the converter signature asks, and points at this
        // function's own copy.
        XrmValue arg = {0, nullptr};
        // The capture spans just the converter call. The toolkit's default warning handler prints
        // to stderr, so `warnings` holds what this one conversion reported, or an empty string.
        testing::internal::CaptureStderr();
        Boolean ok = cvt(dpy, num_args ? &arg : nullptr, &num_args, &from, &to, nullptr);
        *warnings = testing::internal::GetCapturedStderr();
        *out = value;
        return ok;
    }

    // Static, because SetUpTestSuite has no fixture object to store them in and each test gets a
    // new one.
    static inline XtAppContext app = nullptr;
    static inline Display* dpy = nullptr;
};

TEST_F(Converters, GlyphCodesInEveryAcceptedNotation) {
    struct Case {
        const char* text;
        int32_t code;
    };
    const Case good[] = {{"0x41", 65},    {"0X41", 65},  {"\\d65", 65},    {"\\o101", 65},
                         {"\\u0041", 65}, {"\\x41", 65}, {"U+0041", 65},   {"U-41", 65},
                         {"0101", 65},    {"0", 0},      {"0xFFFF", 65535}};
    for (const Case& c : good) {
        int32_t v;
        std::string warnings;
        EXPECT_TRUE(convert(CvtStringToGlyphCode, c.text, &v, &warnings)) << c.text;
        EXPECT_EQ(v, c.code) << c.text;
        EXPECT_EQ(warnings, "") << c.text;
    }
    // Plain "65" is refused although "0101" is accepted: a bare number needs its leading zero. The
    // "U+" prefix must be in capitals, and the empty string is an error rather than code 0.
    for (const char* bad : {"65", "\\q1", "u+41", "x41", "", "A"}) {
        int32_t v;
        std::string warnings;
        EXPECT_FALSE(convert(CvtStringToGlyphCode, bad, &v, &warnings)) << bad;
        // A refused conversion must leave the destination alone. The settings rely on this,
        // because a bad option value then keeps whatever was configured before it.
        EXPECT_EQ(v, -12345) << "destination written for " << bad;
        EXPECT_NE(warnings.find("GlyphCode"), std::string::npos) << bad << ": " << warnings;
    }
}

TEST_F(Converters, NamesByTheirFirstLetter) {
    struct Case {
        Converter cvt;
        const char* text;
        int32_t value;
    };
    // Whole words, single letters and mixed case are spread over the rows: "p" and "o" are enough
    // by themselves, and "Mono", "Mac", "UNIX" and "Hex" show that case does not matter.
    const Case good[] = {
        {CvtStringToFontSpacing, "charcell", BDF_SPACING_CHARCELL},
        {CvtStringToFontSpacing, "Mono", BDF_SPACING_MONOWIDTH},
        {CvtStringToFontSpacing, "p", BDF_SPACING_PROPORTIONAL},
        {CvtStringToEOLType, "dos", BDF_EOL_DOS},
        {CvtStringToEOLType, "Mac", BDF_EOL_MAC},
        {CvtStringToEOLType, "UNIX", BDF_EOL_UNIX},
        {CvtStringToCodeBase, "decimal", 10},
        {CvtStringToCodeBase, "Hex", 16},
        {CvtStringToCodeBase, "o", 8},
    };
    for (const Case& c : good) {
        int32_t v;
        std::string warnings;
        EXPECT_TRUE(convert(c.cvt, c.text, &v, &warnings)) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    struct Bad {
        Converter cvt;
        const char* text;
        const char* type;
    };
    // The bad names start with letters that their own converter does not know: x for spacing, w
    // for line ends, b for code base. The warning has to name the type that was asked for.
    for (const Bad& b : {Bad{CvtStringToFontSpacing, "xyz", "FontSpacing"},
                         Bad{CvtStringToEOLType, "windows", "EOLType"},
                         Bad{CvtStringToCodeBase, "binary", "CodeBase"}}) {
        int32_t v;
        std::string warnings;
        EXPECT_FALSE(convert(b.cvt, b.text, &v, &warnings)) << b.text;
        EXPECT_NE(warnings.find(b.type), std::string::npos) << warnings;
    }
}

TEST_F(Converters, ExtraArgumentsAreReportedAndIgnored) {
    struct Case {
        Converter cvt;
        const char* text;
        const char* message;
    };
    // The last argument of convert() below raises the argument count to 1. That is worth a warning
    // but no failure: the text is still converted and the converter returns true.
    for (const Case& c :
         {Case{CvtStringToGlyphCode, "0x41", "String to glyph code needs no extra arguments"},
          Case{CvtStringToFontSpacing, "c", "String to font spacing needs no extra arguments"},
          Case{CvtStringToEOLType, "u", "String to EOL type needs no extra arguments"},
          Case{CvtStringToCodeBase, "d", "String to code base needs no extra arguments"}}) {
        int32_t v;
        std::string warnings;
        EXPECT_TRUE(convert(c.cvt, c.text, &v, &warnings, 1)) << c.text;
        // The message is searched for rather than compared whole, because the toolkit's handler
        // adds its own words around it.
        EXPECT_NE(warnings.find(c.message), std::string::npos) << warnings;
    }
}

TEST_F(Converters, DestinationRulesOfTheToolkit) {
    char text[] = "0x41";
    XrmValue from = {sizeof text, text};
    // No address: the result stays in the converter.
    XrmValue to = {0, nullptr};
    // The converters take the argument count by address, so even a count of zero needs a variable.
    Cardinal none = 0;
    ASSERT_TRUE(CvtStringToGlyphCode(dpy, nullptr, &none, &from, &to, nullptr));
    // Stops the test on a null address, since the value is read through that pointer two lines
    // further on.
    ASSERT_NE(to.addr, nullptr);
    EXPECT_EQ(to.size, 4u);
    EXPECT_EQ(*reinterpret_cast<int32_t*>(to.addr), 65);
    // Too small a destination: refused, and the size it needs reported.
    int16_t small = 7;
    // Two bytes offered where four are needed. The call must return false, raise the size to 4 so
    // that the caller can try again with enough room, and leave the 7 in place.
    XrmValue too_small = {sizeof small, reinterpret_cast<XPointer>(&small)};
    EXPECT_FALSE(CvtStringToGlyphCode(dpy, nullptr, &none, &from, &too_small, nullptr));
    EXPECT_EQ(too_small.size, 4u);
    EXPECT_EQ(small, 7);
    // A larger one: four bytes written.
    int32_t large[2] = {-1, -1};
    // Eight bytes offered. Afterwards the size must read 4, the bytes really used, and the -1 in
    // the second element shows that nothing was written past them. Another converter is used here,
    // so the destination rules are checked on more than one.
    XrmValue wide = {sizeof large, reinterpret_cast<XPointer>(large)};
    char dec[] = "dec";
    XrmValue from_dec = {sizeof dec, dec};
    EXPECT_TRUE(CvtStringToCodeBase(dpy, nullptr, &none, &from_dec, &wide, nullptr));
    EXPECT_EQ(wide.size, 4u);
    EXPECT_EQ(large[0], 10);
    EXPECT_EQ(large[1], -1);
}

// ---------------------------------------------------------------------------
// The three layers, through the real start-up in a child process

struct Started {
    // Settings by the key the child printed. Looking up a key that never arrived gives 0, so `ok`
    // is what tells a reported 0 from a missing report.
    std::map<std::string, long> values;
    std::string errors;
    // True only if the child exited normally with status 0. A crash, a non-zero exit or a failed
    // pipe leaves it false.
    bool ok = false;
};

// Runs the start-up with `args` and `config` as ~/.quorvinrc in a child
// and returns the settings it ended with.  `font`, when given, is read
// with the resulting options and its comment length reported.
Started startUp(const std::vector<std::string>& args, const std::string& config,
                const std::string& font = "") {
    Started out;
    TempDir home_dir("startup");
    const std::string& home = home_dir.path();
    // An empty `config` creates no file at all, so it stands for a user without ~/.quorvinrc, not
    // for one whose file is empty.
    if (!config.empty()) {
        std::FILE* f = std::fopen((home + "/.quorvinrc").c_str(), "w");
        std::fputs(config.c_str(), f);
        std::fclose(f);
    }
    std::string errors_path = home + "/stderr";
    int fds[2];
    if (pipe(fds) != 0) return out;
    // Empties the stdio buffers before the fork. Text still waiting in them would be copied into
    // the child and could be printed twice.
    std::fflush(nullptr);
    // Start-up stores its results in the globals `appSettings` and `appState`. Running it in a
    // child keeps them out of this process, so one case cannot affect the next.
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        setenv("HOME", home.c_str(), 1);
        // Sends the child's stderr to a file in the temporary home. Having it apart from the pipe
        // keeps warnings from mixing with the key and value lines.
        std::freopen(errors_path.c_str(), "w", stderr);
        std::vector<std::string> argv_s = {"quorvin"};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers refer to the strings inside `argv_s`, so that vector must be complete
        // before this loop and must not grow afterwards.
        for (auto& a : argv_s) argv.push_back(a.data());
        argv.push_back(nullptr);
        int argc = int(argv_s.size());
        // `argc` goes by address because start-up takes out the words it recognises. The reduced
        // count is reported below, which lets a test see whether options were left over.
        InitializeQuorvin(&argc, argv.data());
        const AppSettings& s = appSettings;
        const BdfOptions& o = s.font_options;
        std::ostringstream r;
        // The report is one key and one whole number per line. The parent stops reading at the
        // first value that is not a number, so a field added here must print as one, or the keys
        // after it are lost.
        r << "correct_metrics " << o.correct_metrics << "\nkeep_unencoded " << o.keep_unencoded
          << "\nkeep_comments " << o.keep_comments << "\npad_cells " << o.pad_cells
          << "\npoint_size " << o.point_size << "\nresolution_x " << o.resolution_x
          << "\nresolution_y " << o.resolution_y << "\nfont_spacing " << o.font_spacing
          << "\nbits_per_pixel " << o.bits_per_pixel << "\neol " << o.eol << "\nresolution "
          << s.resolution << "\nskip_blank_pages " << s.skip_blank_pages << "\nreally_exit "
          << s.really_exit << "\ngrid_overwrite_mode " << s.grid_overwrite_mode
          << "\ninitial_glyph " << s.initial_glyph << "\nprogress_bar " << s.progress_bar
          << "\ncode_base " << s.code_base << "\nmake_backups " << s.make_backups << "\ncolor5 "
          << s.colors[5] << "\nargc " << argc << "\n";
        // The screen's own resolution is worked out in the child, where the display is open, and
        // reported under separate keys for the parent to compare with the settings.
        Screen* screen = DefaultScreenOfDisplay(XtDisplay(appState.toplevel));
        r << "screen_x " << bdfScreenResolution(WidthOfScreen(screen), WidthMMOfScreen(screen))
          << "\nscreen_y " << bdfScreenResolution(HeightOfScreen(screen), HeightMMOfScreen(screen))
          << "\n";
        if (!font.empty()) {
            std::FILE* f = std::fopen(font.c_str(), "r");
            BdfFontPtr loaded = bdfLoadFont(f, &o, nullptr, nullptr).take();
            if (f) std::fclose(f);
            // -1 stands for a font that did not load, so a failed load cannot pass for a font with
            // no comments.
            r << "comments " << (loaded ? long(loaded->comments.size()) : -1) << "\n";
        }
        std::string text = r.str();
        std::fflush(nullptr);
        if (write(fds[1], text.data(), text.size()) < 0) _exit(2);
        // `_exit` skips destructors and exit handlers, so the child's copies of `home_dir` and of
        // the test framework's state are not torn down while the parent still uses its own. It
        // also skips stdio's flushing, which is why that is done by hand above.
        _exit(0);
    }
    // The parent has to close its copy of the write end. Otherwise the read loop would never see
    // end of file and would wait forever after the child had gone.
    close(fds[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    // Waits only after the pipe has been read to its end. The other way round, a child blocked on
    // a full pipe and a parent waiting for its exit would hold each other up.
    waitpid(pid, &status, 0);
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream in(text);
    std::string key;
    long value;
    while (in >> key >> value) out.values[key] = value;
    // Read after the child has ended, so its warnings are complete. The file lies in `home_dir`,
    // which lives until this function returns.
    std::FILE* e = std::fopen(errors_path.c_str(), "r");
    if (e) {
        while ((n = long(std::fread(buf, 1, sizeof buf, e))) > 0) out.errors.append(buf, size_t(n));
        std::fclose(e);
    }
    return out;
}

class Layers : public testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::shared()) GTEST_SKIP() << "no X server";
    }
};

TEST_F(Layers, BuiltInDefaultsWithoutFileOrOptions) {
    Started s = startUp({}, "");
    ASSERT_TRUE(s.ok) << s.errors;
    EXPECT_EQ(s.errors, "");
    // These are the settings with neither a file nor options. `resolution` 0 means that no common
    // resolution was asked for, and `initial_glyph` -1 that no glyph was chosen.
    std::map<std::string, long> expected = {
        {"correct_metrics", 1},  {"keep_unencoded", 1}, {"keep_comments", 1},
        {"pad_cells", 1},        {"point_size", 12},    {"font_spacing", BDF_SPACING_PROPORTIONAL},
        {"bits_per_pixel", 1},   {"eol", BDF_EOL_UNIX}, {"resolution", 0},
        {"skip_blank_pages", 1}, {"really_exit", 1},    {"grid_overwrite_mode", 1},
        {"initial_glyph", -1},   {"progress_bar", 1},   {"code_base", 16},
        {"make_backups", 1},     {"color5", 59382}};
    for (auto& [key, value] : expected) EXPECT_EQ(s.values[key], value) << key;
    // No resolution anywhere: the screen's.
    EXPECT_EQ(s.values["resolution_x"], s.values["screen_x"]);
    EXPECT_EQ(s.values["resolution_y"], s.values["screen_y"]);
    // Needed beside the two comparisons above: if the keys were missing, both sides would be 0 and
    // still agree.
    EXPECT_GT(s.values["resolution_x"], 0);
}

TEST_F(Layers, TheFileSetsTheDefaultsAndOptionsAndResourcesOverrideThem) {
    // The values differ from the built-in defaults, for example point size 10 against 12 and octal
    // against hexadecimal, so a match proves that the file was read. Resolutions 90 and 91 differ
    // from each other, so swapped axes would show.
    const std::string config =
        "point_size 10\neol mac\nfont_spacing charcell\ncode_base octal\nskip_blank_pages no\n"
        "bits_per_pixel 2\nhorizontal_resolution 90\nvertical_resolution 91\nreally_exit no\n"
        "color5 40000\n";
    Started file_only = startUp({}, config);
    ASSERT_TRUE(file_only.ok) << file_only.errors;
    EXPECT_EQ(file_only.values["point_size"], 10);
    EXPECT_EQ(file_only.values["eol"], BDF_EOL_MAC);
    EXPECT_EQ(file_only.values["font_spacing"], BDF_SPACING_CHARCELL);
    EXPECT_EQ(file_only.values["code_base"], 8);
    EXPECT_EQ(file_only.values["skip_blank_pages"], 0);
    EXPECT_EQ(file_only.values["bits_per_pixel"], 2);
    EXPECT_EQ(file_only.values["resolution_x"], 90);
    EXPECT_EQ(file_only.values["resolution_y"], 91);
    EXPECT_EQ(file_only.values["really_exit"], 0);
    EXPECT_EQ(file_only.values["color5"], 40000);

    // Each override differs from the file's value, such as 14 against 10 points. The two switches
    // go through -xrm because their options, -bp and -ed, can only set 0, and the file has already
    // done that.
    Started both = startUp({"-ps", "14", "-eol", "dos", "-sp", "mono", "-cb", "hex", "-bpp", "4",
                            "-xrm", "*skipBlankGlyphPages: 1", "-xrm", "*reallyExitDialog: 1"},
                           config);
    ASSERT_TRUE(both.ok) << both.errors;
    EXPECT_EQ(both.values["point_size"], 14);
    EXPECT_EQ(both.values["eol"], BDF_EOL_DOS);
    EXPECT_EQ(both.values["font_spacing"], BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(both.values["code_base"], 16);
    EXPECT_EQ(both.values["bits_per_pixel"], 4);
    EXPECT_EQ(both.values["skip_blank_pages"], 1);
    EXPECT_EQ(both.values["really_exit"], 1);
    EXPECT_EQ(both.values["resolution_x"], 90);  // not overridden
    EXPECT_EQ(both.values["argc"], 1) << "options left for file names";

    // A value the converter refuses leaves the configured one.
    Started bad = startUp({"-sp", "xyz", "-cb", "binary", "-eol", "windows"}, config);
    // `errors` is not expected to be empty here: refused values are reported, but start-up still
    // succeeds.
    ASSERT_TRUE(bad.ok);
    EXPECT_EQ(bad.values["font_spacing"], BDF_SPACING_CHARCELL);
    EXPECT_EQ(bad.values["code_base"], 8);
    EXPECT_EQ(bad.values["eol"], BDF_EOL_MAC);
    EXPECT_NE(bad.errors.find("FontSpacing"), std::string::npos) << bad.errors;
}

TEST_F(Layers, OptionsWithoutArguments) {
    // The eight options without an argument, given together. Their settings default to 1, as the
    // first test of this group shows, so a 0 can come only from the option.
    Started s = startUp({"-nm", "-nu", "-nc", "-np", "-bp", "-ed", "-im", "-pb"}, "");
    ASSERT_TRUE(s.ok) << s.errors;
    for (const char* key :
         {"correct_metrics", "keep_unencoded", "keep_comments", "pad_cells", "skip_blank_pages",
          "really_exit", "grid_overwrite_mode", "progress_bar"})
        EXPECT_EQ(s.values[key], 0) << key;
}

TEST_F(Layers, NoCommentsMakesTheReaderDropHeaderComments) {
    TempDir dir("startup");
    std::string font = dir.file("c.bdf");
    std::FILE* f = std::fopen(font.c_str(), "w");
    std::fputs(
        "STARTFONT 2.1\nCOMMENT first\nCOMMENT second\nFONT x\nSIZE 8 75 75\n"
        "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\n"
        "ENDPROPERTIES\nCHARS 0\nENDFONT\n",
        f);
    std::fclose(f);
    Started keep = startUp({}, "", font);
    Started drop = startUp({"-nc"}, "", font);
    // Compares with zero rather than an exact length, so the test does not depend on how the
    // reader stores the two COMMENT lines. A font that failed to load reports -1 and fails both
    // checks.
    EXPECT_GT(keep.values["comments"], 0);
    EXPECT_EQ(drop.values["comments"], 0);
}

TEST_F(Layers, ResolutionReplacesBothAndBitsPerPixelAreChecked) {
    // -res sets both axes, so 100 replaces the 50 and 60 given for them on the same command line.
    Started s = startUp({"-res", "100", "-hres", "50", "-vres", "60"}, "");
    EXPECT_EQ(s.values["resolution_x"], 100);
    EXPECT_EQ(s.values["resolution_y"], 100);
    // The common resolution is applied after the separate ones, whatever layer it came from. The
    // file's 120 therefore beats the 50 from the command line, although options otherwise override
    // the file.
    Started h = startUp({"-hres", "50"}, "resolution 120\n");
    EXPECT_EQ(h.values["resolution_x"], 120) << "the file's resolution wins over -hres";
    // The tests above use 1, 2 and 4. Zero, 3 and 8 are refused, fall back to 1 and give a message
    // that is compared whole, so nothing else may be printed during start-up.
    for (const char* bpp : {"3", "0", "8"}) {
        Started b = startUp({"-bpp", bpp}, "");
        EXPECT_EQ(b.values["bits_per_pixel"], 1) << bpp;
        EXPECT_EQ(b.errors,
                  std::string("quorvin: invalid bits per pixel \"") + bpp + "\".  Setting to 1.\n");
    }
}

TEST_F(Layers, InitialGlyphNotations) {
    struct Case {
        const char* value;
        long expected;
        bool warns;
    };
    for (const Case& c :
         {Case{"0x41", 65, false}, Case{"\\d65", 65, false}, Case{"0101", 65, false},
          Case{"U+263A", 0x263A, false}, Case{"65", -1, true}}) {
        Started s = startUp({"-g", c.value}, "");
        ASSERT_TRUE(s.ok);
        EXPECT_EQ(s.values["initial_glyph"], c.expected) << c.value;
        // Checks both directions: a refused value must name the type in a warning, and an accepted
        // one must not. Plain "65" is refused and leaves the default of -1.
        EXPECT_EQ(s.errors.find("GlyphCode") != std::string::npos, c.warns)
            << c.value << ": " << s.errors;
    }
}

// ---------------------------------------------------------------------------
// Help and version, without a display

// The built editor with `args`, no DISPLAY and an empty home.
RunResult runWithoutDisplay(const std::string& args) {
    TempDir home("home");
    // `args` goes into the shell line unquoted, so "-nm --help" arrives as two words. A caller
    // with a word that holds blanks or shell characters has to quote it first.
    return runProgram("env -u DISPLAY HOME=" + shellQuote(home.path()) + " " +
                          shellQuote(QUORVIN_PROGRAM_PATH) + " " + args,
                      Stderr::Captured);
}

TEST(InformationOptions, HelpListsEveryOptionWithoutADisplay) {
    // The last form puts another option first, so the request for help must be found anywhere
    // among the options, not just as the first word.
    for (const char* arg : {"--help", "-help", "-h", "-nm --help"}) {
        RunResult r = runWithoutDisplay(arg);
        EXPECT_EQ(r.status, 0) << arg << ": " << r.err;
        EXPECT_EQ(r.err, "") << arg;
        EXPECT_EQ(r.out.rfind("Usage: quorvin ", 0), 0u) << arg << ": " << r.out;
        // Walks the program's own table, so a new option missing from the help text fails without
        // a change here. The blank after the name matters: without it "-bp" would be found in the
        // line for "-bpp".
        for (const XrmOptionDescRec& o : quorvinOptions)
            EXPECT_NE(r.out.find(std::string("  ") + o.option + " "), std::string::npos)
                << o.option;
        EXPECT_NE(r.out.find("--version"), std::string::npos);
    }
    // The value of an option is no request: -title takes "--help" as its
    // value, so the program goes on to open the display (and fails here).
    RunResult titled = runWithoutDisplay("-title --help");
    EXPECT_NE(titled.status, 0);
    EXPECT_EQ(titled.out, "");
}

TEST(EndOfOptions, WordsAfterTheDoubleDashAreFontNames) {
    struct Case {
        std::vector<std::string> words;
        // Counts the program's name too: in the second case below, "quorvin", "-nm" and "a.bdf"
        // make 3. The first "--" is dropped, and a later one is a name like any other.
        int argc;  // what stays for the toolkit
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"quorvin", "--", "-file.bdf"}, 1, {"-file.bdf"}},
        {{"quorvin", "-nm", "a.bdf", "--", "-nm", "--", "--help"}, 3, {"-nm", "--", "--help"}},
        {{"quorvin", "a.bdf", "--"}, 2, {}},
        {{"quorvin", "-nm", "a.bdf"}, 3, {}},
    };
    for (const Case& c : cases) {
        // The function takes writable `char*` words, while the cases are const, so it works on
        // copies that live as long as `argv` points into them.
        std::vector<std::string> copies = c.words;
        std::vector<char*> argv;
        for (auto& w : copies) argv.push_back(w.data());
        argv.push_back(nullptr);
        int argc = int(c.words.size());
        EXPECT_EQ(TakeFileOperands(&argc, argv.data()), c.names) << c.words.size();
        EXPECT_EQ(argc, c.argc);
        // The shortened vector must still end in a null pointer, as C code expects of argv. In the
        // first case that is slot 1, where "--" stood.
        EXPECT_EQ(argv[size_t(argc)], nullptr);
    }
    // "--help" after "--" names a font: no usage, the program goes on to
    // open the display (and fails here).
    RunResult r = runWithoutDisplay("-- --help");
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST(InformationOptions, BothProgramsReportTheOneVersionOfTheBuild) {
    RunResult editor = runWithoutDisplay("--version");
    EXPECT_EQ(editor.status, 0) << editor.err;
    EXPECT_EQ(editor.out, std::string("quorvin ") + QUORVIN_VERSION + "\n");
    EXPECT_EQ(runWithoutDisplay("-version").out, editor.out);
    // Skips only after the editor's half has been checked, so that part still counts where the
    // converter is not available.
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    // This is the free function that runs the converter program, not the fixture's member of the
    // same name.
    RunResult converter = convert("--version", Stderr::Captured);
    EXPECT_EQ(converter.status, 0);
    EXPECT_EQ(converter.out, std::string("quorvin-convert ") + QUORVIN_VERSION + "\n");
}

}  // namespace
