// ~/.quorvinrc without windows: the application's keys, a save and a new
// start that read back every setting, the safe replacement of the file and
// its failures, and files that are no regular files.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config.h"
#include "core/settings.h"
#include "dialogs/setup.h"
#include "test_files.h"

namespace {

// The settings `text` gives; what it warned goes to `warnings`, and
// without `warnings` it must warn nothing.
AppSettings read(const std::string& text, std::string* warnings = nullptr) {
    // Starts from the defaults, so a key that `text` does not name or that is refused shows its
    // default in the result.
    AppSettings s;
    SetDefaultSettings(&s);
    // Opened for reading only, so the const_cast never leads to a write into `text`.
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    testing::internal::CaptureStderr();
    ReadSetupFile(f, &s);
    std::string said = testing::internal::GetCapturedStderr();
    if (warnings)
        *warnings = said;
    else
        EXPECT_EQ(said, "") << text;
    std::fclose(f);
    return s;
}

// Returns what a save would put into the file, without touching the disk.
std::string written(const AppSettings& s) {
    char* buf = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buf, &size);
    BdfStatus status = WriteSetup(f, s);
    EXPECT_TRUE(status) << status.error();
    // The stream sets buf and size when it is flushed or closed, so it has to be closed before the
    // text is taken. The buffer then belongs to the caller, hence the free().
    std::fclose(f);
    std::string text(buf, size);
    free(buf);
    return text;
}

// A private directory as HOME for as long as the object lives.
class TempHome {
public:
    // Members are built in the order they are declared, so the directory exists before the body
    // points HOME at it.
    TempHome() : old_(std::getenv("HOME") ? std::getenv("HOME") : "") {
        setenv("HOME", dir_.path().c_str(), 1);
    }
    // This body runs before dir_ is destroyed, so HOME no longer names the directory when that
    // goes away.
    ~TempHome() { setenv("HOME", old_.c_str(), 1); }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_{"config"};
    std::string old_;
};

TEST(SetupKeys, ApplicationBooleansLeaveTheSettingForUnclearValues) {
    std::string warnings;
    // One unclear value and nine clear ones in different spellings. Reading them together also
    // shows that the bad first line does not stop the rest.
    AppSettings s = read(
        "skip_blank_pages maybe\nreally_exit no\ngrid_overwrite_mode F\n"
        "generate_sbit_metrics yes\nshow_cap_height 1\nshow_x_height T\n"
        "power2 n\npercentage_only y\nprogress_bar 0\nmake_backups false\n",
        &warnings);
    // An unclear value gives two lines, one for the value and one for the usage of the key. The
    // exact comparison also shows that the nine other keys warned of nothing.
    EXPECT_EQ(warnings,
              "bdf: warning: 1: not a boolean: 'maybe'.\n"
              "bdf: warning: 1: skip_blank_pages <boolean>.\n");
    EXPECT_EQ(s.skip_blank_pages, 1);
    EXPECT_EQ(s.really_exit, 0);
    EXPECT_EQ(s.grid_overwrite_mode, 0);
    EXPECT_EQ(s.generate_sbit_metrics, 1);
    EXPECT_EQ(s.show_cap_height, 1);
    EXPECT_EQ(s.show_x_height, 1);
    EXPECT_EQ(s.power2, 0);
    EXPECT_EQ(s.percentage_only, 1);
    EXPECT_EQ(s.progress_bar, 0);
    EXPECT_EQ(s.make_backups, 0);
    // A key without a value has an empty value: no change.
    EXPECT_EQ(read("make_backups\n", &warnings).make_backups, 1);
    EXPECT_EQ(warnings,
              "bdf: warning: 1: not a boolean: ''.\n"
              "bdf: warning: 1: make_backups <boolean>.\n");
    // The key speaks of a horizontal grid but the setting stores a vertical one, so an unclear
    // value must leave the stored 0 and not its opposite.
    EXPECT_EQ(read("font_grid_horizontal sideways\n", &warnings).font_grid_vertical, 0);
    EXPECT_NE(warnings.find("font_grid_horizontal <boolean>"), std::string::npos) << warnings;
}

