// XvorlGlyphEdit actions and operations: drawing, selecting, moving and
// copying with the mouse, the key actions, the operation switch, Select All,
// inserting bitmaps, the public transforms and the change reports.
#include <algorithm>
#include <cstring>

#include "GlyphEdit/GlyphEditP.h"
#include "common/XvorlFocus.h"

namespace {

// A plain cast with no class check. The actions use it on the widget they are called for, while
// the public functions go through geditCheck.
XvorlGlyphEditWidget asEdit(Widget w) { return reinterpret_cast<XvorlGlyphEditWidget>(w); }

// Button, motion and key events keep their position in different union members, so the type picks
// the member. For any other type, or no event, x and y stay unset and the caller must heed the
// false result.
bool eventPosition(XEvent* event, int* x, int* y) {
    if (!event) return false;
    switch (event->type) {
        case ButtonPress:
        case ButtonRelease:
            *x = event->xbutton.x;
            *y = event->xbutton.y;
            return true;
        case MotionNotify:
            *x = event->xmotion.x;
            *y = event->xmotion.y;
            return true;
        case KeyPress:
        case KeyRelease:
            *x = event->xkey.x;
            *y = event->xkey.y;
            return true;
        default:
            return false;
    }
}

bool eventCell(XvorlGlyphEditWidget gw, XEvent* event, int16_t* cx, int16_t* cy) {
    int x, y;
    // The order of the two tests matters: x and y are uninitialised until eventPosition succeeds,
    // so geditCellAt must not be reached before that.
    return eventPosition(event, &x, &y) && geditCellAt(gw, x, y, cx, cy);
}

void callList(XvorlGlyphEditWidget gw, XtCallbackList list, XvorlGlyphEditCallbackStruct* cb) {
    if (list) XtCallCallbackList(geditWidget(gw), list, cb);
}

// Starts from all zero bytes, so pointers and numbers that do not belong to the reason read as
// null and 0. Callers then fill in only their own fields.
XvorlGlyphEditCallbackStruct emptyReport(int reason) {
    XvorlGlyphEditCallbackStruct cb;
    std::memset(&cb, 0, sizeof cb);
    cb.reason = reason;
    return cb;
}

// Paints one pixel of a stroke: set, invert or clear by the button.
void paintCell(XvorlGlyphEditWidget gw, XEvent* event, int16_t cx, int16_t cy, unsigned button) {
    BdfGlyphGrid* grid = gw->gedit.grid;
    bool changed;
    // Every button other than 1 and 2 clears, so a press of button 4 or 5 does too.
    if (button == 1)
        changed = bdfGridSetPixel(grid, cx, cy, gw->gedit.color);
    else if (button == 2)
        changed = bdfGridInvertPixel(grid, cx, cy, gw->gedit.color);
    else
        changed = bdfGridClearPixel(grid, cx, cy);
    // A pixel that already had the wanted value is neither redrawn nor reported, so a stroke over
    // finished pixels raises no callbacks.
    if (!changed) return;
    geditDrawCell(gw, cx, cy);
    geditReportChange(gw, event);
}

void startRectangle(XvorlGlyphEditWidget gw, int16_t cx, int16_t cy) {
    // The anchor stays where the rectangle began while geditExtendAction moves the corner. Either
    // may be the smaller one, so users of the pair sort them with min and max first.
    gw->gedit.anchor_x = gw->gedit.corner_x = cx;
    gw->gedit.anchor_y = gw->gedit.corner_y = cy;
    gw->gedit.selecting = True;
    geditDrawCell(gw, cx, cy);
}

// The floating selection becomes the grid's again and a rectangle starts,
// to become the selection of the operation left.
void dropToSelect(XvorlGlyphEditWidget gw, int16_t cx, int16_t cy) {
    // Merging writes the floating pixels into the grid before the selection goes. After a MOVE the
    // grid no longer has them at their old place, so clearing without a merge would lose them.
    geditPutDownSelection(gw, true);
    // Keeps MOVE or COPY for geditEndAction, which puts it back once a rectangle of more than one
    // cell has been drawn.
    gw->gedit.pending = gw->gedit.operation;
    gw->gedit.operation = XVORL_GLYPHEDIT_SELECT;
    startRectangle(gw, cx, cy);
}

// Redraws the cells whose rubber-band mark differs between two rectangles.
void redrawBandChange(XvorlGlyphEditWidget gw, int ox1, int oy1, int ox2, int oy2) {
    // The new rectangle comes from the fields and the old one from the arguments, so the caller
    // has to save the old bounds before it moves the corner.
    int nx1 = std::min(gw->gedit.anchor_x, gw->gedit.corner_x);
    int nx2 = std::max(gw->gedit.anchor_x, gw->gedit.corner_x);
    int ny1 = std::min(gw->gedit.anchor_y, gw->gedit.corner_y);
    int ny2 = std::max(gw->gedit.anchor_y, gw->gedit.corner_y);
    auto inside = [](int x, int y, int x1, int y1, int x2, int y2) {
        return x >= x1 && x <= x2 && y >= y1 && y <= y2;
    };
    int ux1 = std::min(ox1, nx1), ux2 = std::max(ox2, nx2);
    int uy1 = std::min(oy1, ny1), uy2 = std::max(oy2, ny2);
    // Runs of changed cells per row go out as one area each.
    for (int y = uy1; y <= uy2; ++y) {
        int run = -1;
        // Goes one column past the union, where changed is forced to false, so that a run touching
        // the right edge is closed as well. If a row's band grows from columns 2..4 to 2..6, the
        // run opens at 5, closes at 7 and draws 5..6.
        for (int x = ux1; x <= ux2 + 1; ++x) {
            bool changed = x <= ux2 &&
                           inside(x, y, ox1, oy1, ox2, oy2) != inside(x, y, nx1, ny1, nx2, ny2);
            if (changed && run < 0) run = x;
            if (!changed && run >= 0) {
                geditDrawCells(gw, run, y, x - 1, y);
                run = -1;
            }
        }
    }
}

// Serves shift and flip, which ask for no new widget size, so redrawing the cells is enough.
// Rotation and shear can enlarge the grid and go through showTurn instead.
void shiftAfterTransform(XvorlGlyphEditWidget gw, bool changed) {
    if (!changed) return;
    geditDrawAllCells(gw);
    geditReportChange(gw, nullptr);
}

// The keyboard focus for the widget: Motif's within the window, and the X
// focus for the window when another one has it (the X focus comes to the
// widget later, as the synthetic FocusIn that sets its focused flag).
void takeFocus(XvorlGlyphEditWidget gw, XEvent* event) {
    Widget w = geditWidget(gw);
    XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    // The rest is for presses only, since it reads the time from the button member of the event.
    if (event->type != ButtonPress) return;
    Widget shell = w;
    while (shell && !XtIsShell(shell)) shell = XtParent(shell);
    // A shell that is not realized has no window to give the focus to.
    if (!shell || !XtIsRealized(shell)) return;
    Display* dpy = XtDisplay(w);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    // Asks for the focus only when the shell lacks it. The time of the press lets the server
    // ignore the request if the focus has since changed at a later time.
    if (focus != XtWindow(shell))
        XSetInputFocus(dpy, XtWindow(shell), RevertToParent, event->xbutton.time);
}

void growOrClear(XvorlGlyphEditWidget gw, bool resized) {
    if (resized)
        geditRequestPreferredSize(gw);
    else
        geditClearWithExposure(gw);
}

}  // namespace

