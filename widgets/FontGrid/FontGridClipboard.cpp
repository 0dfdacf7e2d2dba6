// XvorlFontGrid editing through the FONTGRID_CLIPBOARD selection.
//
// The grid that owns the selection keeps the serialized glyph list
// (lib/edit/glyph_list_wire.h) in the FONTGRID_CLIPBOARD property of its own window;
// a paste reads that property from the owner's window, which may belong to
// any X client.  The property is read whole: the first request asks for the
// 10240 units that hold any ordinary list, and when the server reports more
// bytes after them the rest is read too, so a long list pastes complete
// instead of being cut.  Data that does not decode exactly (wrong type or
// format, a cut or inconsistent list, more than CLIPBOARD_READ_LIMIT bytes)
// pastes nothing and changes nothing in the font.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FontGrid/FontGridP.h"
#include "common/XvorlCommon.h"
#include "common/XvorlSelection.h"
#include "edit/glyph_list_wire.h"

namespace {

constexpr long CLIPBOARD_FIRST_READ = 10240;               // four-byte units
constexpr size_t CLIPBOARD_READ_LIMIT = size_t(64) << 20;  // bytes

Widget asWidget(XvorlFontGridWidget fw) { return reinterpret_cast<Widget>(fw); }

// Reads the whole FONTGRID_CLIPBOARD property of `owner`.  Returns false when
// there is no usable property (none, another type or format, an X error, a
// property that changes under the read, or one beyond the limit).
bool readClipboardProperty(XvorlFontGridWidget fw, Window owner, std::vector<uint8_t>* out) {
    Display* dpy = XtDisplay(asWidget(fw));
    out->clear();
    XvorlErrorTrap trap(dpy);
    long offset = 0;
    long length = CLIPBOARD_FIRST_READ;
    for (;;) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(dpy, owner, fw->fgrid.clipboard_atom, offset, length, False,
                                        fw->fgrid.glyphlist_atom, &type, &format, &items, &after,
                                        &data);
        if (status != Success || trap.failed()) {
            if (data) XFree(data);
            out->clear();
            return false;
        }
        bool usable = type == fw->fgrid.glyphlist_atom && format == 8 && data;
        if (usable) out->insert(out->end(), data, data + items);
        if (data) XFree(data);
        if (!usable) {
            out->clear();
            return false;
        }
        if (after == 0) break;
        // More follows: a full chunk has a whole number of units.
        if (items % 4 != 0 || out->size() + after > CLIPBOARD_READ_LIMIT) {
            out->clear();
            return false;
        }
        offset += long(items / 4);
        length = long((after + 3) / 4);
    }
    return !out->empty();
}

// Stores the bytes as the FONTGRID_CLIPBOARD property of the widget's
// window, in one request when the server accepts requests that large.
void storeClipboardProperty(XvorlFontGridWidget fw, const std::vector<uint8_t>& data) {
    Widget w = asWidget(fw);
    Display* dpy = XtDisplay(w);
    long max_units = XExtendedMaxRequestSize(dpy);
    if (max_units == 0) max_units = XMaxRequestSize(dpy);
    size_t chunk = size_t(std::max(max_units - 64, 1024L)) * 4;
    size_t done = 0;
    int mode = PropModeReplace;
    do {
        size_t n = std::min(chunk, data.size() - done);
        XChangeProperty(dpy, XtWindow(w), fw->fgrid.clipboard_atom, fw->fgrid.glyphlist_atom, 8,
                        mode, data.data() + done, int(n));
        done += n;
        mode = PropModeAppend;
    } while (done < data.size());
}