// The library's keys and the application's follow one boolean rule: the
// same value means the same for both, and a value that means nothing
// changes neither.
TEST(SetupKeys, LibraryAndApplicationBooleansAgree) {
    struct Case {
        const char* value;
        int expected;  // -1: the setting stays as it was
    };
    const Case cases[] = {{"true", 1},   {"false", 0}, {"yes", 1}, {"No", 0},   {"1", 1},
                          {"0", 0},      {"T", 1},     {"f", 0},   {"on", 1},   {"OFF", 0},
                          {"maybe", -1}, {"2", -1},    {"-1", -1}, {"oui", -1}, {"", -1}};
    for (const Case& c : cases) {
        // Both starting values are needed to tell "unchanged" from "set to a fixed value": after
        // "maybe", a 0 must still be 0 and a 1 still 1.
        for (int start : {0, 1}) {
            std::string text = std::string("keep_comments ") + c.value + "\nmake_backups " +
                               c.value + "\n";
            // The helper read() is not used here, because it begins with the defaults and this
            // test needs its own starting values.
            AppSettings d;
            SetDefaultSettings(&d);
            d.font_options.keep_comments = start;
            d.make_backups = start;
            std::FILE* f = fmemopen(text.data(), text.size(), "r");
            testing::internal::CaptureStderr();
            ReadSetupFile(f, &d);
            std::string warnings = testing::internal::GetCapturedStderr();
            std::fclose(f);
            const int expected = c.expected < 0 ? start : c.expected;
            EXPECT_EQ(d.font_options.keep_comments, expected) << c.value;
            EXPECT_EQ(d.make_backups, expected) << c.value;
            if (c.expected < 0) {
                EXPECT_NE(warnings.find("1: keep_comments <boolean>"), std::string::npos)
                    << c.value << ": " << warnings;
                EXPECT_NE(warnings.find("2: make_backups <boolean>"), std::string::npos)
                    << c.value << ": " << warnings;
            } else {
                EXPECT_EQ(warnings, "") << c.value;
            }
        }
    }
}

// Every numeric key takes only what its setting holds; anything else is
// reported with its line and leaves the setting as it was.
TEST(SetupKeys, NumbersOutOfRangeAreReportedAndChangeNothing) {
    struct Case {
        const char* line;
        const char* warning;  // the first line of what it says
    };
    // Several values would pass if they were cut to a smaller type before the check: 4294967296
    // becomes 0 in 32 bits, 65536 becomes 0 in 16 bits, and 4000000 becomes 2304. The twenty-digit
    // number does not fit 64 bits at all, yet the warning must repeat it digit for digit.
    const Case cases[] = {
        {"resolution 4000000", "bdf: warning: 1: 4000000 is out of range (0 to 65535).\n"},
        {"resolution -1", "bdf: warning: 1: -1 is out of range (0 to 65535).\n"},
        {"resolution 12345678901234567890",
         "bdf: warning: 1: 12345678901234567890 is out of range (0 to 65535).\n"},
        {"resolution", "bdf: warning: 1: not a number: ''.\n"},
        {"pixel_size 0", "bdf: warning: 1: 0 is out of range (2 to 100).\n"},
        {"pixel_size 1", "bdf: warning: 1: 1 is out of range (2 to 100).\n"},
        {"pixel_size 4294967296", "bdf: warning: 1: 4294967296 is out of range (2 to 100).\n"},
        {"pixel_size ten", "bdf: warning: 1: not a number: 'ten'.\n"},
        {"color5 -1", "bdf: warning: 1: -1 is out of range (0 to 65535).\n"},
        {"color5 65536", "bdf: warning: 1: 65536 is out of range (0 to 65535).\n"},
        {"color5 70000", "bdf: warning: 1: 70000 is out of range (0 to 65535).\n"},
        {"point_size 0", "bdf: warning: 1: 0 is out of range (1 to 65535).\n"},
        {"point_size -7", "bdf: warning: 1: -7 is out of range (1 to 65535).\n"},
        {"horizontal_resolution 4000000",
         "bdf: warning: 1: 4000000 is out of range (0 to 65535).\n"},
    };
    AppSettings d;
    SetDefaultSettings(&d);
    for (const Case& c : cases) {
        std::string warnings;
        AppSettings s = read(std::string(c.line) + "\n", &warnings);
        // Only the beginning is compared, since the usage line that follows differs from key to
        // key.
        EXPECT_EQ(warnings.substr(0, std::strlen(c.warning)), c.warning) << c.line;
        // The first and the last place of the prefix differ only if it occurs at least twice, once
        // for the value and once for the usage. With a single warning both searches find the same
        // place and the check fails.
        EXPECT_NE(warnings.find("bdf: warning: 1: "), warnings.rfind("bdf: warning: 1: "))
            << c.line << ": no usage line: " << warnings;
        // Every setting is compared in each case, whichever key was given, so a refused number
        // that landed in another setting would show too.
        EXPECT_EQ(s.resolution, d.resolution) << c.line;
        EXPECT_EQ(s.pixel_size, d.pixel_size) << c.line;
        EXPECT_EQ(s.colors[5], d.colors[5]) << c.line;
        // Comparing the bytes covers point size and resolution together with the library options
        // that no line here names.
        EXPECT_EQ(0, std::memcmp(&s.font_options, &d.font_options, sizeof d.font_options))
            << c.line;
    }
    // The ends of the ranges are taken.
    AppSettings s = read("resolution 65535\npixel_size 2\ncolor5 0\ncolor6 65535\n");
    EXPECT_EQ(s.resolution, 65535);
    EXPECT_EQ(s.pixel_size, 2);
    EXPECT_EQ(s.colors[5], 0);
    EXPECT_EQ(s.colors[6], 65535);
    EXPECT_EQ(read("pixel_size 100\n").pixel_size, 100);
}

