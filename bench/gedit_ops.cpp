// Glyph edit widget benchmark, on the display named by DISPLAY (a screen at
// least 4200 pixels high, so that a 256 x 256 grid gets pixel size 4 and a
// 128 x 128 grid the default size 10, both wholly on the screen):
//
// 1. A stroke: 1,000 motion events with button 1 held across a 128 x 128
//    1-bit glyph, each dispatched to the widget (one new pixel drawn, both
//    change callbacks called), against an XSync round trip.  Target: the
//    work per event at most 10 round trips.
// 2. A full redraw of a 256 x 256 4-bit glyph at pixel size 4, against
//    drawing the same cell squares with one XFillRectangles call per colour.
//    Target: at most 3 times that.  Also 50 rotate(+) key actions on it.
// 3. 200 undo steps of that glyph (the 50 rotations, then strokes and
//    flips): the memory they add per step against the glyph's bitmap size
//    (target: at most 4 times on average), and undoing all 200 (target: at
//    most 1 s).
//
// Prints every measurement; exits 1 when a target is missed.
#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include "GlyphEdit/GlyphEditP.h"
#include "bdf.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The resident set's high-water mark, which Linux reports in kilobytes. It never falls, so the
// difference of two calls is the growth of the peak, and is 0 when later allocations fit under an
// earlier one.
long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds a one-glyph font in memory and makes an edit grid from it. With 1 bit per pixel no glyph
// is added, so the grid is made for a code the font lacks and takes nothing but the font's own
// metrics. The caller receives a raw pointer that no smart pointer owns any more.
BdfGlyphGrid* patternGrid(uint16_t bpp, int side) {
    BdfFont font;
    font.bpp = bpp;
    font.point_size = 12;
    font.resolution_x = font.resolution_y = 75;
    font.bbx.width = font.bbx.height = uint16_t(side);
    font.bbx.y_offset = 0;
    // Has to follow the width, height and offset set above, and come before the glyph copies the
    // box below.
    bdfUpdateBBXDerived(&font.bbx);
    font.spacing = BDF_SPACING_PROPORTIONAL;
    if (bpp > 1) {
        BdfGlyph g;
        g.encoding = 65;
        g.name = "A";
        g.bbx = font.bbx;
        g.dwidth = uint16_t(side);
        uint32_t rb = bdfRowBytes(side, bpp);
        g.bitmap.assign(size_t(rb) * side, 0);
        // The values run through 0..15 and step by 7 along a row, so horizontal neighbours always
        // differ: (1,0) gives 7, (2,0) gives 14 and (3,0) gives 21 % 16 = 5. Runs of one colour
        // therefore can't make the drawing cheaper.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                bdfSetPixel(g.bitmap.data(), rb, bpp, x, y, (x * 7 + y * 3) % 16);
        bdfSetPixel(g.bitmap.data(), rb, bpp, 0, 0, 15);
        font.glyphs.push_back(std::move(g));
    }
    return bdfMakeGlyphGrid(&font, 65, false).take().release();
}

struct Session {
    XtAppContext app;
    Display* dpy;
    // Handles what is pending and lets the toolkit's idle work run (the
    // widget draws after undos then).
    void idle() {
        // Xt runs work procedures only when no event is waiting. The loop below therefore blocks
        // in the toolkit until a 1 ms timer fires, which leaves it such a moment; the last pump
        // then finishes whatever was drawn. The flag can live on the stack because the loop
        // doesn't end before the callback has written it.
        pump();
        bool fired = false;
        XtAppAddTimeOut(
            app, 1, [](XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; },
            &fired);
        while (!fired) XtAppProcessEvent(app, XtIMAll);
        pump();
    }
    void pump() {
        // Sends the buffered requests and waits for the server, so that the events they cause are
        // in the queue before it is tested.
        XSync(dpy, False);
        while (XtAppPending(app)) {
            XtAppProcessEvent(app, XtIMAll);
            // Handling the last event may have sent requests that cause further events. Syncing
            // again once the queue is empty means the loop ends only when a round trip brings
            // nothing new.
            if (!XtAppPending(app)) XSync(dpy, False);
        }
    }
};

