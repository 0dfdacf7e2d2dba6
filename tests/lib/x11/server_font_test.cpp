// Grabbing fonts from a private Xvfb, checked against pcf2bdf's conversion
// of the very PCF files the server reads (found through the server's
// fonts.alias and fonts.dir), and against hand-made font structures for
// the corner cases of the property copy and the metrics.
// gtest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/io.h"
#include "load_bdf.h"
#include "real_fonts.h"
#include "run_program.h"
#include "test_files.h"
#include "x11/server_font.h"
#include "xvfb_server.h"

#include <X11/Xatom.h>

namespace {

const char kMiscDir[] = "/usr/share/fonts/X11/misc";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The file of the misc directory that the server opens for `alias`.
std::string fontFileFor(const std::string& alias) {
    std::string target = alias;
    std::ifstream aliases(std::string(kMiscDir) + "/fonts.alias");
    std::string line;
    while (std::getline(aliases, line)) {
        std::istringstream fields(line);
        std::string name, xlfd;
        if (fields >> name >> xlfd && lower(name) == lower(alias)) {
            target = xlfd;
            break;
        }
    }
    std::ifstream dir(std::string(kMiscDir) + "/fonts.dir");
    std::getline(dir, line);  // the count
    while (std::getline(dir, line)) {
        auto space = line.find(' ');
        // Aliases may name a pattern ("kanji16").
        if (space != std::string::npos &&
            fnmatch(lower(target).c_str(), lower(line.substr(space + 1)).c_str(), 0) == 0)
            return std::string(kMiscDir) + "/" + line.substr(0, space);
    }
    return std::string();
}

// A glyph's inked pixels around the origin (x right, y up: the pixel
// row's top edge above the baseline) and their extent.
struct Ink {
    std::set<std::pair<int, int>> pixels;
    int left = 0, right = 0, top = 0, bottom = 0;
};

Ink inkOf(const BdfGlyph& g) {
    Ink ink;
    const uint32_t row = bdfRowBytes(g.bbx.width, 1);
    for (int y = 0; y < g.bbx.height; ++y)
        for (int x = 0; x < g.bbx.width; ++x)
            if (bdfGetPixel(g.bitmap.data(), row, 1, x, y)) {
                int px = g.bbx.x_offset + x, py = g.bbx.ascent - y;
                if (ink.pixels.empty()) ink.left = ink.right = px, ink.top = ink.bottom = py;
                ink.left = std::min(ink.left, px), ink.right = std::max(ink.right, px);
                ink.top = std::max(ink.top, py), ink.bottom = std::min(ink.bottom, py);
                ink.pixels.insert({px, py});
            }
    return ink;
}

class Grab : public ::testing::Test {
protected:
    void SetUp() override {
        XvfbServer* server = XvfbServer::shared();
        ASSERT_NE(server, nullptr);
        display_ = XOpenDisplay(server->display().c_str());
        ASSERT_NE(display_, nullptr);
    }
    void TearDown() override {
        if (display_) XCloseDisplay(display_);
    }
    Display* display_ = nullptr;
};

long value(BdfFont& font, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&font, name);
    if (!p) return -999999;
    return p->format == BDF_PROPERTY_CARDINAL ? static_cast<long>(p->value.card32) : p->value.int32;
}

std::string atom(BdfFont& font, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&font, name);
    return p ? p->value.atom : "<missing>";
}

// A font structure of the server's "fixed" whose fields a test replaces.
struct EditedFont {
    Display* display;
    XFontStruct* real = nullptr;
    XFontStruct copy{};
    std::vector<XFontProp> properties;
    std::vector<XCharStruct> per_char;

    EditedFont(Display* d, const char* name) : display(d) {
        real = XLoadQueryFont(d, name);
        if (real) copy = *real;
    }
    ~EditedFont() {
        if (real) XFreeFont(display, real);
    }
    Atom intern(const char* name) { return XInternAtom(display, name, False); }
    void addProperty(const char* name, unsigned long card32) {
        properties.push_back({intern(name), card32});
        copy.properties = properties.data();
        copy.n_properties = static_cast<int>(properties.size());
    }
    void clearProperties() {
        properties.clear();
        copy.properties = nullptr;
        copy.n_properties = 0;
    }
};

}  // namespace

