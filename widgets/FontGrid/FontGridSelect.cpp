// XvorlFontGrid selection, navigation and the action procedures.
//
// Every selection stays inside 0..65535.  The last page of a grid whose
// cells per page do not divide 65536 has cells beyond 65535: a press there
// rings the bell, and a drag or a shift-click that reaches them moves the
// selection end to 65535 (the position is limited, not ignored).
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "FontGrid/FontGridP.h"
#include "common/XvorlFocus.h"

namespace {

// Turns pointer events and key actions into a selection in the view shown, encoded or unencoded,
// and reports it through callbacks. A pointer event passes eventPosition and codeAt to become a
// code, while a key action works from the current selection and page. The view's bits, the cells
// on screen and the ends sel_start and sel_end then have to change together. The range helpers
// touch bits and pixels but not the ends, so their callers must set these. Digits typed before a
// movement collect in fgrid.count until the movement uses them up. Actions cast the widget
// unchecked, public functions go through fgridCheck.
XvorlFontGridWidget asGrid(Widget w) { return reinterpret_cast<XvorlFontGridWidget>(w); }

void bell(Widget w) { XBell(XtDisplay(w), 0); }

// Returns false and leaves the outputs unset for a null event and for types other than button and
// motion, so callers must test the result before they use the position or the time.
bool eventPosition(XEvent* event, int* x, int* y, Time* time) {
    if (!event) return false;
    switch (event->type) {
        case ButtonPress:
        case ButtonRelease:
            *x = event->xbutton.x;
            *y = event->xbutton.y;
            *time = event->xbutton.time;
            return true;
        case MotionNotify:
            *x = event->xmotion.x;
            *y = event->xmotion.y;
            *time = event->xmotion.time;
            return true;
        default:
            return false;
    }
}

// The code under (x, y).  With `hit_test` false the position is taken into
// the grid first (a shift-click beside the grid means its nearest cell).
bool codeAt(XvorlFontGridWidget fw, int x, int y, bool hit_test, long* code) {
    // Half of base is the frame on one side, twice the shadow plus the highlight. With a shadow of
    // 2, a highlight of 1 and a margin of 4, base is 10 and the cells begin 9 pixels in, plus the
    // centring offset.
    int base = 4 * fw->primitive.shadow_thickness + 2 * fw->primitive.highlight_thickness;
    int x0 = base / 2 + fw->fgrid.margin_width;
    int y0 = base / 2 + fw->fgrid.margin_height;
    int cols = fw->fgrid.cell_cols, rows = fw->fgrid.cell_rows;
    int xoff = fw->fgrid.xoff, yoff = fw->fgrid.yoff;
    if (hit_test) {
        if (x < xoff || x >= x0 + xoff + fw->fgrid.cell_width * cols) return false;
        if (y < yoff || y >= y0 + yoff + fw->fgrid.cell_height * rows) return false;
    }
    // The division truncates towards zero, so a position less than one cell before the first
    // column still gives column 0: with cells 20 wide, -3 / 20 is 0.
    long col = (x - xoff - x0) / int(fw->fgrid.cell_width);
    long row = (y - yoff - y0) / int(fw->fgrid.cell_height);
    if (!hit_test) {
        // A position beside the grid lands on the nearest edge cell, so without the hit test the
        // function succeeds for every position and its result may be ignored.
        col = std::clamp<long>(col, 0, cols - 1);
        row = std::clamp<long>(row, 0, rows - 1);
    }
    // Codes run down the columns in the vertical orientation and along the rows otherwise. In a
    // page of 10 by 10 cells, column 3 of row 2 is first + 32 when vertical and first + 23 when
    // not. The result may exceed BDF_MAX_CODE: with first at 65500, row 4 gives 65540 and up.
    // Callers must reject or limit it.
    long first = fgridView(fw)->first_code;
    *code = fw->fgrid.orientation == XmVERTICAL ? first + col * rows + row
                                                : first + row * cols + col;
    return true;
}

long limitCode(long code) { return std::clamp<long>(code, 0, BDF_MAX_CODE); }

// Looks at both views, because a selection left in the hidden one also has to go when a new one
// starts; fgridClearSelection resets both.
bool anySelection(XvorlFontGridWidget fw) {
    return fw->fgrid.npage.sel_start != -1 || fw->fgrid.upage.sel_start != -1;
}

// Moves the selection end from E to C around the anchor S, selecting and
// deselecting the cells in between.
void moveEnd(XvorlFontGridWidget fw, long c) {
    XvorlFontGridPageState* ps = fgridView(fw);
    long s = ps->sel_start, e = ps->sel_end;
    if (c > e) {
        // The new end lies above the anchor. If the old end was below it, the selection flips
        // over: with S 10, E 5 and C 15, codes 5..9 are deselected and 11..15 selected, and the
        // anchor's own bit stays set throughout.
        if (s < c) {
            if (e < s) {
                fgridDeselectRange(fw, e, s - 1);
                fgridSelectRange(fw, s + 1, c);
            } else {
                fgridSelectRange(fw, e, c);
            }
        } else {
            // The end moves up towards the anchor but not past it, so the selection shrinks: with
            // S 10, E 5 and C 8, codes 5..7 are deselected.
            fgridDeselectRange(fw, e, c - 1);
        }
    } else if (c < e) {
        if (c < s) {
            // The mirror case below the anchor: with S 10, E 15 and C 5, codes 11..15 are
            // deselected and 5..10 selected.
            if (s < e) {
                fgridDeselectRange(fw, s + 1, e);
                fgridSelectRange(fw, c, s);
            } else {
                fgridSelectRange(fw, c, e);
            }
        } else {
            // With S 10, E 15 and C 12 the selection shrinks by 13..15. The new end itself stays
            // selected, hence c + 1.
            fgridDeselectRange(fw, c + 1, e);
        }
    }
    // Set last, since the ranges above are worked out from the old end. When C equals E nothing is
    // redrawn and this stores the same value again.
    ps->sel_end = int32_t(c);
}

void reportExtend(XvorlFontGridWidget fw) {
    XvorlFontGridPageState* ps = fgridView(fw);
    // A selection of one cell is reported with its glyph, or the placeholder for an empty cell.
    if (ps->sel_start == ps->sel_end) {
        fgridReportCell(fw, fw->fgrid.extend_selection, XVORL_FG_EXTEND_SELECTION, ps->sel_start);
        return;
    }
    XvorlFontGridCallbackStruct cb = {};
    cb.reason = XVORL_FG_EXTEND_SELECTION;
    cb.start = ps->sel_start;
    cb.end = ps->sel_end;
    cb.base = fw->fgrid.code_base;
    // A longer selection is reported by its ends alone, without glyphs. The ends are in anchor
    // order, so end may be less than start.
    cb.glyphs = nullptr;
    cb.num_glyphs = 0;
    cb.unencoded = fw->fgrid.unencoded;
    XtCallCallbackList(reinterpret_cast<Widget>(fw), fw->fgrid.extend_selection, &cb);
}

void reportEnd(XvorlFontGridWidget fw) {
    XvorlFontGridCallbackStruct cb = {};
    cb.reason = XVORL_FG_END_SELECTION;
    fgridFillRange(fw, &cb);
    XtCallCallbackList(reinterpret_cast<Widget>(fw), fw->fgrid.end_selection, &cb);
}

// A count of 0 means that no digits were typed, and the movement is done once.
long repeatCount(XvorlFontGridWidget fw) { return fw->fgrid.count > 0 ? fw->fgrid.count : 1; }

long pageOfCode(XvorlFontGridWidget fw, long code) { return code / fw->fgrid.cells_per_page; }

// Moves the selection end by `delta` codes (extend-cursor and
// page-extend-cursor), ringing the bell at the ends of the code range.
void extendBy(XvorlFontGridWidget fw, long delta) {
    Widget w = reinterpret_cast<Widget>(fw);
    XvorlFontGridPageState* ps = fgridView(fw);
    long e = ps->sel_end;
    // The count is spent even when the bell rings below. Callers have to work it into delta before
    // this call.
    fw->fgrid.count = 0;
    // Refuses a move without a selection, a move of zero and one that starts at the end of the
    // range it heads for. A move that merely overshoots is shortened instead: from 65530 by 16 the
    // end goes to 65535.
    if (e < 0 || (delta > 0 && e >= BDF_MAX_CODE) || (delta < 0 && e <= 0) || delta == 0) {
        bell(w);
        return;
    }
    long target = limitCode(e + delta);
    moveEnd(fw, target);
    // The page follows the moving end, not the anchor, so the selection can span pages that are no
    // longer shown.
    if (pageOfCode(fw, target) != ps->current_page) fgridMovePage(fw, pageOfCode(fw, target));
    if (target != e) reportExtend(fw);
}

}  // namespace