// The selection of the view shown, serialized; false when nothing is
// selected or the list does not fit the format (then the bell rings).
bool serializeSelection(XvorlFontGridWidget fw, std::vector<uint8_t>* out) {
    XvorlFontGridPageState* ps = fgridView(fw);
    if (ps->sel_start == -1) return false;
    bdfCopyGlyphs(fw->fgrid.font, ps->sel_start, ps->sel_end, fw->fgrid.clipboard,
                  fw->fgrid.unencoded);
    BdfResult<std::vector<uint8_t>> encoded = bdfEncodeGlyphList(*fw->fgrid.clipboard);
    if (!encoded) {
        xvorlWarning(asWidget(fw), "clipboard", "XvorlFontGrid",
                     "XvorlFontGrid: cannot copy the selection: %s.", encoded.error().c_str());
        XBell(XtDisplay(asWidget(fw)), 0);
        return false;
    }
    *out = encoded.take();
    return true;
}

// After an edit the page bounds of both views follow the glyphs.
void updatePagesAfterEdit(XvorlFontGridWidget fw) {
    fgridUpdateLastPage(fw, false);
    fgridUpdateLastPage(fw, true);
}

}  // namespace

void fgridClaimClipboard(XvorlFontGridWidget fw) {
    Widget w = asWidget(fw);
    if (fw->fgrid.owner || !XtIsRealized(w)) return;
    fw->fgrid.owner = xvorlClaimSelection(w, fw->fgrid.clipboard_atom);
}

void fgridLoseClipboard(XvorlFontGridWidget fw) {
    if (!fw->fgrid.owner) return;
    fw->fgrid.owner = False;
    XvorlFontGridPageState* keep = nullptr;
    bool keep_unencoded = false;
    if (fw->fgrid.npage.sel_start != -1 && fw->fgrid.npage.sel_start != fw->fgrid.npage.sel_end) {
        keep = &fw->fgrid.npage;
    } else if (fw->fgrid.upage.sel_start != -1 &&
               fw->fgrid.upage.sel_start != fw->fgrid.upage.sel_end) {
        keep = &fw->fgrid.upage;
        keep_unencoded = true;
    }
    long start = keep ? keep->sel_start : -1;
    fgridClearSelection(fw);
    if (!keep) return;
    keep->sel_start = keep->sel_end = int32_t(start);
    fgridSetBit(keep_unencoded ? &fw->fgrid.usel : &fw->fgrid.nsel, start, true);
    if (keep_unencoded == (fw->fgrid.unencoded != False))
        fgridDrawCells(fw, start, start, false, true);
}

// ---------------------------------------------------------------------------
// Public editing functions

namespace {

// Puts the selection on the clipboard; false when there was none to put.
bool copyToClipboard(Widget w, XvorlFontGridWidget fw) {
    if (!XtIsRealized(w)) return false;
    std::vector<uint8_t> data;
    if (!serializeSelection(fw, &data)) return false;
    fgridClaimClipboard(fw);
    storeClipboardProperty(fw, data);
    return true;
}

}  // namespace

void XvorlFontGridCopySelection(Widget w) { copyToClipboard(w, fgridCheck(w)); }

void XvorlFontGridCutSelection(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // Nothing is deleted unless the glyphs are safely on the clipboard.
    if (!copyToClipboard(w, fw)) return;

    XvorlFontGridPageState* ps = fgridView(fw);
    bool unencoded = fw->fgrid.unencoded;
    long start = ps->sel_start, end = ps->sel_end;
    FgridStep step(fw);
    step.note(unencoded, std::min(start, end), std::max(start, end));
    bdfDeleteGlyphs(fw->fgrid.font, start, end, unencoded);
    step.end();
    updatePagesAfterEdit(fw);

    fgridClearSelection(fw);
    ps->sel_start = ps->sel_end = int32_t(start);
    fgridSetBit(fgridViewBits(fw), start, true);
    long lo = std::min(start, end), hi = std::max(start, end);
    // Unencoded glyphs after the range move down to new indexes.
    if (unencoded) hi = ps->first_code + fw->fgrid.cells_per_page - 1;
    fgridDrawCells(fw, lo, hi, true, true);
    // Reported once the selection is the cell that remains, so that the
    // receiver sees the grid as it is drawn.
    fgridSignal(fw, XVORL_FG_GLYPHS_DELETED, start, end, unencoded);
}

