// XvorlGlyphEdit and the GLYPHEDIT_CLIPBOARD selection.
//
// The selection only names the window whose GLYPHEDIT_CLIPBOARD property
// (type GLYPHEDIT_BITMAP, format 8) holds the bitmap; a paste reads that
// property from the owner, which may be any X client.  The data is decoded
// by bdfParseClipboardBitmap, which takes only the pixel rows the header
// asks for and refuses data that does not hold them: a short, inconsistent
// or foreign property pastes nothing, with a warning that says why.  The
// first read asks for 10240 units; when the header asks for more rows than
// that (a large gray selection) the rest of exactly those rows is read, up
// to the largest grid's size.
#include <algorithm>
#include <vector>

#include <X11/Xatom.h>

#include "GlyphEdit/GlyphEditP.h"
#include "common/XvorlCommon.h"
#include "common/XvorlSelection.h"

namespace {

constexpr long FIRST_READ_UNITS = 10240;
constexpr size_t HEADER_BYTES = 6;
// Pixel rows of the largest grid at 4 bits per pixel.
constexpr size_t MAX_ROW_BYTES = size_t(BDF_GRID_MAX_SIDE) * BDF_GRID_MAX_SIDE / 2;

// One read of the property; false on an X error or data of another kind.
// The server's buffer is released with XFree in every case.
bool readChunk(XvorlGlyphEditWidget gw, Window owner, XvorlErrorTrap& trap, long offset, long units,
               std::vector<uint8_t>* out, unsigned long* after) {
    Display* dpy = XtDisplay(geditWidget(gw));
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned char* data = nullptr;
    *after = 0;
    int status = XGetWindowProperty(dpy, owner, gw->gedit.clipboard_atom, offset, units, False,
                                    gw->gedit.bitmap_atom, &type, &format, &items, after, &data);
    bool ok = status == Success && !trap.failed() && type == gw->gedit.bitmap_atom && format == 8 &&
              data;
    if (ok) out->insert(out->end(), data, data + items);
    if (data) XFree(data);
    return ok;
}

uint16_t header16(const std::vector<uint8_t>& data, size_t at) {
    return bdfLittleEndian() ? uint16_t(data[at] | data[at + 1] << 8)
                             : uint16_t(data[at] << 8 | data[at + 1]);
}

// The bytes of the owner's property that the header says make the bitmap
// (or fewer, when the property holds fewer).  Empty when there is none.
std::vector<uint8_t> readClipboard(XvorlGlyphEditWidget gw, Window owner) {
    std::vector<uint8_t> data;
    if (owner == None) return data;
    XvorlErrorTrap trap(XtDisplay(geditWidget(gw)));
    unsigned long after = 0;
    if (!readChunk(gw, owner, trap, 0, FIRST_READ_UNITS, &data, &after)) return {};
    if (after == 0 || data.size() < HEADER_BYTES) return data;
    uint16_t bpp = header16(data, 0), width = header16(data, 2), height = header16(data, 4);
    if (bpp != 1 && bpp != 2 && bpp != 4) return data;
    size_t need = HEADER_BYTES + size_t(bdfRowBytes(width, bpp)) * height;
    if (need <= data.size() || need - HEADER_BYTES > MAX_ROW_BYTES || data.size() % 4 != 0)
        return data;
    size_t missing = std::min<size_t>(need - data.size(), after);
    std::vector<uint8_t> rest;
    if (readChunk(gw, owner, trap, long(data.size() / 4), long((missing + 3) / 4), &rest, &after))
        data.insert(data.end(), rest.begin(), rest.end());
    return data;
}

Window clipboardOwner(XvorlGlyphEditWidget gw) {
    return XGetSelectionOwner(XtDisplay(geditWidget(gw)), gw->gedit.clipboard_atom);
}

}  // namespace

void geditTakeClipboard(XvorlGlyphEditWidget gw) {
    Widget w = geditWidget(gw);
    if (!XtIsRealized(w) || gw->gedit.owner) return;
    gw->gedit.owner = xvorlClaimSelection(w, gw->gedit.clipboard_atom);
}

