// PCF reader and writer: every PCF of Debian's X font packages read our
// way against pcf2bdf and FreeType's PCF driver (whole, not partial),
// written back and read again, bdftopcf's other layouts and its font of
// 65,536 glyphs, the writer's output table by table against bdftopcf's,
// gray fonts and metrics beyond PCF's refused, and cut and damaged files
// read as partial fonts that the converter refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "bdf.h"
#include "core/io.h"
#include "formats/font_file.h"
#include "formats/pcf.h"
#include "freetype_pixels.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

const char* const kFontDirs[] = {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi",
                                 "/usr/share/fonts/X11/100dpi"};

// Every compressed PCF of the X font directories, sorted.
std::vector<std::string> debianPcfFonts() {
    std::vector<std::string> fonts;
    for (const char* dir : kFontDirs) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            const std::string path = entry.path().string();
            if (path.ends_with(".pcf.gz")) fonts.push_back(path);
        }
    }
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

BdfFontPtr readPcf(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
    BdfResult<BdfFontPtr> font = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    if (!font && why) *why = font.error();
    return font.take();
}

// The first difference between two glyphs, empty when they are the same.
std::string glyphDifference(const BdfGlyph& a, const BdfGlyph& b) {
    const std::string at = "glyph " + std::to_string(a.encoding) + " (" + a.name + "): ";
    if (a.encoding != b.encoding) return at + "encoding " + std::to_string(b.encoding);
    if (a.name != b.name) return at + "name " + b.name;
    if (a.dwidth != b.dwidth) return at + "dwidth";
    if (a.swidth != b.swidth)
        return at + "swidth " + std::to_string(a.swidth) + " / " + std::to_string(b.swidth);
    if (!(a.bbx == b.bbx)) return at + "box";
    if (a.bitmap != b.bitmap) return at + "bitmap";
    return std::string();
}

std::string glyphsDifference(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b) {
    if (a.size() != b.size())
        return "glyph counts " + std::to_string(a.size()) + " / " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        std::string d = glyphDifference(a[i], b[i]);
        if (!d.empty()) return d;
    }
    return std::string();
}

// The properties as name -> value text, COMMENT left out.
std::map<std::string, std::string> propertyMap(const BdfFont& font) {
    std::map<std::string, std::string> out;
    for (const BdfProperty& p : font.props) {
        if (p.name == "COMMENT") continue;
        switch (p.format) {
            case BDF_PROPERTY_INTEGER:
                out[p.name] = std::to_string(p.value.int32);
                break;
            case BDF_PROPERTY_CARDINAL:
                out[p.name] = std::to_string(p.value.card32);
                break;
            default:
                out[p.name] = "\"" + p.value.atom + "\"";
        }
    }
    return out;
}

// The glyph part of the BDF text the writer makes of a font.
std::string glyphText(BdfFont& font) {
    const std::string text = writeBdfText(font);
    return text.substr(text.find("\nCHARS "));
}

struct FreetypeLibrary {
    FT_Library lib = nullptr;
    FreetypeLibrary() { FT_Init_FreeType(&lib); }
    ~FreetypeLibrary() { FT_Done_FreeType(lib); }
};

// What FreeType shows of a font file, or the failure.
std::map<unsigned long, FtGlyph> freetypeView(FT_Library lib, const std::string& path,
                                              std::string* error) {
    std::map<unsigned long, FtGlyph> glyphs;
    *error = freetypeGlyphs(lib, path, &glyphs);
    return glyphs;
}

// ---------------------------------------------------------------------------
// Debian's fonts

// Each font read our way holds the glyphs and properties pcf2bdf gives
// (pcf2bdf drops glyphs no code names; they are kept here as unencoded
// glyphs, so the encoded ones are compared), FreeType's PCF driver sees
// in the original what its BDF driver sees in ours, and what the writer
// makes of it reads back to the same glyphs and shows FreeType the same.
TEST(PcfRealFonts, ReadLikePcf2bdfAndFreetypeAndRoundTrip) {
    const std::vector<std::string> fonts = debianPcfFonts();
    if (fonts.empty()) GTEST_SKIP() << "no PCF fonts (xfonts-base, xfonts-75dpi, xfonts-100dpi)";
    const bool with_pcf2bdf = haveProgram("pcf2bdf");
    TempDir dir("pcf-real");
    ASSERT_FALSE(dir.path().empty());
    FreetypeLibrary ft;
    ASSERT_NE(ft.lib, nullptr);
    const auto started = std::chrono::steady_clock::now();
    size_t compared = 0, unencoded_kept = 0;
    for (const std::string& path : fonts) {
        SCOPED_TRACE(path);
        const std::vector<uint8_t> bytes = readInflated(path);
        std::string why;
        BdfFontPtr ours = readPcf(bytes, &why);
        ASSERT_TRUE(ours) << why;
        EXPECT_FALSE(ours->partial) << ours->messages;
        unencoded_kept += ours->unencoded.size();

        if (with_pcf2bdf) {
            const std::string bdf = pcfToBdf(path, dir.path(), &why);
            ASSERT_FALSE(bdf.empty()) << why;
            // As pcf2bdf wrote it: the BDF reader's corrections would
            // recompute the scalable widths.
            BdfOptions as_written = bdfDefaultOptions();
            as_written.correct_metrics = 0;
            BdfFontPtr reference = loadBdfFile(bdf, &as_written);
            ASSERT_TRUE(reference);
            fs::remove(bdf);
            EXPECT_EQ(ours->name, reference->name);
            EXPECT_EQ(ours->point_size, reference->point_size);
            EXPECT_EQ(ours->resolution_x, reference->resolution_x);
            EXPECT_EQ(ours->resolution_y, reference->resolution_y);
            EXPECT_EQ(ours->spacing, reference->spacing);
            EXPECT_TRUE(ours->bbx == reference->bbx);
            // Atoms hold their quotes doubled, as BDF writes them
            // (cursor.pcf's COPYRIGHT has some).
            EXPECT_EQ(propertyMap(*ours), propertyMap(*reference));
            const std::string d = glyphsDifference(ours->glyphs, reference->glyphs);
            ASSERT_TRUE(d.empty()) << d;
        }

        std::string ft_error;
        const auto original = freetypeView(ft.lib, path, &ft_error);
        ASSERT_TRUE(ft_error.empty()) << ft_error;
        const std::string as_bdf = dir.file("ours.bdf");
        ASSERT_TRUE(writeFile(as_bdf, writeBdfText(*ours)));
        EXPECT_EQ(freetypeView(ft.lib, as_bdf, &ft_error), original) << ft_error;

        BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(ours.get(), nullptr);
        ASSERT_TRUE(written) << written.error();
        const std::string as_pcf = dir.file("ours.pcf");
        ASSERT_TRUE(writeBytes(as_pcf, written.value()));
        EXPECT_EQ(freetypeView(ft.lib, as_pcf, &ft_error), original) << ft_error;

        BdfFontPtr again = readPcf(written.value(), &why);
        ASSERT_TRUE(again) << why;
        EXPECT_FALSE(again->partial) << again->messages;
        EXPECT_EQ(glyphText(*again), glyphText(*ours));
        EXPECT_EQ(propertyMap(*again), propertyMap(*ours));
        EXPECT_EQ(again->name, ours->name);
        ++compared;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%zu PCF fonts compared in %.1f s (pcf2bdf %s); %zu glyphs without a code kept\n",
                compared, seconds, with_pcf2bdf ? "on every font" : "missing", unencoded_kept);
}

