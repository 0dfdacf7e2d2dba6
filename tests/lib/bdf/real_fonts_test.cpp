// Real fonts no one here wrote: a sample of Debian's PCF fonts (made into
// BDF by pcf2bdf) and the gray BDF fixtures.  Each is read, written and
// read again; glyphs, metrics and properties must survive, bdftopcf must
// accept the written file, and FreeType's BDF driver must show the same
// bitmaps for the written file as for the original.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bdf.h"
#include "core/io.h"
#include "freetype_pixels.h"
#include "glyph_art.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

struct Sample {
    std::string path;  // .pcf.gz or .bdf
    std::string label;
};

void PrintTo(const Sample& sample, std::ostream* os) { *os << sample.path; }

// Every 20th font of each directory (in name order), plus a few large and
// unusual ones: 10x20 (ISO 10646, 5,000+ glyphs), 18x18ja (JIS codes),
// cursor (glyphs far outside their cell).
std::vector<Sample> samples() {
    std::vector<Sample> out;
    for (const char* dir : {"misc", "75dpi", "100dpi"}) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(std::string("/usr/share/fonts/X11/") + dir, ec))
            if (e.path().string().ends_with(".pcf.gz")) names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        for (size_t i = 0; i < names.size(); i += 20)
            out.push_back(
                {names[i], std::string(dir) + "_" + fs::path(names[i]).stem().stem().string()});
    }
    for (const char* name : {"10x20", "18x18ja", "cursor"}) {
        std::string p = std::string("/usr/share/fonts/X11/misc/") + name + ".pcf.gz";
        if (fs::exists(p)) out.push_back({p, std::string("misc_") + name + "_extra"});
    }
    for (const char* name : {"dejavusansmono-14-2bpp.bdf", "dejavuserif-12-4bpp.bdf"})
        out.push_back({std::string(QUORVIN_FIXTURES_DIR) + "/bdf/" + name,
                       std::string("fixture_") + fs::path(name).stem().string()});
    for (auto& s : out)
        for (auto& c : s.label)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

const char kSeveralWidths[] = "The glyphs of this ";

// The text without its lines that begin with `prefix`.
std::string withoutLinesStarting(const std::string& text, const std::string& prefix) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(at, prefix.size(), prefix) != 0) out.append(text, at, end - at);
        at = end;
    }
    return out;
}

void expectSameGlyph(const BdfGlyph& a, const BdfGlyph& b, uint16_t bpp, bool exact,
                     const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    EXPECT_EQ(a.encoding, b.encoding) << where;
    EXPECT_EQ(a.swidth, b.swidth) << where;
    EXPECT_EQ(a.dwidth, b.dwidth) << where;
    EXPECT_EQ(artInk(a, bpp), artInk(b, bpp)) << where;
    if (exact) {
        EXPECT_EQ(a.bbx, b.bbx) << where;
        EXPECT_EQ(a.bitmap, b.bitmap) << where;
    }
}

class RealFontRoundTrip : public ::testing::TestWithParam<Sample> {
protected:
    void SetUp() override {
        dir_ = temp_.path();
        ASSERT_FALSE(dir_.empty());
    }
    TempDir temp_{"roundtrip"};
    std::string dir_;
};

}  // namespace

