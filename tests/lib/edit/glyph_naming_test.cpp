// Glyph naming: Unicode data files, Adobe glyph lists and code names, with
// the line rules of the name files, the progress reports, the Adobe index
// following the file it was built from, and Debian's UnicodeData.txt.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "bdf.h"
#include "edit_fonts.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "test_files.h"

using namespace edit_test;

namespace {

// Each glyph starts out named "old", so a test can tell one that was left alone from one that was
// renamed. The tests list the codes in ascending order.
BdfFontPtr fontWithCodes(std::initializer_list<long> codes) {
    auto font = makeFont();
    for (long c : codes) font->glyphs.push_back(makeGlyph(c, {"#"}, 0, 0, 1, "old"));
    return font;
}

// A temporary name file, removed at the end of the test.
class NameFile {
public:
    explicit NameFile(const std::string& text) {
        EXPECT_FALSE(dir_.path().empty());
        write(text);
    }
    void write(const std::string& text) { writeFile(path_, text); }
    // The caller owns the stream and has to close it. Binary mode leaves the line ends as they
    // were written, which the line rule tests depend on.
    std::FILE* open() const { return std::fopen(path_.c_str(), "rb"); }
    const std::string& path() const { return path_; }

private:
    // `dir_` has to stay declared before `path_`: members are initialised in order of declaration,
    // and the path is taken from the directory.
    TempDir dir_{"gname"};
    std::string path_ = dir_.file("names.txt");
};

// Lets one test body run over both kinds of name file. No progress callback is passed, and the
// error is handed back unchecked for callers that expect one.
BdfResult<bool> nameWith(std::FILE* f, BdfFont* font, bool adobe) {
    return adobe ? bdfNameGlyphsFromAdobeFile(f, font, nullptr, nullptr)
                 : bdfNameGlyphsFromUnicodeFile(f, font, nullptr, nullptr);
}

// Whether a name changed; a failed test when the naming failed.
bool nameFrom(const NameFile& file, BdfFont* font, bool adobe) {
    std::FILE* f = file.open();
    BdfResult<bool> r = nameWith(f, font, adobe);
    std::fclose(f);
    EXPECT_TRUE(r) << r.error();
    // The value is read only after success, so a failed naming returns false besides failing the
    // test.
    return r && r.value();
}

// One progress call as plain numbers. The defaulted comparison lets whole sequences of reports be
// compared in one EXPECT_EQ.
struct Report {
    int reason, current, maximum;
    bool operator==(const Report&) const = default;
};
// Progress callback that appends to the vector passed as `data`, so the test has to pass a pointer
// to a std::vector<Report> and keep it alive during the call.
void record(BdfCallbackRecord* r, void* data) {
    static_cast<std::vector<Report>*>(data)->push_back({r->reason, r->current, r->maximum});
}

}  // namespace

TEST(AdobeNames, PartCase) {
    NameFile list("0041;A\n");
    auto font = fontWithCodes({10, 65, 0xE001});
    EXPECT_TRUE(nameFrom(list, font.get(), true));
    // Three kinds of name come out of one list: a control code gets "char" and its decimal code, a
    // listed code gets its name, and an unlisted one gets "uni" and four hex digits.
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"char10", "A", "uniE001"}));
    EXPECT_EQ(font->modified, 0);                    // the caller marks the font
    // The result says whether a name changed, not whether names were found, so a second run over
    // the same list returns false.
    EXPECT_FALSE(nameFrom(list, font.get(), true));  // already named so
}

TEST(AdobeNames, ControlCodesPrivateUseAndOrder) {
    // Any order; private-use lines never enter the index; the first of two
    // lines for one code wins.
    NameFile list(
        "# Adobe glyph list, code;name\n"
        "00E9;eacute;extra field\n"
        "0020;space\n"
        "E000;private\n"
        "0020;spacealt\n"
        "\n"
        "FFFD;replacement\n"
        "0080;notchar\n");
    auto font =
        fontWithCodes({0x1F, 0x20, 0x7F, 0x80, 0x9F, 0xA0, 0xE9, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF});
    // An unencoded glyph has a code field too, here 0, which would become "char0" if the naming
    // did not leave these glyphs alone.
    font->unencoded.push_back(makeGlyph(0, {"#"}, 0, 0, 1, "keep"));
    EXPECT_TRUE(nameFrom(list, font.get(), true));
    // The control range wins over the list: 0x80 is listed as "notchar" and still becomes char128.
    // 0xA0 lies just past that range and is not listed, so it becomes uni00A0. The two codes at
    // the very end, 0xFFFE and 0xFFFF, are named in decimal like control codes.
    EXPECT_EQ(
        names(font->glyphs),
        (std::vector<std::string>{"char31", "space", "char127", "char128", "char159", "uni00A0",
                                  "eacute", "uniE000", "replacement", "char65534", "char65535"}));
    EXPECT_EQ(font->unencoded[0].name, "keep");
}

