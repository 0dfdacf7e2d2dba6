// XvorlGlyphEdit undo and redo.
//
// A step keeps what one change did: the grid's values and floating
// selection before and after, and of the image only the bytes that differ,
// as one rectangle of whole bytes taken before and after.  When the change
// grew the grid, the image is kept as the rectangle of bytes holding its
// ink (everything else of it is background).  A step therefore costs about
// twice what it changed, never a copy of the widget's state.
//
// A change is bracketed by geditCheckpoint, which copies the state (the
// only full copy, one at a time), and geditCommit, which records the step
// when anything differs.  Brackets nest; only the outermost records.
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "GlyphEdit/GlyphEditP.h"
#include "glyph/glyph_grid_pixels.h"

namespace {

// At least this many steps are kept, and more while they stay small.
constexpr size_t MIN_STEPS = 256;
constexpr size_t MAX_STEPS = 4096;
constexpr size_t BYTE_BUDGET = size_t(64) << 20;

// The grid's values, its floating selection, and the operation state.
struct GridValues {
    int32_t spacing = 0;
    uint16_t dwidth = 0;
    BdfBBX font_bbx;
    BdfBBX glyph_bbx;
    int16_t grid_width = 0, grid_height = 0;
    int16_t base_x = 0, base_y = 0;
    int16_t glyph_x = 0, glyph_y = 0;
    uint16_t modified = 0;
    int16_t sel_x = 0, sel_y = 0;
    uint16_t sel_width = 0, sel_height = 0;
    std::vector<uint8_t> sel_pixels;  // rows of the selection's width
    int operation = 0;
    int pending = -1;

    bool sameAs(const GridValues& o) const {
        return spacing == o.spacing && dwidth == o.dwidth && font_bbx == o.font_bbx &&
               glyph_bbx == o.glyph_bbx && grid_width == o.grid_width &&
               grid_height == o.grid_height && base_x == o.base_x && base_y == o.base_y &&
               glyph_x == o.glyph_x && glyph_y == o.glyph_y && modified == o.modified &&
               sel_x == o.sel_x && sel_y == o.sel_y && sel_width == o.sel_width &&
               sel_height == o.sel_height && sel_pixels == o.sel_pixels &&
               operation == o.operation && pending == o.pending;
    }
    bool sameLayout(const GridValues& o) const {
        return font_bbx == o.font_bbx && grid_width == o.grid_width &&
               grid_height == o.grid_height && base_x == o.base_x && base_y == o.base_y;
    }
};

// Image bytes: rows y..y+height-1, bytes x..x+width-1 of each.
struct BytePatch {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

struct Step {
    GridValues before, after;
    BytePatch before_image, after_image;
    bool resized = false;  // the images are whole (ink rectangles on zero)

