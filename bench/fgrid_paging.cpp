// Font grid paging benchmark: reads a BDF font (best of three), shows it in
// an XvorlFontGrid on the display named by DISPLAY, then pages through every
// page of the encoded view, each page drawn and finished with XSync (best of
// three rounds).  The base does not move with the reader: for every page,
// the bytes of its glyph bitmaps put into a server pixmap as one bitmap,
// and one XSync round trip.  Prints the times and the ratios; exits 1 when
// paging takes more than twice as long as that base.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <X11/Xutil.h>

#include <vector>

#include "FontGrid/FontGridP.h"
#include "bdf.h"
#include "grid_session.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT.bdf\n", argv[0]);
        return 2;
    }
    bdfInitLibrary();
    double read_best = 1e30;
    BdfFontPtr font;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        BdfFontPtr f = readBenchFont(argv[1]);
        auto t1 = std::chrono::steady_clock::now();
        if (!f) {
            std::fprintf(stderr, "%s: cannot read the font\n", argv[1]);
            return 2;
        }
        read_best = std::min(read_best, seconds(t1 - t0));
        font = std::move(f);
    }
    size_t glyphs = font->glyphs.size();

    BenchGrid bench;
    if (!openBenchGrid("fgrid_paging", std::move(font), False, &bench)) return 2;
    XtAppContext app = bench.app;
    Display* dpy = bench.dpy;
    Widget shell = bench.shell;
    Widget grid = bench.grid;

    auto fw = reinterpret_cast<XvorlFontGridWidget>(grid);
    long pages = fgridMaxPage(fw) + 1;
    double paging_best = 1e30;
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (long page = 0; page < pages; ++page) {
            XvorlFontGridGotoPage(grid, page);
            XSync(dpy, False);
        }
        auto t1 = std::chrono::steady_clock::now();
        paging_best = std::min(paging_best, seconds(t1 - t0));
        // Events the drawing caused (none are expected) do not pile up.
        while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
    }
    getrusage(RUSAGE_SELF, &after);
    double client_cpu = (after.ru_utime.tv_sec - before.ru_utime.tv_sec) +
                        (after.ru_utime.tv_usec - before.ru_utime.tv_usec) / 1e6 +
                        (after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                        (after.ru_stime.tv_usec - before.ru_stime.tv_usec) / 1e6;
    // The floor under any paging: one round trip per page, nothing drawn.
    double sync_best = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (long page = 0; page < pages; ++page) XSync(dpy, False);
        sync_best = std::min(sync_best, seconds(std::chrono::steady_clock::now() - t0));
    }
    // The fixed base: each page's bitmap bytes sent as one image, then a
    // round trip.
    std::vector<uint32_t> page_bytes(size_t(pages), 0);
    for (const BdfGlyph& g : fgridViewGlyphs(fw))
        if (g.encoding >= 0 && g.encoding / fw->fgrid.cells_per_page < pages)
            page_bytes[size_t(g.encoding / fw->fgrid.cells_per_page)] += uint32_t(g.bitmap.size());
    uint32_t most = *std::max_element(page_bytes.begin(), page_bytes.end());
    const unsigned base_width = 1024;
    unsigned base_height = std::max(1u, (most * 8 + base_width - 1) / base_width);
    Pixmap target = XCreatePixmap(dpy, XtWindow(grid), base_width, base_height, 1);
    GC bitmap_gc = XCreateGC(dpy, target, 0, nullptr);
    std::vector<char> bits(size_t(base_width / 8) * base_height, 0x5A);
    XImage* image = XCreateImage(dpy, DefaultVisualOfScreen(XtScreen(grid)), 1, XYBitmap, 0,
                                 bits.data(), base_width, base_height, 8, int(base_width / 8));
    double base_best = 1e30;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        for (long page = 0; page < pages; ++page) {
            unsigned rows = (page_bytes[size_t(page)] * 8 + base_width - 1) / base_width;
            if (rows) XPutImage(dpy, target, bitmap_gc, image, 0, 0, 0, 0, base_width, rows);
            XSync(dpy, False);
        }
        base_best = std::min(base_best, seconds(std::chrono::steady_clock::now() - t0));
    }
    image->data = nullptr;
    XDestroyImage(image);
    XFreeGC(dpy, bitmap_gc);
    XFreePixmap(dpy, target);
    double ratio = paging_best / base_best;
    std::printf("glyphs %zu, cells per page %d, pages %ld\n", glyphs, fw->fgrid.cells_per_page,
                pages);
    std::printf("client CPU for the three paging rounds %.3f s\n", client_cpu);
    std::printf("round trips alone (one XSync a page, nothing drawn) %.3f s, %.2f x reading\n",
                sync_best, sync_best / read_best);
    std::printf("read %.3f s, paging %.3f s (%.2f ms a page), %.2f x reading\n", read_best,
                paging_best, 1000.0 * paging_best / double(pages), paging_best / read_best);
    std::printf(
        "base (each page's bitmap bytes as one image, one XSync) %.3f s; paging %.2f x "
        "the base (target <= 2): %s\n",
        base_best, ratio, ratio <= 2.0 ? "meets target" : "MISSES target");
    XtDestroyWidget(shell);
    XCloseDisplay(dpy);
    return ratio <= 2.0 ? 0 : 1;
}
