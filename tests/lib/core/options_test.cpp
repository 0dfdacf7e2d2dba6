// The library's configuration reader and writer: every key, the warnings
// with their line numbers, the application callback, round trips, and
// hostile input.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bdf.h"

namespace {

// What recordLine() is handed as its `data`: it collects the lines it is called for, and `take`
// sets its answer.
struct Seen {
    std::vector<std::vector<std::string>> lines;
    // False makes the callback disown every line, so the loader has to treat it as unknown.
    bool take = true;
};

// The callback given to bdfLoadOptions() for lines the library does not know. Returning 1 claims
// the line; returning 0 makes the loader warn about an unknown option. The fields are copied into
// strings, so the record does not depend on the loader's buffers after the call.
int recordLine(BdfOptions*, char** fields, long count, long, void* data) {
    auto* seen = static_cast<Seen*>(data);
    std::vector<std::string> f;
    for (long i = 0; i < count; ++i) f.emplace_back(fields[i]);
    // The loader promises a null pointer after the last field as well as a count, so a callback
    // may use either.
    EXPECT_EQ(fields[count], nullptr) << "field list not terminated";
    seen->lines.push_back(f);
    return seen->take ? 1 : 0;
}

// The options after loading, together with everything written to standard error meanwhile.
struct LoadResult {
    BdfOptions options;
    std::string warnings;
};

// Feeds `text` to bdfLoadOptions() as a file. `start` is taken by value, so the settings the
// caller passes in are not changed, and a test can begin from other settings than the defaults.
LoadResult load(const std::string& text, BdfOptionCallback cb = nullptr, void* data = nullptr,
                BdfOptions start = bdfDefaultOptions()) {
    LoadResult r{start, {}};
    // Opened for reading only, so the const_cast never leads to a write. The size is given, so NUL
    // bytes in hostile input reach the reader. A memory stream of length zero may be refused,
    // hence the empty temporary file for empty text.
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (text.empty()) f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    // Capturing starts just before the load and ends right after it; GoogleTest allows only one
    // capture of standard error at a time.
    testing::internal::CaptureStderr();
    bdfLoadOptions(f, &r.options, cb, data);
    r.warnings = testing::internal::GetCapturedStderr();
    std::fclose(f);
    return r;
}

// Returns what bdfSaveOptions() writes, by way of a stream that grows in memory.
std::string save(const BdfOptions& o) {
    char* buf = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    BdfStatus saved = bdfSaveOptions(f, &o);
    EXPECT_TRUE(saved) << saved.error();
    // The stream has to be closed before `buf` and `size` are used, as they are only brought up to
    // date by a flush or close. The buffer then belongs to the caller, who frees it after copying.
    std::fclose(f);
    std::string text(buf, size);
    free(buf);
    return text;
}

class OptionsTest : public testing::Test {
protected:
    // Runs before each test, so the call is repeated many times in one process.
    void SetUp() override { bdfInitLibrary(); }
};

TEST_F(OptionsTest, EveryKeyIsRead) {
    // Each value that is checked differs from its default, so a key that was ignored would be
    // noticed. The last line has no setting behind it: its key is accepted without a warning,
    // whatever follows it.
    auto r = load(
        "bits_per_pixel 4\n"
        "eol dos\n"
        "correct_metrics false\n"
        "keep_unencoded no\n"
        "keep_comments 0\n"
        "pad_character_cells f\n"
        "point_size 9\n"
        "horizontal_resolution 100\n"
        "vertical_resolution 120\n"
        "font_spacing mono\n"
        "hint_opentype_glyphs false\n"
        "generate_ranges whatever they were\n");
    EXPECT_EQ(r.warnings, "");
    EXPECT_EQ(r.options.bits_per_pixel, 4);
    EXPECT_EQ(r.options.eol, BDF_EOL_DOS);
    EXPECT_EQ(r.options.correct_metrics, 0);
    EXPECT_EQ(r.options.keep_unencoded, 0);
    EXPECT_EQ(r.options.keep_comments, 0);
    EXPECT_EQ(r.options.pad_cells, 0);
    EXPECT_EQ(r.options.point_size, 9);
    EXPECT_EQ(r.options.resolution_x, 100);
    EXPECT_EQ(r.options.resolution_y, 120);
    EXPECT_EQ(r.options.font_spacing, BDF_SPACING_MONOWIDTH);
    // The flag is the reverse of the key: hinting switched off sets bit 2.
    EXPECT_EQ(r.options.otf_flags & 2, 2);

    // Starts from the options just read, where the bit is set, to show that "yes" clears it and
    // that the TrueType spelling of the key works on the same flag.
    auto t = load("hint_truetype_glyphs yes\n", nullptr, nullptr, r.options);
    EXPECT_EQ(t.options.otf_flags & 2, 0);
}

TEST_F(OptionsTest, BooleansAndNamesGoByTheirFirstLetter) {
    struct Case {
        const char* line;
        // A pointer to member lets one table check different fields; it requires them all to be
        // int32_t.
        int32_t BdfOptions::*field;
        int32_t expected;
    };
    const Case cases[] = {
        {"correct_metrics Yes\n", &BdfOptions::correct_metrics, 1},
        {"correct_metrics 1\n", &BdfOptions::correct_metrics, 1},
        {"correct_metrics no\n", &BdfOptions::correct_metrics, 0},
        {"correct_metrics off\n", &BdfOptions::correct_metrics, 0},
        {"keep_comments True\n", &BdfOptions::keep_comments, 1},
        {"pad_character_cells F\n", &BdfOptions::pad_cells, 0},
        {"keep_unencoded 0\n", &BdfOptions::keep_unencoded, 0},
        {"eol Mac\n", &BdfOptions::eol, BDF_EOL_MAC},
        {"eol unix\n", &BdfOptions::eol, BDF_EOL_UNIX},
        {"font_spacing Charactercell\n", &BdfOptions::font_spacing, BDF_SPACING_CHARCELL},
        {"font_spacing p\n", &BdfOptions::font_spacing, BDF_SPACING_PROPORTIONAL},
        // A key counts as the one it begins with.
        {"keep_commentsXYZ false\n", &BdfOptions::keep_comments, 0},
        {"eolType dos\n", &BdfOptions::eol, BDF_EOL_DOS},
        // Blanks, tabs and runs of them separate fields.
        {"point_size \t  \t 9 extra fields\n", &BdfOptions::point_size, 9},
        // The ends of the numeric ranges.
        {"point_size 1\n", &BdfOptions::point_size, 1},
        {"point_size 65535\n", &BdfOptions::point_size, 65535},
        {"point_size 0x10\n", &BdfOptions::point_size, 16},
        {"horizontal_resolution 0\n", &BdfOptions::resolution_x, 0},
        {"vertical_resolution 65535\n", &BdfOptions::resolution_y, 65535},
    };
    for (const Case& c : cases) {
        BdfOptions start = bdfDefaultOptions();
        // The spacing and line end start away from their defaults, so that the cases choosing "p"
        // and "unix" must really change something.
        start.font_spacing = BDF_SPACING_MONOWIDTH;
        start.eol = BDF_EOL_DOS;
        auto r = load(c.line, nullptr, nullptr, start);
        EXPECT_EQ(r.options.*c.field, c.expected) << c.line;
        // Loose spelling, such as a longer key or extra fields, is accepted silently.
        EXPECT_EQ(r.warnings, "") << c.line;
    }
}

TEST_F(OptionsTest, WarningsNameTheLineAndKeepTheSetting) {
    struct Case {
        const char* text;
        // The complete output, compared exactly. Where there are two messages, the first gives the
        // reason and the second the usage.
        const char* warnings;
    };
    const Case cases[] = {
        {"keep_comments\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: keep_comments <boolean>.\n"},
        {"# comment\n\nbits_per_pixel 3\n",
         "bdf: warning: 3: invalid bits per pixel 3.\n"
         "bdf: warning: 3: bits_per_pixel <1, 2, or 4>.\n"},
        {"bits_per_pixel\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: bits_per_pixel <1, 2, or 4>.\n"},
        {"eol windows\n", ""},
        // A boolean that says neither yes nor no.
        {"correct_metrics maybe\n",
         "bdf: warning: 1: not a boolean: 'maybe'.\n"
         "bdf: warning: 1: correct_metrics <boolean>.\n"},
        {"hint_opentype_glyphs perhaps\n",
         "bdf: warning: 1: not a boolean: 'perhaps'.\n"
         "bdf: warning: 1: hint_opentype_glyphs <boolean>.\n"},
        // Numbers beyond what their setting holds, or no numbers at all,
        // reported as written.
        {"point_size 0\n",
         "bdf: warning: 1: 0 is out of range (1 to 65535).\n"
         "bdf: warning: 1: point_size <integer>.\n"},
        {"point_size -7\n",
         "bdf: warning: 1: -7 is out of range (1 to 65535).\n"
         "bdf: warning: 1: point_size <integer>.\n"},
        {"point_size 65536\n",
         "bdf: warning: 1: 65536 is out of range (1 to 65535).\n"
         "bdf: warning: 1: point_size <integer>.\n"},
        {"point_size 12pt\n",
         "bdf: warning: 1: not a number: '12pt'.\n"
         "bdf: warning: 1: point_size <integer>.\n"},
        {"horizontal_resolution 4000000\n",
         "bdf: warning: 1: 4000000 is out of range (0 to 65535).\n"
         "bdf: warning: 1: horizontal_resolution <cardinal>.\n"},
        {"vertical_resolution 18446744073709551712\n",
         "bdf: warning: 1: 18446744073709551712 is out of range (0 to 65535).\n"
         "bdf: warning: 1: vertical_resolution <cardinal>.\n"},
        {"vertical_resolution -5\n",
         "bdf: warning: 1: -5 is out of range (0 to 65535).\n"
         "bdf: warning: 1: vertical_resolution <cardinal>.\n"},
        {"bits_per_pixel 4294967297\n",
         "bdf: warning: 1: 4294967297 is out of range (-2147483648 to 2147483647).\n"
         "bdf: warning: 1: bits_per_pixel <1, 2, or 4>.\n"},
        {"bits_per_pixel -\n",
         "bdf: warning: 1: not a number: '-'.\n"
         "bdf: warning: 1: bits_per_pixel <1, 2, or 4>.\n"},
        {"eol\n",
         "bdf: warning: 1: incorrect number of fields 1.\nbdf: warning: 1: eol <eolname>.\n"},
        {"font_spacing xyz\n", "bdf: warning: 1: unknown font spacing 'xyz'.\n"},
        {"font_spacing\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: font_spacing <spacing name>.\n"},
        {"point_size\n",
         "bdf: warning: 1: incorrect number of fields 1.\nbdf: warning: 1: point_size <integer>.\n"},
        {"horizontal_resolution\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: horizontal_resolution <cardinal>.\n"},
        {"vertical_resolution\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: vertical_resolution <cardinal>.\n"},
        {"correct_metrics\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: correct_metrics <boolean>.\n"},
        {"keep_unencoded\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: keep_unencoded <boolean>.\n"},
        {"pad_character_cells\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: pad_character_cells <boolean>.\n"},
        {"hint_truetype_glyphs\n",
         "bdf: warning: 1: incorrect number of fields 1.\n"
         "bdf: warning: 1: hint_opentype_glyphs <boolean>.\n"},
        {"property ONLY_NAME\n",
         "bdf: warning: 1: incorrect number of fields 2.\n"
         "bdf: warning: 1: property <name> <type>.\n"},
        {"property QUORVIN_TEST_BAD string\n",
         "bdf: warning: 1: unknown property type 'string'.\n"},
        {"a\nb\nfrobnicate 1\n",
         "bdf: warning: 1: unknown configuration option 'a'.\n"
         "bdf: warning: 2: unknown configuration option 'b'.\n"
         "bdf: warning: 3: unknown configuration option 'frobnicate'.\n"},
        // A leading blank makes an empty key.
        {" keep_comments false\n", "bdf: warning: 1: unknown configuration option ''.\n"},
        // CR, LF CR and a last line without a line end count lines alike.
        {"x\ry\n\rz",
         "bdf: warning: 1: unknown configuration option 'x'.\n"
         "bdf: warning: 2: unknown configuration option 'y'.\n"
         "bdf: warning: 3: unknown configuration option 'z'.\n"},
    };
    for (const Case& c : cases) {
        auto r = load(c.text);
        EXPECT_EQ(r.warnings, c.warnings) << c.text;
        BdfOptions d = bdfDefaultOptions();
        // Comparing all bytes covers every field at once, including any added later. It relies on
        // BdfOptions holding plain values, with no padding left unset.
        EXPECT_EQ(0, std::memcmp(&r.options, &d, sizeof d)) << "setting changed by: " << c.text;
    }
    // The line with the bad type must not leave a half-made definition in the library's table.
    EXPECT_EQ(bdfGetProperty("QUORVIN_TEST_BAD"), nullptr);
}

// A line longer than any setting needs is skipped with a warning, and the
// lines after it are read.
TEST_F(OptionsTest, OverlongLinesAreSkippedAndReadingGoesOn) {
    // The line starts with a real key, so if its beginning were used after all, the point size of
    // 9 or the warnings would change. Its 71680 digits exceed the limit of 65536.
    const std::string long_comment = "point_size " + std::string(70 * 1024, '7');
    auto r = load("point_size 9\n" + long_comment + "\nkeep_comments false\n" +
                  std::string(300 * 1024, 'x') + "\neol dos\n");
    // A skipped line counts as one line however long it is: the second of them, of 307200 bytes,
    // is still number 4.
    EXPECT_EQ(r.warnings,
              "bdf: warning: 2: line longer than 65536 bytes skipped.\n"
              "bdf: warning: 4: line longer than 65536 bytes skipped.\n");
    EXPECT_EQ(r.options.point_size, 9);
    EXPECT_EQ(r.options.keep_comments, 0);
    EXPECT_EQ(r.options.eol, BDF_EOL_DOS);

    // The last line, without a line end.
    auto last = load("eol mac\n" + std::string(100 * 1024, 'y'));
    // The end of the file closes a skipped line just as a line end does, and the warning is still
    // given.
    EXPECT_EQ(last.warnings, "bdf: warning: 2: line longer than 65536 bytes skipped.\n");
    EXPECT_EQ(last.options.eol, BDF_EOL_MAC);
}

TEST_F(OptionsTest, UnknownLinesGoToTheCallback) {
    Seen seen;
    auto r = load("skip_blank_pages no\ncolor5 40000 and more\ncorrect_metrics false\nlonely\n",
                  recordLine, &seen);
    EXPECT_EQ(r.warnings, "");
    // Four lines go in and three arrive: correct_metrics is a key of the library's own and is not
    // offered to the callback.
    ASSERT_EQ(seen.lines.size(), 3u);
    EXPECT_EQ(seen.lines[0], (std::vector<std::string>{"skip_blank_pages", "no"}));
    EXPECT_EQ(seen.lines[1], (std::vector<std::string>{"color5", "40000", "and", "more"}));
    EXPECT_EQ(seen.lines[2], (std::vector<std::string>{"lonely"}));
    EXPECT_EQ(r.options.correct_metrics, 0);

    // The callback is still asked once, but its 0 brings back the normal warning.
    Seen refusing;
    refusing.take = false;
    auto w = load("mystery 1\n", recordLine, &refusing);
    EXPECT_EQ(w.warnings, "bdf: warning: 1: unknown configuration option 'mystery'.\n");
    EXPECT_EQ(refusing.lines.size(), 1u);
}

TEST_F(OptionsTest, PropertiesAreDefinedForTheRunAndWrittenBack) {
    // "Cardinal" has a capital to show that case does not matter for the type; it is written back
    // in small letters below.
    auto r = load(
        "property QUORVIN_TEST_FOO integer\nproperty QUORVIN_TEST_BAR Cardinal\n"
        "property QUORVIN_TEST_BAZ atom\n");
    EXPECT_EQ(r.warnings, "");
    const BdfProperty* foo = bdfGetProperty("QUORVIN_TEST_FOO");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->format, BDF_PROPERTY_INTEGER);
    ASSERT_NE(bdfGetProperty("QUORVIN_TEST_BAR"), nullptr);
    EXPECT_EQ(bdfGetProperty("QUORVIN_TEST_BAR")->format, BDF_PROPERTY_CARDINAL);
    // Saving plain default options still writes the properties, because they come from the
    // library's table and not from BdfOptions.
    std::string text = save(bdfDefaultOptions());
    auto user = text.find("#\n# User defined properties.\n#\n");
    // Fatal, because `user` is the position from which the searches below start. They look for
    // single lines and not for the whole section, as other tests may have defined properties too.
    ASSERT_NE(user, std::string::npos);
    EXPECT_NE(text.find("property QUORVIN_TEST_FOO integer\n", user), std::string::npos);
    EXPECT_NE(text.find("property QUORVIN_TEST_BAR cardinal\n", user), std::string::npos);
    EXPECT_NE(text.find("property QUORVIN_TEST_BAZ atom\n", user), std::string::npos);
}

