// Implementation of fgrid_harness.h, included by it (header-only: only the
// gui_ test programs, which link the widgets, use it).
#pragma once

#include <X11/Xatom.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "core/io.h"
#include "xvfb_server.h"

inline FGridSession* FGridSession::shared() {
    static std::unique_ptr<FGridSession> session;
    static bool tried = false;
    if (tried) return session.get();
    tried = true;
    XvfbServer* server = XvfbServer::shared();
    if (!server) return nullptr;
    bdfInitLibrary();
    auto s = std::make_unique<FGridSession>();
    XtToolkitInitialize();
    s->app_ = XtCreateApplicationContext();
    int argc = 0;
    s->dpy_ = XtOpenDisplay(s->app_, server->display().c_str(), "quorvin", "Quorvin", nullptr, 0,
                            &argc, nullptr);
    if (!s->dpy_) return nullptr;
    s->clock_window_ = XCreateSimpleWindow(s->dpy_, DefaultRootWindow(s->dpy_), 0, 0, 1, 1, 0, 0,
                                           0);
    XSelectInput(s->dpy_, s->clock_window_, PropertyChangeMask);
    // Keep the pointer out of every grid: crossing events carry the
    // server's real time, which would outrun the tests' own event clock.
    Screen* screen = DefaultScreenOfDisplay(s->dpy_);
    XWarpPointer(s->dpy_, None, RootWindowOfScreen(screen), 0, 0, 0, 0, WidthOfScreen(screen) - 1,
                 HeightOfScreen(screen) - 1);
    XSync(s->dpy_, False);
    session = std::move(s);
    return session.get();
}

inline Widget FGridSession::createGrid(BdfFont* font, std::vector<Arg> args, const char* name,
                                       bool allow_shell_resize) {
    Arg shell_args[2];
    XtSetArg(shell_args[0], XtNwaitForWm, False);
    XtSetArg(shell_args[1], XtNallowShellResize, allow_shell_resize);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, dpy_,
                                    shell_args, 2);
    Arg a;
    XtSetArg(a, XmNforeground, blackPixel(dpy_));
    args.push_back(a);
    XtSetArg(a, XmNbackground, whitePixel(dpy_));
    args.push_back(a);
    if (font) {
        XtSetArg(a, XvorlNbdfFont, font);
        args.push_back(a);
    }
    Widget grid = XtCreateManagedWidget(name, xvorlFontGridWidgetClass, shell, args.data(),
                                        Cardinal(args.size()));
    XtRealizeWidget(shell);
    pump();
    return grid;
}

inline void FGridSession::destroyGrid(Widget grid) {
    Widget shell = XtParent(grid);
    XtDestroyWidget(shell);
    pump();
}

inline void FGridSession::pump() {
    for (int round = 0; round < 50; ++round) {
        XSync(dpy_, False);
        if (!XtAppPending(app_)) {
            // Events of other clients may still be on their way.
            XSync(dpy_, False);
            if (!XtAppPending(app_)) return;
        }
        while (XtAppPending(app_)) XtAppProcessEvent(app_, XtIMAll);
    }
}

inline Time FGridSession::serverTime() {
    Atom atom = XInternAtom(dpy_, "QUORVIN_TEST_CLOCK", False);
    unsigned char byte = 0;
    XChangeProperty(dpy_, clock_window_, atom, XA_STRING, 8, PropModeReplace, &byte, 1);
    XSync(dpy_, False);
    XEvent event;
    for (int i = 0; i < 1000; ++i) {
        if (XCheckTypedWindowEvent(dpy_, clock_window_, PropertyNotify, &event))
            return event.xproperty.time;
        XSync(dpy_, False);
    }
    return CurrentTime;
}

// ---------------------------------------------------------------------------

inline FGridInput::FGridInput(Widget grid)
    : grid_(grid), dpy_(XtDisplay(grid)), win_(XtWindow(grid)) {
    time_ = processTime();
}

inline Time& FGridInput::processTime() {
    // Starts a minute in the past (or near the server's start), so that the
    // first events need not wait.
    static Time time = 0;
    if (time == 0) {
        Time now = FGridSession::shared()->serverTime();
        time = now > 61000 ? now - 60000 : 1000;
    }
    return time;
}

// The time for the next event: `time_` (the previous event plus the spacing
// asked for), after every earlier event of the process and every real event
// the toolkit has handled, and never ahead of the server's clock: selection
// ownership refuses a time before the last change of owner and one in the
// future.  The spacing between two events is exact, so double clicks do not
// depend on how fast the machine is; when the spacing runs ahead of the
// server's clock the clock is waited for.
inline Time FGridInput::nextTime() {
    Time t = std::max({time_, processTime() + 1, XtLastTimestampProcessed(dpy_) + 1});
    Time now = FGridSession::shared()->serverTime();
    while (t > now) {
        usleep(useconds_t((t - now) * 1000));
        now = FGridSession::shared()->serverTime();
    }
    processTime() = t;
    time_ = t + step;
    return t;
}

