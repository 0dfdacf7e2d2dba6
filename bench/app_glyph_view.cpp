// A full redraw of the glyph editor's bitmap, in the editor's own process
// (start-up done, one font editor shown on the display DISPLAY): the edit
// widget's expose procedure asked for its whole window, and what it sends
// handled by the server (XSync).  Two glyphs at the same pixel size: a
// 64 x 64 one whose cells all fit in the window (at the pixel size the
// editor fits it to, or PIXEL_SIZE when given), and a 200 x 200 one in the
// scrolled window, scrolled to its middle.  Prints for each the best time
// in seconds, the bytes written to the X connection and the requests per
// redraw, the cells of the glyph and of the part on the screen, and the
// pixel size.
//
// usage: quorvin-bench-app-glyph-view DIRECTORY [PIXEL_SIZE [ROUNDS]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <X11/IntrinsicP.h>
#include <Xm/ScrollBar.h>
#include <Xm/ScrolledW.h>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "app_session.h"
#include "bdf.h"
#include "core/open_file.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "glyphed/glyph_editor.h"
#include "start/startup.h"
#include "ui/motif.h"

namespace {

// Bytes this process has written so far (all of them go to the X server
// while the benchmark draws).
long long bytesWritten() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "wchar:") return value;
    return -1;
}

// A BDF font with glyph 65 a `side` x `side` pattern of ink (every third
// pixel on, in diagonals), so that cells of both values are drawn.
std::string writeFont(const std::string& dir, int side) {
    std::string path = dir + "/view" + std::to_string(side) + ".bdf";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return "";
    std::fprintf(f,
                 "STARTFONT 2.1\nFONT -bench-view-medium-r-normal--%d-%d-75-75-p-%d-iso10646-1\n"
                 "SIZE %d 75 75\nFONTBOUNDINGBOX %d %d 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT %d\n"
                 "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\n"
                 "SWIDTH 1000 0\nDWIDTH %d 0\nBBX %d %d 0 0\nBITMAP\n",
                 side, side * 10, side * 10, side, side, side, side, side, side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; x += 8) {
            unsigned byte = 0;
            for (int b = 0; b < 8 && x + b < side; ++b)
                if ((x + b + y) % 3 == 0) byte |= 0x80u >> b;
            std::fprintf(f, "%02X", byte);
        }
        std::fputc('\n', f);
    }
    std::fputs("ENDCHAR\nENDFONT\n", f);
    std::fclose(f);
    return path;
}

void activate(Widget grid, long code) {
    XvorlFontGridGotoCode(grid, code);
    XvorlFontGridCallbackStruct cb{};
    XvorlFontGridGetSelectionInfo(grid, &cb);
    cb.reason = XVORL_FG_ACTIVATE;
    XtCallCallbacks(grid, XmNactivateCallback, &cb);
}

// Scrolls each scroll bar that shows to the middle of its range.
void scrollToMiddle(GlyphEditor* ge) {
    for (const char* which : {XmNhorizontalScrollBar, XmNverticalScrollBar}) {
        Widget bar = nullptr;
        XtVaGetValues(ge->view, which, &bar, nullptr);
        if (!bar || !XtIsManaged(bar)) continue;
        int minimum = 0, maximum = 0, slider = 0;
        XtVaGetValues(bar, XmNminimum, &minimum, XmNmaximum, &maximum, XmNsliderSize, &slider,
                      nullptr);
        XmScrollBarSetValues(bar, (minimum + maximum - slider) / 2, slider, 0, 0, True);
    }
    pumpEditor();
}

struct Measurement {
    double seconds = 1e9;
    long long bytes = 0;
    unsigned long requests = 0;
    long cells = 0, shown = 0;
};

// Opens glyph 65 of the font at `path` and measures its redraw at
// `pixel_size` (0: as the editor fitted it; then set to that size).
bool measure(const std::string& path, int* pixel_size, int rounds, Measurement* out) {
    std::FILE* file = bdfOpenRegularFile(path);
    BdfFontPtr font = file ? bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr).take()
                           : nullptr;
    if (file) std::fclose(file);
    if (!font) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return false;
    }
    InstallFont(0, path, font.release());
    pumpEditor();
    activate(EditorAt(0)->font_grid, 65);
    pumpEditor();
    GlyphEditor* ge = GlyphEditorAt(0);
    if (!ge || ge->font_editor != 0) {
        std::fprintf(stderr, "no glyph editor for %s\n", path.c_str());
        return false;
    }
    if (*pixel_size > 0)
        XvorlGlyphEditSetPixelSize(ge->editor, *pixel_size);
    else
        *pixel_size = XvorlGlyphEditPixelSize(ge->editor);
    pumpEditor();
    scrollToMiddle(ge);
    Widget w = ge->editor;
    const BdfGlyphGrid* grid = XvorlGlyphEditGetGrid(w);
    out->cells = long(grid->grid_width) * grid->grid_height;
    Widget clip = nullptr;
    XtVaGetValues(ge->view, XmNclipWindow, &clip, nullptr);
    const long pitch = *pixel_size + 4;
    long shown_w = std::min<long>(grid->grid_width, clip->core.width / pitch + 2);
    long shown_h = std::min<long>(grid->grid_height, clip->core.height / pitch + 2);
    out->shown = shown_w * shown_h;
    Display* dpy = XtDisplay(w);
    XtExposeProc expose = XtClass(w)->core_class.expose;
    for (int i = 0; i < rounds; ++i) {
        XSync(dpy, False);
        const long long bytes = bytesWritten();
        const unsigned long request = NextRequest(dpy);
        const auto start = std::chrono::steady_clock::now();
        expose(w, nullptr, nullptr);
        XSync(dpy, False);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out->seconds = std::min(out->seconds, t);
        // The XSync itself is one request of 4 bytes.
        out->requests = NextRequest(dpy) - request - 1;
        out->bytes = bytesWritten() - bytes - 4;
    }
    SetUpdateItems(ge, false);
    CloseGlyphEditor(0);
    pumpEditor();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [PIXEL_SIZE [ROUNDS]]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    int pixel_size = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    pumpEditor();
    Measurement small, large;
    if (!measure(writeFont(dir, 64), &pixel_size, rounds, &small) ||
        !measure(writeFont(dir, 200), &pixel_size, rounds, &large))
        return 1;
    for (const Measurement* m : {&small, &large})
        std::printf("%.6f %lld %lu %ld %ld %d\n", m->seconds, m->bytes, m->requests, m->cells,
                    m->shown, pixel_size);
    return 0;
}