Widget createEdit(Session& s, BdfGlyphGrid* grid) {
    Arg a[2];
    // Without this the shell would wait for a window manager to answer its geometry requests, and
    // time out on a display that runs none.
    XtSetArg(a[0], XtNwaitForWm, False);
    XtSetArg(a[1], XtNallowShellResize, True);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s.dpy, a, 2);
    std::vector<Arg> args(5);
    XtSetArg(args[0], XvorlNglyphGrid, grid);
    XtSetArg(args[1], XmNshadowThickness, 0);
    XtSetArg(args[2], XmNhighlightThickness, 0);
    XtSetArg(args[3], XmNforeground, BlackPixel(s.dpy, DefaultScreen(s.dpy)));
    XtSetArg(args[4], XmNbackground, WhitePixel(s.dpy, DefaultScreen(s.dpy)));
    Widget w = XtCreateManagedWidget("gedit", xvorlGlyphEditWidgetClass, shell, args.data(),
                                     Cardinal(args.size()));
    // The window exists only from here on. The pump handles the first exposures, so they don't
    // fall into a later measurement.
    XtRealizeWidget(shell);
    s.pump();
    return w;
}

void destroyEdit(Session& s, Widget w) {
    // The shell is the parent, and destroying it takes the edit widget along.
    XtDestroyWidget(XtParent(w));
    s.pump();
}

int callbacks_seen = 0;
void countCallback(Widget, XtPointer, XtPointer call) {
    auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call);
    // The function is registered on two callback lists, so one drawn pixel is expected to count
    // twice.
    if (cb->image || cb->metrics) ++callbacks_seen;
}

// Makes up an event to hand straight to the widget, so no real pointer is needed. Motion events
// are filled through the button structure too, because the two share their layout up to `state`.
XEvent pointerEvent(Widget w, int type, int x, int y, unsigned state, unsigned button) {
    XEvent e = {};
    e.xbutton.type = type;
    e.xbutton.display = XtDisplay(w);
    e.xbutton.window = XtWindow(w);
    e.xbutton.root = DefaultRootWindow(XtDisplay(w));
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = state;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    e.xbutton.time = CurrentTime;
    // `is_hint` overlaps the `button` member in the union, so it must be set after it.
    if (type == MotionNotify) e.xmotion.is_hint = NotifyNormal;
    return e;
}

// Tells the widget that it has the focus without moving the server's focus.
void focus(Widget w) {
    XEvent e = {};
    e.xfocus.type = FocusIn;
    e.xfocus.display = XtDisplay(w);
    e.xfocus.window = XtWindow(w);
    e.xfocus.send_event = True;
    e.xfocus.mode = NotifyNormal;
    e.xfocus.detail = NotifyAncestor;
    XtDispatchEvent(&e);
}

// Translations work from keycodes, so the symbol is mapped back through the display's keyboard.
// The state stays 0, meaning no modifier is held.
void keyPress(Widget w, KeySym sym) {
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.display = XtDisplay(w);
    e.xkey.window = XtWindow(w);
    e.xkey.root = DefaultRootWindow(XtDisplay(w));
    e.xkey.keycode = XKeysymToKeycode(XtDisplay(w), sym);
    e.xkey.same_screen = True;
    XtDispatchEvent(&e);
}

double roundTrip(Display* dpy) {
    const int n = 2000;
    // Empties the request buffer first, so the loop times round trips that carry nothing else.
    XSync(dpy, False);
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) XSync(dpy, False);
    return seconds(Clock::now() - t0) / n;
}

bool strokeBench(Session& s) {
    Widget w = createEdit(s, patternGrid(1, 128));
    XtAddCallback(w, XvorlNimageChangeCallback, countCallback, nullptr);
    XtAddCallback(w, XvorlNglyphModifiedCallback, countCallback, nullptr);
    focus(w);
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    int m = geditMargin(gw), p = geditPitch(gw);
    // Pointer position of the middle of cell `c`: with a margin of 20 and a pitch of 12, cell 2 is
    // at 20 + 24 + 6 = 50.
    auto centre = [&](int c) { return m + c * p + p / 2; };
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        // Clears the glyph, so that every motion event of the round has a blank pixel to set.
        // Pixels left from the round before would already be set, and the change callbacks could
        // fall short.
        XvorlGlyphEditSelectAll(w);
        XvorlGlyphEditCutSelection(w);
        XvorlGlyphEditChangeOperation(w, XVORL_GLYPHEDIT_DRAW);
        s.pump();
        XEvent press = pointerEvent(w, ButtonPress, centre(0), centre(0), 0, Button1);
        XtDispatchEvent(&press);
        // Reset after the press, so whatever the press itself reported isn't counted with the
        // motion events.
        callbacks_seen = 0;
        XSync(s.dpy, False);
        auto t0 = Clock::now();
        // A serpentine through 1,000 different cells.
        for (int i = 1; i <= 1000; ++i) {
            // Rows of the path lie ten cells apart and every second one runs backwards, so the
            // pointer never jumps across the glyph: i = 99 is cell (109, 5), i = 100 is (109, 15)
            // and i = 101 is (108, 15). The last, i = 1000, is (10, 105), still inside the 128
            // cells.
            int row = i / 100, col = i % 100;
            if (row % 2) col = 99 - col;
            XEvent e = pointerEvent(w, MotionNotify, centre(col + 10), centre(row * 10 + 5),
                                    Button1Mask, 0);
            XtDispatchEvent(&e);
        }
        // Part of the timed span, so the server's share of the drawing is counted and not just the
        // queuing of requests.
        XSync(s.dpy, False);
        double t = seconds(Clock::now() - t0) / 1000;
        XEvent release = pointerEvent(w, ButtonRelease, centre(0), centre(0), Button1Mask, Button1);
        XtDispatchEvent(&release);
        best = std::min(best, t);
        // Two callbacks for each of the 1,000 events. Any other number means that some events did
        // different work, and the time would not be comparable.
        if (callbacks_seen != 2000) {
            std::printf("stroke: %d callbacks instead of 2000\n", callbacks_seen);
            return false;
        }
    }
    double rt = roundTrip(s.dpy);
    std::printf(
        "stroke over a 128 x 128 glyph at pixel size %d: %.1f us per motion event, "
        "XSync round trip %.1f us, ratio %.2f (target <= 10)\n",
        gw->gedit.pixel_size, best * 1e6, rt * 1e6, best / rt);
    destroyEdit(s, w);
    return best <= 10 * rt;
}