// ---------------------------------------------------------------------------
// Reports

void geditReportImage(XvorlGlyphEditWidget gw, XEvent* event) {
    // Leaves before the grid image is built when nobody listens, as this runs for each changed
    // pixel of a stroke.
    if (!gw->gedit.image_change) return;
    BdfBitmap image;
    bdfGetGridImage(gw->gedit.grid, &image);
    XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_IMAGE_CHANGE);
    cb.event = event;
    // The image is a local of this function, so a callback that wants to keep it must copy it.
    cb.image = &image;
    callList(gw, gw->gedit.image_change, &cb);
}

void geditReportMetrics(XvorlGlyphEditWidget gw) {
    if (!gw->gedit.glyph_modified) return;
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(geditWidget(gw), &metrics, False);
    XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_GLYPH_MODIFIED);
    cb.metrics = &metrics;
    callList(gw, gw->gedit.glyph_modified, &cb);
}

void geditReportChange(XvorlGlyphEditWidget gw, XEvent* event) {
    geditReportImage(gw, event);
    geditReportMetrics(gw);
}

void geditReportOperationMove(XvorlGlyphEditWidget gw) {
    XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_OPERATION_SWITCH);
    cb.operation = XVORL_GLYPHEDIT_MOVE;
    callList(gw, gw->gedit.operation_switch, &cb);
}

