// The X server reads the PCF files the writer makes as it reads bdftopcf's
// of the same font: a private Xvfb gets a font path with both, and the
// font structures (bounds, flags, per-character metrics) and the pixels
// the server draws for each character are compared.
// gtest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/io.h"
#include "formats/pcf.h"
#include "load_bdf.h"
#include "run_program.h"
#include "test_files.h"
#include "xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;

namespace {

// Each installed source font is loaded into one in-memory font, which takes two routes to a PCF
// file: through BDF text and bdftopcf for the reference, and straight through bdfMakePcfFont for
// ours. The test writes both files and a fonts.dir into a temporary directory, which has to be
// complete before the server is told to read it. It then opens each pair over one display
// connection and walks the per-character arrays in step. Both fonts of a pair are drawn into one
// shared one-bit pixmap, cleared before each character, and the results are compared as text.
bool sameCharStruct(const XCharStruct& a, const XCharStruct& b) {
    return a.lbearing == b.lbearing && a.rbearing == b.rbearing && a.width == b.width &&
           a.ascent == b.ascent && a.descent == b.descent && a.attributes == b.attributes;
}

// Prints left bearing, right bearing, width, ascent and descent in that order, as in "-1,6,7,9,2".
// The attributes are left out though sameCharStruct compares them, so a failure showing two equal
// texts means the attributes differ.
std::string describe(const XCharStruct& c) {
    return std::to_string(c.lbearing) + "," + std::to_string(c.rbearing) + "," +
           std::to_string(c.width) + "," + std::to_string(c.ascent) + "," +
           std::to_string(c.descent);
}

// The pixels the server draws for character (byte1, byte2) of `font` in a
// pixmap of the font's maximum cell.
std::vector<char> drawn(Display* display, Pixmap pixmap, GC gc, XFontStruct* font, int width,
                        int height, unsigned byte1, unsigned byte2) {
    // The pixmap is reused and a new one has undefined contents, so without this fill earlier ink
    // would show up in the result.
    XSetForeground(display, gc, 0);
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    XSetForeground(display, gc, 1);
    XSetFont(display, gc, font->fid);
    XChar2b c{static_cast<unsigned char>(byte1), static_cast<unsigned char>(byte2)};
    // The origin moves right by the most negative left bearing and down by the largest ascent, so
    // ink within the bounds starts at column and row 0 or later. With a minimum left bearing of -2
    // the origin is at x = 2.
    XDrawString16(display, pixmap, gc, std::max(0, -int(font->min_bounds.lbearing)),
                  font->max_bounds.ascent, &c, 1);
    XImage* image = XGetImage(display, pixmap, 0, 0, width, height, 1, XYPixmap);
    std::vector<char> pixels;
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y) ? '#' : '.');
    XDestroyImage(image);
    return pixels;
}