bool redrawRotateUndoBench(Session& s) {
    // Static, so the array outlives the widget however long that keeps the pointer it is given.
    static Pixel colors[20];
    Display* dpy = s.dpy;
    for (int i = 0; i < 20; ++i) {
        XColor c;
        // Greys from 65535 for entry 0 down to 4095 for entry 15; entries 16 to 19 repeat the
        // first four. Twenty entries are needed because pixel value v is drawn with entry 4 + v,
        // at most 19.
        c.red = c.green = c.blue = uint16_t(65535 - (i % 16) * 4096);
        c.flags = DoRed | DoGreen | DoBlue;
        XAllocColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
        colors[i] = c.pixel;
    }
    BdfGlyphGrid* grid = patternGrid(4, 256);
    Widget w = createEdit(s, grid);
    Arg a;
    XtSetArg(a, XvorlNcolorList, colors);
    XtSetValues(w, &a, 1);
    s.pump();
    focus(w);
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(w);
    if (gw->gedit.pixel_size != 4) {
        std::printf("redraw: pixel size %d instead of 4 (screen too small?)\n",
                    gw->gedit.pixel_size);
        return false;
    }
    // The physical limit: the same squares, one request per colour.
    int m = geditMargin(gw), p = geditPitch(gw), ps = gw->gedit.pixel_size;
    // The squares are sorted by pixel value before any clock starts, so the baseline pays for
    // drawing alone. Four bits give values 0..15, which fit the sixteen lists.
    std::vector<XRectangle> by_value[16];
    for (int y = 0; y < g->grid_height; ++y)
        for (int x = 0; x < g->grid_width; ++x) {
            int v = bdfGetPixel(g->bitmap.data(), bdfGridRowBytes(g), 4, x, y);
            by_value[v].push_back({short(m + x * p + 2), short(m + y * p + 2),
                                   (unsigned short)(ps + 1), (unsigned short)(ps + 1)});
        }
    GC gc = XCreateGC(dpy, XtWindow(w), 0, nullptr);
    const int n = 20;
    double base_best = 1e30, redraw_best = 1e30;
    for (int round = 0; round < 3; ++round) {
        XSync(dpy, False);
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            for (int v = 0; v < 16; ++v) {
                XSetForeground(dpy, gc, v ? colors[4 + v] : WhitePixel(dpy, DefaultScreen(dpy)));
                XFillRectangles(dpy, XtWindow(w), gc, by_value[v].data(), int(by_value[v].size()));
            }
            // Both loops sync after each full drawing, so each side is charged for one finished
            // redraw and one round trip.
            XSync(dpy, False);
        }
        base_best = std::min(base_best, seconds(Clock::now() - t0) / n);
        t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            // Calls the widget's drawing routine directly, leaving exposure handling out of the
            // time.
            geditDrawAllCells(gw);
            XSync(dpy, False);
        }
        redraw_best = std::min(redraw_best, seconds(Clock::now() - t0) / n);
    }
    XFreeGC(dpy, gc);
    std::printf(
        "full redraw of a 256 x 256 4-bit glyph at pixel size 4: %.2f ms, "
        "XFillRectangles per colour %.2f ms, ratio %.2f (target <= 3)\n",
        redraw_best * 1e3, base_best * 1e3, redraw_best / base_best);
    bool ok = redraw_best <= 3 * base_best;

    // 200 undo steps: 50 rotations by key, then strokes and flips.
    size_t glyph_bytes = size_t(bdfRowBytes(256, 4)) * 256;
    // Taken after the redraw rounds, so memory they already claimed is not charged to the undo
    // steps.
    long peak0 = peakKilobytes();
    size_t history0 = geditHistoryBytes(gw);
    auto t0 = Clock::now();
    for (int i = 0; i < 50; ++i) {
        keyPress(w, XK_0);
        // Handles the redraw inside the timed loop, which makes the figure the full cost of one
        // key press.
        s.pump();
    }
    double rotate = seconds(Clock::now() - t0) / 50;
    std::printf("rotate(+) by key on it, redrawn: %.2f ms per press (grid now %d x %d)\n",
                rotate * 1e3, g->grid_width, g->grid_height);
    // The rotations can change the size of the grid, so the margin and pitch read before them may
    // no longer fit.
    int m2 = geditMargin(gw), p2 = geditPitch(gw);
    // Counts the steps the history holds and not the edits made, since an edit need not add one.
    // The limit on `i` ends the loop if the history stops growing short of 200.
    for (int i = 0; geditUndoSteps(gw) < 200 && i < 10000; ++i) {
        // Two strokes, then a flip, whose direction alternates: i = 2 passes 0 and i = 5 passes 1.
        if (i % 3 == 2) {
            XvorlGlyphEditFlip(w, i % 2);
        } else {
            // Strokes start at columns 20 to 219 and cover ten cells, so they reach column 228 at
            // most. Odd rounds use button 1 and even ones button 3.
            int c = 20 + (i % 200);
            XEvent press = pointerEvent(w, ButtonPress, m2 + c * p2 + 2, m2 + 40 * p2 + 2, 0,
                                        i % 2 ? Button1 : Button3);
            XtDispatchEvent(&press);
            for (int k = 1; k < 10; ++k) {
                XEvent e = pointerEvent(w, MotionNotify, m2 + (c + k) * p2 + 2, m2 + 40 * p2 + 2,
                                        i % 2 ? Button1Mask : Button3Mask, 0);
                XtDispatchEvent(&e);
            }
            XEvent release = pointerEvent(w, ButtonRelease, m2 + c * p2 + 2, m2 + 40 * p2 + 2, 0,
                                          i % 2 ? Button1 : Button3);
            XtDispatchEvent(&release);
        }
    }
    s.pump();
    int undoable = 0;
    size_t history = geditHistoryBytes(gw) - history0;
    long peak = peakKilobytes() - peak0;
    double per_step = double(history) / 200;
    // Kilobytes to bytes, shared among the 200 steps: 6400 KB of growth is 32768 bytes a step, a
    // ratio of 1 to the bitmap.
    double peak_per_step = double(peak) * 1024 / 200;
    std::printf(
        "200 undo steps: history %.1f KB per step, peak memory added %.1f KB per step; "
        "glyph bitmap %.1f KB; ratios %.2f and %.2f (target <= 4)\n",
        per_step / 1024, peak_per_step / 1024, glyph_bytes / 1024.0, per_step / glyph_bytes,
        peak_per_step / glyph_bytes);
    ok = ok && per_step <= 4.0 * glyph_bytes && peak_per_step <= 4.0 * glyph_bytes;
    t0 = Clock::now();
    // Nothing is pumped between the undos, so the drawing they put off until the toolkit is idle
    // happens in the `idle` call below, still inside the timed span.
    while (XvorlGlyphEditCanUndo(w)) {
        XvorlGlyphEditUndo(w);
        ++undoable;
    }
    s.idle();
    double undo = seconds(Clock::now() - t0);
    std::printf("undoing all %d steps, redrawn: %.3f s (target <= 1 s)\n", undoable, undo);
    // Also requires that 200 steps were really undone, as a shorter history would pass the time
    // limit too easily.
    ok = ok && undoable >= 200 && undo <= 1.0;
    destroyEdit(s, w);
    return ok;
}

}  // namespace

int main() {
    bdfInitLibrary();
    XtToolkitInitialize();
    Session s;
    s.app = XtCreateApplicationContext();
    int argc = 0;
    // The null name makes Xt open the display named by DISPLAY.
    s.dpy = XtOpenDisplay(s.app, nullptr, "quorvin", "Quorvin", nullptr, 0, &argc, nullptr);
    if (!s.dpy) {
        std::fprintf(stderr, "gedit_ops: cannot open the display\n");
        return 2;
    }
    bool ok = strokeBench(s);
    // The call stands before `ok` because `&&` stops at a false left side: in the other order a
    // missed stroke target would skip this benchmark and its figures.
    ok = redrawRotateUndoBench(s) && ok;
    std::printf("%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
