// Test support for the glyph edit widget, on the font grid tests' session
// (one Xt application context on the process's private Xvfb) and their
// synthetic input: widgets in realized shells, grids made from small
// pictures, cell positions, the cell geometry, and a recorder of the four
// callback lists.
#pragma once

#include "fgrid_harness.h"

#include "GlyphEdit/GlyphEditP.h"

// A grid of depth `bpp` for a font whose box is `width` x `height` with
// `descent`; the glyph is drawn from `rows` (top row first, '.' background,
// '#' full ink, a hex digit its value) with its bottom-left at the origin
// shifted down by `descent` (a glyph as high as the font box).
inline BdfGlyphGrid* makeEditGrid(uint16_t bpp, int width, int height, int descent,
                                  const std::vector<std::string>& rows = {},
                                  int32_t spacing = BDF_SPACING_PROPORTIONAL) {
    BdfFont font;
    font.bpp = bpp;
    font.point_size = 12;
    font.resolution_x = font.resolution_y = 75;
    font.bbx.width = uint16_t(width);
    font.bbx.height = uint16_t(height);
    font.bbx.y_offset = int16_t(-descent);
    bdfUpdateBBXDerived(&font.bbx);
    font.spacing = spacing;
    font.monowidth = uint16_t(width);
    if (!rows.empty()) {
        BdfGlyph g;
        g.encoding = 65;
        g.name = "A";
        int gw = int(rows[0].size()), gh = int(rows.size());
        g.bbx.width = uint16_t(gw);
        g.bbx.height = uint16_t(gh);
        g.bbx.y_offset = int16_t(-descent);
        bdfUpdateBBXDerived(&g.bbx);
        g.dwidth = uint16_t(width);
        uint32_t rb = bdfRowBytes(gw, bpp);
        g.bitmap.assign(size_t(rb) * gh, 0);
        int full = (1 << bpp) - 1;
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                char c = rows[y][x];
                int v = c == '.' ? 0 : c == '#' ? full : std::stoi(std::string(1, c), nullptr, 16);
                if (v) bdfSetPixel(g.bitmap.data(), rb, bpp, x, y, v);
            }
        font.glyphs.push_back(std::move(g));
    }
    return bdfMakeGlyphGrid(&font, 65, false).take().release();
}

// The grid's image (without the selection) as picture rows.
inline std::vector<std::string> gridPicture(const BdfGlyphGrid* g) {
    std::vector<std::string> out;
    for (int y = 0; y < g->grid_height; ++y) {
        std::string row;
        for (int x = 0; x < g->grid_width; ++x) {
            int v = bdfGetPixel(g->bitmap.data(), bdfGridRowBytes(g), g->bpp, x, y);
            row += v == 0 ? '.' : v == (1 << g->bpp) - 1 ? '#' : "0123456789ABCDEF"[v];
        }
        out.push_back(row);
    }
    return out;
}

inline int gridPixel(const BdfGlyphGrid* g, int x, int y) {
    return bdfGetPixel(g->bitmap.data(), bdfGridRowBytes(g), g->bpp, x, y);
}

// Set pixels of the grid's image.
inline int countInkOf(const BdfGlyphGrid* g) {
    int n = 0;
    for (int y = 0; y < g->grid_height; ++y)
        for (int x = 0; x < g->grid_width; ++x) n += gridPixel(g, x, y) != 0;
    return n;
}

inline XvorlGlyphEditWidget E(Widget w) { return reinterpret_cast<XvorlGlyphEditWidget>(w); }

// A realized shell holding a new glyph edit widget (black on white, no
// shadow or highlight unless `args` say otherwise) that owns `grid`.
inline Widget createGlyphEdit(FGridSession* s, BdfGlyphGrid* grid, std::vector<Arg> args = {},
                              const char* name = "gedit") {
    Arg shell_args[2];
    XtSetArg(shell_args[0], XtNwaitForWm, False);
    XtSetArg(shell_args[1], XtNallowShellResize, True);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    shell_args, 2);
    std::vector<Arg> all;
    Arg a;
    XtSetArg(a, XmNforeground, blackPixel(s->display()));
    all.push_back(a);
    XtSetArg(a, XmNbackground, whitePixel(s->display()));
    all.push_back(a);
    XtSetArg(a, XmNshadowThickness, 0);
    all.push_back(a);
    XtSetArg(a, XmNhighlightThickness, 0);
    all.push_back(a);
    XtSetArg(a, XvorlNglyphGrid, grid);
    all.push_back(a);
    all.insert(all.end(), args.begin(), args.end());
    Widget w = XtCreateManagedWidget(name, xvorlGlyphEditWidgetClass, shell, all.data(),
                                     Cardinal(all.size()));
    XtRealizeWidget(shell);
    s->pump();
    return w;
}

