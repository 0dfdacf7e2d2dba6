// quorvin-convert as a user runs it: the binary from $QUORVIN_CONVERT.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bdf.h"
#include "bdfio.h"
#include "test_files.h"

namespace {

// Missing FONT_ASCENT and FONT_DESCENT (the reader adds them with two
// messages), an unencoded glyph and a header comment.
const char kFont[] =
    "STARTFONT 2.1\n"
    "COMMENT header comment\n"
    "FONT -Test-Tiny-Medium-R-Normal--4-40-75-75-P-30-ISO10646-1\n"
    "SIZE 4 75 75\n"
    "FONTBOUNDINGBOX 3 4 0 -1\n"
    "STARTPROPERTIES 1\n"
    "FAMILY_NAME \"Tiny\"\n"
    "ENDPROPERTIES\n"
    "CHARS 3\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 3 4 0 -1\nBITMAP\n"
    "40\nA0\nE0\nA0\nENDCHAR\n"
    "STARTCHAR B\nENCODING 66\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 2 3 0 0\nBITMAP\n"
    "C0\n80\nC0\nENDCHAR\n"
    "STARTCHAR extra\nENCODING -1\nSWIDTH 480 0\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n"
    "80\nENDCHAR\n"
    "ENDFONT\n";

// What one run left behind, with the two output streams kept apart so that tests can demand
// silence on either of them.
struct Result {
    // Exit statuses run from 0 to 255, so -1 stands for a run that did not end normally.
    int status = -1;
    std::string out;
    std::string err;
};

// Wraps a word in single quotes, where the shell leaves other characters alone. A quote inside is
// written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Gives a test its own directory with tiny.bdf in it and runs the converter there through the
// shell. run() leaves its captures in the same directory as stdout and stderr, and entries()
// leaves these two names out, so a test can state exactly which files a conversion may leave.
class ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* c = std::getenv("QUORVIN_CONVERT");
        // An unset variable is a failure here, not a skip.
        ASSERT_NE(c, nullptr) << "QUORVIN_CONVERT is not set";
        convert_ = c;
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
        font_ = path("tiny.bdf");
        writeFile(font_, kFont);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the converter with `args`, feeding `input` (a file name) to
    // standard input when given.
    Result run(const std::vector<std::string>& args, const std::string& input = "/dev/null") {
        // The program's path is quoted like its arguments. Standard input is /dev/null by default,
        // so a converter that wrongly reads it finds the end at once and does not wait for a
        // terminal.
        std::string cmd = quote(convert_);
        for (const auto& a : args) cmd += " " + quote(a);
        cmd += " <" + quote(input) + " >" + quote(path("stdout")) + " 2>" + quote(path("stderr"));
        Result r;
        int raw = std::system(cmd.c_str());
        // std::system() returns a wait status, not an exit code, and has to be taken apart with
        // these macros before it can be compared.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        // The capture files are overwritten by the next run, so their text is copied into the
        // result now.
        r.out = readFile(path("stdout"));
        r.err = readFile(path("stderr"));
        return r;
    }

    // Lists the directory with ls -A, which shows names that begin with a dot as well, so a hidden
    // temporary file would be noticed. The order is that of ls and can depend on the locale; a
    // test that expects several names sorts them first.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        std::string cmd = "ls -A " + quote(dir_);
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) {
                std::string n = line;
                // fgets() keeps the newline at the end of the line, and it must go before names
                // are compared.
                n.pop_back();
                if (n != "stdout" && n != "stderr") names.push_back(n);
            }
            pclose(p);
        }
        return names;
    }

    TempDir temp_{"convert-test"};
    std::string convert_, dir_, font_;
};

// The source is a view of the string's bytes and not a copy, so the text has to live until the
// load returns. A font that cannot be read gives a null pointer, which the callers assert on.
BdfFontPtr loadText(const std::string& text) {
    BdfMemorySource source(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return bdfLoadFont(source, nullptr, nullptr, nullptr);
}

}  // namespace