// ---------------------------------------------------------------------------
// Selection helpers shared with the clipboard and font operations.

BdfGlyph* fgridGlyphAt(XvorlFontGridWidget fw, long code) {
    // Negative codes stand for no selection and match no glyph.
    if (code < 0) return nullptr;
    std::vector<BdfGlyph>& array = fgridViewGlyphs(fw);
    size_t i = bdfLowerBound(array, code);
    // The search yields a position, not a match, so the encoding is compared as well. The pointer
    // leads into the font's own array and does not survive a change to that array.
    return i < array.size() && array[i].encoding == code ? &array[i] : nullptr;
}

void fgridReportCell(XvorlFontGridWidget fw, XtCallbackList list, int32_t reason, long code) {
    XvorlFontGridCallbackStruct cb = {};
    cb.reason = reason;
    cb.start = cb.end = int32_t(code);
    cb.base = fw->fgrid.code_base;
    cb.glyphs = fgridGlyphAt(fw, code);
    // An empty cell is reported through the shared placeholder, so listeners get a non-null glyph
    // and a count of 1. It is reset for every such report, which drops whatever the last one left
    // in it and makes its pointer unfit for keeping.
    if (!cb.glyphs) {
        *fw->fgrid.placeholder = BdfGlyph();
        fw->fgrid.placeholder->encoding = int32_t(code);
        cb.glyphs = fw->fgrid.placeholder;
    }
    cb.num_glyphs = 1;
    cb.unencoded = fw->fgrid.unencoded;
    XtCallCallbackList(reinterpret_cast<Widget>(fw), list, &cb);
}