// Ends the selection, with merge deciding whether its pixels are written into the grid. Callers
// pass false for a selection that is merely marked, because the grid still holds those pixels.
void geditPutDownSelection(XvorlGlyphEditWidget gw, bool merge) {
    BdfGlyphGrid* grid = gw->gedit.grid;
    int16_t x, y, w, h;
    // The rectangle is read first because it is gone after the clear, yet its cells must still be
    // redrawn. The last cell is inclusive: x 4 with width 3 ends at column 6.
    if (!bdfGridGetSelection(grid, &x, &y, &w, &h)) return;
    if (merge) bdfGridMergeSelection(grid);
    bdfGridClearSelection(grid);
    geditDrawCells(gw, x, y, x + w - 1, y + h - 1);
}

void geditInsertBitmap(XvorlGlyphEditWidget gw, const BdfBitmap& bitmap) {
    Widget w = geditWidget(gw);
    BdfGlyphGrid* grid = gw->gedit.grid;
    if (bitmap.width == 0 || bitmap.height == 0) return;
    geditPutDownSelection(gw, gw->gedit.operation != XVORL_GLYPHEDIT_SELECT);
    // Works on a copy, since the position is changed here and the bitmap is finally moved into the
    // grid, while the caller's bitmap is const.
    BdfBitmap placed = bitmap;
    // The paste lands at the last cell the pointer pressed or entered, unless it is too big for
    // the font box in that direction.
    placed.x = gw->gedit.last_x;
    placed.y = gw->gedit.last_y;
    bool wider = placed.width > grid->font_bbx.width;
    bool taller = placed.height > grid->font_bbx.height;
    if (wider || taller) {
        BdfMetrics metrics;
        XvorlGlyphEditGetMetrics(w, &metrics, True);
        if (wider) {
            // A paste wider than the font box starts at the left edge of the box instead of at the
            // pointer: with base_x 10 and x_offset -2 that is column 8.
            placed.x = int16_t(grid->base_x + grid->font_bbx.x_offset);
            metrics.bbx.width = placed.width;
        }
        if (taller) {
            placed.y = 0;
            metrics.bbx.height = placed.height;
            // The descent is kept and the ascent takes the rest, so the two still add up to the
            // height: height 20 with descent 4 gives ascent 16.
            metrics.bbx.ascent = int16_t(placed.height - grid->font_bbx.descent);
        }
        // A grid too large for the paste keeps its size: the paste is
        // clipped to it.
        (void)XvorlGlyphEditSetMetrics(w, &metrics);
    }
    bdfGridPasteSelection(grid, std::move(placed));
    geditDrawSelectionCells(gw);
    geditReportImage(gw, nullptr);
    // The callback runs before the operation field is set below, so during the call the widget
    // still holds its former operation.
    geditReportOperationMove(gw);
    gw->gedit.operation = XVORL_GLYPHEDIT_MOVE;
    gw->gedit.pending = -1;
    geditReportMetrics(gw);
    XvorlGlyphEditCopySelection(w);
}

// ---------------------------------------------------------------------------
// Actions

void geditTraverseAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (asEdit(w)->gedit.focused) xvorlTraverse(w, params, *num_params);
}

void geditGainFocusAction(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &asEdit(w)->gedit.focused, True);
}

void geditLoseFocusAction(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &asEdit(w)->gedit.focused, False);
}

void geditShiftAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (!asEdit(w)->gedit.focused || *num_params == 0) return;
    // Only the first letter of the parameter counts. Rows are numbered downwards, so up is a
    // negative dy.
    switch (params[0][0]) {
        case 'l':
            XvorlGlyphEditShift(w, -1, 0);
            break;
        case 'r':
            XvorlGlyphEditShift(w, 1, 0);
            break;
        case 'u':
            XvorlGlyphEditShift(w, 0, -1);
            break;
        case 'd':
            XvorlGlyphEditShift(w, 0, 1);
            break;
        default:
            break;
    }
}

void geditRotateAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (!asEdit(w)->gedit.focused || *num_params == 0) return;
    // One key press turns by a single degree. Any other first character gives step 0, which
    // neither turns nor rings the bell.
    const int16_t step = params[0][0] == '+' ? 1 : params[0][0] == '-' ? -1 : 0;
    // A key has no dialog to say why the grid cannot grow: the bell tells
    // that nothing turned.
    if (step && !XvorlGlyphEditRotate(w, step)) XBell(XtDisplay(w), 0);
}

void geditFlipAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (!asEdit(w)->gedit.focused || *num_params == 0) return;
    if (params[0][0] == 'h')
        XvorlGlyphEditFlip(w, 1);
    else if (params[0][0] == 'v')
        XvorlGlyphEditFlip(w, 0);
}

void geditStartAction(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlGlyphEditWidget gw = asEdit(w);
    int16_t cx, cy;
    // A position outside the cells ends the action before the checkpoint, so such a press opens no
    // undo step and leaves the selection alone.
    if (!eventCell(gw, event, &cx, &cy)) return;
    bool button = event->type == ButtonPress;
    if (!gw->gedit.focused) takeFocus(gw, event);
    // A press starts one undo step that its release ends; a key is one step.
    if (gw->gedit.gesture) geditCommit(gw);
    // A step still open from an earlier press has been committed just above, so the new checkpoint
    // cannot fall inside it.
    geditCheckpoint(gw);
    gw->gedit.gesture = button ? True : False;
    BdfGlyphGrid* grid = gw->gedit.grid;
    bool has_selection = bdfGridGetSelection(grid, nullptr, nullptr, nullptr, nullptr);
    switch (gw->gedit.operation) {
        case XVORL_GLYPHEDIT_DRAW:
            // A key has no button number and acts as button 2, so pressing it twice on a cell
            // inverts the pixel and then inverts it back.
            paintCell(gw, event, cx, cy, button ? event->xbutton.button : 2);
            break;
        case XVORL_GLYPHEDIT_SELECT:
            geditPutDownSelection(gw, gw->gedit.pending != -1);
            startRectangle(gw, cx, cy);
            break;
        case XVORL_GLYPHEDIT_MOVE:
        case XVORL_GLYPHEDIT_COPY:
            // Button 3 copies the selection wherever the press falls. Other presses inside the
            // selection do nothing here; they only set last_x and last_y, from which the following
            // drag is measured.
            if (button && event->xbutton.button == 3 && has_selection) {
                XvorlGlyphEditCopySelection(w);
            } else if (!has_selection || !bdfGridInSelection(grid, cx, cy)) {
                // Without a selection (after an undo, or a Select All of an
                // empty glyph) a press starts a new rectangle as well.
                dropToSelect(gw, cx, cy);
            }
            break;
        default:
            break;
    }
    gw->gedit.last_x = cx;
    gw->gedit.last_y = cy;
    if (!button) geditCommit(gw);
}