TEST_F(ConvertTest, SummaryAndMessages) {
    Result r = run({font_});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole text is compared, so padding and line order count as well. Three properties are
    // expected from a file with one: FAMILY_NAME and the two that the reader adds.
    EXPECT_EQ(r.out,
              "Name:             -Test-Tiny-Medium-R-Normal--4-40-75-75-P-30-ISO10646-1\n"
              "Bits per pixel:   1\n"
              "Spacing:          proportional\n"
              "Bounding box:     width 3, height 4, x offset 0, y offset -1\n"
              "Point size:       4\n"
              "Resolution:       75 x 75 dpi\n"
              "Encoded glyphs:   2\n"
              "Unencoded glyphs: 1\n"
              "Properties:       3\n");
    // The reader's repairs, one line each, prefixed with the input's name.
    EXPECT_NE(r.err.find(font_ + ": FONT_ASCENT property missing.  Added \"FONT_ASCENT 3\".\n"),
              std::string::npos)
        << r.err;
    // Both numbers follow from the font box, 4 high at y offset -1: one row lies below the
    // baseline, and 4 - 1 = 3 lie above it.
    EXPECT_NE(r.err.find(font_ + ": FONT_DESCENT property missing.  Added \"FONT_DESCENT 1\".\n"),
              std::string::npos)
        << r.err;
    // -q silences standard error and must leave the summary as it was.
    Result quiet = run({"-q", font_});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, r.out);
}

TEST_F(ConvertTest, ReaderOptionsReachTheSummary) {
    // The font has one unencoded glyph, so a count of 0 shows that -nu reached the reader.
    Result r = run({"-nu", "-q", font_});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Unencoded glyphs: 0\n"), std::string::npos) << r.out;
}