inline void FGridInput::cellCentre(long code, int* x, int* y) const {
    auto fw = reinterpret_cast<XvorlFontGridWidget>(grid_);
    int base = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
    long d = code - fgridView(fw)->first_code;
    long row, col;
    if (fw->fgrid.orientation == XmVERTICAL) {
        col = d / fw->fgrid.cell_rows;
        row = d % fw->fgrid.cell_rows;
    } else {
        row = d / fw->fgrid.cell_cols;
        col = d % fw->fgrid.cell_cols;
    }
    int cx = base / 2 + fw->fgrid.margin_width + fw->fgrid.xoff + fw->fgrid.cell_width * int(col);
    int cy = base / 2 + fw->fgrid.margin_height + fw->fgrid.yoff + fw->fgrid.cell_height * int(row);
    *x = cx + fw->fgrid.cell_width / 2;
    *y = cy + (fw->fgrid.label_height + fw->fgrid.cell_height) / 2;
}

inline void FGridInput::send(XEvent& event, long mask) {
    event.xany.display = dpy_;
    event.xany.window = win_;
    XSendEvent(dpy_, win_, True, mask, &event);
    FGridSession::shared()->pump();
}

inline void FGridInput::press(int x, int y, unsigned button, unsigned state) {
    XEvent e = {};
    e.xbutton.type = ButtonPress;
    e.xbutton.root = DefaultRootWindow(dpy_);
    e.xbutton.time = nextTime();
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = state;
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    send(e, ButtonPressMask);
}

inline void FGridInput::release(int x, int y, unsigned button, unsigned state) {
    XEvent e = {};
    e.xbutton.type = ButtonRelease;
    e.xbutton.root = DefaultRootWindow(dpy_);
    e.xbutton.time = nextTime();
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = state | (Button1Mask << (button - 1));
    e.xbutton.button = button;
    e.xbutton.same_screen = True;
    send(e, ButtonReleaseMask);
}

inline void FGridInput::motion(int x, int y, unsigned state) {
    XEvent e = {};
    e.xmotion.type = MotionNotify;
    e.xmotion.root = DefaultRootWindow(dpy_);
    e.xmotion.time = nextTime();
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = state;
    e.xmotion.same_screen = True;
    send(e, PointerMotionMask | ButtonMotionMask | Button1MotionMask);
}

inline void FGridInput::pressCell(long code, unsigned button, unsigned state) {
    int x, y;
    cellCentre(code, &x, &y);
    press(x, y, button, state);
}

inline void FGridInput::clickCell(long code, unsigned button, unsigned state) {
    int x, y;
    cellCentre(code, &x, &y);
    press(x, y, button, state);
    release(x, y, button, state);
}

inline void FGridInput::key(KeySym keysym, unsigned state) {
    XEvent e = {};
    e.xkey.type = KeyPress;
    e.xkey.root = DefaultRootWindow(dpy_);
    e.xkey.time = nextTime();
    e.xkey.state = state;
    e.xkey.keycode = XKeysymToKeycode(dpy_, keysym);
    e.xkey.same_screen = True;
    send(e, KeyPressMask);
}

inline void FGridInput::typeDigits(const char* digits) {
    for (const char* d = digits; *d; ++d) key(XK_0 + (*d - '0'));
}

inline void FGridInput::focusIn() {
    XEvent e = {};
    e.xfocus.type = FocusIn;
    e.xfocus.mode = NotifyNormal;
    e.xfocus.detail = NotifyAncestor;
    send(e, FocusChangeMask);
}

inline void FGridInput::focusOut() {
    XEvent e = {};
    e.xfocus.type = FocusOut;
    e.xfocus.mode = NotifyNormal;
    e.xfocus.detail = NotifyAncestor;
    send(e, FocusChangeMask);
}

// ---------------------------------------------------------------------------

inline FGridRecorder::FGridRecorder(Widget grid) : grid_(grid) {
    static const char* const lists[][2] = {
        {XmNactivateCallback, "activate"},
        {XvorlNstartSelectionCallback, "start"},
        {XvorlNextendSelectionCallback, "extend"},
        {XvorlNendSelectionCallback, "end"},
        {XvorlNpageCallback, "page"},
        {XvorlNfontModified, "modified"},
    };
    tags_.reserve(6);
    for (auto& l : lists) {
        tags_.push_back({this, l[1]});
        XtCallbackProc proc = std::string(l[1]) == "page"       ? page
                              : std::string(l[1]) == "modified" ? modified
                                                                : selection;
        XtAddCallback(grid, l[0], proc, &tags_.back());
    }
}

inline std::vector<RecordedCall> FGridRecorder::of(const std::string& list) const {
    std::vector<RecordedCall> out;
    for (const auto& c : calls)
        if (c.list == list) out.push_back(c);
    return out;
}