// "fixed", "6x13" and a two-byte font: every glyph, the box and the
// properties equal pcf2bdf's conversion of the server's own files.
TEST_F(Grab, ServerFontsMatchPcf2bdf) {
    if (!haveProgram("pcf2bdf")) GTEST_SKIP() << "pcf2bdf missing";
    for (const char* alias : {"fixed", "6x13", "kanji16"}) {
        SCOPED_TRACE(alias);
        std::string file = fontFileFor(alias);
        if (file.empty()) {
            ADD_FAILURE() << "no font file for " << alias << " in " << kMiscDir;
            continue;
        }
        std::string error;
        BdfFontPtr want = loadPcfFont(file, &error);
        ASSERT_TRUE(want) << error;

        std::vector<BdfCallbackRecord> reports;
        auto note = [](BdfCallbackRecord* r, void* data) {
            static_cast<std::vector<BdfCallbackRecord>*>(data)->push_back(*r);
        };
        BdfOptions options = bdfDefaultOptions();
        BdfResult<BdfFontPtr> grabbed = bdfGrabServerFontByName(display_, alias, &options, note,
                                                                &reports);
        ASSERT_TRUE(grabbed.ok()) << grabbed.error();
        BdfFontPtr got = grabbed.take();

        EXPECT_EQ(got->name, want->name);
        EXPECT_EQ(got->bbx, want->bbx);
        EXPECT_EQ(got->point_size, want->point_size);
        EXPECT_EQ(got->resolution_x, want->resolution_x);
        EXPECT_EQ(got->resolution_y, want->resolution_y);
        EXPECT_EQ(got->spacing, want->spacing);
        EXPECT_EQ(got->logical_ascent, want->logical_ascent);
        EXPECT_EQ(got->logical_descent, want->logical_descent);
        EXPECT_EQ(got->bpp, 1);
        // The server reports each glyph's ink box (the PCF file's ink
        // metrics); pcf2bdf writes the full cell.  The inked pixels, placed
        // around the origin, and the advances must agree, and our box must
        // be the tight box around pcf2bdf's ink.
        size_t next = 0, differ = 0;
        for (const BdfGlyph& w : want->glyphs) {
            Ink want_ink = inkOf(w);
            if (w.dwidth == 0 && want_ink.pixels.empty()) continue;  // all metrics 0: no character
            ASSERT_LT(next, got->glyphs.size()) << "missing " << w.encoding;
            const BdfGlyph& g = got->glyphs[next++];
            ASSERT_EQ(g.encoding, w.encoding);
            EXPECT_EQ(g.name, "char" + std::to_string(g.encoding));
            EXPECT_EQ(g.dwidth, w.dwidth) << g.encoding;
            EXPECT_EQ(g.swidth, bdfComputeSwidth(g.dwidth, got->point_size, got->resolution_x));
            EXPECT_EQ(g.bitmap.size(), bdfRowBytes(g.bbx.width, 1) * g.bbx.height);
            if (inkOf(g).pixels != want_ink.pixels && ++differ < 5)
                ADD_FAILURE() << "glyph " << g.encoding << " has other pixels";
            if (!want_ink.pixels.empty()) {
                EXPECT_EQ(g.bbx.x_offset, want_ink.left) << g.encoding;
                EXPECT_EQ(g.bbx.width, want_ink.right - want_ink.left + 1) << g.encoding;
                EXPECT_EQ(g.bbx.ascent, want_ink.top) << g.encoding;
                EXPECT_EQ(g.bbx.height, want_ink.top - want_ink.bottom + 1) << g.encoding;
                EXPECT_EQ(g.bbx.descent, -g.bbx.y_offset);
            }
        }
        EXPECT_EQ(next, got->glyphs.size()) << "extra glyphs";
        EXPECT_EQ(differ, 0u);
        EXPECT_GT(next, 190u);

        // Every property of the file comes across with its value.
        for (const BdfProperty& p : want->props) {
            if (p.name == "COMMENT" || p.name == "FONT") continue;
            if (p.name == "DEFAULT_CHAR" && p.value.card32 == 0) {
                // Default character 0 is taken as none.
                EXPECT_EQ(bdfGetFontProperty(got.get(), "DEFAULT_CHAR"), nullptr);
                EXPECT_EQ(got->default_code, -1);
                continue;
            }
            BdfProperty* q = bdfGetFontProperty(got.get(), p.name.c_str());
            if (!q) {
                ADD_FAILURE() << p.name << " missing";
                continue;
            }
            if (p.format == BDF_PROPERTY_ATOM)
                EXPECT_EQ(q->value.atom, p.value.atom) << p.name;
            else
                EXPECT_EQ(value(*got, p.name.c_str()), value(*want, p.name.c_str())) << p.name;
        }
        EXPECT_EQ(got->comments, "Font grabbed from the X server.\n");
        EXPECT_EQ(got->messages, "Font grabbed from the X server.\n");
        EXPECT_EQ(got->modified, 1);

        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front().reason, BDF_LOAD_START);
        EXPECT_EQ(reports.front().maximum, static_cast<int32_t>(got->glyphs.size()));
        EXPECT_EQ(reports.back().reason, BDF_LOADING);
        EXPECT_EQ(reports.back().current, static_cast<int32_t>(got->glyphs.size()));
    }
}