void geditExtendAction(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlGlyphEditWidget gw = asEdit(w);
    int16_t cx, cy;
    if (!eventCell(gw, event, &cx, &cy)) return;
    // Motion within one cell is dropped. Otherwise a button 2 stroke would invert the same pixel
    // again with each small movement.
    if (cx == gw->gedit.last_x && cy == gw->gedit.last_y) return;
    BdfGlyphGrid* grid = gw->gedit.grid;
    // Reported before the focus and button tests, so listeners can follow the pointer even when
    // nothing is being drawn.
    if (gw->gedit.pointer_moved) {
        XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_POINTER_MOVED);
        cb.event = event;
        cb.x = int16_t(cx - grid->base_x);
        cb.y = int16_t(grid->base_y - cy - 1);
        cb.color = bdfGridPixelColor(grid, cx, cy);
        callList(gw, gw->gedit.pointer_moved, &cb);
    }
    // The previous cell is kept for the MOVE and COPY step below. The fields are updated before
    // the early returns, so a later drag or paste starts from the pointer's present cell.
    int16_t px = gw->gedit.last_x, py = gw->gedit.last_y;
    gw->gedit.last_x = cx;
    gw->gedit.last_y = cy;
    // A drag that began with a press on the grid goes on whether or not the
    // focus has arrived yet.
    if (!gw->gedit.focused && !gw->gedit.gesture) return;
    unsigned state = 0;
    if (event->type == MotionNotify) {
        state = event->xmotion.state;
        if (!(state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)))
            return;
    }
    switch (gw->gedit.operation) {
        case XVORL_GLYPHEDIT_DRAW:
            // Only the held buttons are known during motion, so with several down button 1 wins
            // over 2, and 2 over the rest.
            paintCell(gw, event, cx, cy, (state & Button1Mask) ? 1 : (state & Button2Mask) ? 2 : 3);
            break;
        case XVORL_GLYPHEDIT_SELECT: {
            if (!gw->gedit.selecting) break;
            // The old bounds are saved before the corner moves, as redrawBandChange needs both
            // rectangles.
            int ox1 = std::min(gw->gedit.anchor_x, gw->gedit.corner_x);
            int ox2 = std::max(gw->gedit.anchor_x, gw->gedit.corner_x);
            int oy1 = std::min(gw->gedit.anchor_y, gw->gedit.corner_y);
            int oy2 = std::max(gw->gedit.anchor_y, gw->gedit.corner_y);
            gw->gedit.corner_x = cx;
            gw->gedit.corner_y = cy;
            redrawBandChange(gw, ox1, oy1, ox2, oy2);
            break;
        }
        case XVORL_GLYPHEDIT_MOVE:
        case XVORL_GLYPHEDIT_COPY: {
            int16_t sx, sy, sw, sh;
            if (!bdfGridGetSelection(grid, &sx, &sy, &sw, &sh)) break;
            // The selection follows by the pointer's step since the last cell, not to the pointer
            // itself, so the place where it was grabbed stays under the pointer.
            if (!bdfGridShift(grid, cx - px, cy - py)) break;
            // The grid image is untouched: the old and new places of the
            // selection are all that change on the screen.
            int16_t nx, ny, nw, nh;
            // The rectangle is read again instead of computed, so the redraw uses what the grid
            // really did. Moving columns 3..6 two to the right gives 5..8, and the area 3..8 is
            // redrawn.
            bdfGridGetSelection(grid, &nx, &ny, &nw, &nh);
            geditDrawCells(gw, std::min(sx, nx), std::min(sy, ny), std::max(sx + sw, nx + nw) - 1,
                           std::max(sy + sh, ny + nh) - 1);
            geditReportChange(gw, event);
            break;
        }
        default:
            break;
    }
}