void fgridFillRange(XvorlFontGridWidget fw, XvorlFontGridCallbackStruct* cb) {
    XvorlFontGridPageState* ps = fgridView(fw);
    cb->start = ps->sel_start;
    cb->end = ps->sel_end;
    cb->base = fw->fgrid.code_base;
    cb->unencoded = fw->fgrid.unencoded;
    cb->glyphs = nullptr;
    cb->num_glyphs = 0;
    // Without a selection the record goes back with both ends at -1, no glyphs and a count of 0.
    if (cb->start < 0) return;
    std::vector<BdfGlyph>& array = fgridViewGlyphs(fw);
    size_t i = bdfLowerBound(array, cb->start);
    if (i >= array.size()) return;
    // Points into the font's array, not at a copy. The count covers existing glyphs, not codes:
    // for 65..70 with glyphs at 65, 66 and 70 it is 3. Stopping at the first encoding beyond the
    // end relies on the array being sorted.
    cb->glyphs = &array[i];
    size_t n = 0;
    while (i + n < array.size() && array[i + n].encoding <= cb->end) ++n;
    cb->num_glyphs = int32_t(n);
}

void fgridClearSelection(XvorlFontGridWidget fw) {
    XvorlFontGridPageState* ps = fgridView(fw);
    XvorlFontGridSelectionBits* bits = fgridViewBits(fw);
    long first = ps->first_code;
    long last = std::min<long>(first + fw->fgrid.cells_per_page - 1, BDF_MAX_CODE);
    // The lowest and highest selected codes of the page shown are gathered before the bits are
    // wiped, since afterwards nothing tells which cells need redrawing. With none on the page, hi
    // stays -1 and nothing is drawn.
    long lo = LONG_MAX, hi = -1;
    for (long c = first; c <= last; ++c) {
        if (fgridBit(bits, c)) {
            lo = std::min(lo, c);
            hi = c;
        }
    }
    // Both views are cleared, not just the one shown, so that a new selection is the only one in
    // the widget.
    std::fill(std::begin(fw->fgrid.nsel.words), std::end(fw->fgrid.nsel.words), 0);
    std::fill(std::begin(fw->fgrid.usel.words), std::end(fw->fgrid.usel.words), 0);
    fw->fgrid.npage.sel_start = fw->fgrid.npage.sel_end = -1;
    fw->fgrid.upage.sel_start = fw->fgrid.upage.sel_end = -1;
    if (hi >= 0) fgridDrawCells(fw, lo, hi, false, true);
}