// Cells whose centre on the screen disagrees with the grid image and the
// floating selection (1 bpp: ink in the foreground, else the background).
inline int cellsOffScreen(Widget w) {
    XvorlGlyphEditWidget gw = E(w);
    const BdfGlyphGrid* g = gw->gedit.grid;
    BdfBitmap image;
    bdfGetGridImage(g, &image);
    Display* dpy = XtDisplay(w);
    WindowPixels px(dpy, XtWindow(w), 0, 0, gw->core.width, gw->core.height);
    if (!px.ok()) return -1;
    int m = geditMargin(gw), p = geditPitch(gw), wrong = 0;
    for (int y = 0; y < g->grid_height; ++y)
        for (int x = 0; x < g->grid_width; ++x) {
            int cx = m + x * p + 2, cy = m + y * p + 2;  // the square's corner: no mark there
            if (cx >= gw->core.width || cy >= gw->core.height) continue;
            bool ink = bdfGetPixel(image.bitmap.data(), bdfRowBytes(image.width, g->bpp), g->bpp, x,
                                   y) != 0;
            Pixel want = ink ? gw->primitive.foreground : gw->core.background_pixel;
            wrong += px.at(cx, cy) != want;
        }
    return wrong;
}

// A test that owns the widgets it makes.
class GEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        s = gridSession();
        ASSERT_TRUE(s);
        dpy = s->display();
    }
    void TearDown() override {
        for (Widget w : widgets) s->destroyGrid(w);
    }
    Widget edit(BdfGlyphGrid* grid, std::vector<Arg> args = {}) {
        Widget w = createGlyphEdit(s, grid, std::move(args));
        widgets.push_back(w);
        return w;
    }
    // Handles the pending events and lets the toolkit's idle work run (the
    // widget puts some redraws off until then).
    void idle() {
        s->pump();
        bool fired = false;
        XtAppAddTimeOut(
            s->app(), 5, [](XtPointer flag, XtIntervalId*) { *static_cast<bool*>(flag) = true; },
            &fired);
        while (!fired) XtAppProcessEvent(s->app(), XtIMAll);
        s->pump();
    }
    void destroy(Widget w) {
        widgets.erase(std::find(widgets.begin(), widgets.end(), w));
        s->destroyGrid(w);
    }
    FGridSession* s = nullptr;
    Display* dpy = nullptr;
    std::vector<Widget> widgets;
};

// Window position of the middle of cell (cx, cy) and the corner of its square.
inline void editCellCentre(Widget w, int cx, int cy, int* x, int* y) {
    int m = geditMargin(E(w)), p = geditPitch(E(w));
    *x = m + cx * p + p / 2;
    *y = m + cy * p + p / 2;
}

// Synthetic input addressed by cells.
class GEditInput : public FGridInput {
public:
    explicit GEditInput(Widget w) : FGridInput(w), w_(w) {}
    void pressCell(int cx, int cy, unsigned button = 1, unsigned state = 0) {
        int x, y;
        editCellCentre(w_, cx, cy, &x, &y);
        press(x, y, button, state);
    }
    void releaseCell(int cx, int cy, unsigned button = 1, unsigned state = 0) {
        int x, y;
        editCellCentre(w_, cx, cy, &x, &y);
        release(x, y, button, state);
    }
    void motionCell(int cx, int cy, unsigned state = Button1Mask) {
        int x, y;
        editCellCentre(w_, cx, cy, &x, &y);
        motion(x, y, state);
    }
    void clickCell(int cx, int cy, unsigned button = 1) {
        pressCell(cx, cy, button);
        releaseCell(cx, cy, button);
    }
    // A press at the first cell, motion over the others, release at the last.
    void drag(const std::vector<std::pair<int, int>>& cells, unsigned button = 1) {
        unsigned mask = Button1Mask << (button - 1);
        pressCell(cells.front().first, cells.front().second, button);
        for (size_t i = 1; i < cells.size(); ++i) motionCell(cells[i].first, cells[i].second, mask);
        releaseCell(cells.back().first, cells.back().second, button);
    }

private:
    Widget w_;
};

struct GEditCall {
    int reason = 0;
    bool event = false;
    int operation = 0;
    int16_t x = 0, y = 0;
    int color = 0;
    BdfMetrics metrics;
    BdfBitmap image;
};

// Registers itself on the four callback lists.
class GEditRecorder {
public:
    explicit GEditRecorder(Widget w) {
        for (const char* list : {XvorlNimageChangeCallback, XvorlNpointerMovedCallback,
                                 XvorlNoperationSwitchCallback, XvorlNglyphModifiedCallback})
            XtAddCallback(w, list, record, this);
    }
    std::vector<GEditCall> calls;
    std::vector<int> reasons() const {
        std::vector<int> r;
        for (const auto& c : calls) r.push_back(c.reason);
        return r;
    }
    std::vector<GEditCall> of(int reason) const {
        std::vector<GEditCall> out;
        for (const auto& c : calls)
            if (c.reason == reason) out.push_back(c);
        return out;
    }
    void clear() { calls.clear(); }

private:
    static void record(Widget, XtPointer client, XtPointer call) {
        auto* cb = static_cast<XvorlGlyphEditCallbackStruct*>(call);
        GEditCall c;
        c.reason = cb->reason;
        c.event = cb->event != nullptr;
        c.operation = cb->operation;
        c.x = cb->x;
        c.y = cb->y;
        c.color = cb->color;
        if (cb->metrics) c.metrics = *cb->metrics;
        if (cb->image) c.image = *cb->image;
        static_cast<GEditRecorder*>(client)->calls.push_back(c);
    }
};