// Properties taken from the server by atom name: a missing FONT property
// leaves the loaded name, a missing POINT_SIZE gives 12, missing
// resolutions come from the screen, unknown names become atom properties
// (a value that is no atom quietly gives an empty one).
TEST_F(Grab, PropertyCopyCornerCases) {
    EditedFont f(display_, "fixed");
    ASSERT_TRUE(f.real);
    f.clearProperties();
    f.addProperty("_QUORVIN_NOTE", f.intern("hello there"));
    f.addProperty("_QUORVIN_NOT_AN_ATOM", 0x1ABCDEFul);
    f.addProperty("SPACING", f.intern("M"));
    f.addProperty("WEIGHT", 10);
    f.copy.default_char = 0;

    testing::internal::CaptureStderr();
    BdfFontPtr font =
        bdfGrabServerFont(display_, &f.copy, "loaded-as", nullptr, nullptr, nullptr).take();
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(font);
    EXPECT_EQ(errors, "") << "atom-name errors must stay quiet";
    EXPECT_EQ(font->name, "loaded-as");
    EXPECT_EQ(atom(*font, "_QUORVIN_NOTE"), "hello there");
    EXPECT_EQ(atom(*font, "_QUORVIN_NOT_AN_ATOM"), "");
    EXPECT_EQ(bdfGetProperty("_QUORVIN_NOT_AN_ATOM")->format, BDF_PROPERTY_ATOM);
    EXPECT_EQ(value(*font, "WEIGHT"), 10);
    EXPECT_EQ(font->point_size, 12);
    int screen = DefaultScreen(display_);
    EXPECT_EQ(font->resolution_x,
              static_cast<uint32_t>(
                  DisplayWidth(display_, screen) * 25.4 / DisplayWidthMM(display_, screen) + 0.5));
    EXPECT_EQ(font->resolution_y, static_cast<uint32_t>(DisplayHeight(display_, screen) * 25.4 /
                                                            DisplayHeightMM(display_, screen) +
                                                        0.5));
    // FONT_ASCENT and FONT_DESCENT are added from the box.
    EXPECT_EQ(value(*font, "FONT_ASCENT"), f.real->max_bounds.ascent);
    EXPECT_EQ(value(*font, "FONT_DESCENT"), f.real->max_bounds.descent);
    EXPECT_EQ(font->logical_ascent, f.real->max_bounds.ascent);
    // Monowidth from SPACING; the common width is the widest advance.
    EXPECT_EQ(font->spacing, BDF_SPACING_MONOWIDTH);
    EXPECT_EQ(font->monowidth, f.real->max_bounds.width);
    // Default character 0: no property, no default.
    EXPECT_EQ(bdfGetFontProperty(font.get(), "DEFAULT_CHAR"), nullptr);
    EXPECT_EQ(font->default_code, -1);

    // A default character above 0 becomes DEFAULT_CHAR; RESOLUTION sets both
    // resolutions and RESOLUTION_X replaces one.
    f.clearProperties();
    f.addProperty("RESOLUTION", 100);
    f.addProperty("RESOLUTION_X", 120);
    f.addProperty("POINT_SIZE", 140);
    f.addProperty("FONT", f.intern("-a-b-medium-r-normal--1-2-3-4-c-5-x-y"));
    f.addProperty("DEFAULT_CHAR", 0);  // the structure's value wins
    f.copy.default_char = 'A';
    font = bdfGrabServerFont(display_, &f.copy, "loaded-as", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->name, "-a-b-medium-r-normal--1-2-3-4-c-5-x-y");
    EXPECT_EQ(font->resolution_x, 120u);
    EXPECT_EQ(font->resolution_y, 100u);
    EXPECT_EQ(font->point_size, 14);
    EXPECT_EQ(value(*font, "DEFAULT_CHAR"), 'A');
    EXPECT_EQ(font->default_code, 'A');
    EXPECT_EQ(font->spacing, BDF_SPACING_PROPORTIONAL);
    EXPECT_EQ(font->glyphs.front().swidth, bdfComputeSwidth(font->glyphs.front().dwidth, 14, 120));
}