TEST(AdobeNames, IndexFollowsTheFile) {
    NameFile first("0041;Afirst\n");
    NameFile second("0041;Asecond\n0042;B\n");
    auto font = fontWithCodes({0x41, 0x42});
    nameFrom(first, font.get(), true);
    // 0x42 is missing from the first file and gets the fallback name. The second file lists it, so
    // "B" below shows that the whole index was replaced and not just one entry.
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"Afirst", "uni0042"}));
    nameFrom(second, font.get(), true);  // another file: a new index
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"Asecond", "B"}));
    // The new text is longer than the old, so the change shows in the file's size even if both
    // writes get the same time stamp.
    second.write("0041;Arewritten\n0042;B\n");  // the same file, changed
    nameFrom(second, font.get(), true);
    EXPECT_EQ(font->glyphs[0].name, "Arewritten");

    // A stream that cannot seek (a pipe) is read as it comes.
    std::FILE* pipe = popen("printf '0041;Apiped\\n'", "r");
    ASSERT_NE(pipe, nullptr);
    BdfResult<bool> piped = bdfNameGlyphsFromAdobeFile(pipe, font.get(), nullptr, nullptr);
    EXPECT_TRUE(piped && piped.value()) << piped.error();
    pclose(pipe);
    EXPECT_EQ(font->glyphs[0].name, "Apiped");

    // Going back to the first file after the cleanup has to build its index again from nothing.
    bdfCleanupGlyphNameTables();
    nameFrom(first, font.get(), true);
    EXPECT_EQ(font->glyphs[0].name, "Afirst");
}

TEST(AdobeNames, LibraryCleanupReleasesTheIndex) {
    // A rewrite that keeps the file's size and time looks like the same
    // file: only the released index reads it again.
    NameFile list("0041;Aone\n");
    auto font = fontWithCodes({0x41});
    nameFrom(list, font.get(), true);
    EXPECT_EQ(font->glyphs[0].name, "Aone");
    const auto time = std::filesystem::last_write_time(list.path());
    // "Atwo" is as long as "Aone", so the size stays the same, and the next line puts the old time
    // back. Both steps are needed for the index to take the file as unchanged.
    list.write("0041;Atwo\n");
    std::filesystem::last_write_time(list.path(), time);
    // The old index still answers "Aone", which the glyph is already called, so nothing changes
    // and the result is false.
    EXPECT_EQ(nameFrom(list, font.get(), true), 0);
    EXPECT_EQ(font->glyphs[0].name, "Aone");

    bdfCleanupLibrary();
    EXPECT_EQ(nameFrom(list, font.get(), true), 1);
    EXPECT_EQ(font->glyphs[0].name, "Atwo");
}

TEST(UnicodeNames, PartCaseAndSequentialLookup) {
    // The file skips 0x41 on purpose. Unlike the Adobe naming, which falls back to a uni name, the
    // Unicode naming leaves a glyph without an entry as it is.
    NameFile ucd(
        "0040;COMMERCIAL AT;Po;0;ON;;;;;N;;;;;\n0042;LATIN CAPITAL LETTER B;Lu;0;L;;;;;N;;;;0062;\n");
    auto font = fontWithCodes({0x41, 0x42});
    EXPECT_TRUE(nameFrom(ucd, font.get(), false));
    EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"old", "LATIN CAPITAL LETTER B"}));
    EXPECT_FALSE(nameFrom(ucd, font.get(), false));
    // A glyph past the end of the file keeps its name; so does one the file
    // skips over.
    auto more = fontWithCodes({0x3F, 0x40, 0x43});
    nameFrom(ucd, more.get(), false);
    EXPECT_EQ(names(more->glyphs), (std::vector<std::string>{"old", "COMMERCIAL AT", "old"}));
}