void geditEndAction(Widget w, XEvent*, String*, Cardinal*) {
    XvorlGlyphEditWidget gw = asEdit(w);
    // The gesture flag lets a rectangle finish when its press came before the focus did.
    if ((gw->gedit.focused || gw->gedit.gesture) && gw->gedit.operation == XVORL_GLYPHEDIT_SELECT &&
        gw->gedit.selecting) {
        int x1 = std::min(gw->gedit.anchor_x, gw->gedit.corner_x);
        int x2 = std::max(gw->gedit.anchor_x, gw->gedit.corner_x);
        int y1 = std::min(gw->gedit.anchor_y, gw->gedit.corner_y);
        int y2 = std::max(gw->gedit.anchor_y, gw->gedit.corner_y);
        gw->gedit.selecting = False;
        // A rectangle of one cell counts as a click: the mark is wiped and nothing is selected.
        // The operation stays SELECT and pending is kept, so the next real rectangle still leads
        // to the waiting operation.
        if (x1 == x2 && y1 == y2) {
            geditDrawCell(gw, x1, y1);
        } else {
            geditTakeClipboard(gw);
            BdfGlyphGrid* grid = gw->gedit.grid;
            bdfGridSetSelection(grid, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
            // With pending at -1 the operation remains SELECT and the new selection is only
            // marked, not floating.
            if (gw->gedit.pending != -1) {
                gw->gedit.operation = gw->gedit.pending;
                gw->gedit.pending = -1;
            }
            // From here the selection carries the pixels, so MOVE takes them out of the grid while
            // COPY leaves them there.
            if (gw->gedit.operation == XVORL_GLYPHEDIT_MOVE) bdfGridEraseSelection(grid);
            geditDrawCells(gw, x1, y1, x2, y2);
        }
    }
    // Comes after the selection is made, so that the press, the drag and the resulting selection
    // belong to one undo step.
    if (gw->gedit.gesture) {
        gw->gedit.gesture = False;
        geditCommit(gw);
    }
}

void geditColorChangeAction(Widget w, XEvent* event, String* params, Cardinal* num_params) {
    XvorlGlyphEditWidget gw = asEdit(w);
    int bpp = gw->gedit.grid->bpp;
    if (bpp == 1 || *num_params == 0) return;
    // The highest colour for the depth, which also serves as a wrap mask: at 2 bits it is 3, so
    // 'd' takes 3 to 0 and 'l' takes 0 to 3.
    int max = (1 << bpp) - 1;
    if (params[0][0] == 'd')
        gw->gedit.color = (gw->gedit.color + 1) & max;
    else if (params[0][0] == 'l')
        gw->gedit.color = gw->gedit.color == 0 ? max : gw->gedit.color - 1;
    else
        return;
    XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_COLOR_CHANGE);
    cb.event = event;
    cb.color = gw->gedit.color;
    // Colour changes travel on the operation switch list, so callbacks there must look at the
    // reason before they read operation or color.
    callList(gw, gw->gedit.operation_switch, &cb);
}

// ---------------------------------------------------------------------------
// Public operations

BdfStatus XvorlGlyphEditSetMetrics(Widget w, BdfMetrics* metrics) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!metrics) return {};
    GeditChange change(gw);
    const BdfResult<bool> grew = bdfGridSetFontMetrics(gw->gedit.grid, metrics);
    // Both a failure and a success that reports false take the other branch, which only redraws.
    // The returned status tells the two apart.
    if (grew && grew.value()) {
        geditRequestPreferredSize(gw);
        // Writes into the caller's structure, which is then also the call data, so the caller sees
        // the grid's spacing too.
        metrics->font_spacing = gw->gedit.grid->spacing;
        XvorlGlyphEditCallbackStruct cb = emptyReport(XVORL_GLYPHEDIT_GLYPH_MODIFIED);
        cb.metrics = metrics;
        callList(gw, gw->gedit.glyph_modified, &cb);
    } else {
        geditClearWithExposure(gw);
    }
    return grew.status();
}

void XvorlGlyphEditSetSpacing(Widget w, int spacing, int monowidth) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    gw->gedit.grid->spacing = spacing;
    // Proportional spacing has no common width, so the width argument is ignored and the font box
    // stays as it is.
    if (spacing == BDF_SPACING_PROPORTIONAL) return;
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(w, &metrics, True);
    // Brings the width into the 16-bit range before the cast, which would otherwise wrap: 70000
    // becomes 65535 and -5 becomes 0.
    metrics.dwidth = uint16_t(std::clamp(monowidth, 0, 65535));
    metrics.bbx.width = metrics.dwidth;
    // A grid too large for the width keeps its size.
    (void)XvorlGlyphEditSetMetrics(w, &metrics);
}

void XvorlGlyphEditCrop(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    if (bdfGridFitGlyphBBX(gw->gedit.grid, true)) geditReportMetrics(gw);
}

void XvorlGlyphEditShift(Widget w, int16_t dx, int16_t dy) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    shiftAfterTransform(gw, bdfGridShift(gw->gedit.grid, dx, dy));
}

void XvorlGlyphEditFlip(Widget w, int direction) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    shiftAfterTransform(gw, bdfGridFlip(gw->gedit.grid, direction == 1 ? -1 : 1));
}

namespace {

// Shows what a rotation or shear did; one the grid cannot make room for
// changed nothing and gives its reason back.
BdfStatus showTurn(XvorlGlyphEditWidget gw, const BdfResult<bool>& turned, bool resized) {
    if (!turned) return turned.status();
    // A grown font box needs the new size even when no pixel moved.
    if (turned.value() || resized) growOrClear(gw, resized);
    // Growth without moved pixels only resizes the widget; the callbacks run when the pixels
    // changed.
    if (turned.value()) geditReportChange(gw, nullptr);
    return {};
}

}  // namespace