TEST_F(OptionsTest, WrittenTextHasTheDocumentedLayout) {
    BdfOptions o = bdfDefaultOptions();
    std::string text = save(o);
    const char* expected =
        "#\n# Metrics corrections.\n#\ncorrect_metrics true\n\n"
        "#\n# Preserve unencoded glyphs.\n#\nkeep_unencoded true\n\n"
        "#\n# Preserve comments.\n#\nkeep_comments true\n\n"
        "#\n# Pad character cells.\n#\npad_character_cells true\n\n"
        "#\n# Font spacing.\n#\nfont_spacing proportional\n\n"
        "#\n# Point size.\n#\npoint_size 12\n\n"
        "#\n# Horizontal resolution.\n#\nhorizontal_resolution 0\n\n"
        "#\n# Vertical resolution.\n#\nvertical_resolution 0\n\n"
        "#\n# Bits per pixel.\n#\nbits_per_pixel 1\n\n"
        "#\n# Hint OpenType glyphs.\n#\nhint_opentype_glyphs true\n\n"
        "#\n# Set the EOL used when writing BDF fonts.\n#\neol unix\n\n";
    // Only the beginning is compared: user-defined properties can follow it, and which ones
    // depends on the tests run before.
    EXPECT_EQ(text.substr(0, std::strlen(expected)), expected);
}