TEST(NameFiles, LineRules) {
    // Both strings are longer than the limits they test: 200 letters against 127 for a name, and
    // 305 characters against 255 for a line.
    std::string long_name(200, 'N');
    std::string long_line = "0044;" + std::string(300, 'L');
    struct Case {
        const char* what;
        std::string text;
        long code;
        std::string name;
    } cases[] = {
        {"CR line ends", "0041;ONE\r0042;TWO\r", 0x42, "TWO"},
        {"CR LF line ends", "0041;ONE\r\n0042;TWO\r\n", 0x42, "TWO"},
        {"no final line end", "0041;ONE\n0042;TWO", 0x42, "TWO"},
        {"comments and blank lines", "# 0042;NOT\n\n\n0042;TWO\n", 0x42, "TWO"},
        {"name cut at 127", "0042;" + long_name + "\n", 0x42, std::string(127, 'N')},
        // The line is cut at 255 characters, the rest skipped: the next line
        // still counts.
        {"long line", long_line + "\n0045;AFTER\n", 0x45, "AFTER"},
        {"long line name", long_line + "\n", 0x44, std::string(127, 'L')},
        {"no semicolon gives no name", "0042\n0042;LATER\n", 0x42, "LATER"},
        {"empty name", "0042;\n", 0x42, ""},
        {"lower-case hex", "00e9;LATIN SMALL LETTER E WITH ACUTE\n", 0xE9,
         "LATIN SMALL LETTER E WITH ACUTE"},
    };
    for (const auto& c : cases) {
        // Both readers have to follow the same line rules. A fresh file and font are made for each
        // run, so no name is left over from the run before.
        for (bool adobe : {false, true}) {
            NameFile file(c.text);
            auto font = fontWithCodes({c.code});
            nameFrom(file, font.get(), adobe);
            EXPECT_EQ(font->glyphs[0].name, c.name) << c.what << (adobe ? " (adobe)" : " (ucd)");
        }
    }
}

TEST(CodeNames, Forms) {
    // Hex digits are upper case and padded to four. The 'x' case with 0x10041 gives 0x0041, so
    // only the low 16 bits of the code go into that name.
    struct Case {
        int form;
        long code;
        const char* name;
    } cases[] = {
        {'\\', 0x263A, "\\u263A"}, {'u', 0x263A, "uni263A"}, {'x', 0x263A, "0x263A"},
        {'+', 0x263A, "U+263A"},   {'x', 0x10041, "0x0041"}, {'u', 0x41, "uni0041"},
        {'u', 0xFFFF, "uniFFFF"},
    };
    for (const auto& c : cases) {
        auto font = makeFont();
        font->glyphs.push_back(makeGlyph(c.code, {"#"}));
        EXPECT_TRUE(bdfNameGlyphsByCode(c.form, font.get(), nullptr, nullptr).value());
        EXPECT_EQ(font->glyphs[0].name, c.name);
        // Naming again in the same form changes nothing, so the call succeeds with the value
        // false.
        EXPECT_FALSE(bdfNameGlyphsByCode(c.form, font.get(), nullptr, nullptr).value())
            << "second run";
    }
    auto font = fontWithCodes({1});
    // An unknown form is an error, not a false result, and the glyph keeps its name.
    EXPECT_EQ(bdfNameGlyphsByCode('?', font.get(), nullptr, nullptr).error(),
              "no glyph name form '?'");
    EXPECT_EQ(font->glyphs[0].name, "old");
    EXPECT_EQ(bdfNameGlyphsByCode('u', nullptr, nullptr, nullptr).error(), "no font");
}

