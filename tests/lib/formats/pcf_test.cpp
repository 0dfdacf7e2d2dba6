// PCF reader and writer: every PCF of Debian's X font packages read our
// way against pcf2bdf and FreeType's PCF driver, written back and read
// again, bdftopcf's other layouts, the writer's output table by table
// against bdftopcf's, gray fonts refused, and cut and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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
    EXPECT_EQ(read.error(), "the PCF file has no usable metrics");
    // A table count larger than the file.
    bytes = written.value();
    bytes[7] = 0x40;
    read = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("directory"), std::string::npos);
    EXPECT_FALSE(
        bdfLoadPcfFont(std::vector<uint8_t>{'S', 'T', 'A', 'R'}, nullptr, nullptr, nullptr));
}

}  // namespace