// bdftopcf made from the BDF our reader gives writes every table as our
// writer does, byte for byte; only the accelerator sizes (bdftopcf states
// more than it writes) may differ.
TEST(PcfRealFonts, WriterMatchesBdftopcfTableByTable) {
    if (!haveProgram("bdftopcf")) GTEST_SKIP() << "bdftopcf is not installed";
    const std::vector<std::string> fonts = {
        "/usr/share/fonts/X11/misc/6x13.pcf.gz",     "/usr/share/fonts/X11/misc/k14.pcf.gz",
        "/usr/share/fonts/X11/75dpi/timR08.pcf.gz",  "/usr/share/fonts/X11/100dpi/helvBO14.pcf.gz",
        "/usr/share/fonts/X11/75dpi/courO24.pcf.gz", "/usr/share/fonts/X11/misc/9x15B.pcf.gz",
    };
    TempDir dir("pcf-tables");
    ASSERT_FALSE(dir.path().empty());
    size_t tested = 0;
    for (const std::string& path : fonts) {
        if (!fs::exists(path)) continue;
        SCOPED_TRACE(path);
        BdfFontPtr font = readPcf(readInflated(path));
        ASSERT_TRUE(font);
        ASSERT_TRUE(writeFile(dir.file("f.bdf"), writeBdfText(*font)));
        RunResult run = runProgram("bdftopcf -o " + shellQuote(dir.file("ref.pcf")) + " " +
                                   shellQuote(dir.file("f.bdf")));
        ASSERT_EQ(run.status, 0) << run.out;
        BdfResult<std::vector<uint8_t>> ours = bdfMakePcfFont(font.get(), nullptr);
        ASSERT_TRUE(ours);
        const std::vector<uint8_t> theirs = readBytes(dir.file("ref.pcf"));
        auto tables = [](const std::vector<uint8_t>& file) {
            std::map<uint32_t, std::vector<uint8_t>> out;
            BdfByteReader r(file);
            r.skip(4);
            const uint32_t count = r.u32le();
            for (uint32_t i = 0; i < count && r.ok(); ++i) {
                const uint32_t type = r.u32le();
                r.u32le();
                const uint32_t size = r.u32le(), offset = r.u32le();
                const size_t end = std::min<size_t>(file.size(), size_t(offset) + size);
                out[type].assign(file.begin() + offset, file.begin() + end);
            }
            return out;
        };
        auto a = tables(ours.value()), b = tables(theirs);
        ASSERT_EQ(a.size(), b.size());
        for (auto& [type, bytes] : a) {
            SCOPED_TRACE("table type " + std::to_string(type));
            ASSERT_TRUE(b.count(type));
            std::vector<uint8_t>& other = b[type];
            if (type == 2 || type == 256) other.resize(std::min(other.size(), bytes.size()));
            EXPECT_TRUE(bytes == other);
        }
        ++tested;
    }
    if (!tested) GTEST_SKIP() << "the fonts are missing";
}

