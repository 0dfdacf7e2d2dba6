// XvorlGlyphTest private header: class and instance records, and the
// helpers the widget's source files share.  Xt allocates instance records as
// zeroed raw memory and copies them byte-wise (set_values), so every field
// is a plain value or a pointer; the line itself is a C++ object made with
// new in initialize and deleted in destroy.
#pragma once

#include <Xm/PrimitiveP.h>
#include <Xm/XmP.h>

#include <vector>

#include "GlyphTest/GlyphTest.h"

struct XvorlGlyphTestClassPart {
    XtPointer extension;
};

struct _XvorlGlyphTestClassRec {
    CoreClassPart core_class;
    XmPrimitiveClassPart primitive_class;
    XvorlGlyphTestClassPart glyph_test_class;
};
typedef struct _XvorlGlyphTestClassRec XvorlGlyphTestClassRec;

extern XvorlGlyphTestClassRec xvorlGlyphTestClassRec;

// The box of an empty line.
constexpr int GLYPH_TEST_EMPTY_WIDTH = 10;
constexpr int GLYPH_TEST_EMPTY_ASCENT = 12;
constexpr int GLYPH_TEST_EMPTY_DESCENT = 3;
constexpr int GLYPH_TEST_EMPTY_TOTAL = 80;
// Space between the inset and the glyphs, on every side.
constexpr int GLYPH_TEST_MARGIN = 2;

// One glyph on the line: a copy of what is drawn, never a reference.
struct XvorlGlyphTestGlyph {
    const BdfFont* font;  // key of the font it came from; not read through
    int32_t encoding;     // code, or index among the unencoded glyphs
    bool unencoded;
    uint16_t bpp;
    uint16_t dwidth;
    BdfBBX bbx;
    std::vector<uint8_t> bitmap;  // rows of bdfRowBytes(width, bpp), complete
    // The font's box when the glyph was copied.
    int font_width;
    int font_ascent;
    int font_descent;
};

// The line's box: the largest font box (and glyph box) over the glyphs.
struct XvorlGlyphTestBox {
    int width;
    int ascent;
    int descent;
    friend bool operator==(const XvorlGlyphTestBox&, const XvorlGlyphTestBox&) = default;
};

struct XvorlGlyphTestLine {
    std::vector<XvorlGlyphTestGlyph> glyphs;  // in the order added
    std::vector<XPoint> points;               // reused for every colour
    std::vector<XRectangle> squares;          // the same when scaled
};

struct XvorlGlyphTestPart {
    // Resources.
    int direction;  // 0: left to right; other values: right to left
    Boolean show_baseline;
    XtCallbackList add_glyph_callback;
    Pixel* color_list;  // 20 entries, not owned; may be null
    int scale;          // screen pixels per glyph pixel, 1 to 8

    // Private state.
    XvorlGlyphTestLine* line;
    int pen_x;
    int baseline_y;
    long total_width;  // sum of the DWIDTHs drawn (80 while empty)
    XvorlGlyphTestBox box;
    GC gc;  // copy; foreground and background of the widget
    Boolean focused;
};

struct _XvorlGlyphTestRec {
    CorePart core;
    XmPrimitivePart primitive;
    XvorlGlyphTestPart glyph_test;
};
typedef struct _XvorlGlyphTestRec XvorlGlyphTestRec;

// ---------------------------------------------------------------------------
// Shared by the widget's source files.

inline XvorlGlyphTestWidget glyphTest(Widget w) {
    return reinterpret_cast<XvorlGlyphTestWidget>(w);
}
inline Widget glyphTestWidget(XvorlGlyphTestWidget gw) { return reinterpret_cast<Widget>(gw); }
// The scale in use (the resource kept within 1 to 8).
inline int glyphTestScale(XvorlGlyphTestWidget gw) {
    int s = gw->glyph_test.scale;
    return s < 1 ? 1 : s > XVORL_GLYPHTEST_MAX_SCALE ? XVORL_GLYPHTEST_MAX_SCALE : s;
}
inline int glyphTestInset(XvorlGlyphTestWidget gw) {
    return gw->primitive.shadow_thickness + gw->primitive.highlight_thickness;
}

// Drawing (GlyphTestDraw.cpp).
// The first pen position of a line.
int glyphTestPenStart(XvorlGlyphTestWidget gw);
// Draws glyph `g` at the pen (moved first when it is the line's first
// glyph) and advances the pen by its DWIDTH.
void glyphTestDrawGlyph(XvorlGlyphTestWidget gw, const XvorlGlyphTestGlyph& g, bool first);
// Clears the inside, draws every glyph and the baseline.
void glyphTestRedrawLine(XvorlGlyphTestWidget gw);
// Highlight and shadow, then the line.
void glyphTestExpose(XvorlGlyphTestWidget gw);

// Actions (GlyphTestActions.cpp).
void XvorlGlyphTestTraverse(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphTestGainFocus(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphTestLoseFocus(Widget, XEvent*, String*, Cardinal*);
