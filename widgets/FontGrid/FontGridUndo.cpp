// XvorlFontGrid undo and redo: the steps the font operations record
// (lib/edit/undo.h) and the public functions that take them back and make
// them again, redrawing the page and reporting through fontModified.
#include <algorithm>
#include <string>

#include "FontGrid/FontGridP.h"

// The step opens only when the widget has both a history and a font. Otherwise open_ stays false
// and note, noteNames, noteWholeFont and end do nothing, so callers need no test of their own.
FgridStep::FgridStep(XvorlFontGridWidget fw, int kind) : fw_(fw), open_(false) {
    if (!fw_->fgrid.history || !fw_->fgrid.font) return;
    bdfBeginUndoStep(fw_->fgrid.history, fw_->fgrid.font, kind);
    open_ = true;
}

void FgridStep::note(bool unencoded, long start, long end, long shift) {
    if (open_) bdfUndoNoteRange(fw_->fgrid.history, fw_->fgrid.font, unencoded, start, end, shift);
}

// Range ends are inclusive: three unencoded glyphs give 0 to 2. The count is read at the time of
// the call, so this has to run before the font is changed.
void FgridStep::noteWholeFont() {
    if (!open_) return;
    note(false, 0, BDF_MAX_CODE);
    note(true, 0, long(fw_->fgrid.font->unencoded.size()) - 1);
}

void FgridStep::noteNames() {
    if (open_) bdfUndoNoteNames(fw_->fgrid.history, fw_->fgrid.font);
}

void FgridStep::end() {
    if (!open_) return;
    // Cleared before the step is closed, so a second end() returns at once.
    open_ = false;
    bdfEndUndoStep(fw_->fgrid.history, fw_->fgrid.font);
}

// Creates the history on first use and keeps the same object afterwards. Later calls only reset it
// against the current font.
void fgridResetHistory(XvorlFontGridWidget fw) {
    if (!fw->fgrid.history) fw->fgrid.history = new BdfUndoHistory;
    bdfResetUndoHistory(fw->fgrid.history, fw->fgrid.font);
}

namespace {

Boolean undoOrRedo(Widget w, bool redo) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    BdfUndoHistory* history = fw->fgrid.history;
    if (!font || !history) return False;
    // Undo and redo change the font in place, so name and box are copied first. The comparisons
    // further down decide from these copies which signals go out.
    std::string old_name = font->name;
    BdfBBX old_bbx = font->bbx;
    std::vector<BdfUndoChange> changes;
    bool applied = redo ? bdfRedo(history, font, &changes) : bdfUndo(history, font, &changes);
    if (!applied) return False;

    fgridUpdateLastPage(fw, false);
    fgridUpdateLastPage(fw, true);
    // Glyphs, their marks and perhaps the cell size changed: the page is
    // drawn again (at a new size when the font box asks for one).
    long first = fgridView(fw)->first_code;
    // The range is inclusive: with first 256 and 256 cells on a page it runs from 256 to 511. The
    // page is brought up to date before the signals, so their receivers find the widget already
    // matching the font.
    fgridRemeasure(fw, first, first + fw->fgrid.cells_per_page - 1);
    fgridCallPageCallback(fw);

    if (font->name != old_name) fgridSignalName(fw);
    if (!(font->bbx == old_bbx)) fgridSignal(fw, XVORL_FG_BBX_CHANGED, 0, 0, false);
    for (const BdfUndoChange& c : changes)
        fgridSignal(fw, XVORL_FG_GLYPHS_CHANGED, c.start, c.end, c.unencoded);
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
    return True;
}

}  // namespace

Boolean XvorlFontGridUndo(Widget w) { return undoOrRedo(w, false); }

Boolean XvorlFontGridRedo(Widget w) { return undoOrRedo(w, true); }

Boolean XvorlFontGridCanUndo(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // A null history gives False without bdfCanUndo being called, since && is evaluated before the
    // conditional.
    return fw->fgrid.history && bdfCanUndo(fw->fgrid.history) ? True : False;
}

Boolean XvorlFontGridCanRedo(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    return fw->fgrid.history && bdfCanRedo(fw->fgrid.history) ? True : False;
}

size_t XvorlFontGridUndoBytes(Widget w) {
    XvorlFontGridWidget fw = fgridCheck(w);
    return fw->fgrid.history ? bdfUndoHistoryBytes(fw->fgrid.history) : 0;
}

BdfResult<bool> XvorlFontGridNameGlyphs(Widget w,
                                        const std::function<BdfResult<bool>(BdfFont*)>& naming) {
    XvorlFontGridWidget fw = fgridCheck(w);
    // An empty std::function would throw when called, so it is turned away here, before a step is
    // opened.
    if (!fw->fgrid.font || !naming) return false;
    FgridStep step(fw);
    step.noteNames();
    return naming(fw->fgrid.font);
}

Boolean XvorlFontGridChangeWholeFont(Widget w, const std::function<bool(BdfFont*)>& change) {
    XvorlFontGridWidget fw = fgridCheck(w);
    BdfFont* font = fw->fgrid.font;
    if (!font || !change) return False;
    const BdfBBX old_bbx = font->bbx;
    const std::string old_name = font->name;
    FgridStep step(fw);
    // Noted before the callback runs, because the range of unencoded glyphs comes from the count
    // the font has now.
    step.noteWholeFont();
    if (!change(font)) return False;
    // Closed explicitly, so that the step has ended before the signals reach the application.
    step.end();
    fgridShowWholeFontChange(fw, old_bbx, old_name);
    return True;
}

// The caller passes the box and name from before the change, as the font already holds the new
// ones. Unlike undo, which reports the recorded ranges, this reports the full code range, and the
// unencoded range only when it is not empty.
void fgridShowWholeFontChange(XvorlFontGridWidget fw, const BdfBBX& old_bbx,
                              const std::string& old_name) {
    BdfFont* font = fw->fgrid.font;
    fgridUpdateLastPage(fw, false);
    fgridUpdateLastPage(fw, true);
    long first = fgridView(fw)->first_code;
    fgridRemeasure(fw, first, first + fw->fgrid.cells_per_page - 1);
    if (font->name != old_name) fgridSignalName(fw);
    if (!(font->bbx == old_bbx)) fgridSignal(fw, XVORL_FG_BBX_CHANGED, 0, 0, false);
    fgridSignal(fw, XVORL_FG_GLYPHS_CHANGED, 0, BDF_MAX_CODE, false);
    if (!font->unencoded.empty())
        fgridSignal(fw, XVORL_FG_GLYPHS_CHANGED, 0, long(font->unencoded.size()) - 1, true);
    fgridSignal(fw, XVORL_FG_MODIFIED, 0, 0, false);
}