// A point size the file gave as 0 used to reach new fonts as "SIZE 0".
TEST(SetupKeys, ARefusedPointSizeLeavesNewFontsTheirSize) {
    std::string warnings;
    // The refused line is followed by two good ones, so the options hold a mix of a default and
    // values from the text when they go to bdfNewFont.
    AppSettings s = read("point_size 0\nhorizontal_resolution 100\nvertical_resolution 100\n",
                         &warnings);
    BdfFontPtr font = bdfNewFont(nullptr, s.font_options.point_size, s.font_options.resolution_x,
                                 s.font_options.resolution_y, s.font_options.font_spacing,
                                 s.font_options.bits_per_pixel);
    // Stops here on failure, as the next line reads through the pointer.
    ASSERT_TRUE(font);
    EXPECT_EQ(font->point_size, 12);
}

TEST(SetupKeys, AnOverlongLineIsSkippedAndTheFileReadToTheEnd) {
    std::string warnings;
    // The second line holds 80 * 1024 = 81920 letters, above the limit of 65536 bytes. The rest of
    // it must be skipped as well: read as a line of its own, it would add warnings and shift the
    // line count.
    AppSettings s = read(
        "pixel_size 7\nname_file /" + std::string(80 * 1024, 'n') + "\nresolution 96\n", &warnings);
    EXPECT_EQ(warnings, "bdf: warning: 2: line longer than 65536 bytes skipped.\n");
    EXPECT_EQ(s.pixel_size, 7);
    // The long value is dropped whole; a shortened path must not be stored.
    EXPECT_EQ(s.unicode_name_file, "");
    EXPECT_EQ(s.resolution, 96);
}

