// Font grid undo benchmark: shows a BDF font (GNU Unifont) in an
// XvorlFontGrid on the display named by DISPLAY, copies 1,000 glyphs to the
// clipboard and inserts them near the start of the font (best of five,
// each drawn and finished with XSync), and times undoing that insert the
// same way.  Prints both times, their ratio (target: undo at most twice the
// insert) and the memory the steps of a 1,000-glyph paste hold: the
// history's own count and the heap growth that one more such paste makes.
// Exits 1 when the target is missed.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "FontGrid/FontGridP.h"
#include "bdf.h"
#include "grid_session.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void selectRange(Widget w, long a, long b) {
    XvorlFontGridWidget fw = reinterpret_cast<XvorlFontGridWidget>(w);
    XvorlFontGridGotoCode(w, a);
    for (long c = a; c <= b; ++c) fgridSetBit(fgridViewBits(fw), c, true);
    fgridView(fw)->sel_start = int32_t(a);
    fgridView(fw)->sel_end = int32_t(b);
}

size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FONT.bdf\n", argv[0]);
        return 2;
    }
    bdfInitLibrary();
    BdfFontPtr font = readBenchFont(argv[1]);
    if (!font || font->glyphs.size() < 2000) {
        std::fprintf(stderr, "%s: cannot read the font, or it has fewer than 2000 glyphs\n",
                     argv[1]);
        return 2;
    }
    size_t glyphs = font->glyphs.size();
    // The 1,000 glyphs copied: from the middle of the font on.
    long first = font->glyphs[glyphs / 2].encoding;
    long last = font->glyphs[glyphs / 2 + 999].encoding;
    const long target = 0x41;

    BenchGrid bench;
    if (!openBenchGrid("fgrid_undo", std::move(font), True, &bench)) return 2;
    Display* dpy = bench.dpy;
    Widget grid = bench.grid;
    auto settle = [&] { bench.settle(); };
    BdfFont* shown = XvorlFontGridFont(grid);
    selectRange(grid, first, last);
    XvorlFontGridCopySelection(grid);
    settle();

    double insert_best = 1e30, undo_best = 1e30, redo_best = 1e30;
    size_t moved_ok = 0;
    for (int round = 0; round < 5; ++round) {
        XvorlFontGridGotoCode(grid, target);
        settle();
        auto t0 = std::chrono::steady_clock::now();
        XvorlFontGridPasteSelection(grid, XVORL_FG_INSERT);
        XSync(dpy, False);
        auto t1 = std::chrono::steady_clock::now();
        size_t after_insert = shown->glyphs.size() + shown->unencoded.size();
        settle();
        auto t2 = std::chrono::steady_clock::now();
        bool undone = XvorlFontGridUndo(grid);
        XSync(dpy, False);
        auto t3 = std::chrono::steady_clock::now();
        settle();
        if (undone && shown->glyphs.size() == glyphs && after_insert >= glyphs + 1000) ++moved_ok;
        auto t4 = std::chrono::steady_clock::now();
        XvorlFontGridRedo(grid);
        XSync(dpy, False);
        auto t5 = std::chrono::steady_clock::now();
        settle();
        XvorlFontGridUndo(grid);
        settle();
        insert_best = std::min(insert_best, seconds(t1 - t0));
        undo_best = std::min(undo_best, seconds(t3 - t2));
        redo_best = std::min(redo_best, seconds(t5 - t4));
    }

    // Memory of paste steps: two pastes over 1,000 glyphs, the second
    // measured as heap growth (the clipboard list is allocated by then).
    XvorlFontGridGotoCode(grid, target);
    XvorlFontGridPasteSelection(grid, XVORL_FG_PASTE);
    settle();
    size_t one_step = XvorlFontGridUndoBytes(grid);
    size_t heap_before = heapInUse();
    XvorlFontGridGotoCode(grid, target + 0x1000);
    XvorlFontGridPasteSelection(grid, XVORL_FG_PASTE);
    settle();
    size_t heap_growth = heapInUse() - heap_before;
    size_t two_steps = XvorlFontGridUndoBytes(grid);

    // The steps of the other kinds of the sizes: the insert, and a
    // translation of every glyph (whose step holds a copy of each).
    XvorlFontGridGotoCode(grid, target);
    size_t before_insert = XvorlFontGridUndoBytes(grid);
    XvorlFontGridPasteSelection(grid, XVORL_FG_INSERT);
    settle();
    size_t insert_step = XvorlFontGridUndoBytes(grid) - before_insert;
    size_t before_translate = XvorlFontGridUndoBytes(grid);
    XvorlFontGridTranslateGlyphs(grid, 1, 0, nullptr, nullptr, True);
    settle();
    size_t translate_step = XvorlFontGridUndoBytes(grid) - before_translate;

    double ratio = undo_best / insert_best;
    std::printf("glyphs %zu; 1000 glyphs (%04lX..%04lX) inserted at %04lX\n", glyphs, first, last,
                target);
    std::printf("insert %.2f ms, undo %.2f ms, redo %.2f ms (best of 5, drawn and synced)\n",
                1000 * insert_best, 1000 * undo_best, 1000 * redo_best);
    std::printf(
        "memory of a 1000-glyph paste step: %zu bytes counted by the history, "
        "%zu bytes of heap growth for the second one (%zu counted for both)\n",
        one_step, heap_growth, two_steps);
    std::printf(
        "memory of the 1000-glyph insert step %zu bytes, of translating all glyphs %zu bytes\n",
        insert_step, translate_step);
    bool ok = moved_ok == 5;
    if (!ok) std::printf("the insert was not undone to the font as read in every round\n");
    std::printf("undo/insert ratio %.2f (target <= 2): %s\n", ratio,
                ratio <= 2.0 && ok ? "meets target" : "MISSES target");
    XtDestroyWidget(bench.shell);
    XCloseDisplay(dpy);
    return ratio <= 2.0 && ok ? 0 : 1;
}