// Every byte order, bit order, row padding and scan unit bdftopcf writes
// reads to the glyphs of its default layout (a two-byte encoded font: the
// glyphs of 5x7 up to U+01FF).  Scan units wider than the row padding are
// left out: bdftopcf swaps those within rows, while the X server (and
// pcf2bdf, and this reader) swap the whole bitmap area unit by unit.
TEST(PcfLayouts, EveryLayoutReadsTheSame) {
    const std::string source = "/usr/share/fonts/X11/misc/5x7.pcf.gz";
    if (!haveProgram("bdftopcf") || !fs::exists(source))
        GTEST_SKIP() << "bdftopcf or 5x7.pcf.gz is missing";
    TempDir dir("pcf-layouts");
    BdfFontPtr font = readPcf(readInflated(source));
    ASSERT_TRUE(font);
    font->glyphs.erase(std::remove_if(font->glyphs.begin(), font->glyphs.end(),
                                      [](const BdfGlyph& g) { return g.encoding > 0x1FF; }),
                       font->glyphs.end());
    ASSERT_GT(font->glyphs.back().encoding, 255);
    ASSERT_TRUE(writeFile(dir.file("f.bdf"), writeBdfText(*font)));
    const std::string expected = glyphText(*font);
    for (const char* bytes : {"-m", "-l"})
        for (const char* bits : {"-M", "-L"})
            for (const char* pad : {"-p1", "-p2", "-p4"})
                for (const char* unit : {"-u1", "-u2", "-u4"}) {
                    if (unit[2] > pad[2]) continue;
                    const std::string layout = std::string(bytes) + " " + bits + " " + pad + " " +
                                               unit;
                    SCOPED_TRACE(layout);
                    RunResult run = runProgram("bdftopcf " + layout + " -o " +
                                               shellQuote(dir.file("l.pcf")) + " " +
                                               shellQuote(dir.file("f.bdf")));
                    ASSERT_EQ(run.status, 0) << run.out;
                    BdfFontPtr read = readPcf(readBytes(dir.file("l.pcf")));
                    ASSERT_TRUE(read);
                    EXPECT_EQ(glyphText(*read), expected);
                }
}

// ---------------------------------------------------------------------------
// The writer's refusals and what it keeps

TEST(PcfWrite, GrayFontsAreRefused) {
    for (const std::string& path : grayFixtures()) {
        BdfFontPtr font = loadBdfFile(path);
        ASSERT_TRUE(font) << path;
        BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
        ASSERT_FALSE(written);
        EXPECT_NE(written.error().find("1-bit glyphs only"), std::string::npos) << written.error();
    }
}

constexpr const char* kSmallFont =
    "STARTFONT 2.1\nFONT -Test-Small-Medium-R-Normal--8-80-75-75-P-50-ISO10646-1\n"
    "SIZE 8 75 75\nFONTBOUNDINGBOX 6 8 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
    "DEFAULT_CHAR 65\nCOPYRIGHT \"free\"\nENDPROPERTIES\nCHARS 3\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 4 3 0 0\nBITMAP\n60\n90\nF0\nENDCHAR\n"
    "STARTCHAR ghost\nENCODING -1\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 2 2 1 1\nBITMAP\nC0\n40\nENDCHAR\n"
    "STARTCHAR wide\nENCODING 8364\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 5 2 0 -1\nBITMAP\nF8\n88\n"
    "ENDCHAR\nENDFONT\n";

// Unencoded glyphs survive in the glyph tables, two-byte codes in the
// encoding table, the logical metrics and default in the accelerators
// and encodings.
TEST(PcfWrite, SmallFontRoundTrip) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written) << written.error();
    BdfFontPtr again = readPcf(written.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(glyphText(*again), glyphText(*font));
    EXPECT_EQ(propertyMap(*again), propertyMap(*font));
    EXPECT_EQ(again->default_code, 65);
    EXPECT_EQ(again->logical_ascent, 7);
    EXPECT_EQ(again->logical_descent, 1);
    ASSERT_EQ(again->unencoded.size(), 1u);
    EXPECT_EQ(again->unencoded[0].name, "ghost");
    EXPECT_EQ(again->glyphs.back().encoding, 8364);
    BdfOptions no_unencoded = bdfDefaultOptions();
    no_unencoded.keep_unencoded = 0;
    BdfResult<BdfFontPtr> without = bdfLoadPcfFont(written.value(), &no_unencoded, nullptr,
                                                   nullptr);
    ASSERT_TRUE(without);
    EXPECT_TRUE(without.value()->unencoded.empty());
}

// An unencoded glyph with an alternate code is written at that code, as
// bdftopcf writes it, unless another glyph holds the code.
TEST(PcfWrite, AlternateCodesBecomeCodesWhereTheyAreFree) {
    std::string text = kSmallFont;
    text.replace(text.find("ENCODING -1\n"), 12, "ENCODING -1 66\n");
    text.replace(text.find("CHARS 3"), 7, "CHARS 4");
    text.replace(text.find("ENDFONT"), 7,
                 "STARTCHAR twin\nENCODING -1 65\nSWIDTH 500 0\nDWIDTH 4 0\nBBX 1 1 0 0\n"
                 "BITMAP\n80\nENDCHAR\nENDFONT");
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    ASSERT_EQ(font->unencoded.size(), 2u);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written) << written.error();
    BdfFontPtr again = readPcf(written.value());
    ASSERT_TRUE(again);
    std::vector<std::pair<long, std::string>> codes;
    for (const BdfGlyph& g : again->glyphs) codes.push_back({g.encoding, g.name});
    EXPECT_EQ(
        codes,
        (std::vector<std::pair<long, std::string>>{{65, "A"}, {66, "ghost"}, {8364, "wide"}}));
    ASSERT_EQ(again->unencoded.size(), 1u);
    EXPECT_EQ(again->unencoded[0].name, "twin") << "65 is A's: the twin stays without a code";
}