TEST(SetupKeys, NumbersTextsColoursAndTheInvertedGridDirection) {
    // No warnings string is passed, so each of these lines must be accepted or ignored in silence.
    // That includes color25 and color-1, which are expected to change nothing.
    AppSettings s = read(
        "resolution 96\npixel_size 7\nfont_grid_horizontal false\ncode_base decimal\n"
        "close_accelerator Ctrl<Key>q\nclose_accelerator_text Ctrl+Q\n"
        "name_file /usr/share/unicode/UnicodeData.txt\nadobe_name_file /tmp/glyphlist.txt\n"
        "color5 40000\ncolor25 100\ncolor-1 5\ncolor0 65535\n");
    EXPECT_EQ(s.resolution, 96);
    EXPECT_EQ(s.pixel_size, 7);
    // The key is stored inverted: horizontal false means vertical 1.
    EXPECT_EQ(s.font_grid_vertical, 1);
    EXPECT_EQ(s.code_base, 10);
    // "+" ends the separator set: it is no separator itself.
    EXPECT_EQ(s.close_accelerator, "Ctrl<Key>q");
    EXPECT_EQ(s.close_accelerator_text, "Ctrl+Q");
    EXPECT_EQ(s.unicode_name_file, "/usr/share/unicode/UnicodeData.txt");
    EXPECT_EQ(s.adobe_name_file, "/tmp/glyphlist.txt");
    EXPECT_EQ(s.colors[5], 40000);
    EXPECT_EQ(s.colors[0], 65535);
    AppSettings d;
    SetDefaultSettings(&d);
    // Colours 0 and 5 were set and are checked above. The others must still have their defaults,
    // which shows that color25 and color-1 did not end up in some other entry.
    for (int i = 1; i < QUORVIN_COLOR_COUNT; ++i)
        if (i != 5) {
            EXPECT_EQ(s.colors[i], d.colors[i]) << i;
        }

    // The base is recognised in any case, unicode_name_file is a second key for name_file, and a
    // longer key that begins with close_accelerator_ sets the accelerator's text.
    AppSettings t = read("code_base Octal\nunicode_name_file /a\nclose_accelerator_xyz Alt+X\n");
    EXPECT_EQ(t.code_base, 8);
    EXPECT_EQ(t.unicode_name_file, "/a");
    EXPECT_EQ(t.close_accelerator_text, "Alt+X");
    // An unknown base ends as 16 and, unlike an unclear boolean, gives no warning.
    EXPECT_EQ(read("code_base binary\n").code_base, 16);
    EXPECT_EQ(read("font_grid_horizontal yes\n").font_grid_vertical, 0);
    // An empty value clears a text.
    std::string clear = "name_file /a\nname_file\n";
    // The later line wins even though it has no value, so the path from the first line is gone.
    EXPECT_EQ(read(clear).unicode_name_file, "");
}

TEST(SetupKeys, DefaultGrayLevels) {
    AppSettings s;
    SetDefaultSettings(&s);
    // The levels are written out and not computed, so a changed default fails here with the index
    // of its colour.
    const uint16_t expected[QUORVIN_COLOR_COUNT] = {61430, 53238, 45046, 0,     61430, 59382, 57334,
                                                    55286, 53238, 51190, 49142, 47094, 45046, 42998,
                                                    40950, 32760, 24570, 16380, 8190,  0};
    for (int i = 0; i < QUORVIN_COLOR_COUNT; ++i) EXPECT_EQ(s.colors[i], expected[i]) << i;
    for (Pixel p : s.pixels) EXPECT_EQ(p, QUORVIN_NO_PIXEL);
}