BdfStatus XvorlGlyphEditRotate(Widget w, int16_t degrees) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    bool resized = false;
    BdfResult<bool> turned = bdfGridRotate(gw->gedit.grid, degrees, &resized);
    return showTurn(gw, turned, resized);
}

BdfStatus XvorlGlyphEditShear(Widget w, int16_t degrees) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    bool resized = false;
    BdfResult<bool> turned = bdfGridShear(gw->gedit.grid, degrees, &resized);
    return showTurn(gw, turned, resized);
}

void XvorlGlyphEditEmbolden(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    if (!bdfGridEmbolden(gw->gedit.grid)) return;
    geditClearWithExposure(gw);
    geditReportChange(gw, nullptr);
}

void XvorlGlyphEditChangeOperation(Widget w, int operation) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    // SELECT is refused because it is not chosen directly: it is entered below when MOVE or COPY
    // is asked for without a selection.
    if (operation < XVORL_GLYPHEDIT_DRAW || operation > XVORL_GLYPHEDIT_COPY) return;
    GeditChange change(gw);
    BdfGlyphGrid* grid = gw->gedit.grid;
    if (!bdfGridGetSelection(grid, nullptr, nullptr, nullptr, nullptr)) {
        if (operation == XVORL_GLYPHEDIT_DRAW) {
            gw->gedit.operation = XVORL_GLYPHEDIT_DRAW;
            gw->gedit.pending = -1;
        } else {
            gw->gedit.operation = XVORL_GLYPHEDIT_SELECT;
            // There is nothing to float yet, so the operation waits here until geditEndAction has
            // a selection for it.
            gw->gedit.pending = operation;
        }
    } else {
        // The same floating operation again changes nothing: erasing under a
        // moved selection would destroy the pixels it floats over.
        if (operation != gw->gedit.operation) {
            if (operation == XVORL_GLYPHEDIT_MOVE) {
                bdfGridEraseSelection(grid);
            } else if (operation == XVORL_GLYPHEDIT_COPY) {
                // The floating pixels are written into the grid at their present place and the
                // selection stays above them, so dragging it away leaves a copy behind.
                bdfGridMergeSelection(grid);
            } else {
                // Drawing works on the grid alone, so a floating selection is merged first to keep
                // its pixels.
                geditPutDownSelection(gw, true);
                geditReportImage(gw, nullptr);
            }
        }
        gw->gedit.operation = operation;
        gw->gedit.pending = -1;
    }
    geditReportMetrics(gw);
}

void XvorlGlyphEditSelectAll(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    GeditChange change(gw);
    BdfGlyphGrid* grid = gw->gedit.grid;
    geditPutDownSelection(gw, gw->gedit.operation != XVORL_GLYPHEDIT_SELECT);
    // Gives up a rectangle still being dragged, so that its release does not replace this
    // selection.
    gw->gedit.selecting = False;
    geditTakeClipboard(gw);
    // Takes the glyph's bounding box, not the whole grid. The earlier selection was put down
    // first, so merged pixels are in the grid by now.
    bdfGridSetSelection(grid, grid->glyph_x, grid->glyph_y, grid->glyph_bbx.width,
                        grid->glyph_bbx.height);
    // The selection becomes a MOVE at once, so its pixels leave the grid just as they do at the
    // end of a drawn rectangle.
    bdfGridEraseSelection(grid);
    geditDrawSelectionCells(gw);
    geditReportOperationMove(gw);
    gw->gedit.operation = XVORL_GLYPHEDIT_MOVE;
    gw->gedit.pending = -1;
}

void XvorlGlyphEditInsertBitmap(Widget w, const BdfBitmap* bitmap) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    // A null bitmap or a widget without a window yet is ignored silently, before anything is
    // changed.
    if (!bitmap || !XtIsRealized(w)) return;
    GeditChange change(gw);
    if (!gw->gedit.owner) geditTakeClipboard(gw);
    geditInsertBitmap(gw, *bitmap);
}
