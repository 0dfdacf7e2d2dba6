// XvorlGlyphTest: class record, resources, life cycle, the line's geometry
// and the public functions.
#include "GlyphTest/GlyphTestP.h"
#include "common/XvorlCommon.h"

#include <algorithm>
#include <functional>

namespace {

// Implements an Xt widget that keeps a line of copied glyphs and sizes itself to hold them. A
// change to the line is followed by measure, which refreshes the box, total width and baseline in
// the instance record. Except on erasing, needsResize then compares these with the values saved
// beforehand, and the result is a resize request, a full redraw or, for an added glyph that upsets
// nothing else, that glyph alone drawn at the pen. The old values must be saved before measure
// runs. The line exists from Initialize to Destroy, but the window and GC only from Realize on, so
// drawing waits for that.
#define OFFSET(field) XtOffsetOf(XvorlGlyphTestRec, field)

// Xt fills these fields before Initialize runs. The scale is stored as given and limited at each
// use by glyphTestScale: 20 stays 20 in the record but draws as 8. For the colour list only the
// pointer is stored, so the table must stay valid while the widget uses it.
XtResource resources[] = {
    {STR(XmNtraversalOn), STR(XmCTraversalOn), STR(XmRBoolean), sizeof(Boolean),
     OFFSET(primitive.traversal_on), STR(XmRImmediate), (XtPointer)True},
    {STR(XmNnavigationType), STR(XmCNavigationType), STR(XmRNavigationType), sizeof(unsigned char),
     OFFSET(primitive.navigation_type), STR(XmRImmediate), (XtPointer)XmTAB_GROUP},
    {XvorlNdirection, XvorlCDirection, STR(XtRInt), sizeof(int), OFFSET(glyph_test.direction),
     STR(XtRImmediate), (XtPointer)0},
    {XvorlNshowBaseline, XvorlCShowBaseline, STR(XtRBoolean), sizeof(Boolean),
     OFFSET(glyph_test.show_baseline), STR(XtRImmediate), (XtPointer)True},
    {XvorlNscale, XvorlCScale, STR(XtRInt), sizeof(int), OFFSET(glyph_test.scale),
     STR(XtRImmediate), (XtPointer)1},
    {XvorlNaddGlyphCallback, XvorlCAddGlyphCallback, STR(XtRCallback), sizeof(XtCallbackList),
     OFFSET(glyph_test.add_glyph_callback), STR(XtRImmediate), nullptr},
    {XvorlNcolorList, XvorlCColorList, STR(XtRPointer), sizeof(XtPointer),
     OFFSET(glyph_test.color_list), STR(XtRImmediate), nullptr},
};

#undef OFFSET

// The names must match those used in default_translations, or the bindings find no action.
XtActionsRec actions[] = {
    {STR("traverse"), XvorlGlyphTestTraverse},
    {STR("gain-focus"), XvorlGlyphTestGainFocus},
    {STR("lose-focus"), XvorlGlyphTestLoseFocus},
};

// The word in brackets reaches XvorlGlyphTestTraverse as its params. A tilde demands that the
// modifier be up, which keeps the two Tab lines apart and leaves Ctrl, Meta and Alt with Tab
// unbound here.
const char default_translations[] =
    "<FocusIn>: gain-focus()\n"
    "<FocusOut>: lose-focus()\n"
    "Ctrl<Key>Right: traverse(right)\n"
    "Ctrl<Key>KP_Right: traverse(right)\n"
    "Ctrl<Key>Left: traverse(left)\n"
    "Ctrl<Key>KP_Left: traverse(left)\n"
    "Ctrl<Key>Up: traverse(up)\n"
    "Ctrl<Key>KP_Up: traverse(up)\n"
    "Ctrl<Key>Down: traverse(down)\n"
    "Ctrl<Key>KP_Down: traverse(down)\n"
    "Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(prev)\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(next)\n";

// The cast in glyphTest is unchecked, so the class test has to come first; otherwise a foreign
// widget's memory would be read as glyph_test fields.
XvorlGlyphTestWidget checked(Widget w) {
    return glyphTest(xvorlCheckClass(w, xvorlGlyphTestWidgetClass, "XvorlGlyphTest"));
}

// X refuses windows of zero size, and Dimension is an unsigned 16-bit type that would wrap: a
// width of 160000 would become 28928 if merely cast, but is held at 32767 here.
Dimension clampDimension(long value) { return Dimension(std::clamp<long>(value, 1, 32767)); }

// The box and total width of the line as it is.
void measure(XvorlGlyphTestWidget gw) {
    // Must run after any change to the glyphs, the inset or the scale, since drawing and sizing
    // read only the stored results. The box and total are kept in unscaled glyph pixels;
    // baseline_y alone is in window pixels.
    XvorlGlyphTestPart& t = gw->glyph_test;
    const auto& glyphs = t.line->glyphs;
    if (glyphs.empty()) {
        t.box = {GLYPH_TEST_EMPTY_WIDTH, GLYPH_TEST_EMPTY_ASCENT, GLYPH_TEST_EMPTY_DESCENT};
        t.total_width = GLYPH_TEST_EMPTY_TOTAL;
    } else {
        // The glyphs' own boxes count too: a font whose box is smaller than
        // one of its glyphs would otherwise have that glyph cut off.
        XvorlGlyphTestBox box{0, 0, 0};
        long total = 0;
        // A glyph 10 high with a y offset of -2 gives ascent 8 and descent 2. One floating above
        // the baseline has a negative descent, which the starting 0 keeps out of the box.
        for (const XvorlGlyphTestGlyph& g : glyphs) {
            int ascent = int(g.bbx.height) + g.bbx.y_offset;
            int descent = -g.bbx.y_offset;
            box.width = std::max({box.width, g.font_width, int(g.bbx.width)});
            box.ascent = std::max({box.ascent, g.font_ascent, ascent});
            box.descent = std::max({box.descent, g.font_descent, descent});
            total += g.dwidth;
        }
        t.box = box;
        t.total_width = total;
    }
    // For an empty line with an inset of 2 this is 2 + 12 + 2 = 16 at scale 1, and 2 + 24 + 2 = 28
    // at scale 2.
    t.baseline_y = glyphTestInset(gw) + t.box.ascent * glyphTestScale(gw) + GLYPH_TEST_MARGIN;
}

// Relies on an up-to-date measure. Only the glyph area is scaled, not the inset or margin: an
// empty line with an inset of 2 asks for 88 by 19 + 4 = 23 at scale 1, and 168 by 38 at scale 2.
void preferredSize(XvorlGlyphTestWidget gw, Dimension* width, Dimension* height) {
    const XvorlGlyphTestPart& t = gw->glyph_test;
    long inset = glyphTestInset(gw), scale = glyphTestScale(gw);
    *width = clampDimension(2 * inset + t.total_width * scale + 2 * GLYPH_TEST_MARGIN);
    *height = clampDimension(2 * inset + (long(t.box.ascent) + t.box.descent) * scale +
                             2 * GLYPH_TEST_MARGIN);
}

// Whether the line measured now needs a size other than the one it was
// measured with before (`total`, `box`).
bool needsResize(XvorlGlyphTestWidget gw, long total, const XvorlGlyphTestBox& box) {
    const XvorlGlyphTestPart& t = gw->glyph_test;
    // The width left for glyphs: a widget 110 wide with an inset of 2 has 110 - 4 - 4 = 102, so a
    // changed total of 102 still fits and 103 does not.
    long free_width = long(gw->core.width) - 2 * glyphTestInset(gw) - 2 * GLYPH_TEST_MARGIN;
    // A changed total matters only when it no longer fits, while any change of the box counts,
    // even a smaller one, because the ascent moves the baseline and glyphs already drawn would be
    // out of place.
    return (t.total_width != total && t.total_width * glyphTestScale(gw) > free_width) ||
           !(t.box == box);
}

// The drawing code needs the window and the GC, which Realize makes. Before that nothing is lost:
// the first expose draws the whole line.
void redraw(XvorlGlyphTestWidget gw) {
    if (XtIsRealized(glyphTestWidget(gw))) glyphTestRedrawLine(gw);
}

// Asks the parent for the preferred size, never smaller than the present
// one, taking a compromise it offers; then draws the line at whatever size
// the widget has.
void requestPreferredSize(XvorlGlyphTestWidget gw) {
    Widget w = glyphTestWidget(gw);
    Dimension width, height;
    preferredSize(gw, &width, &height);
    // With both maxima equal to the present size no request is made, so a line that got shorter
    // leaves the widget as it is.
    width = std::max(width, gw->core.width);
    height = std::max(height, gw->core.height);
    if (width != gw->core.width || height != gw->core.height) {
        Dimension offered_width = 0, offered_height = 0;
        // XtGeometryAlmost means the parent changed nothing but offers another size; asking again
        // with exactly that size is how Xt accepts the offer.
        if (XtMakeResizeRequest(w, width, height, &offered_width, &offered_height) ==
            XtGeometryAlmost)
            XtMakeResizeRequest(w, offered_width, offered_height, nullptr, nullptr);
    }
    // Also when the parent refused: the glyphs that fit are shown.
    redraw(gw);
}

// After a change of the line measured from (`total`, `box`): grows the
// widget when the line needs more room than it has, else redraws.
void resizeOrRedraw(XvorlGlyphTestWidget gw, long total, const XvorlGlyphTestBox& box) {
    if (needsResize(gw, total, box))
        requestPreferredSize(gw);
    else
        redraw(gw);
}

// A copy of `glyph` of `font`, its bitmap cut to the rows the glyph has.
XvorlGlyphTestGlyph copyGlyph(const BdfFont* font, const BdfGlyph* glyph, bool unencoded) {
    // Everything drawing and measuring need is taken here, so the line stays usable after the font
    // changes or is freed.
    XvorlGlyphTestGlyph g;
    g.font = font;
    g.encoding = glyph->encoding;
    g.unencoded = unencoded;
    g.bpp = font->bpp;
    g.dwidth = glyph->dwidth;
    g.bbx = glyph->bbx;
    // The product is formed in size_t to keep a large glyph from overflowing 32 bits. The smaller
    // of this and the buffer's real size is copied, so neither surplus bytes are kept nor missing
    // ones read.
    size_t needed = size_t(bdfRowBytes(glyph->bbx.width, font->bpp)) * glyph->bbx.height;
    // Rows the glyph's buffer lacks read as 0 when drawn.
    g.bitmap.assign(glyph->bitmap.begin(),
                    glyph->bitmap.begin() + std::min(needed, glyph->bitmap.size()));
    // Descent is positive below the baseline: a font box 16 high with a y offset of -4 gives
    // ascent 12 and descent 4.
    g.font_width = font->bbx.width;
    g.font_ascent = int(font->bbx.height) + font->bbx.y_offset;
    g.font_descent = -font->bbx.y_offset;
    return g;
}

// These are the depths valuePixel has colours for. Each divides 8, so a pixel never straddles two
// bytes, which pixelValue depends on.
bool drawableDepth(uint16_t bpp) { return bpp == 1 || bpp == 2 || bpp == 4; }

// Tells by address whether the glyph is an element of this very vector; a copy of an element does
// not count. std::less gives a defined order even for pointers into different arrays, which plain
// < does not.
bool within(const std::vector<BdfGlyph>& glyphs, const BdfGlyph* glyph) {
    std::less<const BdfGlyph*> before;
    return !glyphs.empty() && !before(glyph, glyphs.data()) &&
           before(glyph, glyphs.data() + glyphs.size());
}

// The glyph the font holds now for the entry, or null.
const BdfGlyph* lookUp(const BdfFont* font, const XvorlGlyphTestGlyph& g) {
    // For an unencoded glyph the code is an index, checked because the font may have lost glyphs
    // since the copy was made.
    if (g.unencoded) {
        if (g.encoding < 0 || size_t(g.encoding) >= font->unencoded.size()) return nullptr;
        return &font->unencoded[size_t(g.encoding)];
    }
    // The binary search needs font->glyphs in ascending order of encoding. It stops at the first
    // code not below the wanted one, so equality must still be tested.
    auto it = std::lower_bound(
        font->glyphs.begin(), font->glyphs.end(), g.encoding,
        [](const BdfGlyph& glyph, int32_t code) { return glyph.encoding < code; });
    return it != font->glyphs.end() && it->encoding == g.encoding ? &*it : nullptr;
}

// ---------------------------------------------------------------------------
// Class procedures

void Initialize(Widget request, Widget created, ArgList, Cardinal*) {
    // Xt runs the superclass's initialize first, so the shadow and highlight thickness behind the
    // inset are already set. The line must be created before measure, which reads it.
    XvorlGlyphTestWidget gw = glyphTest(created);
    XvorlGlyphTestPart& t = gw->glyph_test;
    t.line = new XvorlGlyphTestLine;
    t.gc = nullptr;
    t.focused = False;
    measure(gw);
    t.pen_x = glyphTestPenStart(gw);
    Dimension width, height;
    preferredSize(gw, &width, &height);
    // A size the creator left out is 0 in the request, so the preferred one wins; a smaller
    // explicit size is raised to it.
    gw->core.width = std::max(width, request->core.width);
    gw->core.height = std::max(height, request->core.height);
}

// The GC is made here with the colours of the moment, so colour changes made before realizing are
// picked up without any work in SetValues.
void Realize(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attributes);
    XvorlGlyphTestWidget gw = glyphTest(w);
    gw->glyph_test.gc = xvorlCreateGC(w, GXcopy, gw->primitive.foreground,
                                      gw->core.background_pixel);
}

