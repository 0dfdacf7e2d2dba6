// Test support for the font grid: one Xt application context on the test
// process's private Xvfb, top-level shells to hold grids, synthetic X events
// sent to a widget's window (so they go through its translations), the
// server's clock for event times, pixel reads, and a recorder of callbacks.
#pragma once

#include <gtest/gtest.h>

#include <X11/Intrinsic.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FontGrid/FontGridP.h"
#include "load_bdf.h"

class FGridSession {
public:
    // Starts the server and the toolkit once per process; null on failure.
    static FGridSession* shared();

    Display* display() const { return dpy_; }
    XtAppContext app() const { return app_; }

    // A realized top-level shell holding a new grid with the given arguments
    // (black on white); the grid takes `font` when not null.  The shell
    // follows the grid's size requests when `allow_shell_resize` is set.
    Widget createGrid(BdfFont* font, std::vector<Arg> args = {}, const char* name = "grid",
                      bool allow_shell_resize = true);
    // Destroys the grid's shell.
    void destroyGrid(Widget grid);
    // Handles events until the queue stays empty after a round trip.
    void pump();
    // The server's current time, read from a property change.
    Time serverTime();

private:
    Display* dpy_ = nullptr;
    XtAppContext app_ = nullptr;
    Window clock_window_ = 0;
};

// The process's session; a failure of the calling test when there is none.
FGridSession* gridSession();

// A test that owns the grids it makes: they go at its end.
class FGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = gridSession();
        ASSERT_TRUE(s);
    }
    void TearDown() override {
        for (Widget w : grids) s->destroyGrid(w);
    }
    Widget grid(BdfFont* font, std::vector<Arg> args = {}) {
        Widget w = s->createGrid(font, std::move(args));
        grids.push_back(w);
        return w;
    }
    // Destroys one of the grids before the end of the test.
    void destroy(Widget w) {
        grids.erase(std::find(grids.begin(), grids.end(), w));
        s->destroyGrid(w);
    }
    FGridSession* s = nullptr;
    std::vector<Widget> grids;
};

// The grid's instance record.
inline XvorlFontGridWidget G(Widget w) { return reinterpret_cast<XvorlFontGridWidget>(w); }
// The selection as the grid reports it.
XvorlFontGridCallbackStruct selection(Widget w);
// The codes first..last.
std::vector<int32_t> codeRange(int32_t first, int32_t last);

// Synthetic input for one grid.  Event times follow the server's clock;
// consecutive events lie at least `step` milliseconds apart, and advance()
// puts a longer pause before the next event.
class FGridInput {
public:
    explicit FGridInput(Widget grid);

    // Window coordinates of the middle of the glyph area of cell `code`,
    // which must lie on the page shown.
    void cellCentre(long code, int* x, int* y) const;

    void press(int x, int y, unsigned button = 1, unsigned state = 0);
    void release(int x, int y, unsigned button = 1, unsigned state = 0);
    void motion(int x, int y, unsigned state = Button1Mask);
    void clickCell(long code, unsigned button = 1, unsigned state = 0);
    void pressCell(long code, unsigned button = 1, unsigned state = 0);
    void key(KeySym keysym, unsigned state = 0);
    void typeDigits(const char* digits);
    // Synthetic focus change as Motif's traversal delivers it.
    void focusIn();
    void focusOut();

    Time time() const { return time_; }
    void advance(Time ms) { time_ += ms; }
    Time step = 5;
    // The time of the latest synthetic event of the process.
    static Time& processTime();

private:
    void send(XEvent& event, long mask);
    Time nextTime();
    Widget grid_;
    Display* dpy_;
    Window win_;
    Time time_;
};

struct RecordedCall {
    std::string list;  // "activate", "start", "extend", "end", "page", "modified"
    int32_t reason = 0;
    int32_t start = 0;
    int32_t end = 0;
    int32_t num_glyphs = 0;
    int32_t first_glyph = -1;  // encoding of glyphs[0], -1 when null
    bool placeholder = false;  // glyphs[0] is the empty-cell placeholder
    bool unencoded = false;
    std::string font_name;
    XvorlFontGridPageInfo page = {};
};

// Registers itself on every callback list of the grid.
class FGridRecorder {
public:
    explicit FGridRecorder(Widget grid);
    std::vector<RecordedCall> calls;
    std::vector<RecordedCall> of(const std::string& list) const;
    void clear() { calls.clear(); }

private:
    static void selection(Widget, XtPointer, XtPointer);
    static void page(Widget, XtPointer, XtPointer);
    static void modified(Widget, XtPointer, XtPointer);
    struct Tag {
        FGridRecorder* self;
        const char* list;
    };
    std::vector<Tag> tags_;
    Widget grid_;
};

// Pixel values of a window area.
class WindowPixels {
public:
    WindowPixels(Display* dpy, Window win, int x, int y, unsigned w, unsigned h);
    ~WindowPixels();
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;
    unsigned long at(int x, int y) const;  // window coordinates
    bool ok() const { return image_ != nullptr; }

private:
    XImage* image_ = nullptr;
    int x0_, y0_;
};

// Test fonts.
// A font of the given depth with a `width` x `height` box (descent
// `descent`) and one glyph per code; glyph c has the pattern fill(c, x, y).
BdfFont* makeTestFont(uint16_t bpp, int width, int height, int descent,
                      const std::vector<int32_t>& codes,
                      int (*fill)(int32_t code, int x, int y) = nullptr);
// A font read from a BDF file; null when the file is missing or unreadable.
BdfFont* loadTestFont(const std::string& path);

unsigned long blackPixel(Display* dpy);
unsigned long whitePixel(Display* dpy);
#include "fgrid_harness.inl"