TEST_P(RealFontRoundTrip, SurvivesWriteAndReadAgain) {
    const Sample& sample = GetParam();
    if (!fs::exists(sample.path)) GTEST_SKIP() << sample.path << " is not installed";
    if (!haveProgram("bdftopcf")) GTEST_SKIP() << "bdftopcf missing (xfonts-utils)";

    std::string original = sample.path;
    if (original.ends_with(".pcf.gz")) {
        if (!haveProgram("pcf2bdf")) GTEST_SKIP() << "pcf2bdf missing";
        std::string why;
        original = pcfToBdf(sample.path, dir_, &why);
        ASSERT_FALSE(original.empty()) << why;
    }

    BdfFontPtr font = loadBdfFile(original);
    ASSERT_TRUE(font) << original;
    ASSERT_GT(font->glyphs_used(), 0u);
    // The ink of every glyph as read, before the writer crops or pads it.
    std::vector<std::vector<int64_t>> ink_before;
    for (const auto& g : font->glyphs) ink_before.push_back(artInk(g, font->bpp));

    const std::string written = dir_ + "/written.bdf";
    BdfStatus saved = bdfReplaceFile(written, [&](std::FILE* f) {
        return bdfSaveFont(f, font.get(), nullptr, nullptr, nullptr).ok();
    });
    ASSERT_TRUE(saved.ok()) << saved.error();

    BdfFontPtr again = loadBdfFile(written);
    ASSERT_TRUE(again);
    // Notes that come with every read of such a font are no repairs: glyphs
    // kept with codes past 65535, a monowidth font's glyphs of several widths.
    EXPECT_EQ(again->several_widths, font->several_widths);
    std::string messages = withoutLinesStarting(again->messages, kSeveralWidths);
    messages = withoutLinesStarting(messages, "Encodings above 65535: ");
    EXPECT_EQ(messages, "") << "reading our own output needed repairs";
    EXPECT_EQ(again->name, font->name);
    EXPECT_EQ(again->bbx, font->bbx);
    EXPECT_EQ(again->point_size, font->point_size);
    EXPECT_EQ(again->resolution_x, font->resolution_x);
    EXPECT_EQ(again->resolution_y, font->resolution_y);
    EXPECT_EQ(again->spacing, font->spacing);
    EXPECT_EQ(again->bpp, font->bpp);
    EXPECT_EQ(again->default_code, font->default_code);
    EXPECT_EQ(again->logical_ascent, font->logical_ascent);
    EXPECT_EQ(again->logical_descent, font->logical_descent);
    EXPECT_EQ(again->comments, font->comments);

    ASSERT_EQ(again->props_used(), font->props_used());
    for (size_t i = 0; i < font->props.size(); ++i) {
        const BdfProperty& a = font->props[i];
        const BdfProperty& b = again->props[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.format, a.format) << a.name;
        EXPECT_EQ(b.value.atom, a.value.atom) << a.name;
        EXPECT_EQ(b.value.int32, a.value.int32) << a.name;
        EXPECT_EQ(b.value.card32, a.value.card32) << a.name;
    }

    // Character-cell glyphs are written padded to the font box, other
    // glyphs as cropped in memory by the save.
    const bool padded = font->spacing == BDF_SPACING_CHARCELL;
    ASSERT_EQ(again->glyphs_used(), font->glyphs_used());
    ASSERT_EQ(again->unencoded_used(), font->unencoded_used());
    for (size_t i = 0; i < font->glyphs.size(); ++i) {
        expectSameGlyph(font->glyphs[i], again->glyphs[i], font->bpp, !padded,
                        "glyph " + std::to_string(font->glyphs[i].encoding));
        EXPECT_EQ(artInk(again->glyphs[i], font->bpp), ink_before[i])
            << "glyph " << font->glyphs[i].encoding;
        if (HasFailure()) break;
    }
    for (size_t i = 0; i < font->unencoded.size() && !HasFailure(); ++i) {
        expectSameGlyph(font->unencoded[i], again->unencoded[i], font->bpp, !padded,
                        "unencoded glyph " + std::to_string(i));
        EXPECT_EQ(again->unencoded[i].wide_code, font->unencoded[i].wide_code)
            << "unencoded glyph " << i;
    }

    RunResult bdftopcf = runProgram(
        "bdftopcf -o " + shellQuote(dir_ + "/written.pcf") + " " + shellQuote(written),
        Stderr::Merged);
    EXPECT_EQ(bdftopcf.status, 0) << "bdftopcf rejects " << written << ": " << bdftopcf.out;

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::map<unsigned long, FtGlyph> from_original, from_written;
    std::string error = freetypeGlyphs(lib, original, &from_original);
    EXPECT_EQ(error, "");
    error = freetypeGlyphs(lib, written, &from_written);
    EXPECT_EQ(error, "");
    FT_Done_FreeType(lib);
    EXPECT_GT(from_original.size(), 0u);
    EXPECT_EQ(from_written.size(), from_original.size());

    // Every glyph keeps its advance.  The common width of a monowidth or
    // character-cell font is the advance most of its glyphs share; when
    // they all share one, that is every glyph's advance.
    long common_advance = -1;
    if (font->spacing != BDF_SPACING_PROPORTIONAL) {
        std::map<long, size_t> advances;
        for (const auto& entry : from_original) ++advances[entry.second.advance];
        size_t most = 0;
        for (const auto& [advance, count] : advances)
            if (count > most) {
                most = count;
                common_advance = advance;
            }
        EXPECT_EQ(font->monowidth, common_advance)
            << "the common width of this " << (padded ? "character-cell" : "monowidth")
            << " font differs from the advance its glyphs share";
    }
    for (const auto& [code, glyph] : from_original) {
        auto it = from_written.find(code);
        ASSERT_NE(it, from_written.end()) << "character " << code << " lost";
        EXPECT_EQ(it->second.advance, glyph.advance) << "character " << code;
        if (!font->several_widths && common_advance >= 0) {
            EXPECT_EQ(glyph.advance, common_advance) << "character " << code;
        }
        EXPECT_EQ(it->second.ink, glyph.ink) << "character " << code;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, RealFontRoundTrip, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             return info.param.label;
                         });