    size_t bytes() const {
        return sizeof(Step) + before.sel_pixels.capacity() + after.sel_pixels.capacity() +
               before_image.bytes.capacity() + after_image.bytes.capacity();
    }
};

GridValues valuesOf(XvorlGlyphEditWidget gw) {
    const BdfGlyphGrid& g = *gw->gedit.grid;
    GridValues v;
    v.spacing = g.spacing;
    v.dwidth = g.dwidth;
    v.font_bbx = g.font_bbx;
    v.glyph_bbx = g.glyph_bbx;
    v.grid_width = g.grid_width;
    v.grid_height = g.grid_height;
    v.base_x = g.base_x;
    v.base_y = g.base_y;
    v.glyph_x = g.glyph_x;
    v.glyph_y = g.glyph_y;
    v.modified = g.modified;
    if (bdfgrid_detail::hasSelection(g)) {
        v.sel_x = g.selection.x;
        v.sel_y = g.selection.y;
        v.sel_width = g.selection.width;
        v.sel_height = g.selection.height;
        size_t n = size_t(bdfgrid_detail::selectionRowBytes(g)) * g.selection.height;
        n = std::min(n, g.selection.bitmap.size());
        v.sel_pixels.assign(g.selection.bitmap.begin(), g.selection.bitmap.begin() + long(n));
    }
    v.operation = gw->gedit.operation;
    v.pending = gw->gedit.pending;
    return v;
}

size_t imageBytes(const BdfGlyphGrid& g) { return bdfgrid_detail::halfBytes(g); }

BytePatch extract(const uint8_t* image, size_t stride, int x, int y, int width, int height) {
    BytePatch p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.bytes.resize(size_t(width) * size_t(height));
    for (int r = 0; r < height; ++r)
        std::memcpy(p.bytes.data() + size_t(r) * width, image + size_t(y + r) * stride + x,
                    size_t(width));
    return p;
}

void apply(uint8_t* image, size_t stride, const BytePatch& p) {
    for (int r = 0; r < p.height; ++r)
        std::memcpy(image + size_t(p.y + r) * stride + p.x, p.bytes.data() + size_t(r) * p.width,
                    size_t(p.width));
}

// The rectangle of bytes where two images of one layout differ; false when
// they are the same.
bool differingBytes(const uint8_t* a, const uint8_t* b, size_t stride, int rows, int* x0, int* y0,
                    int* x1, int* y1) {
    *x0 = int(stride);
    *x1 = -1;
    *y0 = -1;
    *y1 = -1;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* ra = a + size_t(r) * stride;
        const uint8_t* rb = b + size_t(r) * stride;
        if (std::memcmp(ra, rb, stride) == 0) continue;
        if (*y0 < 0) *y0 = r;
        *y1 = r;
        int first = 0, last = int(stride) - 1;
        while (ra[first] == rb[first]) ++first;
        while (ra[last] == rb[last]) --last;
        *x0 = std::min(*x0, first);
        *x1 = std::max(*x1, last);
    }
    return *y0 >= 0;
}

// The rectangle of non-zero bytes of an image (an empty patch when none).
BytePatch inkBytes(const uint8_t* image, size_t stride, int rows) {
    int x0 = int(stride), x1 = -1, y0 = -1, y1 = -1;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = image + size_t(r) * stride;
        int first = 0, last = int(stride) - 1;
        while (first < int(stride) && !row[first]) ++first;
        if (first == int(stride)) continue;
        while (!row[last]) --last;
        if (y0 < 0) y0 = r;
        y1 = r;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    if (y0 < 0) return BytePatch{};
    return extract(image, stride, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

}  // namespace

struct GeditHistory {
    std::deque<Step> steps;  // oldest first
    size_t done = 0;         // steps[0..done) are undoable, the rest redoable
    size_t bytes = 0;
    int depth = 0;      // open checkpoints
    bool open = false;  // a checkpoint copy is held
    GridValues start;
    std::vector<uint8_t> start_image;
};

namespace {

void dropRedo(GeditHistory& h) {
    while (h.steps.size() > h.done) {
        h.bytes -= h.steps.back().bytes();
        h.steps.pop_back();
    }
}

void push(GeditHistory& h, Step step) {
    dropRedo(h);
    h.bytes += step.bytes();
    h.steps.push_back(std::move(step));
    h.done = h.steps.size();
    while (h.steps.size() > MIN_STEPS && (h.steps.size() > MAX_STEPS || h.bytes > BYTE_BUDGET)) {
        h.bytes -= h.steps.front().bytes();
        h.steps.pop_front();
        --h.done;
    }
}

// Puts the grid into `values` with its image from `patch` (whole images
// when `whole`, else the patch over the image there is).
void restore(XvorlGlyphEditWidget gw, const GridValues& v, const BytePatch& patch, bool whole) {
    BdfGlyphGrid& g = *gw->gedit.grid;
    g.spacing = v.spacing;
    g.dwidth = v.dwidth;
    g.font_bbx = v.font_bbx;
    g.glyph_bbx = v.glyph_bbx;
    g.base_x = v.base_x;
    g.base_y = v.base_y;
    g.glyph_x = v.glyph_x;
    g.glyph_y = v.glyph_y;
    g.modified = v.modified;
    if (whole) {
        g.grid_width = v.grid_width;
        g.grid_height = v.grid_height;
        g.bitmap.assign(2 * imageBytes(g), 0);
    }
    apply(g.bitmap.data(), bdfGridRowBytes(&g), patch);
    if (v.sel_width && v.sel_height) {
        bdfgrid_detail::reserveSelection(g, v.sel_width, v.sel_height);
        std::fill(g.selection.bitmap.begin(), g.selection.bitmap.end(), 0);
        std::copy(v.sel_pixels.begin(), v.sel_pixels.end(), g.selection.bitmap.begin());
        g.selection.x = v.sel_x;
        g.selection.y = v.sel_y;
        g.selection.width = v.sel_width;
        g.selection.height = v.sel_height;
        g.selection.bpp = g.bpp;
    } else {
        bdfGridClearSelection(&g);
    }
    gw->gedit.operation = v.operation;
    gw->gedit.pending = v.pending;
    gw->gedit.selecting = False;
}

// Shows the grid after a step was undone or redone, and reports it.  The
// drawing waits until the toolkit is idle, so that a run of undos draws once.
void showStep(XvorlGlyphEditWidget gw, const GridValues& from, const GridValues& to,
              const BytePatch& patch) {
    const BdfGlyphGrid& g = *gw->gedit.grid;
    if (from.grid_width != to.grid_width || from.grid_height != to.grid_height) {
        geditPreferredSize(gw, &gw->gedit.preferred_width, &gw->gedit.preferred_height);
        if (gw->gedit.preferred_width != gw->core.width ||
            gw->gedit.preferred_height != gw->core.height) {
            Dimension rw = 0, rh = 0;
            Widget w = geditWidget(gw);
            if (XtMakeResizeRequest(w, gw->gedit.preferred_width, gw->gedit.preferred_height, &rw,
                                    &rh) == XtGeometryAlmost)
                XtMakeResizeRequest(w, rw, rh, nullptr, nullptr);
        }
        geditRedrawLater(gw, 0, 0, g.grid_width - 1, g.grid_height - 1, true);
    } else if (!from.sameLayout(to)) {
        geditRedrawLater(gw, 0, 0, g.grid_width - 1, g.grid_height - 1, true);
    } else {
        if (patch.width > 0) {
            int per_byte = 8 / g.bpp;
            geditRedrawLater(gw, patch.x * per_byte, patch.y,
                             (patch.x + patch.width) * per_byte - 1, patch.y + patch.height - 1,
                             false);
        }
        for (const GridValues* v : {&from, &to})
            if (v->sel_width && v->sel_height)
                geditRedrawLater(gw, v->sel_x, v->sel_y, v->sel_x + v->sel_width - 1,
                                 v->sel_y + v->sel_height - 1, false);
    }
    geditReportChange(gw, nullptr);
}

GeditHistory& history(XvorlGlyphEditWidget gw) { return *gw->gedit.history; }

}  // namespace

void geditHistoryCreate(XvorlGlyphEditWidget gw) { gw->gedit.history = new GeditHistory; }

void geditHistoryDestroy(XvorlGlyphEditWidget gw) {
    delete gw->gedit.history;
    gw->gedit.history = nullptr;
}

void geditHistoryReset(XvorlGlyphEditWidget gw) {
    GeditHistory& h = history(gw);
    h.steps.clear();
    h.done = 0;
    h.bytes = 0;
    h.depth = 0;
    h.open = false;
    h.start = GridValues{};
    h.start_image.clear();
    h.start_image.shrink_to_fit();
    gw->gedit.gesture = False;
}

void geditCheckpoint(XvorlGlyphEditWidget gw) {
    GeditHistory& h = history(gw);
    if (h.depth++ > 0) return;
    const BdfGlyphGrid& g = *gw->gedit.grid;
    h.start = valuesOf(gw);
    h.start_image.assign(g.bitmap.begin(), g.bitmap.begin() + long(imageBytes(g)));
    h.open = true;
}

void geditCommit(XvorlGlyphEditWidget gw) {
    GeditHistory& h = history(gw);
    if (h.depth == 0 || --h.depth > 0 || !h.open) return;
    h.open = false;
    const BdfGlyphGrid& g = *gw->gedit.grid;
    GridValues now = valuesOf(gw);
    size_t stride = bdfGridRowBytes(&g);
    Step step;
    if (now.grid_width == h.start.grid_width && now.grid_height == h.start.grid_height) {
        int x0, y0, x1, y1;
        bool image_changed = differingBytes(h.start_image.data(), g.bitmap.data(), stride,
                                            g.grid_height, &x0, &y0, &x1, &y1);
        if (!image_changed && now.sameAs(h.start)) return;
        if (image_changed) {
            step.before_image = extract(h.start_image.data(), stride, x0, y0, x1 - x0 + 1,
                                        y1 - y0 + 1);
            step.after_image = extract(g.bitmap.data(), stride, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
        }
    } else {
        size_t old_stride = bdfRowBytes(uint32_t(h.start.grid_width), g.bpp);
        step.resized = true;
        step.before_image = inkBytes(h.start_image.data(), old_stride, h.start.grid_height);
        step.after_image = inkBytes(g.bitmap.data(), stride, g.grid_height);
    }
    step.before = std::move(h.start);
    step.after = std::move(now);
    h.start = GridValues{};
    push(h, std::move(step));
    // The copy is kept for the next change: a stroke reuses its capacity.
}

size_t geditUndoSteps(XvorlGlyphEditWidget gw) { return gw->gedit.history->done; }

size_t geditHistoryBytes(XvorlGlyphEditWidget gw) {
    const GeditHistory& h = *gw->gedit.history;
    return h.bytes + h.start_image.capacity();
}

void XvorlGlyphEditUndo(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditHistory& h = history(gw);
    if (h.depth > 0 || h.done == 0) return;
    const Step& step = h.steps[--h.done];
    restore(gw, step.before, step.before_image, step.resized);
    showStep(gw, step.after, step.before, step.before_image);
}

void XvorlGlyphEditRedo(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditHistory& h = history(gw);
    if (h.depth > 0 || h.done >= h.steps.size()) return;
    const Step& step = h.steps[h.done++];
    restore(gw, step.after, step.after_image, step.resized);
    showStep(gw, step.before, step.after, step.after_image);
}

Boolean XvorlGlyphEditCanUndo(Widget w) {
    const GeditHistory& h = *geditCheck(w)->gedit.history;
    return h.done > 0 ? True : False;
}

Boolean XvorlGlyphEditCanRedo(Widget w) {
    const GeditHistory& h = *geditCheck(w)->gedit.history;
    return h.done < h.steps.size() ? True : False;
}

void geditHistoryAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    if (!gw->gedit.focused || *num_params == 0) return;
    if (params[0][0] == 'u')
        XvorlGlyphEditUndo(w);
    else if (params[0][0] == 'r')
        XvorlGlyphEditRedo(w);
}