TEST(Naming, AFileThatCannotBeReadRenamesNothingAndSaysWhy) {
    TempDir dir("gname");
    for (bool adobe : {false, true}) {
        // A directory opens for reading; reading it fails.
        std::FILE* f = std::fopen(dir.path().c_str(), "rb");
        if (!f) GTEST_SKIP() << "a directory cannot be opened as a file here";
        // 0x0A is there because an Adobe naming needs no list entry to name a control code. If
        // glyphs were renamed before the read error was noticed, this one would show it.
        auto font = fontWithCodes({0x0A, 0x41});
        std::vector<Report> reports;
        BdfResult<bool> r = adobe ? bdfNameGlyphsFromAdobeFile(f, font.get(), record, &reports)
                                  : bdfNameGlyphsFromUnicodeFile(f, font.get(), record, &reports);
        std::fclose(f);
        EXPECT_EQ(r.error(), std::string("the name file cannot be read: ") + std::strerror(EISDIR))
            << adobe;
        // Not even the control code an Adobe naming gives "char10" is renamed.
        EXPECT_EQ(names(font->glyphs), (std::vector<std::string>{"old", "old"})) << adobe;
        // A last report with current equal to maximum would tell the user that the work was done.
        // Earlier reports are allowed, or none at all.
        EXPECT_TRUE(reports.empty() || reports.back().current != reports.back().maximum)
            << adobe << ": no final report";
        EXPECT_EQ(nameWith(nullptr, font.get(), adobe).error(), "no name file");
    }
    // The failed read left no Adobe index behind: a good file is read.
    NameFile list("0041;Agood\n");
    auto font = fontWithCodes({0x41});
    EXPECT_TRUE(nameFrom(list, font.get(), true));
    EXPECT_EQ(font->glyphs[0].name, "Agood");
}

TEST(Naming, ProgressReports) {
    std::vector<Report> reports;
    NameFile ucd("0041;A\n0043;C\n");
    // 0x42 has no entry in the file, so index 1 is missing from the reports expected below. The
    // maximum is the number of glyphs in the font, not the number of names.
    auto font = fontWithCodes({0x41, 0x42, 0x43});
    std::FILE* f = ucd.open();
    EXPECT_TRUE(bdfNameGlyphsFromUnicodeFile(f, font.get(), record, &reports).ok());
    std::fclose(f);
    // Start, after each glyph that got a name (indexes 0 and 2), the end.
    EXPECT_EQ(reports, (std::vector<Report>{{BDF_GLYPH_NAME_START, 0, 3},
                                            {BDF_GLYPH_NAMING, 0, 3},
                                            {BDF_GLYPH_NAMING, 2, 3},
                                            {BDF_GLYPH_NAMING, 3, 3}}));
    reports.clear();
    EXPECT_TRUE(bdfNameGlyphsByCode('u', font.get(), record, &reports).ok());
    // Naming by code gives all three glyphs a new name, so there are three reports between the
    // start and the end.
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports.back(), (Report{BDF_GLYPH_NAMING, 3, 3}));
}

// ---------------------------------------------------------------------------
// Debian's Unicode Character Database

namespace {

const char* kUnicodeData = "/usr/share/unicode/UnicodeData.txt";

// Reads code and name with a simple parser of its own, so the tests below do not check the library
// against itself. Names are kept at full length.
std::map<long, std::string> readUnicodeData() {
    std::map<long, std::string> names;
    std::ifstream in(kUnicodeData);
    std::string line;
    while (std::getline(in, line)) {
        auto semi = line.find(';');
        if (semi == std::string::npos) continue;
        long code = std::stol(line.substr(0, semi), nullptr, 16);
        auto end = line.find(';', semi + 1);
        // The name lies between the first two semicolons. In "0041;LATIN CAPITAL LETTER A;Lu" they
        // are at 4 and 27, which gives 27 - 4 - 1 = 22 characters.
        names.emplace(code, line.substr(semi + 1, end - semi - 1));
    }
    return names;
}

}  // namespace