namespace {

// The font saved by the library to DIR/written.bdf; empty on failure.
std::string saveToFile(BdfFont* font, const std::string& dir) {
    const std::string written = dir + "/written.bdf";
    if (!bdfReplaceFile(written, [&](std::FILE* f) {
            return bdfSaveFont(f, font, nullptr, nullptr, nullptr).ok();
        }))
        return "";
    return written;
}

// Every advance FreeType shows for the original file comes back from the
// file our writer made of it.
void expectSameAdvances(const std::string& original, const std::string& written) {
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::map<unsigned long, FtGlyph> before, after;
    EXPECT_EQ(freetypeGlyphs(lib, original, &before), "");
    EXPECT_EQ(freetypeGlyphs(lib, written, &after), "");
    FT_Done_FreeType(lib);
    ASSERT_GT(before.size(), 0u);
    ASSERT_EQ(after.size(), before.size());
    size_t changed = 0;
    for (const auto& [code, glyph] : before) {
        auto it = after.find(code);
        ASSERT_NE(it, after.end()) << "character " << code << " lost";
        if (it->second.advance != glyph.advance && changed++ < 5)
            ADD_FAILURE() << "character " << code << ": advance " << glyph.advance << " became "
                          << it->second.advance;
    }
    EXPECT_EQ(changed, 0u) << "advances changed by the save";
}

std::string readText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

std::string hexText(BdfFont* font) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    EXPECT_TRUE(bdfExportHex(f, font, nullptr, nullptr, nullptr).ok());
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

}  // namespace

// GNU Unifont is a character-cell font of narrow (8) and wide (16) glyphs;
// saved, every glyph keeps its advance, and its HEX text is still Debian's
// unifont.hex, from the saved font in memory and from the file read again.
TEST(SeveralWidths, UnifontKeepsItsAdvancesAndItsHexText) {
    const std::string hex = "/usr/share/unifont/unifont.hex";
    if (!fs::exists(hex)) GTEST_SKIP() << hex << " missing (package unifont)";
    if (!haveProgram("hex2bdf")) GTEST_SKIP() << "hex2bdf missing (package unifont-bin)";
    TempDir temp("unifont");
    ASSERT_FALSE(temp.path().empty());
    const std::string original = temp.path() + "/unifont.bdf";
    ASSERT_EQ(runProgram("hex2bdf >" + shellQuote(original), Stderr::Inherited, hex).status, 0);

    BdfFontPtr font = loadBdfFile(original);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->spacing, BDF_SPACING_CHARCELL);
    EXPECT_TRUE(font->several_widths);
    size_t notes = 0;
    for (const auto& line : messageLines(*font)) notes += line.starts_with(kSeveralWidths);
    EXPECT_EQ(notes, 1u) << "the note comes once: " << font->messages;
    const std::string written = saveToFile(font.get(), temp.path());
    ASSERT_FALSE(written.empty());
    expectSameAdvances(original, written);

    const std::string debian = readText(hex);
    EXPECT_TRUE(hexText(font.get()) == debian) << "HEX of the saved font differs";
    BdfFontPtr again = loadBdfFile(written);
    ASSERT_TRUE(again);
    EXPECT_TRUE(hexText(again.get()) == debian) << "HEX of the written file differs";
}

// Adobe Courier 8 at 75 dpi: a monowidth font with 52 glyphs of advance 6
// among 819 of advance 5.
TEST(SeveralWidths, CourierKeepsItsAdvances) {
    TempDir temp("courier");
    ASSERT_FALSE(temp.path().empty());
    std::string why;
    const std::string original = pcfToBdf("/usr/share/fonts/X11/75dpi/courR08.pcf.gz", temp.path(),
                                          &why);
    if (original.empty()) GTEST_SKIP() << why;
    BdfFontPtr font = loadBdfFile(original);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_TRUE(font->several_widths);
    EXPECT_EQ(font->monowidth, 5);
    const std::string written = saveToFile(font.get(), temp.path());
    ASSERT_FALSE(written.empty());
    expectSameAdvances(original, written);
}