TEST_F(ConvertTest, WritesBdfHexAndSbit) {
    Result r = run({"-q", font_, path("out.bdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    // With an OUTPUT given, the summary is not printed.
    EXPECT_EQ(r.out, "");
    std::string bdf = readFile(path("out.bdf"));
    BdfFontPtr font = loadText(bdf);
    ASSERT_TRUE(font);
    // The written file contains the properties that the reader had to add, so reading it again
    // calls for no repair.
    EXPECT_EQ(font->messages, "");
    EXPECT_EQ(font->glyphs_used(), 2u);
    EXPECT_EQ(font->unencoded_used(), 1u);
    // B keeps its own box of 3 rows in a proportional font instead of growing to the font's 4.
    EXPECT_EQ(font->glyphs[1].bbx.height, 3);
    EXPECT_NE(bdf.find("COMMENT header comment\n"), std::string::npos);
    EXPECT_NE(bdf.find("FONT_ASCENT 3\n"), std::string::npos);

    ASSERT_EQ(run({"-q", font_, path("out.hex")}).status, 0);
    // Cells of 3 x 4 pixels, each row one byte; B sits on the baseline.
    EXPECT_EQ(readFile(path("out.hex")), "0041:40A0E0A0\n0042:C080C000\n");

    ASSERT_EQ(run({"-q", font_, path("out.met")}).status, 0);
    std::string met = readFile(path("out.met"));
    // rfind() with position 0 can match at the very start alone, so this is a test for a prefix.
    // The program's version follows it and is left open.
    EXPECT_EQ(met.rfind(";\n; SBIT metrics file generated by \"quorvin-convert ", 0), 0u) << met;
    EXPECT_NE(met.find("PPEM 4\n"), std::string::npos);
    // These are the ascent and descent that the reader added, so its repairs reach this writer
    // too.
    EXPECT_NE(met.find("H_ASCENDER 3\nH_DESCENDER 1\n"), std::string::npos);

    // Extensions are matched without regard to case.
    EXPECT_EQ(run({"-q", font_, path("OUT.BDF")}).status, 0);
    EXPECT_EQ(readFile(path("OUT.BDF")), bdf);
}

TEST_F(ConvertTest, WriterOptions) {
    ASSERT_EQ(run({"-q", "-eol", "dos", font_, path("dos.bdf")}).status, 0);
    std::string dos = readFile(path("dos.bdf"));
    // Counts the newlines and those with a carriage return before them; equal counts mean that no
    // bare newline is left. The test of i keeps the first character from looking at index -1.
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < dos.size(); ++i)
        if (dos[i] == '\n') {
            ++lf;
            crlf += i && dos[i - 1] == '\r';
        }
    EXPECT_GT(lf, 20u);
    EXPECT_EQ(lf, crlf);
    // The single letter is accepted as short for mac. Lines then end in a carriage return alone,
    // so no newline may be found.
    ASSERT_EQ(run({"-q", "-eol", "m", font_, path("mac.bdf")}).status, 0);
    EXPECT_EQ(readFile(path("mac.bdf")).find('\n'), std::string::npos);

    ASSERT_EQ(run({"-q", "-nc", font_, path("nc.bdf")}).status, 0);
    EXPECT_EQ(readFile(path("nc.bdf")).find("header comment"), std::string::npos);

    // -np: a character-cell font is written cropped instead of padded.
    std::string cell = kFont;
    // Changes the spacing field of the FONT name from proportional to character cell. If kFont no
    // longer contained the text, find() would give npos and replace() would throw, so the test
    // could not go on with an unchanged font.
    cell.replace(cell.find("-P-30-"), 6, "-C-30-");
    writeFile(path("cell.bdf"), cell);
    ASSERT_EQ(run({"-q", path("cell.bdf"), path("padded.bdf")}).status, 0);
    ASSERT_EQ(run({"-q", "-np", path("cell.bdf"), path("cropped.bdf")}).status, 0);
    std::string padded = readFile(path("padded.bdf"));
    std::string cropped = readFile(path("cropped.bdf"));
    // Padding makes B's box of 2 x 3 at offset 0 0 the full cell of 3 x 4 at 0 -1.
    EXPECT_NE(padded.find("STARTCHAR B\nENCODING 66\nSWIDTH 720 0\nDWIDTH 3 0\nBBX 3 4 0 -1\n"),
              std::string::npos)
        << padded;
    EXPECT_NE(cropped.find("BBX 2 3 0 0\n"), std::string::npos) << cropped;

    // -nm keeps the font box as the file says.
    std::string wide = kFont;
    // 24 is the length of the text replaced; both lines are equally long.
    wide.replace(wide.find("FONTBOUNDINGBOX 3 4 0 -1"), 24, "FONTBOUNDINGBOX 9 4 0 -1");
    writeFile(path("wide.bdf"), wide);
    // No glyph is wider than 3, so the reader normally corrects the 9 to 3, as the next line
    // shows; -nm leaves it.
    EXPECT_NE(run({"-q", "-nm", path("wide.bdf")}).out.find("width 9,"), std::string::npos);
    EXPECT_NE(run({"-q", path("wide.bdf")}).out.find("width 3,"), std::string::npos);
}

TEST_F(ConvertTest, StandardInputOutputAndGzip) {
    ASSERT_EQ(run({"-q", font_, path("file.bdf")}).status, 0);
    // The first "-" stands for standard input and the second for standard output, which must
    // receive the same bytes as a named file.
    Result piped = run({"-q", "-", "-"}, font_);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, readFile(path("file.bdf")));

    // Compressed input is recognised by content, whatever its name says.
    gzFile gz = gzopen(path("compressed.dat").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    // One less than the array's size, so that the string's terminating zero does not become part
    // of the font.
    gzwrite(gz, kFont, sizeof kFont - 1);
    // Must come before the run: closing writes what is still buffered, and the end of the gzip
    // stream.
    gzclose(gz);
    Result r = run({"-q", path("compressed.dat"), path("from-gzip.bdf")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(path("from-gzip.bdf")), readFile(path("file.bdf")));
    // Without -q the reader's messages appear, and they need a name for an input that has none:
    // "standard input".
    Result from_stdin = run({"-"}, path("compressed.dat"));
    EXPECT_EQ(from_stdin.status, 0);
    EXPECT_NE(from_stdin.out.find("Encoded glyphs:   2"), std::string::npos);
    EXPECT_NE(from_stdin.err.find("standard input: FONT_ASCENT property missing."),
              std::string::npos)
        << from_stdin.err;
}

TEST_F(ConvertTest, UsageErrorsExitWithTwo) {
    // In order: no input, an unknown option, an option without its value, a wrong value, too many
    // operands, an unknown extension, no extension, and an unknown long option with a value.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"-x", font_},
        {"-eol"},
        {"-eol", "vms", font_},
        {font_, path("a.bdf"), path("b.bdf")},
        {font_, path("out.unknown")},
        {font_, path("noextension")},
        {"--no-such-option=1", font_},
    };
    for (const auto& args : cases) {
        Result r = run(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find("quorvin-convert: "), std::string::npos) << shown;
        // A usage error is told on standard error alone, so a pipe reading the output receives
        // nothing.
        EXPECT_EQ(r.out, "") << shown;
    }
    // None of the runs may have created an output, not even the one with two output names. With a
    // single name expected, the order of ls does not matter.
    EXPECT_EQ(entries(), (std::vector<std::string>{"tiny.bdf"}));
}

TEST_F(ConvertTest, HelpAndVersion) {
    Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // Looks for the texts one by one, so the help may be reworded around them as long as each
    // option and extension is named.
    for (const char* text : {"Usage: quorvin-convert [OPTIONS] INPUT [OUTPUT]", "-nm", "-nu", "-nc",
                             "-np", "-eol unix|dos|mac", "-q", "--version", ".bdf", ".hex", ".met",
                             "BDF font"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("quorvin-convert ", 0), 0u);
}

TEST_F(ConvertTest, UnreadableInputExitsWithOne) {
    // Status 1 sets a file that cannot be read apart from the usage errors, which end with 2.
    Result missing = run({path("missing.bdf")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find(path("missing.bdf")), std::string::npos) << missing.err;

    // The explicit length of 21 takes in the 20 characters and the literal's terminating zero.
    // None of the known formats fits these bytes.
    writeFile(path("garbage.bin"), std::string("\x01\x02\x03 this is no font\n", 21));
    Result garbage = run({path("garbage.bin"), path("out.bdf")});
    EXPECT_EQ(garbage.status, 1);
    EXPECT_NE(garbage.err.find(path("garbage.bin")), std::string::npos) << garbage.err;
    EXPECT_EQ(garbage.out, "");

    // Linux can open a directory for reading and fail at the first read, so the error has to be
    // noticed there too and still name the path.
    Result directory = run({dir_});
    EXPECT_EQ(directory.status, 1);
    EXPECT_NE(directory.err.find(dir_), std::string::npos) << directory.err;
}

TEST_F(ConvertTest, FailedWriteLeavesOutputUntouched) {
    // Missing directory and a path under a regular file: the message names
    // the output.
    for (const std::string& out : {path("no/such/dir/out.bdf"), font_ + "/out.bdf"}) {
        // The input is good in both cases, so the failure comes from the output side alone.
        Result r = run({"-q", font_, out});
        EXPECT_EQ(r.status, 1) << out;
        EXPECT_NE(r.err.find("cannot write " + out), std::string::npos) << r.err;
    }

    // A conversion the output format refuses (a font box too large for
    // HEX) leaves the existing file as it was and no temporary file behind.
    std::string huge = kFont;
    huge.replace(huge.find("FONTBOUNDINGBOX 3 4 0 -1"), 24, "FONTBOUNDINGBOX 4000 4000 0 -1");
    writeFile(path("huge.bdf"), huge);
    writeFile(path("keep.hex"), "previous contents\n");
    // -nm is essential: without it the reader would correct the box to the 3 x 4 of the glyphs,
    // and the conversion would succeed.
    Result refused = run({"-q", "-nm", path("huge.bdf"), path("keep.hex")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot write " + path("keep.hex")), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(path("keep.hex")), "previous contents\n");

    // An unreadable input does not touch OUTPUT either.
    EXPECT_EQ(run({path("missing.bdf"), path("keep.hex")}).status, 1);
    EXPECT_EQ(readFile(path("keep.hex")), "previous contents\n");

    std::vector<std::string> left = entries();
    // The order given by ls is not relied on. The exact list then rules out leftovers under other
    // names, hidden ones included.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"huge.bdf", "keep.hex", "tiny.bdf"}));
}

TEST_F(ConvertTest, ReadOnlyDirectoryLeavesOutputUntouched) {
    // A read-only directory: root ignores permissions, so only as a user.
    if (geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
    // Created writable at first, so that the old output can be put into it before the permission
    // is taken away.
    mkdir(path("ro").c_str(), 0755);
    writeFile(path("ro/out.bdf"), "old\n");
    // Creating or renaming files in the directory is now forbidden, while out.bdf itself stays
    // writable. A converter that wrote straight into the existing file would succeed, so the
    // expected status 1 also shows that it does not.
    chmod(path("ro").c_str(), 0555);
    Result ro = run({"-q", font_, path("ro/out.bdf")});
    // Given back right after the run, before the checks, so that the temporary directory can be
    // emptied at the end.
    chmod(path("ro").c_str(), 0755);
    EXPECT_EQ(ro.status, 1);
    EXPECT_NE(ro.err.find(path("ro/out.bdf")), std::string::npos);
    EXPECT_EQ(readFile(path("ro/out.bdf")), "old\n");
}

TEST_F(ConvertTest, FullDeviceOnStandardOutput) {
    // Writes to /dev/full fail as on a full disk.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "/dev/full is not available";
    // Built by hand because run() sends standard output to a file of its own.
    std::string cmd = quote(convert_) + " -q " + quote(font_) + " - >/dev/full 2>" +
                      quote(path("stderr"));
    int raw = std::system(cmd.c_str());
    // Output this small can sit in a buffer until the program flushes it, so a converter that
    // checks just its write calls could miss the error and exit with 0.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_NE(readFile(path("stderr")).find("cannot write standard output"), std::string::npos);
}

TEST_F(ConvertTest, SeveralFontsGetSuffixedNames) {
    const std::string cp = "/usr/share/consolefonts/737.cp";
    if (access(cp.c_str(), R_OK) != 0) GTEST_SKIP() << cp << " missing (console-setup-linux)";
    Result r = run({"-q", cp, path("cp.bdf")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The suffix goes between the stem and the extension, so cp.bdf itself is not among the names.
    for (const char* name : {"cp-16.bdf", "cp-14.bdf", "cp-08.bdf"}) {
        BdfFontPtr font = loadText(readFile(path(name)));
        ASSERT_TRUE(font) << name;
        EXPECT_EQ(font->glyphs_used(), 256u) << name;
    }
    Result summary = run({"-q", cp});
    // The summary numbers the fonts and shows the suffix that each would get in a file name.
    EXPECT_NE(summary.out.find("Font 3 of 3: -08\n"), std::string::npos) << summary.out;
    // One stream cannot be split into three named files, so the run is refused before a byte is
    // written.
    Result to_stdout = run({"-q", cp, "-"});
    EXPECT_EQ(to_stdout.status, 1);
    EXPECT_EQ(to_stdout.out, "");
}

TEST_F(ConvertTest, LargeInputsAreStreamedAlike) {
    // Well past the part read to recognise the format, plain and compressed,
    // from a file and from standard input.
    std::string big =
        "STARTFONT 2.1\nFONT -Test-Big-Medium-R-Normal--8-80-75-75-P-50-ISO10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\n"
        "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 4000\n";
    for (int c = 0; c < 4000; ++c) {
        // Name and code both carry the running number, so a lost or repeated piece of the input
        // would upset the glyph count or the comparison.
        big += "STARTCHAR g" + std::to_string(c) + "\nENCODING " + std::to_string(c) +
               "\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n";
        for (int y = 0; y < 8; ++y) {
            char row[4];
            // The mask keeps the value to two hex digits, which with the terminating zero need 3
            // of the 4 bytes. Rows change with glyph and line: glyph 1, row 2 gives 7 + 26 = 33,
            // written 21.
            std::snprintf(row, sizeof row, "%02X", (c * 7 + y * 13) & 0xFF);
            big += std::string(row) + "\n";
        }
        big += "ENDCHAR\n";
    }
    big += "ENDFONT\n";
    // A glyph takes at least 100 bytes of text, so 4000 of them come to more than 400000; the
    // check guards against a later change that makes the input too small for this test.
    ASSERT_GT(big.size(), 300000u);
    writeFile(path("big.bdf"), big);
    gzFile gz = gzopen(path("big.gz").c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    gzwrite(gz, big.data(), static_cast<unsigned>(big.size()));
    gzclose(gz);

    Result file = run({path("big.bdf"), path("from-file.bdf")});
    ASSERT_EQ(file.status, 0) << file.err;
    // Run without -q: ascent and descent are given in this font, so there is nothing to repair or
    // report.
    EXPECT_EQ(file.err, "");
    // The plain file's result is the reference for the compressed and piped runs below.
    const std::string expected = readFile(path("from-file.bdf"));
    BdfFontPtr font = loadText(expected);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs_used(), 4000u);
    // The output is checked in itself first, since the comparisons below would also pass if the
    // runs were wrong in the same way.
    EXPECT_EQ(font->messages, "");

    Result gz_file = run({path("big.gz"), path("from-gz.bdf")});
    EXPECT_EQ(gz_file.status, 0) << gz_file.err;
    EXPECT_EQ(readFile(path("from-gz.bdf")), expected);
    // Combines the two hard cases: compressed data from a pipe-like input that has no name to go
    // by.
    Result piped = run({"-", "-"}, path("big.gz"));
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out, expected);
    // Plain text on standard input is the remaining combination; the glyph count shows that it was
    // read to the end.
    Result summary = run({"-"}, path("big.bdf"));
    EXPECT_NE(summary.out.find("Encoded glyphs:   4000\n"), std::string::npos) << summary.out;
}