// An atom holds a quote inside it doubled, as BDF writes it; the PCF file
// holds the text itself, as bdftopcf writes it, and reads back the same.
TEST(PcfWrite, QuotesInsideAtomsAreWrittenAsTheTextItself) {
    std::string text = kSmallFont;
    text.replace(text.find("\"free\""), 6, "\"a \"\"b\"\" c\"");
    BdfFontPtr font = loadBdfText(text);
    ASSERT_TRUE(font);
    ASSERT_EQ(bdfGetFontProperty(font.get(), "COPYRIGHT")->value.atom, "a \"\"b\"\" c");
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written) << written.error();
    TempDir dir("pcf-quotes");
    const std::string path = dir.file("quotes.pcf");
    ASSERT_TRUE(writeBytes(path, written.value()));
    FreetypeLibrary ft;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(ft.lib, path.c_str(), 0, &face), 0);
    BDF_PropertyRec property;
    ASSERT_EQ(FT_Get_BDF_Property(face, "COPYRIGHT", &property), 0);
    ASSERT_EQ(property.type, BDF_PROPERTY_TYPE_ATOM);
    EXPECT_STREQ(property.u.atom, "a \"b\" c");
    FT_Done_Face(face);
    BdfFontPtr again = readPcf(written.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(bdfGetFontProperty(again.get(), "COPYRIGHT")->value.atom, "a \"\"b\"\" c");
}

// Logical metrics and resolutions at the ends of their ranges are written
// without overflowing (found by fuzzing).
TEST(PcfWrite, ExtremeLogicalMetrics) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    bdfAddFontPropertyInteger(font.get(), "FONT_DESCENT", INT32_MIN);
    bdfAddFontPropertyInteger(font.get(), "FONT_ASCENT", INT32_MIN);
    bdfAddFontPropertyCardinal(font.get(), "RESOLUTION_Y", 0xFFFFFFFFu);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written) << written.error();
    EXPECT_TRUE(readPcf(written.value()));
}

// Numbers at the ends of their ranges: 32-bit logical metrics, 16-bit
// boxes and advances.  What PCF holds (16-bit bearings, ascent, descent
// and advance, 32-bit logical metrics) is written and reads back exactly;
// the rest is refused with the reason, never written wrapped.
TEST(PcfWrite, ExtremeNumbersAreWrittenExactlyOrRefused) {
    struct Case {
        const char* what;
        std::function<void(BdfFont&, BdfGlyph&)> change;
        bool written;
    };
    auto box = [](int width, int height, int x, int y) {
        return [=](BdfFont&, BdfGlyph& g) {
            g.bbx.width = uint16_t(width);
            g.bbx.height = uint16_t(height);
            g.bbx.x_offset = int16_t(x);
            g.bbx.y_offset = int16_t(y);
            bdfUpdateBBXDerived(&g.bbx);
            // Every pixel set, so that cropping to the ink keeps the box.
            const uint32_t row_bytes = bdfRowBytes(g.bbx.width, 1);
            g.bitmap.assign(size_t(row_bytes) * g.bbx.height, 0xFF);
            if (width % 8)
                for (size_t end = row_bytes; end <= g.bitmap.size(); end += row_bytes)
                    g.bitmap[end - 1] = uint8_t(0xFF << (8 - width % 8));
        };
    };
    auto property = [](const char* name, int32_t value) {
        return [=](BdfFont& f, BdfGlyph&) { bdfAddFontPropertyInteger(&f, name, value); };
    };
    auto advance = [](int dwidth) {
        return [=](BdfFont&, BdfGlyph& g) { g.dwidth = uint16_t(dwidth); };
    };
    const Case cases[] = {
        {"FONT_ASCENT INT32_MAX", property("FONT_ASCENT", INT32_MAX), true},
        {"FONT_ASCENT INT32_MIN", property("FONT_ASCENT", INT32_MIN), true},
        {"FONT_DESCENT INT32_MAX", property("FONT_DESCENT", INT32_MAX), true},
        {"FONT_DESCENT INT32_MIN", property("FONT_DESCENT", INT32_MIN), true},
        {"X_HEIGHT INT32_MIN", property("X_HEIGHT", INT32_MIN), true},
        {"widest box from the far left", box(65535, 1, -32768, 0), true},
        {"right bearing 32768", box(32767, 1, 1, 0), false},
        {"tallest ascent", box(1, 32767, 0, 0), true},
        {"ascent 32768", box(1, 32768, 0, 0), false},
        {"deepest descent", box(1, 32767, 0, -32767), true},
        {"descent 32768", box(1, 1, 0, -32768), false},
        {"ascent and descent both far", box(1, 65534, 0, -32767), true},
        {"advance 32767", advance(32767), true},
        {"advance 32768", advance(32768), false},
        {"advance 65535", advance(65535), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BdfFontPtr font = loadBdfText(kSmallFont);
        ASSERT_TRUE(font);
        BdfGlyph& glyph = font->glyphs.front();
        c.change(*font, glyph);
        const BdfGlyph expected = glyph;
        const int32_t ascent = font->logical_ascent, descent = font->logical_descent;
        BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
        if (!c.written) {
            ASSERT_FALSE(written);
            EXPECT_NE(written.error().find("beyond what PCF holds"), std::string::npos)
                << written.error();
            continue;
        }
        ASSERT_TRUE(written) << written.error();
        BdfFontPtr again = readPcf(written.value());
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->partial) << again->messages;
        EXPECT_EQ(again->logical_ascent, ascent);
        EXPECT_EQ(again->logical_descent, descent);
        const BdfGlyph* read = bdfFindGlyph(again.get(), expected.encoding, false);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->bbx == expected.bbx);
        EXPECT_EQ(read->dwidth, expected.dwidth);
        EXPECT_EQ(read->bitmap, expected.bitmap);
    }
}