void geditLoseClipboard(XvorlGlyphEditWidget gw) {
    if (!gw->gedit.owner) return;
    GeditChange change(gw);
    int op = gw->gedit.operation;
    if (bdfGridGetSelection(gw->gedit.grid, nullptr, nullptr, nullptr, nullptr)) {
        geditPutDownSelection(gw, op != XVORL_GLYPHEDIT_SELECT);
        if (op == XVORL_GLYPHEDIT_MOVE || op == XVORL_GLYPHEDIT_COPY) {
            gw->gedit.pending = op;
            gw->gedit.operation = XVORL_GLYPHEDIT_SELECT;
        }
    }
    gw->gedit.owner = False;
}

void geditHandleClipboardAction(Widget w, XEvent* event, String* params, Cardinal* num_params) {
    XvorlGlyphEditWidget gw = reinterpret_cast<XvorlGlyphEditWidget>(w);
    if (*num_params == 0) return;
    const char* p = params[0];
    if (p[0] == 'l') {
        // Only the loss of this clipboard counts (Xt routes every
        // SelectionClear of the window here).
        if (event && event->type == SelectionClear &&
            event->xselectionclear.selection != gw->gedit.clipboard_atom)
            return;
        // A notice that arrives after this widget took the clipboard back
        // is stale.
        if (XtIsRealized(w) && clipboardOwner(gw) == XtWindow(w)) return;
        geditLoseClipboard(gw);
        return;
    }
    if (!gw->gedit.focused) return;
    if (p[0] == 'p')
        XvorlGlyphEditPaste(w);
    else if (p[0] == 'c' && p[1] == 'o')
        XvorlGlyphEditCopySelection(w);
    else if (p[0] == 'c')
        XvorlGlyphEditCutSelection(w);
}

void XvorlGlyphEditCopySelection(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!XtIsRealized(w)) return;
    std::vector<uint8_t> data = bdfGridClipboardData(gw->gedit.grid);
    if (data.empty()) return;
    // The property is only found through the selection.
    geditTakeClipboard(gw);
    XChangeProperty(XtDisplay(w), XtWindow(w), gw->gedit.clipboard_atom, gw->gedit.bitmap_atom, 8,
                    PropModeReplace, data.data(), int(data.size()));
}

void XvorlGlyphEditCutSelection(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    BdfGlyphGrid* grid = gw->gedit.grid;
    if (!XtIsRealized(w) || !bdfGridGetSelection(grid, nullptr, nullptr, nullptr, nullptr)) return;
    GeditChange change(gw);
    XvorlGlyphEditCopySelection(w);
    bdfGridCutSelection(grid);
    int op = gw->gedit.operation;
    if (op == XVORL_GLYPHEDIT_MOVE || op == XVORL_GLYPHEDIT_COPY) {
        gw->gedit.pending = op;
        gw->gedit.operation = XVORL_GLYPHEDIT_SELECT;
    }
    geditDrawAllCells(gw);
    geditReportChange(gw, nullptr);
}

void XvorlGlyphEditPaste(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!XtIsRealized(w)) return;
    Window owner = clipboardOwner(gw);
    if (owner == None) {
        geditTakeClipboard(gw);
        owner = XtWindow(w);
    }
    std::vector<uint8_t> data = readClipboard(gw, owner);
    if (owner != XtWindow(w)) {
        // Another window owns it now, whether or not its notice came yet.
        geditLoseClipboard(gw);
        geditTakeClipboard(gw);
    }
    BdfResult<BdfBitmap> bitmap = bdfParseClipboardBitmap(data);
    if (!bitmap) {
        // An empty clipboard is no fault; data that cannot be read is told.
        if (!data.empty())
            xvorlWarning(w, "clipboard", "XvorlGlyphEdit",
                         "XvorlGlyphEdit: ignoring the clipboard: %s.", bitmap.error().c_str());
        return;
    }
    GeditChange change(gw);
    geditInsertBitmap(gw, bitmap.value());
}

Boolean XvorlGlyphEditClipboardEmpty(Widget w) {
    XvorlGlyphEditWidget gw = geditCheck(w);
    if (!XtIsRealized(w)) return True;
    Window owner = clipboardOwner(gw);
    if (owner == None) return True;
    return readClipboard(gw, owner).empty() ? True : False;
}
