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
#include "bdfio.h"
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
            out.push_back({names[i], std::string(dir) + "_" + fs::path(names[i]).stem().stem().string()});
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
    std::string error;
    ASSERT_TRUE(bdfReplaceFile(
        written,
        [&](std::FILE* f) { return bdfSaveFont(f, font.get(), nullptr, nullptr, nullptr) == 1; },
        &error))
        << error;

    BdfFontPtr again = loadBdfFile(written);
    ASSERT_TRUE(again);
    // The one note a sound font can give: glyphs kept with codes past 65535.
    std::string messages = again->messages;
    if (messages.starts_with("Encodings above 65535: ")) messages.erase(0, messages.find('\n') + 1);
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
        "bdftopcf -o " + shellQuote(dir_ + "/written.pcf") + " " + shellQuote(written), Stderr::Merged);
    EXPECT_EQ(bdftopcf.status, 0) << "bdftopcf rejects " << written << ": " << bdftopcf.out;

    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    std::map<unsigned long, FtGlyph> from_original, from_written;
    error = freetypeGlyphs(lib, original, &from_original);
    EXPECT_EQ(error, "");
    error = freetypeGlyphs(lib, written, &from_written);
    EXPECT_EQ(error, "");
    FT_Done_FreeType(lib);
    EXPECT_GT(from_original.size(), 0u);
    EXPECT_EQ(from_written.size(), from_original.size());

    // A monowidth or character-cell font is written with one advance for
    // every glyph: the one its glyphs share (the most frequent advance;
    // glyphs that differ from it are brought into line).  A proportional
    // font keeps every advance.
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
        EXPECT_EQ(it->second.advance, common_advance >= 0 ? common_advance : glyph.advance)
            << "character " << code;
        EXPECT_EQ(it->second.ink, glyph.ink) << "character " << code;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, RealFontRoundTrip, ::testing::ValuesIn(samples()),
                         [](const ::testing::TestParamInfo<Sample>& info) { return info.param.label; });