// More than 32767 glyphs with compressed metrics (Unifont's case): the
// count is unsigned; FreeType's PCF driver sees every glyph too.
TEST(PcfWrite, ManyGlyphsWithCompressedMetrics) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    const BdfGlyph model = font->glyphs.front();
    font->glyphs.clear();
    font->unencoded.clear();
    for (int32_t code = 0; code < 40000; ++code) {
        font->glyphs.push_back(model);
        font->glyphs.back().encoding = code;
    }
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written) << written.error();
    // The metrics (third table) are compressed, as bdftopcf writes them.
    BdfByteReader directory(written.value());
    directory.seek(8 + 2 * 16);
    EXPECT_EQ(directory.u32le(), 4u);
    EXPECT_EQ(directory.u32le(), 0x10Eu);
    BdfFontPtr again = readPcf(written.value());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->glyphs.size(), 40000u);
    TempDir dir("pcf-many");
    ASSERT_TRUE(writeBytes(dir.file("many.pcf"), written.value()));
    std::map<unsigned long, FtGlyph> seen;
    ASSERT_EQ(freetypeGlyphs(dir.file("many.pcf"), &seen), "");
    EXPECT_EQ(seen.size(), 40000u);
}

// A character-cell font whose huge cell would be repeated for every glyph
// is refused before its bitmaps are made.
TEST(PcfWrite, CellsBeyondTheLimitAreRefused) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    font->spacing = BDF_SPACING_CHARCELL;
    font->bbx.width = 2000;
    font->bbx.height = 250;
    const BdfGlyph model = font->glyphs.front();
    font->glyphs.clear();
    for (int32_t code = 0; code < 5000; ++code) {
        font->glyphs.push_back(model);
        font->glyphs.back().encoding = code;
    }
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("more than 256 MB"), std::string::npos) << written.error();
    // Unpadded, the same glyphs are small.
    BdfOptions no_padding = bdfDefaultOptions();
    no_padding.pad_cells = 0;
    EXPECT_TRUE(bdfMakePcfFont(font.get(), &no_padding));
}

// The editor's and command line's reading: PCF by content, plain or
// compressed, else BDF.
TEST(PcfFontFile, ContentDecides) {
    TempDir dir("pcf-file");
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    BdfResult<std::vector<uint8_t>> pcf = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(pcf);
    ASSERT_TRUE(writeBytes(dir.file("font.bdf"), pcf.value()));  // the name says nothing
    ASSERT_TRUE(writeFile(dir.file("font.pcf"), kSmallFont));
    ASSERT_EQ(runProgram("gzip -c " + shellQuote(dir.file("font.bdf")) + " > " +
                         shellQuote(dir.file("font.gz")))
                  .status,
              0);
    struct Case {
        const char* name;
        BdfFontFileFormat format;
    };
    for (Case c : {Case{"font.bdf", BDF_FONT_FILE_PCF}, Case{"font.pcf", BDF_FONT_FILE_BDF},
                   Case{"font.gz", BDF_FONT_FILE_PCF}}) {
        SCOPED_TRACE(c.name);
        std::FILE* file = std::fopen(dir.file(c.name).c_str(), "rb");
        ASSERT_TRUE(file);
        BdfFontFileFormat format = c.format == BDF_FONT_FILE_BDF ? BDF_FONT_FILE_PCF
                                                                 : BDF_FONT_FILE_BDF;
        BdfResult<BdfFontPtr> read = bdfLoadFontFile(file, nullptr, nullptr, nullptr, &format);
        std::fclose(file);
        ASSERT_TRUE(read) << read.error();
        EXPECT_EQ(glyphText(*read.value()), glyphText(*font));
        EXPECT_EQ(format, c.format);
    }
}

// ---------------------------------------------------------------------------
// Damaged files

// Cut at every length and with bytes flipped, a real font either fails
// with a reason or reads to a font whose glyphs have whole bitmaps.
TEST(PcfHostile, CutAndFlippedFiles) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written);
    const std::vector<uint8_t>& whole = written.value();
    auto check = [](const std::vector<uint8_t>& bytes) {
        BdfResult<BdfFontPtr> read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
        if (!read) {
            EXPECT_FALSE(read.error().empty());
            return;
        }
        for (const auto* area : {&read.value()->glyphs, &read.value()->unencoded})
            for (const BdfGlyph& g : *area)
                EXPECT_EQ(g.bitmap.size(), size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
    };
    for (size_t n = 0; n < whole.size(); ++n)
        check(std::vector<uint8_t>(whole.begin(), whole.begin() + n));
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = whole;
        for (int k = 0; k < 4; ++k) bytes[4 + random() % (bytes.size() - 4)] = uint8_t(random());
        check(bytes);
    }
}