TEST_F(OptionsTest, SavedOptionsReadBackUnchanged) {
    // Nearly all values differ from the defaults that load() starts from, so a key missing from
    // the output, or not understood on reading, would show in the comparison.
    BdfOptions o = bdfDefaultOptions();
    o.correct_metrics = 0;
    o.keep_unencoded = 0;
    o.keep_comments = 1;
    o.pad_cells = 0;
    o.font_spacing = BDF_SPACING_CHARCELL;
    o.point_size = 17;
    o.resolution_x = 96;
    o.resolution_y = 72;
    o.bits_per_pixel = 2;
    o.otf_flags = 2;
    o.eol = BDF_EOL_MAC;
    auto r = load(save(o));
    EXPECT_EQ(r.warnings, "");
    EXPECT_EQ(0, std::memcmp(&r.options, &o, sizeof o));
    // A second round with other names and the flag cleared covers further spellings that the
    // writer produces.
    o.eol = BDF_EOL_DOS;
    o.font_spacing = BDF_SPACING_MONOWIDTH;
    o.otf_flags = 0;
    r = load(save(o));
    EXPECT_EQ(0, std::memcmp(&r.options, &o, sizeof o));
}

TEST_F(OptionsTest, NullFileOrOptionsDoNothing) {
    BdfOptions o = bdfDefaultOptions();
    // Passing means that the calls return at all; there is no result to check. Saving, in
    // contrast, reports which argument was missing.
    bdfLoadOptions(nullptr, &o, nullptr, nullptr);
    std::FILE* f = std::tmpfile();
    bdfLoadOptions(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    EXPECT_EQ(bdfSaveOptions(nullptr, &o).error(), "no file to write the options to");
    f = std::tmpfile();
    EXPECT_EQ(bdfSaveOptions(f, nullptr).error(), "no options to write");
    std::fclose(f);
}

TEST_F(OptionsTest, WriteErrorsAreReportedWithTheSystemsReason) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    // Without a buffer each write reaches the device during bdfSaveOptions() and fails there with
    // ENOSPC, the answer /dev/full gives to every write. With one, the failure could wait until
    // the buffer is flushed.
    setvbuf(full, nullptr, _IONBF, 0);
    BdfOptions o = bdfDefaultOptions();
    EXPECT_EQ(bdfSaveOptions(full, &o).error(), std::strerror(ENOSPC));
    std::fclose(full);
}