// Xt frees the instance record but knows nothing of the C++ object behind line, whose vectors must
// be released here.
void Destroy(Widget w) {
    XvorlGlyphTestWidget gw = glyphTest(w);
    xvorlFreeGC(w, &gw->glyph_test.gc);
    delete gw->glyph_test.line;
    gw->glyph_test.line = nullptr;
}

// Zero width and height reach to the window's edges, and the final True asks for Expose events, so
// the drawing itself happens later in ExposeLine.
void Resize(Widget w) {
    // The pen starts from the right edge for right to left: the whole
    // window is drawn again.
    if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

// The region is ignored and the whole line drawn, as each glyph's place depends on the advances
// before it. The class record asks Xt to merge exposures, which limits the repeats.
void ExposeLine(Widget w, XEvent*, Region) { glyphTestExpose(glyphTest(w)); }

Boolean SetValues(Widget old_w, Widget, Widget new_w, ArgList, Cardinal*) {
    // The old record is a byte copy that shares the same line pointer, so only plain fields can be
    // compared between the two. Returning True makes Xt clear the window and expose it.
    XvorlGlyphTestWidget old = glyphTest(old_w);
    XvorlGlyphTestWidget gw = glyphTest(new_w);
    Boolean redisplay = False;
    if (gw->glyph_test.show_baseline != old->glyph_test.show_baseline ||
        gw->glyph_test.direction != old->glyph_test.direction ||
        gw->glyph_test.color_list != old->glyph_test.color_list)
        redisplay = True;
    // Without a GC the widget is not realized yet, and Realize will read the new colours itself.
    if ((gw->primitive.foreground != old->primitive.foreground ||
         gw->core.background_pixel != old->core.background_pixel) &&
        gw->glyph_test.gc) {
        XSetForeground(XtDisplay(new_w), gw->glyph_test.gc, gw->primitive.foreground);
        XSetBackground(XtDisplay(new_w), gw->glyph_test.gc, gw->core.background_pixel);
        redisplay = True;
    }
    // The inset is part of baseline_y, which would otherwise keep its old place.
    if (glyphTestInset(gw) != glyphTestInset(old)) {
        measure(gw);
        redisplay = True;
    }
    if (glyphTestScale(gw) != glyphTestScale(old)) {
        // The line's size follows the scale both ways.
        measure(gw);
        // Unlike requestPreferredSize this may also shrink the widget. Xt sees the altered core
        // size after set_values and negotiates it with the parent.
        Dimension width, height;
        preferredSize(gw, &width, &height);
        gw->core.width = width;
        gw->core.height = height;
        redisplay = True;
    }
    return redisplay;
}

XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
    Dimension width, height;
    preferredSize(glyphTest(w), &width, &height);
    return xvorlAnswerGeometry(w, request, reply, width, height);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

void XvorlGlyphTestAddGlyph(Widget w, const BdfFont* font, const BdfGlyph* glyph) {
    // The copy joins the line before measuring, so it counts in the new box. The callback comes
    // last, when line, size and drawing agree, and is not called for a rejected glyph.
    XvorlGlyphTestWidget gw = checked(w);
    if (!font || !glyph || !drawableDepth(font->bpp)) return;
    XvorlGlyphTestPart& t = gw->glyph_test;
    bool unencoded = within(font->unencoded, glyph);
    t.line->glyphs.push_back(copyGlyph(font, glyph, unencoded));
    long total = t.total_width;
    XvorlGlyphTestBox box = t.box;
    measure(gw);
    if (needsResize(gw, total, box)) {
        Dimension width, height;
        preferredSize(gw, &width, &height);
        // Room enough can still mean a new ascent and so a new baseline, hence the full redraw
        // instead of drawing just the new glyph.
        if (gw->core.width < width || gw->core.height < height)
            requestPreferredSize(gw);
        else
            redraw(gw);
    } else if (XtIsRealized(w)) {
        // The pen stands where the last glyph ended; the first one on an emptied line has to start
        // afresh.
        if (t.line->glyphs.size() == 1) t.pen_x = glyphTestPenStart(gw);
        glyphTestDrawGlyph(gw, t.line->glyphs.back(), t.line->glyphs.size() == 1);
    }
    XtCallCallbackList(w, t.add_glyph_callback, nullptr);
}

// Measuring restores the empty-line box, but no resize is requested: the widget keeps the size it
// had grown to.
void XvorlGlyphTestErase(Widget w) {
    XvorlGlyphTestWidget gw = checked(w);
    gw->glyph_test.line->glyphs.clear();
    measure(gw);
    redraw(gw);
}

void XvorlGlyphTestRedisplay(Widget w) { redraw(checked(w)); }

void XvorlGlyphTestRemoveFont(Widget w, const BdfFont* font) {
    XvorlGlyphTestWidget gw = checked(w);
    XvorlGlyphTestPart& t = gw->glyph_test;
    // Only addresses are compared, so the font may already have been freed. The order of the
    // remaining glyphs is kept.
    size_t removed = std::erase_if(t.line->glyphs,
                                   [font](const XvorlGlyphTestGlyph& g) { return g.font == font; });
    if (removed == 0) return;
    long total = t.total_width;
    XvorlGlyphTestBox box = t.box;
    measure(gw);
    resizeOrRedraw(gw, total, box);
}

void XvorlGlyphTestUpdate(Widget w) {
    XvorlGlyphTestWidget gw = checked(w);
    long total = gw->glyph_test.total_width;
    XvorlGlyphTestBox box = gw->glyph_test.box;
    measure(gw);
    resizeOrRedraw(gw, total, box);
}

// The font is read here and must be alive, with its glyphs in their present state. Entries of
// other fonts are moved over untouched, so the order on the line survives.
void XvorlGlyphTestRefreshFont(Widget w, const BdfFont* font) {
    XvorlGlyphTestWidget gw = checked(w);
    if (!font) return;
    auto& glyphs = gw->glyph_test.line->glyphs;
    std::vector<XvorlGlyphTestGlyph> kept;
    kept.reserve(glyphs.size());
    for (XvorlGlyphTestGlyph& g : glyphs) {
        if (g.font != font) {
            kept.push_back(std::move(g));
        } else if (const BdfGlyph* now = lookUp(font, g); now && drawableDepth(font->bpp)) {
            kept.push_back(copyGlyph(font, now, g.unencoded));
        }
    }
    glyphs = std::move(kept);
    // The stored total and box still describe the line before the refresh, which is what the
    // update compares against; measuring earlier would hide the change.
    XvorlGlyphTestUpdate(w);
}

int XvorlGlyphTestCount(Widget w) { return int(checked(w)->glyph_test.line->glyphs.size()); }

// The initializers are positional and must follow the field order of the Xt and Motif class parts.
// Xt reaches the static functions above only through this record.
XvorlGlyphTestClassRec xvorlGlyphTestClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name            */ STR("XvorlGlyphTest"),
        /* widget_size           */ sizeof(XvorlGlyphTestRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ Initialize,
        /* initialize_hook       */ nullptr,
        /* realize               */ Realize,
        /* actions               */ actions,
        /* num_actions           */ XtNumber(actions),
        /* resources             */ resources,
        /* num_resources         */ XtNumber(resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMaximal,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ Destroy,
        /* resize                */ Resize,
        /* expose                */ ExposeLine,
        /* set_values            */ SetValues,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ STR(default_translations),
        /* query_geometry        */ QueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ XmInheritBorderHighlight,
        /* border_unhighlight    */ XmInheritBorderUnhighlight,
        /* translations          */ nullptr,
        /* arm_and_activate      */ nullptr,
        /* syn_resources         */ nullptr,
        /* num_syn_resources     */ 0,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
};

WidgetClass xvorlGlyphTestWidgetClass = reinterpret_cast<WidgetClass>(&xvorlGlyphTestClassRec);