// Takes the bounds in either order, both inclusive, and limits them to the code range. It adds to
// the bits already set and leaves sel_start and sel_end to the caller.
void fgridSelectRange(XvorlFontGridWidget fw, long a, long b) {
    if (a > b) std::swap(a, b);
    a = limitCode(a);
    b = limitCode(b);
    XvorlFontGridSelectionBits* bits = fgridViewBits(fw);
    for (long c = a; c <= b; ++c) fgridSetBit(bits, c, true);
    fgridDrawCells(fw, a, b, false, true);
}

// The counterpart of fgridSelectRange, with the same treatment of the bounds; here too the caller
// must move the ends.
void fgridDeselectRange(XvorlFontGridWidget fw, long a, long b) {
    if (a > b) std::swap(a, b);
    a = limitCode(a);
    b = limitCode(b);
    XvorlFontGridSelectionBits* bits = fgridViewBits(fw);
    for (long c = a; c <= b; ++c) fgridSetBit(bits, c, false);
    fgridDrawCells(fw, a, b, false, true);
}

// Makes one cell both anchor and end, but leaves other bits alone. Callers clear an old selection
// first, or its cells would stay marked outside the new ends.
void fgridSelectSingle(XvorlFontGridWidget fw, long code) {
    code = limitCode(code);
    XvorlFontGridPageState* ps = fgridView(fw);
    ps->sel_start = ps->sel_end = int32_t(code);
    fgridSetBit(fgridViewBits(fw), code, true);
    fgridDrawCells(fw, code, code, false, true);
}

// ---------------------------------------------------------------------------
// Actions

void XvorlFontGridGainFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &asGrid(w)->fgrid.has_focus, True);
}

void XvorlFontGridLoseFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &asGrid(w)->fgrid.has_focus, False);
}

void XvorlFontGridTraverse(Widget w, XEvent*, String* params, Cardinal* num_params) {
    xvorlTraverse(w, params, *num_params);
}

void XvorlFontGridStartSelection(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlFontGridWidget fw = asGrid(w);
    // A press takes the keyboard focus before its position is looked at, so one that hits no cell
    // does so too.
    if (!fw->fgrid.has_focus) XmProcessTraversal(w, XmTRAVERSE_CURRENT);
    int x, y;
    Time time;
    long code;
    if (!eventPosition(event, &x, &y, &time) || !codeAt(fw, x, y, true, &code)) return;
    if (code > BDF_MAX_CODE) {
        bell(w);
        return;
    }
    XvorlFontGridPageState* ps = fgridView(fw);
    // A press on the cell that is already the whole selection keeps it, and with it the time of
    // the last click, which is what lets a second press activate. Any other press, also one inside
    // a longer range, starts afresh.
    if (!(ps->sel_start == code && ps->sel_end == code)) {
        if (anySelection(fw)) fgridClearSelection(fw);
        fgridSelectSingle(fw, code);
        fw->fgrid.last_click = 0;
    }
    // The longer of the toolkit's multi-click time and the widget's own resource counts; a
    // negative resource is taken as 0.
    Time double_click = std::max<Time>(Time(XtGetMultiClickTime(XtDisplay(w))),
                                       Time(std::max(fw->fgrid.multi_click_time, 0)));
    // A last click time of 0 means the previous press chose another cell.
    bool activate = fw->fgrid.last_click != 0 && time - fw->fgrid.last_click < double_click;
    if (activate)
        fgridReportCell(fw, fw->fgrid.activate_callback, XVORL_FG_ACTIVATE, code);
    else
        fgridReportCell(fw, fw->fgrid.start_selection, XVORL_FG_START_SELECTION, code);
    // An activating press is remembered as well. With a limit of 200 ms, presses on a new cell at
    // 1000, 1150 and 1300 give one start and two activations.
    fw->fgrid.last_click = time;
}

void XvorlFontGridExtendSelection(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlFontGridWidget fw = asGrid(w);
    int x, y;
    Time time;
    long code;
    if (!eventPosition(event, &x, &y, &time) || !codeAt(fw, x, y, true, &code)) return;
    XvorlFontGridPageState* ps = fgridView(fw);
    if (ps->sel_start < 0) return;
    long c = limitCode(code);
    // The old end is saved because moveEnd overwrites it. Comparing the two keeps motion within
    // one cell from calling the callbacks again and again.
    long e = ps->sel_end;
    moveEnd(fw, c);
    if (c != e) reportExtend(fw);
}