// Metrics from the per-character array: a character whose metrics are all
// 0 does not exist; without the array every character of the range has the
// maximum bounds.
TEST_F(Grab, CharacterMetrics) {
    EditedFont f(display_, "fixed");
    ASSERT_TRUE(f.real);
    f.copy.min_byte1 = f.copy.max_byte1 = 0;
    f.copy.min_char_or_byte2 = 'A';
    f.copy.max_char_or_byte2 = 'C';
    f.per_char = {{-1, 6, 7, 9, 2, 0}, {0, 0, 0, 0, 0, 0}, {0, 5, 6, 9, 0, 0}};
    f.copy.per_char = f.per_char.data();
    f.copy.min_bounds = {-1, 5, 6, 9, 0, 0};
    f.copy.max_bounds = {0, 6, 7, 9, 2, 0};
    BdfFontPtr font = bdfGrabServerFont(display_, &f.copy, "x", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 2u);
    const BdfGlyph& a = font->glyphs[0];
    EXPECT_EQ(a.encoding, 'A');
    EXPECT_EQ(a.bbx, (BdfBBX{7, 11, -1, -2, 9, 2}));
    EXPECT_EQ(a.dwidth, 7);
    EXPECT_EQ(a.bitmap.size(), 11u);
    EXPECT_EQ(font->glyphs[1].encoding, 'C');
    EXPECT_EQ(font->bbx, (BdfBBX{7, 11, -1, -2, 9, 2}));
    EXPECT_EQ(font->monowidth, 7);

    // The glyph box of 'A' holds the server's drawing of 'A' shifted by the
    // changed left bearing: its pixels are those of the real glyph.
    BdfFontPtr real =
        bdfGrabServerFont(display_, f.real, "fixed", nullptr, nullptr, nullptr).take();
    BdfGlyph* real_a = bdfFindGlyph(real.get(), 'A', false);
    ASSERT_TRUE(real_a && real_a->encoding == 'A');
    int ink = 0;
    for (int y = 0; y < a.bbx.height; ++y)
        for (int x = 0; x < a.bbx.width; ++x) {
            int px = x + a.bbx.x_offset - real_a->bbx.x_offset;
            int py = y + real_a->bbx.ascent - a.bbx.ascent;
            int want = px >= 0 && px < real_a->bbx.width && py >= 0 && py < real_a->bbx.height
                           ? bdfGetPixel(real_a->bitmap.data(), bdfRowBytes(real_a->bbx.width, 1),
                                         1, px, py)
                           : 0;
            EXPECT_EQ(bdfGetPixel(a.bitmap.data(), 1, 1, x, y), want) << x << "," << y;
            ink += want;
        }
    EXPECT_GT(ink, 10);

    f.copy.per_char = nullptr;
    font = bdfGrabServerFont(display_, &f.copy, "x", nullptr, nullptr, nullptr).take();
    ASSERT_EQ(font->glyphs.size(), 3u);
    for (const BdfGlyph& g : font->glyphs) EXPECT_EQ(g.bbx, (BdfBBX{6, 11, 0, -2, 9, 2}));
}

// Metrics a server may hand out that a glyph box cannot hold as they are:
// a descent of -32768 (its negation is the y offset) leaves the glyph out,
// and ink above the baseline's other side (ascent + descent < 0) gives an
// empty box whose ascent and descent agree with its offset.
TEST_F(Grab, MetricsBeyondTheGlyphBox) {
    EditedFont f(display_, "fixed");
    ASSERT_TRUE(f.real);
    f.copy.min_byte1 = f.copy.max_byte1 = 0;
    f.copy.min_char_or_byte2 = 'A';
    f.copy.max_char_or_byte2 = 'B';
    f.per_char = {{0, 5, 6, 9, -32768, 0}, {0, 5, 6, -4, 2, 0}};
    f.copy.per_char = f.per_char.data();
    f.copy.min_bounds = {0, 5, 6, -4, -32768, 0};
    f.copy.max_bounds = {0, 5, 6, 9, 2, 0};
    BdfFontPtr font = bdfGrabServerFont(display_, &f.copy, "x", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->glyphs.size(), 1u);
    const BdfGlyph& b = font->glyphs[0];
    EXPECT_EQ(b.encoding, 'B');
    EXPECT_EQ(b.bbx, (BdfBBX{5, 0, 0, -2, -2, 2}));
    EXPECT_TRUE(b.bitmap.empty());
    EXPECT_NE(font->messages.find("1 glyphs were left out: their metrics are out of range."),
              std::string::npos)
        << font->messages;
}