TEST(SetupKeys, EverySettingWrittenReadsBackTheSame) {
    bdfInitLibrary();
    AppSettings s;
    SetDefaultSettings(&s);
    // Reading starts from the defaults, so a key that a save left out shows only where the value
    // differs from its default: make_backups is 1 by default and therefore 0 in this test.
    s.skip_blank_pages = 0;
    s.really_exit = 0;
    s.grid_overwrite_mode = 0;
    s.close_accelerator = "Ctrl<Key>q";
    s.close_accelerator_text = "Ctrl+Q";
    s.unicode_name_file = "/u/UnicodeData.txt";
    s.adobe_name_file = "/u/glyphlist.txt";
    s.pixel_size = 13;
    s.show_cap_height = 1;
    s.show_x_height = 1;
    s.progress_bar = 0;
    s.percentage_only = 1;
    s.generate_sbit_metrics = 1;
    // The settings a save used to lose.
    s.resolution = 144;
    s.code_base = 8;
    s.make_backups = 0;
    s.power2 = 0;
    s.font_grid_vertical = 1;
    // Each colour gets a value of its own, 7 for the first and 3007 for colour 3, so entries
    // written in the wrong order or under the wrong number are noticed.
    for (int i = 0; i < QUORVIN_COLOR_COUNT; ++i) s.colors[i] = uint16_t(1000 * i + 7);
    // The largest value a colour can hold has to survive the trip as well.
    s.colors[19] = 65535;
    s.font_options.correct_metrics = 0;
    s.font_options.point_size = 9;
    s.font_options.resolution_x = 100;
    s.font_options.resolution_y = 120;
    s.font_options.bits_per_pixel = 4;
    s.font_options.eol = BDF_EOL_DOS;
    s.font_options.font_spacing = BDF_SPACING_MONOWIDTH;
    s.font_options.otf_flags = 2;
    // Not a field of the settings: the property is registered with the library, and the save has
    // to find it there and write it as a property line.
    bdfCreateProperty("QUORVIN_CONFIG_TEST", BDF_PROPERTY_CARDINAL);

    std::string text = written(s);
    const std::string head =
        "#########################\n#\n# QuorvinEditor options.\n#\n"
        "#########################\n\nskip_blank_pages false\n\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("property QUORVIN_CONFIG_TEST cardinal\n"), std::string::npos);
    // Called without a warnings string, so the program's own output must also be read without a
    // single complaint.
    AppSettings r = read(text);
    EXPECT_EQ(r.skip_blank_pages, 0);
    EXPECT_EQ(r.really_exit, 0);
    EXPECT_EQ(r.grid_overwrite_mode, 0);
    EXPECT_EQ(r.close_accelerator, s.close_accelerator);
    EXPECT_EQ(r.close_accelerator_text, s.close_accelerator_text);
    EXPECT_EQ(r.unicode_name_file, s.unicode_name_file);
    EXPECT_EQ(r.adobe_name_file, s.adobe_name_file);
    EXPECT_EQ(r.pixel_size, 13);
    EXPECT_EQ(r.show_cap_height, 1);
    EXPECT_EQ(r.show_x_height, 1);
    EXPECT_EQ(r.progress_bar, 0);
    EXPECT_EQ(r.percentage_only, 1);
    EXPECT_EQ(r.generate_sbit_metrics, 1);
    EXPECT_EQ(r.resolution, 144);
    EXPECT_EQ(r.code_base, 8);
    EXPECT_EQ(r.make_backups, 0);
    EXPECT_EQ(r.power2, 0);
    EXPECT_EQ(r.font_grid_vertical, 1);
    for (int i = 0; i < QUORVIN_COLOR_COUNT; ++i) EXPECT_EQ(r.colors[i], s.colors[i]) << i;
    // One comparison of the bytes stands for all the font options, both those changed above and
    // those left at their defaults.
    EXPECT_EQ(0, std::memcmp(&r.font_options, &s.font_options, sizeof s.font_options));
    // Base 8 went through the full round trip above; these are the two other bases, each with a
    // text of its own.
    for (int base : {10, 16}) {
        s.code_base = base;
        EXPECT_EQ(read(written(s)).code_base, base);
    }
}

TEST(SaveSetup, ReplacesTheFileWholeAndAStartReadsItBack) {
    TempHome home;
    std::string path = home.path() + "/.quorvinrc";
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("# hand written\nresolution 200\nmake_backups false\n", f);
    std::fclose(f);
    // Finds the file through HOME, which TempHome has pointed at the private directory, and fills
    // the global appSettings.
    LoadSetup();
    EXPECT_EQ(appSettings.resolution, 200);
    EXPECT_EQ(appSettings.make_backups, 0);
    // Changed in memory only. The file written above does not name this key, so the save has to
    // add it.
    appSettings.power2 = 0;
    // Cleared first, so that the true checked below can only come from the save.
    appState.setup_saved = false;
    ASSERT_TRUE(SaveSetup());
    EXPECT_TRUE(appState.setup_saved);
    std::string text = readFile(path);
    // The file is written anew from the settings and not merged with the old one, so comments made
    // by hand disappear while the values that were loaded stay.
    EXPECT_EQ(text.find("# hand written"), std::string::npos);
    EXPECT_NE(text.find("resolution 200\n"), std::string::npos);
    EXPECT_NE(text.find("make_backups false\n"), std::string::npos);
    LoadSetup();
    EXPECT_EQ(appSettings.resolution, 200);
    EXPECT_EQ(appSettings.make_backups, 0);
    EXPECT_EQ(appSettings.power2, 0);
}