void XvorlFontGridEndSelection(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlFontGridWidget fw = asGrid(w);
    int x, y;
    Time time;
    long code;
    if (!eventPosition(event, &x, &y, &time) || !codeAt(fw, x, y, true, &code)) return;
    XvorlFontGridPageState* ps = fgridView(fw);
    if (ps->sel_start < 0) return;
    // The clipboard is claimed for a selection of more than one cell, and before the application
    // hears of the end. A plain click leaves the clipboard as it is.
    if (ps->sel_start != ps->sel_end) fgridClaimClipboard(fw);
    reportEnd(fw);
}

void XvorlFontGridAdjustSelection(Widget w, XEvent* event, String* params, Cardinal* n) {
    XvorlFontGridWidget fw = asGrid(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    // This also holds when nothing is selected, as both ends are then -1. In either case there is
    // no range to adjust and the press starts a selection.
    if (ps->sel_start == ps->sel_end) {
        XvorlFontGridStartSelection(w, event, params, n);
        return;
    }
    int x, y;
    Time time;
    long c;
    if (!eventPosition(event, &x, &y, &time)) return;
    codeAt(fw, x, y, false, &c);
    c = limitCode(c);
    long s = ps->sel_start, e = ps->sel_end;
    long lo = std::min(s, e), hi = std::max(s, e);
    if (s <= e ? (c >= s && c <= e) : (c <= s && c >= e)) {
        // Inside: the end comes back to C.
        if (s <= e)
            fgridDeselectRange(fw, c + 1, e);
        else
            fgridDeselectRange(fw, e, c - 1);
        ps->sel_end = int32_t(c);
    } else if (c > hi) {
        // Growing upwards keeps the far end: 10..20 adjusted to 25 selects 20..25 and becomes
        // 10..25. Growing downwards below works the same way, and adjusted to 5 it becomes 5..20.
        fgridSelectRange(fw, hi, c);
        hi = c;
        ps->sel_start = int32_t(lo);
        ps->sel_end = int32_t(hi);
    } else {
        fgridSelectRange(fw, c, lo);
        lo = c;
        ps->sel_start = int32_t(lo);
        ps->sel_end = int32_t(hi);
    }
    // Puts a selection made backwards into ascending order: with the anchor at 20 and the end at
    // 10, a press at 15 leaves 20 and 15, stored as 15 and 20.
    if (ps->sel_start > ps->sel_end) std::swap(ps->sel_start, ps->sel_end);
    if (ps->sel_start != s || ps->sel_end != e) reportExtend(fw);
}

void XvorlFontGridHandleClipboard(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    if (*num_params == 0) return;
    const char* command = params[0];
    // Giving up the clipboard comes before the focus test, because it must work whether or not
    // this widget has the keyboard. The other commands need the focus.
    if (!std::strcmp(command, "lose")) {
        fgridLoseClipboard(fw);
        return;
    }
    if (!fw->fgrid.has_focus) return;
    if (!std::strcmp(command, "copy")) {
        XvorlFontGridCopySelection(w);
    } else if (!std::strcmp(command, "cut")) {
        XvorlFontGridCutSelection(w);
    } else if (!std::strcmp(command, "paste")) {
        int mode = XVORL_FG_PASTE;
        // The first letter of the second parameter picks the mode: i inserts, m overlays, anything
        // else or nothing pastes.
        if (*num_params > 1 && params[1][0] == 'i') mode = XVORL_FG_INSERT;
        if (*num_params > 1 && params[1][0] == 'm') mode = XVORL_FG_OVERLAY;
        XvorlFontGridPasteSelection(w, mode);
    }
}

void XvorlFontGridPageAction(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    if (*num_params == 0) return;
    const char* which = params[0];
    // The flag is up just while the page call runs, so the same page functions called directly by
    // the application find it False.
    fw->fgrid.page_moves_cursor = True;
    if (!std::strcmp(which, "first"))
        XvorlFontGridFirstPage(w);
    else if (!std::strcmp(which, "last"))
        XvorlFontGridLastPage(w);
    else if (!std::strcmp(which, "next"))
        XvorlFontGridNextPage(w);
    else if (!std::strcmp(which, "previous"))
        XvorlFontGridPreviousPage(w);
    fw->fgrid.page_moves_cursor = False;
}

void XvorlFontGridSetCount(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    // Each call adds one digit, so 1 and then 2 make 12. Anything but a digit rings the bell and
    // keeps the count so far.
    if (*num_params == 0 || params[0][0] < '0' || params[0][0] > '9') {
        bell(w);
        return;
    }
    // Beyond 65536 every movement already reaches the end of the codes.
    long count = long(fw->fgrid.count) * 10 + (params[0][0] - '0');
    fw->fgrid.count = int32_t(std::min<long>(count, 65536));
}

void XvorlFontGridMoveCursor(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    if (*num_params == 0) {
        bell(w);
        return;
    }
    XvorlFontGridPageState* ps = fgridView(fw);
    const char* d = params[0];
    bool vertical = fw->fgrid.orientation == XmVERTICAL;
    // The cursor is the anchor of the selection; without one, movement starts from the first code
    // of the page.
    long p = ps->sel_start >= 0 ? ps->sel_start : ps->first_code;
    long n = repeatCount(fw);
    long rows = fw->fgrid.cell_rows, cols = fw->fgrid.cell_cols;
    // Unencoded glyphs are indexed from 0, so the last index is the size less one, and -1 when
    // there are none. That view has its upper end there instead of at 65535.
    long unencoded_last = long(fw->fgrid.font->unencoded.size()) - 1;
    bool at_upper = p >= BDF_MAX_CODE ||
                    (fw->fgrid.unencoded && (unencoded_last < 0 || p == unencoded_last));
    long step;
    if (!std::strcmp(d, "left") || !std::strcmp(d, "up")) {
        if (p == 0) {
            fw->fgrid.count = 0;
            bell(w);
            return;
        }
        // One step along the code order is 1, one across it a whole row or column. With 8 rows, 10
        // columns and a count of 3, left goes back 3 codes and up 30; in the vertical orientation
        // left goes back 24 and up 3.
        step = !std::strcmp(d, "left") ? (vertical ? n * rows : n) : (vertical ? n : n * cols);
        // A step that is too long stops at 0; the bell is kept for a move that starts there.
        p = std::max(0L, p - step);
    } else if (!std::strcmp(d, "right") || !std::strcmp(d, "down")) {
        if (at_upper) {
            fw->fgrid.count = 0;
            bell(w);
            return;
        }
        step = !std::strcmp(d, "right") ? (vertical ? n * rows : n) : (vertical ? n : n * cols);
        p = std::min<long>(BDF_MAX_CODE, p + step);
        // With 8 unencoded glyphs, moving 10 on from index 4 ends at 7.
        if (fw->fgrid.unencoded) p = std::min(p, unencoded_last);
    } else {
        return;
    }
    // Cleared while the old page is still shown, so its marked cells are redrawn there. The new
    // cell is selected after the page move, once its page is the one shown.
    fgridClearSelection(fw);
    if (pageOfCode(fw, p) != ps->current_page) {
        fw->fgrid.no_sel_report = True;
        fgridMovePage(fw, pageOfCode(fw, p));
    }
    fgridSelectSingle(fw, p);
    fw->fgrid.count = 0;
    fgridReportCell(fw, fw->fgrid.start_selection, XVORL_FG_START_SELECTION, p);
}

void XvorlFontGridExtendCursor(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    if (*num_params == 0) {
        bell(w);
        return;
    }
    const char* d = params[0];
    bool vertical = fw->fgrid.orientation == XmVERTICAL;
    long n = repeatCount(fw);
    long rows = fw->fgrid.cell_rows, cols = fw->fgrid.cell_cols;
    long delta;
    // The same step sizes as in XvorlFontGridMoveCursor, but signed, and applied to the moving end
    // while the anchor stays.
    if (!std::strcmp(d, "down"))
        delta = vertical ? n : n * cols;
    else if (!std::strcmp(d, "right"))
        delta = vertical ? n * rows : n;
    else if (!std::strcmp(d, "up"))
        delta = -(vertical ? n : n * cols);
    else if (!std::strcmp(d, "left"))
        delta = -(vertical ? n * rows : n);
    else
        return;
    extendBy(fw, delta);
}

void XvorlFontGridPageExtendCursor(Widget w, XEvent*, String* params, Cardinal* num_params) {
    XvorlFontGridWidget fw = asGrid(w);
    if (*num_params == 0) {
        bell(w);
        return;
    }
    XvorlFontGridPageState* ps = fgridView(fw);
    long n = fw->fgrid.cells_per_page;
    const char* which = params[0];
    long count;
    bool down;
    if (!std::strcmp(which, "first")) {
        // Here down means towards lower codes. With 256 cells per page, going from page 3 to first
        // page 0 is 768 codes, so an end at 1000 moves to 232 and keeps its place within the page.
        count = n * (ps->current_page - ps->first_page);
        down = true;
    } else if (!std::strcmp(which, "last")) {
        count = n * (ps->last_page - ps->current_page);
        down = false;
    } else if (!std::strcmp(which, "next")) {
        count = n * repeatCount(fw);
        down = false;
    } else if (!std::strcmp(which, "previous")) {
        count = n * repeatCount(fw);
        down = true;
    } else {
        return;
    }
    // On the first or last page already, the distance is 0, which extendBy would answer with the
    // bell; the end moves by one code instead.
    if (count <= 0) count = 1;
    extendBy(fw, down ? -count : count);
}

void XvorlFontGridActivateCursor(Widget w, XEvent*, String*, Cardinal*) {
    XvorlFontGridWidget fw = asGrid(w);
    XvorlFontGridPageState* other = fw->fgrid.unencoded ? &fw->fgrid.npage : &fw->fgrid.upage;
    // A selection held by the hidden view brings that view to the front. The page state is fetched
    // after this, since fgridView depends on the view shown.
    if (other->sel_start != -1) XvorlFontGridViewUnencoded(w, !fw->fgrid.unencoded);
    XvorlFontGridPageState* ps = fgridView(fw);
    long code = ps->sel_start;
    if (code < 0) return;
    if (long(ps->sel_end) - code > 1) {
        fgridClearSelection(fw);
        fgridSelectSingle(fw, code);
    }
    fgridReportCell(fw, fw->fgrid.activate_callback, XVORL_FG_ACTIVATE, code);
}

void XvorlFontGridSendEndSelection(Widget w, XEvent*, String*, Cardinal*) {
    XvorlFontGridWidget fw = asGrid(w);
    XvorlFontGridPageState* ps = fgridView(fw);
    // Works for a selection of exactly one cell; none or a longer one is passed over silently.
    if (ps->sel_start < 0 || ps->sel_start != ps->sel_end) return;
    XvorlFontGridCallbackStruct cb = {};
    cb.reason = XVORL_FG_END_SELECTION;
    cb.start = cb.end = ps->sel_start;
    cb.base = fw->fgrid.code_base;
    // Unlike in fgridReportCell, an empty cell is reported here with a null glyph and a count of
    // 0, not with the placeholder.
    cb.glyphs = fgridGlyphAt(fw, ps->sel_start);
    cb.num_glyphs = cb.glyphs ? 1 : 0;
    cb.unencoded = fw->fgrid.unencoded;
    XtCallCallbackList(w, fw->fgrid.end_selection, &cb);
}

// ---------------------------------------------------------------------------
// Public selection functions

void XvorlFontGridGetSelectionInfo(Widget w, XvorlFontGridCallbackStruct* info) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!info) return;
    *info = {};
    // No callback is behind this record, so the reason is -1. Its glyphs still belong to the font,
    // and the caller must not free them or keep them across an edit.
    info->reason = -1;
    fgridFillRange(fw, info);
}

// Asks about the view shown; a selection in the hidden view does not count.
Boolean XvorlFontGridHasSelection(Widget w) { return fgridView(fgridCheck(w))->sel_start != -1; }

void XvorlFontGridGotoCode(Widget w, long code) {
    XvorlFontGridWidget fw = fgridCheck(w);
    code = limitCode(code);
    XvorlFontGridPageState* ps = fgridView(fw);
    if (pageOfCode(fw, code) != ps->current_page) {
        fw->fgrid.no_sel_report = True;
        // The page changes before the old selection is cleared, so the clearing redraws marked
        // cells of the new page, and the chosen cell is drawn on the page it belongs to.
        fgridMovePage(fw, pageOfCode(fw, code));
    }
    fgridClearSelection(fw);
    fgridSelectSingle(fw, code);
    fgridReportCell(fw, fw->fgrid.start_selection, XVORL_FG_START_SELECTION, code);
}