TEST(PcfHostile, TablesOutsideTheFile) {
    BdfFontPtr font = loadBdfText(kSmallFont);
    ASSERT_TRUE(font);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    ASSERT_TRUE(written);
    // The directory's metrics entry (third) pointed past the end.
    std::vector<uint8_t> bytes = written.value();
    const size_t offset_field = 8 + 2 * 16 + 12;
    bytes[offset_field + 3] = 0x7F;
    BdfResult<BdfFontPtr> read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(),
              "the PCF file has no usable metrics: the file ends before them (at " +
                  std::to_string(bytes.size()) + " bytes, they start at " +
                  std::to_string(0x7F000000u | (bytes[offset_field + 2] << 16) |
                                 (bytes[offset_field + 1] << 8) | bytes[offset_field]) +
                  ")");
    // A table count larger than the file.
    bytes = written.value();
    bytes[7] = 0x40;
    read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("directory"), std::string::npos);
    EXPECT_FALSE(
        bdfLoadPcfFont(std::vector<uint8_t>{'S', 'T', 'A', 'R'}, nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Cut short and contradicting tables

// A table as the directory states it.
struct DirectoryEntry {
    uint32_t format = 0, size = 0, offset = 0;
};

std::map<uint32_t, DirectoryEntry> directoryOf(const std::vector<uint8_t>& file) {
    std::map<uint32_t, DirectoryEntry> out;
    BdfByteReader r(file);
    r.skip(4);
    const uint32_t count = r.u32le();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const uint32_t type = r.u32le();
        DirectoryEntry e;
        e.format = r.u32le();
        e.size = r.u32le();
        e.offset = r.u32le();
        if (r.ok()) out.emplace(type, e);
    }
    return out;
}

// The position of the directory field (0 type, 1 format, 2 size, 3 offset)
// of the table of `type`.
size_t directoryField(const std::vector<uint8_t>& file, uint32_t type, int field) {
    BdfByteReader r(file);
    r.skip(4);
    const uint32_t count = r.u32le();
    for (uint32_t i = 0; i < count; ++i) {
        if (r.u32le() == type) return 8 + size_t(i) * 16 + size_t(field) * 4;
        r.skip(12);
    }
    return 0;
}

void put32le(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}

// A number inside a table, in the table's byte order.
struct TableField {
    std::vector<uint8_t>* file;
    size_t at;
    bool big_endian;
    int bytes;

    uint32_t get() const {
        uint32_t v = 0;
        for (int k = 0; k < bytes; ++k) {
            const uint8_t b = (*file)[at + (big_endian ? k : bytes - 1 - k)];
            v = v << 8 | b;
        }
        return v;
    }
    void set(uint32_t v) const {
        for (int k = 0; k < bytes; ++k)
            (*file)[at + (big_endian ? bytes - 1 - k : k)] = uint8_t(v >> (8 * k));
    }
};

// A field `at` bytes into the table of `type` (after nothing: the format
// word is at 0).
TableField fieldOf(std::vector<uint8_t>& file, const DirectoryEntry& e, size_t at, int bytes) {
    const uint32_t format = uint32_t(file[e.offset]) | uint32_t(file[e.offset + 1]) << 8 |
                            uint32_t(file[e.offset + 2]) << 16 | uint32_t(file[e.offset + 3]) << 24;
    return TableField{&file, e.offset + at, (format & 4) != 0, bytes};
}

// A damage done to a whole PCF file, and what reading it must say.
struct Damage {
    std::string what;
    // Changes the file; false when the file has nothing to change there.
    std::function<bool(std::vector<uint8_t>&)> apply;
    // In the messages, or in the failure; null: the messages say a table
    // is cut short or missing.
    const char* message;
    bool fails;  // no font at all
};

std::vector<Damage> mutations() {
    auto table = [](std::vector<uint8_t>& b, uint32_t type, DirectoryEntry* e) {
        const auto d = directoryOf(b);
        if (!d.count(type)) return false;
        *e = d.at(type);
        return size_t(e->offset) + 8 <= b.size();
    };
    // The count word after a table's format, one less.
    auto count_less = [table](uint32_t type) {
        return [table, type](std::vector<uint8_t>& b) {
            DirectoryEntry e;
            if (!table(b, type, &e)) return false;
            const bool compressed = (e.format & 0xFFFFFF00u) == 0x100 && (type == 4 || type == 16);
            TableField f = fieldOf(b, e, 4, compressed ? 2 : 4);
            if (f.get() == 0) return false;
            f.set(f.get() - 1);
            return true;
        };
    };
    // The bitmaps' stated data size and one glyph's offset.
    auto bitmap_field = [table](bool size_field) {
        return [table, size_field](std::vector<uint8_t>& b) {
            DirectoryEntry e;
            if (!table(b, 8, &e)) return false;
            const uint32_t count = fieldOf(b, e, 4, 4).get();
            const uint32_t pad = b[e.offset] & 3;
            if (size_field) {
                TableField size = fieldOf(b, e, 8 + 4 * size_t(count) + 4 * pad, 4);
                size.set(size.get() / 2);
            } else {
                fieldOf(b, e, 8 + 4 * size_t(count / 2), 4).set(0x7FFFFFF0u);
            }
            return true;
        };
    };
    auto directory = [](uint32_t type, int field, std::function<uint32_t(size_t)> value) {
        return [type, field, value](std::vector<uint8_t>& b) {
            const size_t at = directoryField(b, type, field);
            if (!at) return false;
            put32le(b, at, value(b.size()));
            return true;
        };
    };
    auto past_end = [](size_t size) { return uint32_t(size + 64); };
    return {
        {"metrics count", count_less(4), "The metrics name", false},
        {"bitmaps count", count_less(8), "The metrics name", false},
        {"ink metrics count", count_less(16), "The ink metrics cover", false},
        {"scalable widths count", count_less(64), "The scalable widths cover", false},
        {"glyph names count", count_less(128), "The glyph names cover", false},
        {"bitmap data size", bitmap_field(true), "their bitmaps lie outside the data", false},
        {"bitmap offset", bitmap_field(false), "their bitmaps lie outside the data", false},
        {"encoded glyph index",
         [table](std::vector<uint8_t>& b) {
             DirectoryEntry e;
             if (!table(b, 32, &e)) return false;
             for (size_t at = 14; at + 2 <= e.size && e.offset + at + 2 <= b.size(); at += 2) {
                 TableField f = fieldOf(b, e, at, 2);
                 if (f.get() == 0xFFFF) continue;
                 f.set(0xFFFE);
                 return true;
             }
             return false;
         },
         "codes name glyphs the font does not have", false},
        {"encodings format",
         [table](std::vector<uint8_t>& b) {
             DirectoryEntry e;
             if (!table(b, 32, &e)) return false;
             b[e.offset + 1] |= 0x02;
             return true;
         },
         "The encodings table has an unknown format", false},
        {"property string pool size",
         [table](std::vector<uint8_t>& b) {
             DirectoryEntry e;
             if (!table(b, 1, &e)) return false;
             const uint32_t count = fieldOf(b, e, 4, 4).get();
             const size_t entries = 9 * size_t(count);
             fieldOf(b, e, 8 + (entries + 3) / 4 * 4, 4).set(0x00FFFFFFu);
             return true;
         },
         "The property strings are cut short", false},
        {"metrics size in the directory", directory(4, 2, [](size_t) { return 8u; }),
         "The metrics table is cut short", false},
        {"encodings past the end", directory(32, 3, past_end),
         "The encodings table lies past the end of the file", false},
        {"glyph names past the end", directory(128, 3, past_end),
         "The glyph names table lies past the end of the file", false},
        {"metrics past the end", directory(4, 3, past_end),
         "no usable metrics: the file ends before them", true},
        {"bitmaps past the end", directory(8, 3, past_end),
         "no usable bitmaps: the file ends before them", true},
    };
}

// The file cut at the start, inside and at the end of every table, and at
// even steps; each cut is a failure only where the metrics or bitmaps
// cannot be read at all.
std::vector<Damage> truncations(const std::vector<uint8_t>& whole) {
    std::vector<size_t> lengths;
    for (const auto& [type, e] : directoryOf(whole))
        for (size_t at : {size_t(e.offset), size_t(e.offset) + 4, size_t(e.offset) + e.size / 2,
                          size_t(e.offset) + e.size - 1})
            if (at < whole.size()) lengths.push_back(at);
    for (size_t k = 1; k < 16; ++k) lengths.push_back(whole.size() * k / 16);
    lengths.push_back(whole.size() - 1);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    const auto d = directoryOf(whole);
    const size_t directory_end = 8 + 16 * d.size();
    // Where the metrics' and bitmaps' counts end: a cut before fails.
    const DirectoryEntry metrics = d.at(4), bitmaps = d.at(8);
    const size_t metrics_count_end = metrics.offset +
                                     ((metrics.format & 0xFFFFFF00u) == 0x100 ? 6 : 8);
    std::vector<Damage> out;
    for (size_t length : lengths) {
        const bool fails = length < directory_end || length < metrics_count_end ||
                           length < size_t(bitmaps.offset) + 8;
        out.push_back({"cut at " + std::to_string(length) + " of " + std::to_string(whole.size()),
                       [length](std::vector<uint8_t>& b) {
                           b.resize(length);
                           return true;
                       },
                       fails ? "the PCF" : nullptr, fails});
    }
    return out;
}

// Real files cut short and with counts, offsets and sizes changed: each
// reads as a partial font whose messages say what is missing (or fails
// where no font is left), and the converter refuses it (exit 1, no output)
// unless --partial asks for the part that was read.
TEST(PcfDamaged, CutAndContradictingFilesArePartialAndRefused) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sources;
    for (const char* path :
         {"/usr/share/fonts/X11/misc/6x13.pcf.gz", "/usr/share/fonts/X11/75dpi/timR08.pcf.gz",
          "/usr/share/fonts/X11/misc/k14.pcf.gz"})
        if (fs::exists(path)) sources.emplace_back(path, readInflated(path));
    TempDir dir("pcf-damaged");
    ASSERT_FALSE(dir.path().empty());
    {
        // The small font as the writer lays it out, and little-endian with
        // the least significant bit first by bdftopcf.
        BdfFontPtr small = loadBdfText(kSmallFont);
        ASSERT_TRUE(small);
        BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(small.get(), nullptr);
        ASSERT_TRUE(written);
        sources.emplace_back("small font (ours)", written.value());
        ASSERT_TRUE(writeFile(dir.file("small.bdf"), kSmallFont));
        if (haveProgram("bdftopcf") &&
            runProgram("bdftopcf -l -L -o " + shellQuote(dir.file("small.pcf")) + " " +
                       shellQuote(dir.file("small.bdf")))
                    .status == 0)
            sources.emplace_back("small font (bdftopcf -l -L)", readBytes(dir.file("small.pcf")));
    }
    const bool with_converter = !converterPath().empty();
    size_t partial = 0, failed = 0, converted = 0;
    for (const auto& [name, whole] : sources) {
        SCOPED_TRACE(name);
        BdfFontPtr complete = readPcf(whole);
        ASSERT_TRUE(complete);
        ASSERT_FALSE(complete->partial) << complete->messages;
        const size_t all_glyphs = complete->glyphs.size() + complete->unencoded.size();
        std::vector<Damage> cases = mutations();
        const std::vector<Damage> cuts = truncations(whole);
        cases.insert(cases.end(), cuts.begin(), cuts.end());
        for (size_t i = 0; i < cases.size(); ++i) {
            const Damage& c = cases[i];
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> bytes = whole;
            if (!c.apply(bytes)) continue;
            BdfResult<BdfFontPtr> read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
            if (c.fails) {
                ASSERT_FALSE(read) << read.value()->messages;
                EXPECT_NE(read.error().find(c.message), std::string::npos) << read.error();
                ++failed;
            } else {
                ASSERT_TRUE(read) << read.error();
                const BdfFont& font = *read.value();
                EXPECT_TRUE(font.partial) << font.messages;
                EXPECT_FALSE(font.messages.empty());
                if (c.message)
                    EXPECT_NE(font.messages.find(c.message), std::string::npos) << font.messages;
                else
                    EXPECT_TRUE(font.messages.find("cut short") != std::string::npos ||
                                font.messages.find("past the end") != std::string::npos)
                        << font.messages;
                EXPECT_LE(font.glyphs.size() + font.unencoded.size(), all_glyphs);
                for (const auto* area : {&font.glyphs, &font.unencoded})
                    for (const BdfGlyph& g : *area)
                        ASSERT_EQ(g.bitmap.size(),
                                  size_t(bdfRowBytes(g.bbx.width, 1)) * g.bbx.height);
                ++partial;
            }
            // The converter on every mutation and every third cut.
            if (!with_converter || (c.what.starts_with("cut") && i % 3)) continue;
            ASSERT_TRUE(writeBytes(dir.file("damaged.pcf"), bytes));
            fs::remove(dir.file("out.bdf"));
            RunResult run = convert(shellQuote(dir.file("damaged.pcf")) + " " +
                                    shellQuote(dir.file("out.bdf")));
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_FALSE(fs::exists(dir.file("out.bdf")));
            if (!c.fails) {
                EXPECT_NE(run.out.find("--partial keeps the part that was read"), std::string::npos)
                    << run.out;
                RunResult kept = convert("--partial " + shellQuote(dir.file("damaged.pcf")) + " " +
                                         shellQuote(dir.file("out.bdf")));
                EXPECT_EQ(kept.status, 0) << kept.out;
                EXPECT_TRUE(fs::exists(dir.file("out.bdf")));
            }
            ++converted;
        }
    }
    std::printf("%zu damaged files partial, %zu refused, %zu through the converter\n", partial,
                failed, converted);
}