TEST(UnicodeNames, DebianUnicodeData) {
    if (!std::filesystem::exists(kUnicodeData))
        GTEST_SKIP() << kUnicodeData << " missing (package unicode-data)";
    auto expected = readUnicodeData();
    // A file that was cut short or badly parsed would give few entries and make the comparisons
    // below pass too easily.
    ASSERT_GT(expected.size(), 30000u);
    // Listed codes, codes inside ranges that the file gives only by their
    // first and last entries, unassigned codes and the last code.
    auto font = fontWithCodes({0x0, 0x20, 0x41, 0x7F, 0xE9, 0x263A, 0x3400, 0x3401, 0x4E00, 0x4E01,
                               0x9FFF, 0xAC00, 0xD7A3, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF});
    for (int c = 0x2000; c < 0x2100; ++c) {
        // Each code is inserted at its sorted place, so the glyphs stay in ascending order. The
        // block lands between 0xE9 and 0x263A, which leaves the indexes of the first glyphs as
        // they were.
        auto it = std::lower_bound(font->glyphs.begin(), font->glyphs.end(), c,
                                   [](const BdfGlyph& g, long v) { return g.encoding < v; });
        font->glyphs.insert(it, makeGlyph(c, {"#"}, 0, 0, 1, "old"));
    }
    std::FILE* f = std::fopen(kUnicodeData, "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(bdfNameGlyphsFromUnicodeFile(f, font.get(), nullptr, nullptr).value());
    std::fclose(f);
    int named = 0;
    for (const auto& g : font->glyphs) {
        auto it = expected.find(g.encoding);
        // A code inside a range, such as 0x3401, has no line of its own and is missing from the
        // map too, so "old" is expected. The cut at 127 mirrors the limit of the naming.
        std::string want = it == expected.end() ? "old" : it->second.substr(0, 127);
        EXPECT_EQ(g.name, want) << std::hex << g.encoding;
        named += it != expected.end();
    }
    // The font has 273 glyphs, 17 listed and 256 inserted. The count makes sure that most of them
    // were really compared with a name from the file and not with "old".
    EXPECT_GT(named, 200);
    // The Unicode naming takes the name field as it stands, even a label shared by many control
    // codes.
    EXPECT_EQ(font->glyphs[0].name, "<control>");
    EXPECT_EQ(font->glyphs[2].name, "LATIN CAPITAL LETTER A");
}

TEST(UnicodeNames, RealFontAgainstUnicodeData) {
    if (!std::filesystem::exists(kUnicodeData))
        GTEST_SKIP() << kUnicodeData << " missing (package unicode-data)";
    const char* pcf = "/usr/share/fonts/X11/misc/9x15.pcf.gz";
    if (!std::filesystem::exists(pcf)) GTEST_SKIP() << pcf << " missing (xfonts-base)";
    TempDir dir("gname");
    // `why` is declared first in the same statement, so it already exists when its address is
    // passed to the conversion.
    std::string why, bdf = pcfToBdf(pcf, dir.path(), &why);
    if (bdf.empty()) GTEST_SKIP() << why;
    BdfFontPtr font = loadBdfFile(bdf);
    ASSERT_TRUE(font);
    ASSERT_GT(font->glyphs.size(), 500u);
    auto expected = readUnicodeData();
    // The names from the font itself have to be saved before the naming, since codes without an
    // entry are expected to keep them.
    std::map<long, std::string> before;
    for (const auto& g : font->glyphs) before[g.encoding] = g.name;

    std::FILE* f = std::fopen(kUnicodeData, "rb");
    EXPECT_TRUE(bdfNameGlyphsFromUnicodeFile(f, font.get(), nullptr, nullptr).value());
    std::fclose(f);
    for (const auto& g : font->glyphs) {
        auto it = expected.find(g.encoding);
        EXPECT_EQ(g.name, it == expected.end() ? before[g.encoding] : it->second) << g.encoding;
    }

    // The same font through an Adobe list written from the same data (in
    // reverse order, which the index does not mind).
    std::ostringstream adobe;
    // Codes above 0xFFFF are left out, and so are entries whose name starts with '<', which are
    // labels rather than character names.
    for (auto it = expected.rbegin(); it != expected.rend(); ++it)
        if (it->first <= 0xFFFF && it->second[0] != '<') {
            char code[16];
            std::snprintf(code, sizeof code, "%04lX", it->first);
            adobe << code << ";" << it->second << "\n";
        }
    NameFile list(adobe.str());
    nameFrom(list, font.get(), true);
    for (const auto& g : font->glyphs) {
        long c = g.encoding;
        auto it = expected.find(c);
        std::string want;
        char buffer[32];
        // Works out the expected name by the Adobe rules in their order of precedence: control
        // codes and the two last codes first, then listed names outside the private use range
        // 0xE000 to 0xF8FF, then the uni form for what is left.
        if (c < 32 || (c >= 127 && c <= 159) || c == 0xFFFE || c == 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "char%ld", c);
            want = buffer;
        } else if (it != expected.end() && it->second[0] != '<' && !(c >= 0xE000 && c <= 0xF8FF)) {
            want = it->second;
        } else {
            std::snprintf(buffer, sizeof buffer, "uni%04lX", c);
            want = buffer;
        }
        EXPECT_EQ(g.name, want) << c;
    }
}