// A two-byte font limited to first bytes 0x30 and 0x31 gives codes from
// 0x3000 up, with the glyphs the full font has at those codes.
TEST_F(Grab, TwoByteRows) {
    EditedFont f(display_, "kanji16");
    if (!f.real) GTEST_SKIP() << "kanji16 is not on the server";
    ASSERT_LE(f.real->min_byte1, 0x30u);
    ASSERT_GE(f.real->max_byte1, 0x31u);
    BdfFontPtr full =
        bdfGrabServerFont(display_, f.real, "kanji16", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(full);
    unsigned columns = f.real->max_char_or_byte2 - f.real->min_char_or_byte2 + 1;
    f.copy.min_byte1 = 0x30;
    f.copy.max_byte1 = 0x31;
    f.copy.per_char = f.real->per_char ? f.real->per_char + (0x30 - f.real->min_byte1) * columns
                                       : nullptr;
    BdfFontPtr rows =
        bdfGrabServerFont(display_, &f.copy, "kanji16", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(rows);
    ASSERT_GT(rows->glyphs.size(), 100u);
    EXPECT_GE(rows->glyphs.front().encoding, 0x3000);
    EXPECT_LE(rows->glyphs.back().encoding, 0x31FF);
    for (const BdfGlyph& g : rows->glyphs) {
        BdfGlyph* w = bdfFindGlyph(full.get(), g.encoding, false);
        ASSERT_TRUE(w && w->encoding == g.encoding);
        EXPECT_EQ(g.bitmap, w->bitmap) << g.encoding;
    }
}

TEST_F(Grab, ListingAndLoadFailures) {
    std::vector<std::string> names = bdfListServerFonts(display_,
                                                        "-misc-fixed-medium-r-semicondensed--13-*");
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& n : names)
        EXPECT_EQ(lower(n).rfind("-misc-fixed-medium-r-semicondensed--13-", 0), 0u) << n;
    EXPECT_TRUE(bdfListServerFonts(display_, "-nosuchfoundry-*").empty());
    EXPECT_EQ(bdfListServerFonts(display_, "*", 3).size(), 3u);
    EXPECT_GT(bdfListServerFonts(display_, "").size(), 100u);  // empty pattern means every font

    BdfResult<BdfFontPtr> unknown = bdfGrabServerFontByName(display_, "no-such-font-at-all",
                                                            nullptr, nullptr, nullptr);
    EXPECT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error(), "Unable to load font 'no-such-font-at-all'.");
    BdfResult<BdfFontPtr> none = bdfGrabServerFont(display_, nullptr, "x", nullptr, nullptr,
                                                   nullptr);
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(none.error().empty());
}

// quorvin-convert --server-font on the server named by $DISPLAY.
TEST_F(Grab, ConverterServerFont) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("grabconv");
    ASSERT_FALSE(dir.path().empty());
    std::string out = dir.file("fixed.bdf");
    RunResult run = convert("--server-font fixed " + out);
    EXPECT_EQ(run.status, 0) << run.out;
    BdfFontPtr written = loadBdfFile(out);
    ASSERT_TRUE(written) << run.out;
    BdfFontPtr grabbed =
        bdfGrabServerFontByName(display_, "fixed", nullptr, nullptr, nullptr).take();
    ASSERT_TRUE(grabbed);
    // The writer pads the cells of this character-cell font; the ink stays.
    ASSERT_EQ(written->glyphs.size(), grabbed->glyphs.size());
    for (size_t i = 0; i < grabbed->glyphs.size(); ++i) {
        EXPECT_EQ(written->glyphs[i].encoding, grabbed->glyphs[i].encoding);
        EXPECT_EQ(inkOf(written->glyphs[i]).pixels, inkOf(grabbed->glyphs[i]).pixels) << i;
    }

    run = convert("--server-font '-misc-fixed-medium-r-semicondensed--13-*' --list");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("-misc-fixed-medium-r-semicondensed--13-120-75-75-c-60-iso8859-1\n"),
              std::string::npos)
        << run.out;

    run = convert("--server-font no-such-font-at-all");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Unable to load font 'no-such-font-at-all'"), std::string::npos)
        << run.out;
}