// bdftopcf writes the 16-bit compressed count of a font of 65,536 glyphs
// as 0 (it wraps) while the metrics table and the bitmaps hold all of
// them: every glyph is read, whole.  Code 0xFFFF names no glyph in PCF
// (the entry is the "no glyph" mark), so the last glyph is kept unencoded.
TEST(PcfWrapped, BdftopcfFontOf65536Glyphs) {
    if (!haveProgram("bdftopcf")) GTEST_SKIP() << "bdftopcf is not installed";
    TempDir dir("pcf-65536");
    ASSERT_FALSE(dir.path().empty());
    std::string text =
        "STARTFONT 2.1\nFONT -test-big-medium-r-normal--8-80-75-75-c-40-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 4 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\n"
        "FONT_DESCENT 1\nENDPROPERTIES\nCHARS 65536\n";
    text.reserve(65536 * 110);
    char line[64];
    for (uint32_t code = 0; code < 65536; ++code) {
        std::snprintf(line, sizeof line, "STARTCHAR g%04X\nENCODING %u\n", code, code);
        text += line;
        text += "SWIDTH 500 0\nDWIDTH 4 0\nBBX 4 8 0 -1\nBITMAP\n";
        for (int row = 0; row < 8; ++row) {
            std::snprintf(line, sizeof line, "%02X\n", ((code >> (row * 2)) & 3) << 6 | 0x10);
            text += line;
        }
        text += "ENDCHAR\n";
    }
    text += "ENDFONT\n";
    ASSERT_TRUE(writeFile(dir.file("big.bdf"), text));
    RunResult run = runProgram("bdftopcf -o " + shellQuote(dir.file("big.pcf")) + " " +
                               shellQuote(dir.file("big.bdf")));
    ASSERT_EQ(run.status, 0) << run.out;
    const std::vector<uint8_t> bytes = readBytes(dir.file("big.pcf"));
    const auto d = directoryOf(bytes);
    ASSERT_TRUE(d.count(4));
    std::vector<uint8_t> copy = bytes;
    if ((d.at(4).format & 0xFFFFFF00u) == 0x100) {
        EXPECT_EQ(fieldOf(copy, d.at(4), 4, 2).get(), 0u) << "bdftopcf no longer wraps the count";
    }

    BdfResult<BdfFontPtr> read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    ASSERT_TRUE(read) << read.error();
    const BdfFont& font = *read.value();
    EXPECT_FALSE(font.partial) << font.messages;
    ASSERT_EQ(font.glyphs.size(), 65535u);
    ASSERT_EQ(font.unencoded.size(), 1u);
    EXPECT_EQ(font.unencoded[0].name, "gFFFF");
    // As written: the BDF reader's corrections would recompute the
    // scalable widths.
    BdfOptions as_written = bdfDefaultOptions();
    as_written.correct_metrics = 0;
    BdfFontPtr source = loadBdfText(text, &as_written);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->glyphs.size(), 65536u);
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const std::string d = glyphDifference(font.glyphs[i], source->glyphs[i]);
        ASSERT_TRUE(d.empty()) << d;
    }
    EXPECT_EQ(font.unencoded[0].bitmap, source->glyphs.back().bitmap);

    if (!converterPath().empty()) {
        RunResult summary = convert(shellQuote(dir.file("big.pcf")));
        EXPECT_EQ(summary.status, 0) << summary.out;
        EXPECT_NE(summary.out.find("Encoded glyphs:   65535\n"), std::string::npos) << summary.out;
    }
    // Cut inside its ink metrics, the wrapped count is no longer taken for
    // the bitmaps': the font is partial.
    ASSERT_TRUE(d.count(16));
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + d.at(16).offset + 1000);
    BdfResult<BdfFontPtr> cut_read = bdfLoadPcfFont(cut, nullptr, nullptr, nullptr);
    ASSERT_TRUE(cut_read) << cut_read.error();
    EXPECT_TRUE(cut_read.value()->partial);
    EXPECT_NE(cut_read.value()->messages.find("The ink metrics"), std::string::npos)
        << cut_read.value()->messages;
}

}  // namespace