// The file is the user's, and anything may be in it: random bytes, NULs,
// endless lines, many fields.  Reading must end and touch nothing but the
// options.
TEST_F(OptionsTest, HostileFilesAreReadToTheEnd) {
    std::vector<std::string> inputs;
    inputs.push_back(std::string(200000, 'x'));  // one endless key
    inputs.push_back("property " + std::string(100000, 'P') + " atom\n");
    // The explicit length keeps the NUL in the middle, where a string made from the bare literal
    // would end, and also takes in the literal's closing NUL.
    inputs.push_back(std::string("keep\0comments false\n", 21));
    std::string many = "point_size";
    // About 40000 bytes, below the line limit, so this line is really split into 20001 fields and
    // not skipped.
    for (int i = 0; i < 20000; ++i) many += " 1";
    inputs.push_back(many + "\n");
    inputs.push_back(std::string(5000, '\n') + std::string(5000, '\r') + "eol dos\n");
    inputs.push_back("bits_per_pixel 99999999999999999999\nhorizontal_resolution -5\n");
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 rng(6);
    for (int k = 0; k < 40; ++k) {
        std::string junk(1 + rng() % 4000, '\0');
        for (char& c : junk) c = static_cast<char>(rng());
        inputs.push_back(junk);
    }
    // Real keys, separators and pieces of numbers. Random bytes hardly ever form a key, while
    // mixtures of these get past the key lookup and into the parsing of values.
    const char* words[] = {"eol",
                           "property",
                           "font_spacing",
                           "bits_per_pixel",
                           "point_size",
                           "color",
                           " ",
                           "\t",
                           "+",
                           "\n",
                           "A",
                           "1",
                           "-",
                           "0x",
                           "#"};
    for (int k = 0; k < 40; ++k) {
        std::string text;
        // 300 words of at most 14 characters make no more than 4200 bytes, so these texts never
        // run into the line limit.
        for (int i = 0; i < 300; ++i) text += words[rng() % (sizeof words / sizeof *words)];
        inputs.push_back(text);
    }
    // One record for all inputs; recordLine() also checks the end of the field list on every
    // unknown line.
    Seen seen;
    for (const std::string& in : inputs) {
        auto r = load(in, recordLine, &seen);
        // Whatever the file says, the depth must remain one that the pixel functions are tested
        // with.
        EXPECT_TRUE(r.options.bits_per_pixel == 1 || r.options.bits_per_pixel == 2 ||
                    r.options.bits_per_pixel == 4);
    }
}

}  // namespace

