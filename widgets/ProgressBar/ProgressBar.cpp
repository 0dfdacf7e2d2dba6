// XvorlProgressBar: class record, geometry, full and incremental drawing.
//
// The fill is drawn with an XOR GC so that it inverts the percentage text
// where the two overlap.  XOR drawing is only right when the pixels under it
// are known, so a full redraw first clears the inside of the bar, and no
// incremental update draws while a full redraw is still to come.
#include "ProgressBar/ProgressBarP.h"

#include "common/XvorlCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>

namespace {

#define OFFSET(field) XtOffsetOf(XvorlProgressBarRec, field)

// An immediate default is the value itself, stored in the address field. The default range is 0 to
// 0, which computeFill takes as empty, so a bar shows only its frame and label until a range is
// set. The null font list is replaced in takeFontList.
XtResource resources[] = {
    {STR(XmNtraversalOn), STR(XmCTraversalOn), STR(XmRBoolean), sizeof(Boolean),
     OFFSET(primitive.traversal_on), STR(XmRImmediate), (XtPointer)False},
    {STR(XmNhighlightThickness), STR(XmCHighlightThickness), STR(XmRHorizontalDimension),
     sizeof(Dimension), OFFSET(primitive.highlight_thickness), STR(XmRImmediate), (XtPointer)0},
    {STR(XmNmarginWidth), STR(XmCMarginWidth), STR(XmRHorizontalDimension), sizeof(Dimension),
     OFFSET(progress.margin_width), STR(XmRImmediate), (XtPointer)2},
    {STR(XmNmarginHeight), STR(XmCMarginHeight), STR(XmRVerticalDimension), sizeof(Dimension),
     OFFSET(progress.margin_height), STR(XmRImmediate), (XtPointer)2},
    {XvorlNminValue, XvorlCMinValue, STR(XtRInt), sizeof(int), OFFSET(progress.min_value),
     STR(XtRImmediate), (XtPointer)0},
    {XvorlNmaxValue, STR(XmCMaxValue), STR(XtRInt), sizeof(int), OFFSET(progress.max_value),
     STR(XtRImmediate), (XtPointer)0},
    {XvorlNcurrentValue, XvorlCCurrentValue, STR(XtRInt), sizeof(int),
     OFFSET(progress.current_value), STR(XtRImmediate), (XtPointer)0},
    {XvorlNreportEveryPercent, XvorlCReportEveryPercent, STR(XtRInt), sizeof(int),
     OFFSET(progress.report_every), STR(XtRImmediate), (XtPointer)10},
    {STR(XmNfontList), STR(XmCFontList), STR(XmRFontList), sizeof(XmFontList),
     OFFSET(progress.font_list), STR(XtRImmediate), nullptr},
    {STR(XmNlabelString), STR(XmCLabelString), STR(XmRXmString), sizeof(XmString),
     OFFSET(progress.label), STR(XtRImmediate), nullptr},
    {XvorlNupdateDirection, XvorlCUpdateDirection, STR(XtRInt), sizeof(int),
     OFFSET(progress.update_direction), STR(XtRImmediate), (XtPointer)0},
    {XvorlNpercentOnly, XvorlCPercentOnly, STR(XtRBoolean), sizeof(Boolean),
     OFFSET(progress.percent_only), STR(XtRImmediate), (XtPointer)False},
};

#undef OFFSET

XvorlProgressBarWidget bar(Widget w) { return reinterpret_cast<XvorlProgressBarWidget>(w); }

int shadow(XvorlProgressBarWidget pw) { return pw->primitive.shadow_thickness; }

// The font of the list's first entry (the first font of a font set).
XFontStruct* firstFont(XmFontList list) {
    // The font found stays the property of the list's entry, so it can be used only while that
    // font lives and the caller does not free it. An empty list gives null, which makes
    // takeFontList fall back to "fixed".
    XFontStruct* font = nullptr;
    XmFontContext context;
    if (!list || !XmFontListInitFontContext(&context, list)) return nullptr;
    XmFontListEntry entry = XmFontListNextEntry(context);
    if (entry) {
        XmFontType type;
        XtPointer p = XmFontListEntryGetFont(entry, &type);
        if (p && type == XmFONT_IS_FONT) {
            font = static_cast<XFontStruct*>(p);
        } else if (p && type == XmFONT_IS_FONTSET) {
            // Both arrays belong to the font set, so neither is freed here.
            XFontStruct** fonts = nullptr;
            char** names = nullptr;
            if (XFontsOfFontSet(static_cast<XFontSet>(p), &fonts, &names) > 0) font = fonts[0];
        }
    }
    XmFontListFreeFontContext(context);
    return font;
}

XFontStruct* loadFixed(Widget w) {
    return xvorlLoadFont(w, "fixed", "XvorlProgressBar",
                         "XvorlProgressBar: unable to load the \"fixed\" font.");
}

// Takes the font list the widget was given (or "fixed") as its own copy and
// measures its first font.
void takeFontList(XvorlProgressBarWidget pw) {
    // Either branch leaves font_list pointing to a list the widget owns, which SetValuesBar and
    // DestroyBar free. The copy is needed because the pointer in the resource belongs to whoever
    // set it. The list built from "fixed" gives the label something to be measured and drawn with.
    Widget w = reinterpret_cast<Widget>(pw);
    if (pw->progress.font_list) {
        pw->progress.font_list = XmFontListCopy(pw->progress.font_list);
        pw->progress.font = firstFont(pw->progress.font_list);
        if (!pw->progress.font) pw->progress.font = loadFixed(w);
    } else {
        pw->progress.font = loadFixed(w);
        pw->progress.font_list = XmFontListCreate(pw->progress.font, XmFONTLIST_DEFAULT_TAG);
    }
    // The bounds over the whole font are used, so the preferred height does not depend on which
    // digits are shown.
    pw->progress.font_height = pw->progress.font->max_bounds.ascent +
                               pw->progress.font->max_bounds.descent;
}

// Needs the font list settled by takeFontList first. Without a label both sizes are 0, which lets
// preferredSize leave out the label's row.
void measureLabel(XvorlProgressBarWidget pw) {
    pw->progress.label_width = pw->progress.label_height = 0;
    if (pw->progress.label)
        XmStringExtent(pw->progress.font_list, pw->progress.label, &pw->progress.label_width,
                       &pw->progress.label_height);
}

// Shadow 2, margins 2, an 80 by 15 label and a 13 pixel font give 4 + 4 + 200 + 4 = 212 wide and 4
// + 4 + 13 + 4 + 17 = 42 high. The limits keep the size above 0, as a window needs, and within the
// short coordinates used for drawing.
void preferredSize(XvorlProgressBarWidget pw, Dimension* width, Dimension* height) {
    int st = shadow(pw);
    int lw = pw->progress.label_width;
    int lh = pw->progress.label_height;
    // The bar gets at least 200 pixels and grows with a wider label; the 4 is the two-pixel frame
    // on both sides.
    int w = 2 * st + 2 * pw->progress.margin_width + std::max(lw, 200) + 4;
    int h = 2 * st + 2 * pw->progress.margin_height + pw->progress.font_height + 4;
    if (lh != 0) h += lh + 2;
    *width = static_cast<Dimension>(std::clamp(w, 1, 32767));
    *height = static_cast<Dimension>(std::clamp(h, 1, 32767));
}

// Derives the bar's inside from the widget's size, so it must run again whenever the size, the
// label's height, the shadow or the margins change. For the 212 by 42 widget in preferredSize it
// gives x = 6, y = 23, width 200 and height 13.
void computeBar(XvorlProgressBarWidget pw) {
    int st = shadow(pw);
    int mw = pw->progress.margin_width;
    int mh = pw->progress.margin_height;
    int x = st + mw + 2;
    int y = st + mh + pw->progress.label_height + 4;
    int w = (pw->core.width - st - mw) - x - 2;
    int h = (pw->core.height - st - mh) - y - 2;
    pw->progress.bar.x = static_cast<short>(x);
    pw->progress.bar.y = static_cast<short>(y);
    // In a widget too small for its borders the difference is negative and would become a large
    // unsigned number; 0 makes the drawing code skip the bar.
    pw->progress.bar.width = static_cast<unsigned short>(std::max(w, 0));
    pw->progress.bar.height = static_cast<unsigned short>(std::max(h, 0));
    // InitializeBar gets here before the GCs exist, and createGCs then sets this clip itself.
    // Afterwards the clip has to follow the bar, or the percentage would be cut at the old edges.
    if (pw->progress.percent_gc)
        XSetClipRectangles(XtDisplay(reinterpret_cast<Widget>(pw)), pw->progress.percent_gc, 0, 0,
                           &pw->progress.bar, 1, Unsorted);
}

// The fill and the percentage of the current state; false when the range is
// empty (nothing is drawn then).  The values compare as unsigned numbers.
bool computeFill(XvorlProgressBarWidget pw, uint16_t* fill, int* fill_x, long* percent) {
    uint32_t min = static_cast<uint32_t>(pw->progress.min_value);
    uint32_t max = static_cast<uint32_t>(pw->progress.max_value);
    uint32_t cur = static_cast<uint32_t>(pw->progress.current_value);
    if (!(min < max)) return false;
    // For 2 out of 0 to 3 the ratio is 66.67, cut to 66, and a 200 pixel bar gets a fill of 200 *
    // 66 / 100 = 132. The fill is derived from the whole percentage, so in a wide bar it moves in
    // steps of several pixels.
    double ratio = double(cur - min) / double(max - min) * 100.0;
    long p = static_cast<long>(std::min(ratio, 100.0));
    int bar_width = pw->progress.bar.width;
    // One pixel stays free at each end of the bar, so a 200 pixel bar is full at 198.
    int full = std::max(bar_width - 2, 0);
    int w = cur == max ? full : static_cast<int>(static_cast<long>(bar_width) * p / 100);
    w = std::min(w, full);
    *fill = static_cast<uint16_t>(w);
    *percent = p;
    // Left to right the fill begins one pixel inside the bar. Right to left it ends one pixel
    // inside: with the right edge at 208 and a fill of 50, fill_x is 155 and the last column 204,
    // while the bar runs to 205.
    if (pw->progress.update_direction == 0)
        *fill_x = pw->progress.bar.x + 1;
    else
        *fill_x = (pw->core.width - shadow(pw) - pw->progress.margin_width) - w - 3;
    return true;
}

struct Box {
    int x, y, w, h;
};

// Boxes that do not meet give a width or height of 0, never a negative one, and fillBox then draws
// nothing.
Box intersect(Box a, Box b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// With the XOR GC a second fill of the same box undoes the first, so the same call lengthens and
// shortens the bar. The test also stops the negative height that fillRows returns for a bar lower
// than 2 pixels from being cast to a huge unsigned one.
void fillBox(XvorlProgressBarWidget pw, Box b) {
    if (b.w <= 0 || b.h <= 0) return;
    XFillRectangle(XtDisplay(reinterpret_cast<Widget>(pw)), XtWindow(reinterpret_cast<Widget>(pw)),
                   pw->progress.fill_gc, b.x, b.y, static_cast<unsigned>(b.w),
                   static_cast<unsigned>(b.h));
}

// Rows the fill covers.
Box fillRows(XvorlProgressBarWidget pw, int x, int w) {
    // One row stays free above and below. Every fill must take its rows from here: XOR cancels
    // only where the boxes match exactly.
    return {x, pw->progress.bar.y + 1, w, pw->progress.bar.height - 2};
}

// Draws "q%" centred in the bar; returns the box the image text painted.
Box drawPercent(XvorlProgressBarWidget pw, long q) {
    Widget w = reinterpret_cast<Widget>(pw);
    char text[24];
    int len = std::snprintf(text, sizeof text, "%ld%%", q);
    XFontStruct* font = pw->progress.font;
    // The width is that of the text itself, so the start moves with the number of digits: in a bar
    // at x = 6 and 200 wide, a 24 pixel text starts at 100 + 6 - 12 = 94.
    int tw = XTextWidth(font, text, len);
    int th = pw->progress.font_height;
    const XRectangle& b = pw->progress.bar;
    int tx = b.width / 2 + b.x - tw / 2;
    int ty = b.height / 2 + b.y - th / 2 + 1;
    int baseline = ty + font->max_bounds.ascent;
    XDrawImageString(XtDisplay(w), XtWindow(w), pw->progress.percent_gc, tx, baseline, text, len);
    // XDrawImageString paints its background over the font's own ascent and descent, not over
    // max_bounds, so the box is built from those. It is cut to the bar because the GC's clip keeps
    // the text from painting further.
    Box painted{tx, baseline - font->ascent, tw, font->ascent + font->descent};
    return intersect(painted, {b.x, b.y, b.width, b.height});
}

void fullRedraw(XvorlProgressBarWidget pw) {
    Widget w = reinterpret_cast<Widget>(pw);
    if (!XtIsRealized(w)) return;
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    // From here on the screen matches the state again, so incrementalUpdate may draw.
    pw->progress.redraw_pending = False;
    int st = shadow(pw);
    int W = pw->core.width, H = pw->core.height;
    int mw = pw->progress.margin_width, mh = pw->progress.margin_height;
    GC top = pw->primitive.top_shadow_GC, bottom = pw->primitive.bottom_shadow_GC;

    // Each pass draws one ring of the shadow, one pixel further in. The second polyline starts at
    // 1 + i, so the top right and bottom left corners keep the top shadow colour.
    for (int i = 0; i < st; ++i) {
        XPoint a[3] = {{short(i), short(H - 1 - i)},
                       {short(i), short(i)},
                       {short(W - 1 - i), short(i)}};
        XDrawLines(dpy, win, top, a, 3, CoordModeOrigin);
        XPoint b[3] = {{short(W - 1 - i), short(1 + i)},
                       {short(W - 1 - i), short(H - 1 - i)},
                       {short(1 + i), short(H - 1 - i)}};
        XDrawLines(dpy, win, bottom, b, 3, CoordModeOrigin);
    }

    // The label sits above the bar at the side where the fill begins: left when update_direction
    // is 0, otherwise right.
    if (pw->progress.label) {
        int lw = pw->progress.label_width;
        int lx = pw->progress.update_direction == 0 ? st + mw : W - st - mw - lw;
        XRectangle clip = {short(lx), short(st + mh), Dimension(lw),
                           Dimension(pw->progress.label_height)};
        XmStringDrawImage(dpy, win, pw->progress.font_list, pw->progress.label,
                          pw->progress.label_gc, lx, st + mh, Dimension(lw), XmALIGNMENT_BEGINNING,
                          pw->progress.update_direction == 0 ? XmSTRING_DIRECTION_L_TO_R
                                                             : XmSTRING_DIRECTION_R_TO_L,
                          &clip);
    }

    // Two nested rings fill the two pixels that computeBar keeps free around the bar. In the 212
    // pixel widget the bar ends at column 205, the inner ring is at 206 and the outer at R = 207.
    // The bottom shadow colour goes to the top and left, the reverse of the outer shadow, so the
    // bar looks sunken.
    const XRectangle& b = pw->progress.bar;
    int R = W - st - mw - 1;
    int B = b.y + b.height + 1;
    XPoint f1[3] = {{short(b.x - 2), short(B)},
                    {short(b.x - 2), short(b.y - 2)},
                    {short(R), short(b.y - 2)}};
    XDrawLines(dpy, win, bottom, f1, 3, CoordModeOrigin);
    XPoint f2[3] = {{short(R), short(b.y - 1)}, {short(R), short(B)}, {short(b.x - 2), short(B)}};
    XDrawLines(dpy, win, top, f2, 3, CoordModeOrigin);
    XPoint f3[3] = {{short(b.x - 1), short(B - 1)},
                    {short(b.x - 1), short(b.y - 1)},
                    {short(R - 1), short(b.y - 1)}};
    XDrawLines(dpy, win, bottom, f3, 3, CoordModeOrigin);
    XPoint f4[3] = {{short(R - 1), short(b.y)},
                    {short(R - 1), short(B - 1)},
                    {short(b.x - 1), short(B - 1)}};
    XDrawLines(dpy, win, top, f4, 3, CoordModeOrigin);

    // The fill is XOR: start from a clean bar, whatever was exposed.
    if (b.width && b.height) XClearArea(dpy, win, b.x, b.y, b.width, b.height, False);
    // The bar is blank now. Setting this before the return below lets the next incrementalUpdate
    // build its strip from an empty fill.
    pw->progress.last_fill = 0;

    uint16_t fill;
    int fill_x;
    long q;
    // A current value of 0 leaves the bar blank, without even a "0%".
    if (!computeFill(pw, &fill, &fill_x, &q) || pw->progress.current_value == 0) return;
    // The text must come first: it paints its own background and would wipe a fill already there,
    // whereas the XOR fill drawn over it inverts it.
    drawPercent(pw, q);
    pw->progress.last_percent = static_cast<int32_t>(q);
    if (!pw->progress.percent_only) fillBox(pw, fillRows(pw, fill_x, fill));
    pw->progress.last_fill = fill;
}

void incrementalUpdate(XvorlProgressBarWidget pw) {
    if (pw->progress.redraw_pending) return;
    uint16_t fill;
    int fill_x;
    long q;
    if (!computeFill(pw, &fill, &fill_x, &q)) return;
    // The screen still shows the fill of the last drawing, so its place is worked out from
    // last_fill in the same way as computeFill does for the new one.
    int old_fill = pw->progress.last_fill;
    int edge = pw->core.width - shadow(pw) - pw->progress.margin_width;
    int old_x = pw->progress.update_direction == 0 ? pw->progress.bar.x + 1 : edge - old_fill - 3;
    bool fills = !pw->progress.percent_only;

    // The text changes only when the percentage lands on a multiple of report_every: with 10, a
    // step from 29 to 31 moves the fill but keeps the old text. This has to come before the strip
    // below, because the repair assumes the old fill is what is on the screen.
    if (q % pw->progress.report_every == 0 && q != pw->progress.last_percent) {
        pw->progress.last_percent = static_cast<int32_t>(q);
        Box text = drawPercent(pw, q);
        // The image text wiped the inversion under it: put back the part
        // that lies inside the old fill.
        if (fills) fillBox(pw, intersect(text, fillRows(pw, old_x, old_fill)));
    }
    // Left to right from x = 7, a fill going from 50 to 60 inverts columns 57 to 66; going back
    // from 60 to 50 inverts the same columns and so clears them. Right to left, the strip lies at
    // the left end of the fill.
    if (fills && fill != old_fill) {
        // Only the strip between the old and the new end of the fill.
        int a = pw->progress.update_direction == 0 ? old_x + old_fill : old_x;
        int c = pw->progress.update_direction == 0 ? fill_x + fill : fill_x;
        fillBox(pw, fillRows(pw, std::min(a, c), std::abs(a - c)));
    }
    pw->progress.last_fill = fill;
}

// incrementalUpdate divides by report_every, so 0 must not get through; values outside 1 to 100
// become the default of 10.
void sanitise(XvorlProgressBarWidget pw) {
    if (pw->progress.report_every <= 0 || pw->progress.report_every > 100)
        pw->progress.report_every = 10;
}

// Compares unsigned, like computeFill, so both agree on which values lie above the maximum.
void clampCurrent(XvorlProgressBarWidget pw) {
    if (static_cast<uint32_t>(pw->progress.current_value) >
        static_cast<uint32_t>(pw->progress.max_value))
        pw->progress.current_value = pw->progress.max_value;
}

void createGCs(XvorlProgressBarWidget pw) {
    Widget w = reinterpret_cast<Widget>(pw);
    Pixel foreground = pw->primitive.foreground, background = pw->core.background_pixel;
    pw->progress.label_gc = xvorlCreateGC(w, GXcopy, foreground, background, pw->progress.font);
    pw->progress.percent_gc = xvorlCreateGC(w, GXcopy, foreground, background, pw->progress.font);
    // InitializeBar has already computed the bar, so the clip is right from the start. Only the
    // percentage is clipped this way.
    XSetClipRectangles(XtDisplay(w), pw->progress.percent_gc, 0, 0, &pw->progress.bar, 1, Unsorted);
    // XOR with foreground ^ background swaps the two colours: with foreground 3 and background 15
    // the GC holds 12, and 15 ^ 12 = 3 while 3 ^ 12 = 15.
    pw->progress.fill_gc = xvorlCreateGC(w, GXxor, foreground ^ background, 0);
}

void freeGCs(XvorlProgressBarWidget pw) {
    for (GC* gc : {&pw->progress.label_gc, &pw->progress.percent_gc, &pw->progress.fill_gc})
        xvorlFreeGC(reinterpret_cast<Widget>(pw), gc);
}

// ---------------------------------------------------------------------------
// Class procedures

void InitializeBar(Widget, Widget new_w, ArgList, Cardinal*) {
    XvorlProgressBarWidget pw = bar(new_w);
    // The null GCs mark a widget that is not realized yet; computeBar and SetValuesBar test them
    // before touching the server.
    pw->progress.label_gc = pw->progress.percent_gc = pw->progress.fill_gc = nullptr;
    pw->progress.redraw_pending = False;
    // The order matters: the label is measured with the font list, the preferred size needs the
    // label and font heights, and the bar is laid out from the final size.
    takeFontList(pw);
    if (pw->progress.label) pw->progress.label = XmStringCopy(pw->progress.label);
    measureLabel(pw);
    pw->progress.last_fill = 0;
    pw->progress.last_percent = 0;
    sanitise(pw);
    // computeFill draws only when the minimum lies below the maximum, so a pair given in reverse
    // is exchanged.
    if (pw->progress.min_value > pw->progress.max_value)
        std::swap(pw->progress.min_value, pw->progress.max_value);
    Dimension w, h;
    preferredSize(pw, &w, &h);
    // The preferred size replaces a width or height given at creation.
    pw->core.width = w;
    pw->core.height = h;
    computeBar(pw);
}

void RealizeBar(Widget w, XtValueMask* mask, XSetWindowAttributes* attributes) {
    XtCreateWindow(w, InputOutput, CopyFromParent, *mask, attributes);
    // Drawing needs these GCs, and an exposure can arrive only once the window exists, so they are
    // made as part of realizing.
    createGCs(bar(w));
}

// Updates only the layout and the text's clip; drawing is left to ExposeBar.
void ResizeBar(Widget w) { computeBar(bar(w)); }

// The exposed region is ignored: XOR over a partly repainted bar would go wrong, so each exposure
// redraws the whole widget.
void ExposeBar(Widget w, XEvent*, Region) { fullRedraw(bar(w)); }

Boolean SetValuesBar(Widget old_w, Widget, Widget new_w, ArgList, Cardinal*) {
    XvorlProgressBarWidget old = bar(old_w);
    XvorlProgressBarWidget pw = bar(new_w);
    Boolean redisplay = False;
    sanitise(pw);

    // Xt has already stored the new pointer in the new record, so a difference means that a list
    // was set. The old one is the widget's own copy and is freed once the new one has been copied.
    if (pw->progress.font_list != old->progress.font_list) {
        takeFontList(pw);
        XmFontListFree(old->progress.font_list);
        // Before realizing there are no GCs to change; createGCs will pick up the new font.
        if (pw->progress.label_gc) {
            Display* dpy = XtDisplay(new_w);
            XSetFont(dpy, pw->progress.label_gc, pw->progress.font->fid);
            XSetFont(dpy, pw->progress.percent_gc, pw->progress.font->fid);
        }
        redisplay = True;
    }
    // At this point redisplay means that the font changed, in which case the same label has to be
    // measured again.
    if (pw->progress.label != old->progress.label || redisplay) {
        // When only the font changed, both records share one label; copying and freeing it here
        // would leave the widget with a freed string.
        if (pw->progress.label != old->progress.label) {
            if (pw->progress.label) pw->progress.label = XmStringCopy(pw->progress.label);
            if (old->progress.label) XmStringFree(old->progress.label);
        }
        measureLabel(pw);
        Dimension w, h;
        preferredSize(pw, &w, &h);
        // Xt compares the sizes after this procedure and asks the parent for the change. Should
        // the parent grant another size, ResizeBar lays out the bar again.
        if (w != pw->core.width || h != pw->core.height) {
            pw->core.width = w;
            pw->core.height = h;
        }
        computeBar(pw);
        redisplay = True;
    }
    if (pw->progress.min_value != old->progress.min_value ||
        pw->progress.max_value != old->progress.max_value)
        redisplay = True;
    // Clamping before the comparison avoids needless drawing: with a maximum of 100 and the bar at
    // 100, setting 150 gives 100 again and nothing happens.
    clampCurrent(pw);
    // The quick path for a running operation: when the value is the only thing that calls for
    // drawing, the strip is drawn at once and False is returned, so Xt does not clear the window.
    if (!redisplay && pw->progress.current_value != old->progress.current_value &&
        XtIsRealized(new_w))
        incrementalUpdate(pw);
    // percentOnly and updateDirection take effect at the next full redraw.
    if (redisplay) pw->progress.redraw_pending = XtIsRealized(new_w);
    // True makes Xt clear the window and cause an exposure. Until ExposeBar has handled it,
    // redraw_pending holds back incremental drawing on pixels that are about to go.
    return redisplay;
}

// As Motif's labels do, XtGetValues hands out a copy of the label, which
// the caller frees.
void GetValuesHookBar(Widget w, ArgList args, Cardinal* num_args) {
    // Xt has already written the widget's own pointer to the caller's variable when this hook
    // runs; it is replaced by the copy, so that the caller's XmStringFree cannot free the widget's
    // label.
    XvorlProgressBarWidget pw = bar(w);
    for (Cardinal i = 0; i < *num_args; ++i)
        if (std::strcmp(args[i].name, XmNlabelString) == 0)
            *reinterpret_cast<XmString*>(args[i].value) =
                pw->progress.label ? XmStringCopy(pw->progress.label) : nullptr;
}

XtGeometryResult QueryGeometryBar(Widget w, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
    Dimension pw, ph;
    preferredSize(bar(w), &pw, &ph);
    return xvorlAnswerGeometry(w, request, reply, pw, ph);
}

void DestroyBar(Widget w) {
    // The font list and the label are the widget's own copies, made in InitializeBar or
    // SetValuesBar, so freeing them does not touch what the application passed in.
    XvorlProgressBarWidget pw = bar(w);
    freeGCs(pw);
    if (pw->progress.font_list) XmFontListFree(pw->progress.font_list);
    if (pw->progress.label) XmStringFree(pw->progress.label);
    pw->progress.font_list = nullptr;
    pw->progress.label = nullptr;
}

}  // namespace

// Xt runs the initialize procedure of XmPrimitive before InitializeBar, so the shadow and
// foreground fields are ready there. Maximal exposure compression merges a series of exposures
// into one call, which suits a redraw that ignores the region. There are no actions or
// translations: the bar changes only through XtSetValues.
XvorlProgressBarClassRec xvorlProgressBarClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name            */ STR("XvorlProgressBar"),
        /* widget_size           */ sizeof(XvorlProgressBarRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ InitializeBar,
        /* initialize_hook       */ nullptr,
        /* realize               */ RealizeBar,
        /* actions               */ nullptr,
        /* num_actions           */ 0,
        /* resources             */ resources,
        /* num_resources         */ XtNumber(resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMaximal,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ DestroyBar,
        /* resize                */ ResizeBar,
        /* expose                */ ExposeBar,
        /* set_values            */ SetValuesBar,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ GetValuesHookBar,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ nullptr,
        /* query_geometry        */ QueryGeometryBar,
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

WidgetClass xvorlProgressBarWidgetClass = reinterpret_cast<WidgetClass>(&xvorlProgressBarClassRec);