inline void FGridRecorder::selection(Widget w, XtPointer client, XtPointer call) {
    auto* tag = static_cast<Tag*>(client);
    auto* cb = static_cast<XvorlFontGridCallbackStruct*>(call);
    RecordedCall r;
    r.list = tag->list;
    r.reason = cb->reason;
    r.start = cb->start;
    r.end = cb->end;
    r.num_glyphs = cb->num_glyphs;
    r.first_glyph = cb->glyphs ? cb->glyphs->encoding : -1;
    r.placeholder = cb->glyphs &&
                    cb->glyphs == reinterpret_cast<XvorlFontGridWidget>(w)->fgrid.placeholder;
    r.unencoded = cb->unencoded;
    tag->self->calls.push_back(r);
}

inline void FGridRecorder::page(Widget, XtPointer client, XtPointer call) {
    auto* tag = static_cast<Tag*>(client);
    RecordedCall r;
    r.list = tag->list;
    r.page = *static_cast<XvorlFontGridPageInfo*>(call);
    tag->self->calls.push_back(r);
}

inline void FGridRecorder::modified(Widget, XtPointer client, XtPointer call) {
    auto* tag = static_cast<Tag*>(client);
    auto* cb = static_cast<XvorlFontGridModifiedCallbackStruct*>(call);
    RecordedCall r;
    r.list = tag->list;
    r.reason = cb->reason;
    r.start = cb->start;
    r.end = cb->end;
    r.unencoded = cb->unencoded;
    if (cb->font_name) r.font_name = cb->font_name;
    tag->self->calls.push_back(r);
}

// ---------------------------------------------------------------------------

inline WindowPixels::WindowPixels(Display* dpy, Window win, int x, int y, unsigned w, unsigned h)
    : x0_(x), y0_(y) {
    XSync(dpy, False);
    image_ = XGetImage(dpy, win, x, y, w, h, AllPlanes, ZPixmap);
}

inline WindowPixels::~WindowPixels() {
    if (image_) XDestroyImage(image_);
}

inline unsigned long WindowPixels::at(int x, int y) const {
    return XGetPixel(image_, x - x0_, y - y0_);
}

inline BdfFont* makeTestFont(uint16_t bpp, int width, int height, int descent,
                             const std::vector<int32_t>& codes, int (*fill)(int32_t, int, int)) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = bpp;
    font->point_size = 12;
    font->resolution_x = font->resolution_y = 75;
    font->bbx.width = uint16_t(width);
    font->bbx.height = uint16_t(height);
    font->bbx.y_offset = int16_t(-descent);
    bdfUpdateBBXDerived(&font->bbx);
    font->name = "-Test-Grid-Medium-R-Normal--" + std::to_string(height) + "-120-75-75-C-" +
                 std::to_string(width * 10) + "-ISO10646-1";
    font->spacing = BDF_SPACING_CHARCELL;
    font->monowidth = uint16_t(width);
    for (int32_t code : codes) {
        BdfGlyph g;
        g.encoding = code;
        g.name = "g" + std::to_string(code);
        g.dwidth = uint16_t(width);
        g.bbx = font->bbx;
        uint32_t rb = bdfRowBytes(width, bpp);
        g.bitmap.assign(size_t(rb) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int v = fill ? fill(code, x, y) : ((x + y + code) % 3 == 0);
                if (v) bdfSetPixel(g.bitmap.data(), rb, bpp, x, y, v);
            }
        font->glyphs.push_back(std::move(g));
    }
    return font.release();
}

inline FGridSession* gridSession() {
    FGridSession* s = FGridSession::shared();
    if (!s) ADD_FAILURE() << "no X session";
    return s;
}

inline XvorlFontGridCallbackStruct selection(Widget w) {
    XvorlFontGridCallbackStruct info;
    XvorlFontGridGetSelectionInfo(w, &info);
    return info;
}

inline std::vector<int32_t> codeRange(int32_t first, int32_t last) {
    std::vector<int32_t> codes;
    for (int32_t c = first; c <= last; ++c) codes.push_back(c);
    return codes;
}

inline BdfFont* loadTestFont(const std::string& path) { return loadBdfFile(path).release(); }

inline unsigned long blackPixel(Display* dpy) { return BlackPixel(dpy, DefaultScreen(dpy)); }
inline unsigned long whitePixel(Display* dpy) { return WhitePixel(dpy, DefaultScreen(dpy)); }

// Writes the window's pixels as a binary PPM file (for looking at a grid).
inline bool saveWindowPPM(Display* dpy, Window win, const std::string& path) {
    XWindowAttributes attr;
    if (!XGetWindowAttributes(dpy, win, &attr)) return false;
    XImage* image = XGetImage(dpy, win, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (!image) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        XDestroyImage(image);
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", attr.width, attr.height);
    for (int y = 0; y < attr.height; ++y)
        for (int x = 0; x < attr.width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
            std::fwrite(rgb, 1, 3, f);
        }
    XDestroyImage(image);
    return std::fclose(f) == 0;
}