TEST(CheckConfigNumber, ReadsAsTheFileDoesWithoutWarnings) {
    struct Case {
        const char* text;
        BdfNumberCheck result;
        // -1 stands for "not written": a refused text must leave the caller's variable as it was.
        int32_t value;
    };
    // Both ends of the range are included. 4294967308 is 2^32 + 12 and would pass as 12 if it were
    // cut to 32 bits. The whole text has to be a number, so "12pt" and even a leading blank are
    // refused.
    const Case cases[] = {
        {"12", BdfNumberCheck::Ok, 12},
        {"0x41", BdfNumberCheck::Ok, 65},
        {"-0", BdfNumberCheck::Ok, 0},
        {"65535", BdfNumberCheck::Ok, 65535},
        {"65536", BdfNumberCheck::OutOfRange, -1},
        {"-1", BdfNumberCheck::OutOfRange, -1},
        // Far beyond 32 bits: refused, never wrapped into the range.
        {"4294967308", BdfNumberCheck::OutOfRange, -1},
        {"99999999999999999999999999", BdfNumberCheck::OutOfRange, -1},
        {"", BdfNumberCheck::NotANumber, -1},
        {"-", BdfNumberCheck::NotANumber, -1},
        {"0x", BdfNumberCheck::NotANumber, -1},
        {"12pt", BdfNumberCheck::NotANumber, -1},
        {" 12", BdfNumberCheck::NotANumber, -1},
    };
    for (const Case& c : cases) {
        int32_t value = -1;
        // The capture proves that the check itself is silent; the caller learns the outcome from
        // the return value alone.
        testing::internal::CaptureStderr();
        EXPECT_EQ(bdfCheckConfigNumber(c.text, 0, 65535, &value), c.result) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}