void XvorlFontGridPasteSelection(Widget w, int mode) {
    XvorlFontGridWidget fw = fgridCheck(w);
    if (!XtIsRealized(w)) return;
    Display* dpy = XtDisplay(w);
    Window win = XtWindow(w);
    BdfFont* font = fw->fgrid.font;
    Window owner = XGetSelectionOwner(dpy, fw->fgrid.clipboard_atom);
    if (owner == None) {
        fgridClaimClipboard(fw);
        return;
    }
    XvorlFontGridPageState* ps = fgridView(fw);
    bool unencoded = fw->fgrid.unencoded;
    if (!unencoded && (ps->sel_start == -1 || ps->sel_start != ps->sel_end)) {
        XBell(dpy, 0);
        return;
    }
    std::vector<uint8_t> data;
    bool have_data = readClipboardProperty(fw, owner, &data);
    if (owner != win) fgridClaimClipboard(fw);
    if (!have_data) return;

    BdfGlyphList* list = fw->fgrid.clipboard;
    BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(data);
    if (!decoded) {
        xvorlWarning(asWidget(fw), "clipboard", "XvorlFontGrid",
                     "XvorlFontGrid: ignoring the clipboard: %s.", decoded.error().c_str());
        XBell(dpy, 0);
        // This grid now owns the clipboard; it must not hand out older data
        // of its own in place of what it could not read.
        if (owner != win) XDeleteProperty(dpy, win, fw->fgrid.clipboard_atom);
        return;
    }
    *list = decoded.take();

    long target_start;
    if (unencoded) {
        if (list->glyphs.empty()) return;
        fgridClearSelection(fw);
        target_start = long(font->unencoded.size());
        list->start = 0;
        list->end = int32_t(list->glyphs.size()) - 1;
        for (size_t i = 0; i < list->glyphs.size(); ++i) list->glyphs[i].encoding = int32_t(i);
    } else {
        target_start = ps->sel_start;
    }
    long target_end = long(list->end) - list->start + target_start;

    // The glyphs pasted land in target_start..target_end (cut at the last
    // code); those beyond and the glyphs an insert pushes past the last code
    // are appended to the unencoded glyphs.
    bool inserting = !unencoded && !(fw->fgrid.overwrite_mode && mode != XVORL_FG_INSERT);
    long landing_end = std::min<long>(target_end, BDF_MAX_CODE);
    // A character-cell font keeps its cell after the paste, which can widen
    // it and so change every glyph: the step then holds the whole font.
    const bool one_cell = bdfKeepsCharacterCell(font);
    const BdfBBX cell_before = font->bbx;
    const std::string name_before = font->name;
    FgridStep step(fw);
    if (one_cell) {
        step.noteWholeFont();
    } else {
        step.note(true, long(font->unencoded.size()), long(font->unencoded.size()) - 1);
        if (!unencoded) {
            if (inserting)
                step.note(false, target_start, target_start - 1, landing_end - target_start + 1);
            else
                step.note(false, target_start, landing_end);
        }
    }

    bool grew = false;
    if (!unencoded && target_end > BDF_MAX_CODE) {
        // Glyphs that would land beyond 65535 go to the unencoded glyphs.
        auto beyond = std::find_if(
            list->glyphs.begin(), list->glyphs.end(), [&](const BdfGlyph& g) {
                return long(g.encoding) - list->start + target_start > BDF_MAX_CODE;
            });
        if (beyond != list->glyphs.end()) {
            BdfGlyphList spill;
            spill.bpp = list->bpp;
            spill.bbx = list->bbx;
            spill.glyphs.assign(std::make_move_iterator(beyond),
                                std::make_move_iterator(list->glyphs.end()));
            list->glyphs.erase(beyond, list->glyphs.end());
            spill.start = 0;
            spill.end = int32_t(spill.glyphs.size()) - 1;
            for (size_t i = 0; i < spill.glyphs.size(); ++i) spill.glyphs[i].encoding = int32_t(i);
            grew |= bdfReplaceGlyphs(font, long(font->unencoded.size()), &spill, true);
        }
        list->end = int32_t(BDF_MAX_CODE - target_start + list->start);
        target_end = BDF_MAX_CODE;
    }

    bool shifted = false;
    if (unencoded || (fw->fgrid.overwrite_mode && mode != XVORL_FG_INSERT)) {
        if (mode == XVORL_FG_OVERLAY)
            grew |= bdfMergeGlyphs(font, target_start, list, unencoded);
        else
            grew |= bdfReplaceGlyphs(font, target_start, list, unencoded);
    } else {
        grew |= bdfInsertGlyphs(font, target_start, list);
        shifted = true;
    }
    // A failure leaves a message in the font's messages.
    if (one_cell) (void)bdfKeepCharacterCell(font, cell_before);
    step.end();
    updatePagesAfterEdit(fw);

    // The pasted range becomes the selection.
    if (!unencoded) fgridClearSelection(fw);
    ps->sel_start = int32_t(target_start);
    ps->sel_end = int32_t(std::min<long>(target_end, BDF_MAX_CODE));
    for (long c = ps->sel_start; c <= ps->sel_end; ++c) fgridSetBit(fgridViewBits(fw), c, true);

    if (grew) {
        long redraw_end = shifted ? long(ps->first_code) + fw->fgrid.cells_per_page - 1
                                  : target_end;
        fgridRemeasure(fw, target_start, redraw_end);
    } else {
        if (shifted) {
            fw->fgrid.resizing = True;  // the full redraw below draws the page
            fgridMovePage(fw, ps->current_page);
            fw->fgrid.resizing = False;
        }
        fgridRedisplay(fw);
    }

    fgridSignal(fw, XVORL_FG_GLYPHS_CHANGED, target_start, target_end, unencoded);
    if (one_cell && !(font->bbx == cell_before))
        fgridShowWholeFontChange(fw, cell_before, name_before);
    fgridReportCell(fw, fw->fgrid.start_selection, XVORL_FG_START_SELECTION, target_start);

    // The clipboard stays available from its new owner.
    if (owner != win) storeClipboardProperty(fw, data);
}