TEST(PcfServer, OurPcfDrawsLikeBdftopcfs) {
    const std::vector<std::string> sources = {
        "/usr/share/fonts/X11/misc/6x13.pcf.gz",       "/usr/share/fonts/X11/75dpi/timR08.pcf.gz",
        "/usr/share/fonts/X11/100dpi/helvBO14.pcf.gz", "/usr/share/fonts/X11/75dpi/courO24.pcf.gz",
        "/usr/share/fonts/X11/misc/cursor.pcf.gz",
    };
    if (!haveProgram("bdftopcf")) GTEST_SKIP() << "bdftopcf is not installed";
    XvfbServer* server = XvfbServer::shared();
    ASSERT_NE(server, nullptr);
    TempDir dir("pcf-server");
    ASSERT_FALSE(dir.path().empty());
    std::string fonts_dir;
    std::vector<std::string> names;
    for (size_t i = 0; i < sources.size(); ++i) {
        // A missing source leaves a gap in the numbering, since the file and font names use the
        // source's index; names holds the indexes that were really made.
        if (!fs::exists(sources[i])) continue;
        BdfResult<BdfFontPtr> font = bdfLoadPcfFont(readInflated(sources[i]), nullptr, nullptr,
                                                    nullptr);
        ASSERT_TRUE(font) << font.error();
        const std::string n = std::to_string(i);
        ASSERT_TRUE(writeFile(dir.file("f" + n + ".bdf"), writeBdfText(*font.value())));
        RunResult run = runProgram("bdftopcf -o " + shellQuote(dir.file("ref" + n + ".pcf")) + " " +
                                   shellQuote(dir.file("f" + n + ".bdf")));
        ASSERT_EQ(run.status, 0) << run.out;
        BdfResult<std::vector<uint8_t>> ours = bdfMakePcfFont(font.value().get(), nullptr);
        ASSERT_TRUE(ours) << ours.error();
        ASSERT_TRUE(writeBytes(dir.file("ours" + n + ".pcf"), ours.value()));
        // A fonts.dir line is the file name, a space and the font name. The invented names differ
        // for the two files, so each can be requested on its own.
        fonts_dir += "ours" + n + ".pcf quorvin-ours-" + n + "\n";
        fonts_dir += "ref" + n + ".pcf quorvin-ref-" + n + "\n";
        names.push_back(n);
    }
    if (names.empty()) GTEST_SKIP() << "the fonts are missing";
    // The first line of fonts.dir is the number of entries, two for each source: five sources give
    // 10.
    ASSERT_TRUE(
        writeFile(dir.file("fonts.dir"), std::to_string(names.size() * 2) + "\n" + fonts_dir));

    Display* display = XOpenDisplay(server->display().c_str());
    ASSERT_NE(display, nullptr);
    int count = 0;
    char** path = XGetFontPath(display, &count);
    // XSetFontPath replaces the whole path, so the existing entries are passed again. The vector
    // copies only the pointers, so path may be freed only after that call.
    std::vector<char*> new_path(path, path + count);
    std::string ours_dir = dir.path();
    new_path.push_back(ours_dir.data());
    XSetFontPath(display, new_path.data(), static_cast<int>(new_path.size()));
    XFreeFontPath(path);
    // Waits until the server has handled the new path, so an error over it arrives here and not
    // amid the font loading.
    XSync(display, False);

    for (const std::string& n : names) {
        SCOPED_TRACE("font " + n);
        XFontStruct* ours = XLoadQueryFont(display, ("quorvin-ours-" + n).c_str());
        XFontStruct* ref = XLoadQueryFont(display, ("quorvin-ref-" + n).c_str());
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(ref, nullptr);
        EXPECT_TRUE(sameCharStruct(ours->min_bounds, ref->min_bounds))
            << describe(ours->min_bounds) << " / " << describe(ref->min_bounds);
        EXPECT_TRUE(sameCharStruct(ours->max_bounds, ref->max_bounds))
            << describe(ours->max_bounds) << " / " << describe(ref->max_bounds);
        EXPECT_EQ(ours->min_char_or_byte2, ref->min_char_or_byte2);
        EXPECT_EQ(ours->max_char_or_byte2, ref->max_char_or_byte2);
        EXPECT_EQ(ours->min_byte1, ref->min_byte1);
        EXPECT_EQ(ours->max_byte1, ref->max_byte1);
        EXPECT_EQ(ours->default_char, ref->default_char);
        EXPECT_EQ(ours->all_chars_exist, ref->all_chars_exist);
        EXPECT_EQ(ours->ascent, ref->ascent);
        EXPECT_EQ(ours->descent, ref->descent);
        EXPECT_EQ(ours->direction, ref->direction);
        // Xlib leaves per_char null when all characters share the same metrics; the loop below
        // indexes both arrays.
        ASSERT_TRUE(ours->per_char && ref->per_char);
        // Both ranges are inclusive, and a single-byte font has one row. The array runs row by
        // row: with 94 columns, index 95 is the second row's second character.
        const unsigned columns = ref->max_char_or_byte2 - ref->min_char_or_byte2 + 1;
        const unsigned rows = ref->max_byte1 - ref->min_byte1 + 1;
        // The reference's bounds size the cell for both fonts. A right bearing of 13 and a left
        // bearing of -2 give 13 + 2 + 1 = 16, one column more than the ink needs.
        const int width = ref->max_bounds.rbearing - std::min<int>(0, ref->min_bounds.lbearing) + 1;
        const int height = ref->max_bounds.ascent + ref->max_bounds.descent + 1;
        Pixmap pixmap = XCreatePixmap(display, DefaultRootWindow(display), width, height, 1);
        GC gc = XCreateGC(display, pixmap, 0, nullptr);
        unsigned drawn_count = 0;
        for (unsigned i = 0; i < columns * rows; ++i) {
            const XCharStruct& a = ours->per_char[i];
            const XCharStruct& b = ref->per_char[i];
            // This comes before the drawing limit, so metrics are compared even for characters
            // that are not drawn.
            ASSERT_TRUE(sameCharStruct(a, b))
                << "character " << i << ": " << describe(a) << " / " << describe(b);
            // Drawing every character of a large font would take long:
            // the first 600 with ink are drawn.
            if (drawn_count >= 600 || (b.lbearing == b.rbearing) || b.ascent + b.descent == 0)
                continue;
            ++drawn_count;
            const unsigned byte1 = ref->min_byte1 + i / columns;
            const unsigned byte2 = ref->min_char_or_byte2 + i % columns;
            EXPECT_EQ(drawn(display, pixmap, gc, ours, width, height, byte1, byte2),
                      drawn(display, pixmap, gc, ref, width, height, byte1, byte2))
                << "character " << byte1 << "/" << byte2;
        }
        // Without this, a font whose characters all counted as blank would pass with no pixels
        // compared.
        EXPECT_GT(drawn_count, 0u);
        XFreeGC(display, gc);
        XFreePixmap(display, pixmap);
        XFreeFont(display, ours);
        XFreeFont(display, ref);
    }
    XCloseDisplay(display);
}

}  // namespace