TEST(SaveSetup, FailuresAreReportedAndTheOldFileStays) {
    {
        // This part handles HOME itself and puts it back before TempHome is created, because
        // TempHome remembers the value it finds.
        std::string old = std::getenv("HOME") ? std::getenv("HOME") : "";
        unsetenv("HOME");
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveSetup());
        std::string said = testing::internal::GetCapturedStderr();
        setenv("HOME", old.c_str(), 1);
        EXPECT_NE(said.find("Unable to locate user home directory!"), std::string::npos) << said;
    }
    TempHome home;
    // HOME below a regular file: nothing can be created there.
    std::string plain = home.path() + "/plain";
    std::FILE* f = std::fopen(plain.c_str(), "w");
    std::fclose(f);
    // The path of the setup file now runs through a regular file, which gives ENOTDIR. This fails
    // for root as well, so it needs no check of the user.
    setenv("HOME", plain.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSetup());
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(std::string("Unable to save setup!\n") + std::strerror(ENOTDIR)),
              std::string::npos)
        << said;
    // Back to the private directory for the next case; the destructor later restores the outer
    // value.
    setenv("HOME", home.path().c_str(), 1);

    // Root may write in spite of the permission bits, so the save would succeed and the case would
    // prove nothing.
    if (geteuid() != 0) {
        std::string path = home.path() + "/.quorvinrc";
        f = std::fopen(path.c_str(), "w");
        std::fputs("resolution 77\n", f);
        std::fclose(f);
        // Mode 0500 still allows the directory to be searched and read but no entry to be created
        // or renamed in it. The old file itself stays writable, so the expected EACCES also shows
        // that the save does not simply write over it.
        chmod(home.path().c_str(), 0500);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SaveSetup());
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("Unable to save setup!\n") + std::strerror(EACCES)),
                  std::string::npos)
            << said;
        // Write permission comes back so that the file in the directory can be removed again.
        chmod(home.path().c_str(), 0700);
        // A failed save must leave the previous contents complete, neither emptied nor half
        // written.
        EXPECT_EQ(readFile(path), "resolution 77\n");
    }
}

TEST(LoadSetup, OnlyARegularFileIsRead) {
    TempHome home;
    std::string path = home.path() + "/.quorvinrc";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // A FIFO nobody writes to would block a plain open forever.
    pid_t pid = fork();
    // The load runs in a child, so that a hang stops the child and not the test program. The
    // result travels in the exit status: 0 if resolution still has its default of 0. _exit leaves
    // without running the cleanup inherited from the test program.
    if (pid == 0) {
        LoadSetup();
        _exit(appSettings.resolution == 0 ? 0 : 1);
    }
    int status = -1;
    // waitpid gives 0 while the child is running, so this polls up to 500 times at 10 ms, about 5
    // seconds, and ends early once the child is done.
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
    // A child already collected by the loop gives -1 here and not 0, so only one that is still
    // running is killed. The waitpid after the kill collects it, so no zombie is left.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "LoadSetup blocked on a FIFO";
    }
    // A child that ended by a signal fails here too, as WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    unlink(path.c_str());
    // The same path is used for each kind of file, so the previous one has to be removed first.
    // mkdir would fail on a name that exists.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    LoadSetup();  // a directory: ignored
    EXPECT_EQ(appSettings.resolution, 0);
    rmdir(path.c_str());
    // The link leads to a device that never reports an end, so a load that judged only by a
    // successful open would read on without end.
    ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
    LoadSetup();  // an endless device: ignored
    EXPECT_EQ(appSettings.resolution, 0);
}

}  // namespace