Boolean XvorlFontGridClipboardEmpty(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    Display* dpy = XtDisplay(w);
    Window owner = XGetSelectionOwner(dpy, fw->fgrid.clipboard_atom);
    if (owner == None) return True;
    XvorlErrorTrap trap(dpy);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(dpy, owner, fw->fgrid.clipboard_atom, 0, 0, False,
                                    fw->fgrid.glyphlist_atom, &type, &format, &items, &after,
                                    &data);
    if (data) XFree(data);
    if (status != Success || trap.failed()) return True;
    return !(type == fw->fgrid.glyphlist_atom && format == 8 && after > 0);
}

Boolean XvorlFontGridModified(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    return fw->fgrid.font && fw->fgrid.font->modified ? True : False;
}

void XvorlFontGridSetModified(Widget w, Boolean modified) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    if (!font) return;
    int state = modified ? 1 : 0;
    if (state) {
        // Changes made to the font beside the grid's functions (the
        // properties editor) become a step of their own.
        FgridStep(fw).end();
    } else if (fw->fgrid.history) {
        // Cleared after a save: this state is the file's.
        bdfMarkUndoSaved(fw->fgrid.history);
    }
    if (state == font->modified) return;
    bool was_modified = font->modified != 0;
    bdfSetModified(font, state);
    if (was_modified) fgridDrawPage(fw, true, false);
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}

void XvorlFontGridSignalModified(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // The caller changed the font (its properties) directly.
    FgridStep(fw).end();
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}
