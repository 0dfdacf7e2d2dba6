// XvorlFontGrid private header: class and instance records, and the helpers
// the widget's source files share.  Xt allocates instance records as zeroed
// raw memory and copies them byte-wise (set_values), so every field here is
// a plain value or a pointer; the C++ objects the widget owns (the font, the
// clipboard list, the placeholder glyph) are created with new in initialize
// and deleted in destroy.
#pragma once

#include <Xm/PrimitiveP.h>
#include <Xm/XmP.h>

#include "FontGrid/FontGrid.h"

struct XvorlFontGridClassPart {
    XtPointer extension;
};

struct _XvorlFontGridClassRec {
    CoreClassPart core_class;
    XmPrimitiveClassPart primitive_class;
    XvorlFontGridClassPart grid_class;
};
typedef struct _XvorlFontGridClassRec XvorlFontGridClassRec;

extern XvorlFontGridClassRec xvorlFontGridClassRec;

// One per view: pages reached by page moves and the selection of the view.
struct XvorlFontGridPageState {
    int32_t first_page;
    int32_t last_page;
    int32_t next_page;      // -1: none
    int32_t previous_page;  // -1: none
    int32_t current_page;
    int32_t first_code;  // current_page * cells per page
    int32_t sel_start;   // the anchor, -1: nothing selected
    int32_t sel_end;     // the moving end, may lie below the start
};

// One bit per code (encoded view) or per unencoded index.
struct XvorlFontGridSelectionBits {
    uint64_t words[BDF_CODE_COUNT / 64];
};

struct XvorlFontGridPart {
    int32_t code_base;
    BdfFont* font;  // owned

    XtCallbackList activate_callback;
    XtCallbackList page_callback;
    XtCallbackList code_page_callback;
    XtCallbackList start_selection;
    XtCallbackList extend_selection;
    XtCallbackList end_selection;
    XtCallbackList font_modified;

    Dimension cell_rows;  // after fitting
    Dimension cell_cols;
    Dimension margin_width;
    Dimension margin_height;

    Boolean skip_blank_pages;
    Boolean unencoded;  // the view shown
    Boolean overwrite_mode;

    int initial_glyph;
    int hres;
    int vres;
    int point_size;
    int font_spacing;
    int multi_click_time;
    unsigned char orientation;
    Boolean powers_of_two;
    int bpp;
    Pixel* color_list;  // 20 entries, not owned

    XFontStruct* label_font;
    GC gc;   // drawing GC
    GC igc;  // inverse GC

    XPoint* points;  // scratch for glyph pixels
    int32_t points_size;
    int32_t points_used;

    uint16_t label_height;
    uint16_t cell_width;
    uint16_t cell_height;
    int16_t xoff;  // centring offsets
    int16_t yoff;

    int32_t count;  // count prefix
    int32_t cells_per_page;

    XvorlFontGridPageState npage;
    XvorlFontGridSelectionBits nsel;
    XvorlFontGridPageState upage;
    XvorlFontGridSelectionBits usel;

    Boolean owner;
    Boolean has_focus;
    Boolean resizing;
    Boolean clear_on_expose;
    Boolean no_sel_report;
    Boolean page_moves_cursor;
    Time last_click;
    BdfGlyphList* clipboard;  // owned

    // Beyond the record the widget needs a little more state of its own.
    BdfGlyph* placeholder;  // owned; the empty-cell glyph of selection reports
    XPoint* level_points;   // scratch: pixels sorted by gray level
    int32_t level_points_size;
    Atom clipboard_atom;
    Atom glyphlist_atom;
    // The page shape asked for at creation (after the limits), in the
    // orientation shown.  A change of orientation lays out its transpose,
    // so that turning the view twice gives the same page again, whatever
    // the parent made of the size in between.
    Dimension requested_rows;
    Dimension requested_cols;
    BdfUndoHistory* history;  // owned; the steps of the font shown
    // Kept on the server for drawing pages (FontGridDraw.cpp): the cell
    // frames of each look as tiles of one cell, made for the cell size
    // in pattern_key, each with its GC; a depth-1 pixmap the glyph bitmaps
    // of a draw are put into, with its GC, the GC they are copied with and
    // the one gray levels are stippled with (and whole pages of glyphs), and
    // the one that clears parts of the pixmap.
    Pixmap frame_patterns[6];
    GC pattern_gcs[6];
    uint16_t pattern_key[3];
    GC copy_gc;
    Pixmap ink_pixmap;
    uint16_t ink_pixmap_width;
    uint16_t ink_pixmap_height;
    GC ink_gc;
    GC level_gc;
    GC ink_clear_gc;
};

struct _XvorlFontGridRec {
    CorePart core;
    XmPrimitivePart primitive;
    XvorlFontGridPart fgrid;
};
typedef struct _XvorlFontGridRec XvorlFontGridRec;

// ---------------------------------------------------------------------------
// Shared by the widget's source files.

// The widget as a font grid, or the message and exit(1).
XvorlFontGridWidget fgridCheck(Widget w);

inline XvorlFontGridPageState* fgridView(XvorlFontGridWidget fw) {
    return fw->fgrid.unencoded ? &fw->fgrid.upage : &fw->fgrid.npage;
}
inline XvorlFontGridSelectionBits* fgridViewBits(XvorlFontGridWidget fw) {
    return fw->fgrid.unencoded ? &fw->fgrid.usel : &fw->fgrid.nsel;
}
inline std::vector<BdfGlyph>& fgridViewGlyphs(XvorlFontGridWidget fw) {
    return fw->fgrid.unencoded ? fw->fgrid.font->unencoded : fw->fgrid.font->glyphs;
}
inline bool fgridBit(const XvorlFontGridSelectionBits* b, long code) {
    return code >= 0 && code <= BDF_MAX_CODE && (b->words[code >> 6] >> (code & 63)) & 1;
}
inline void fgridSetBit(XvorlFontGridSelectionBits* b, long code, bool on) {
    if (code < 0 || code > BDF_MAX_CODE) return;
    uint64_t mask = uint64_t(1) << (code & 63);
    if (on)
        b->words[code >> 6] |= mask;
    else
        b->words[code >> 6] &= ~mask;
}
inline long fgridMaxPage(XvorlFontGridWidget fw) { return BDF_MAX_CODE / fw->fgrid.cells_per_page; }

// Geometry and pages (FontGrid.cpp).
void fgridComputeCellSize(XvorlFontGridWidget fw);
void fgridFitPreferred(XvorlFontGridWidget fw);
void fgridFitResize(XvorlFontGridWidget fw);
void fgridPreferredSize(XvorlFontGridWidget fw, Dimension* width, Dimension* height);
void fgridComputeBounds(XvorlFontGridWidget fw, bool unencoded);
void fgridComputeNeighbours(XvorlFontGridWidget fw, bool unencoded);
// The last page after an edit: the page of the view's last glyph (0 without).
void fgridUpdateLastPage(XvorlFontGridWidget fw, bool unencoded);
void fgridMovePage(XvorlFontGridWidget fw, long page);
void fgridCallPageCallback(XvorlFontGridWidget fw);

// Drawing (FontGridDraw.cpp).
void fgridDrawCells(XvorlFontGridWidget fw, long a, long b, bool labels, bool glyphs);
void fgridDrawPage(XvorlFontGridWidget fw, bool labels, bool glyphs);
void fgridRedisplay(XvorlFontGridWidget fw);
void fgridDrawBorder(XvorlFontGridWidget fw);
void fgridCreateGCs(XvorlFontGridWidget fw);
// Frees what the drawing keeps on the server (made again when needed).
void fgridFreeDrawing(XvorlFontGridWidget fw);

// Re-measures after the font box may have changed.  When the preferred size
// equals the current size the range a..b is redrawn (the whole page when the
// cells changed size); otherwise the new size is requested.
void fgridRemeasure(XvorlFontGridWidget fw, long a, long b);

// Selection (FontGridSelect.cpp).
void fgridClearSelection(XvorlFontGridWidget fw);
void fgridSelectRange(XvorlFontGridWidget fw, long a, long b);
void fgridDeselectRange(XvorlFontGridWidget fw, long a, long b);
void fgridSelectSingle(XvorlFontGridWidget fw, long code);
// Reports a single cell through `list` with `reason`.
void fgridReportCell(XvorlFontGridWidget fw, XtCallbackList list, int32_t reason, long code);
// Fills the range part of a callback record (glyphs from start to end).
void fgridFillRange(XvorlFontGridWidget fw, XvorlFontGridCallbackStruct* cb);
BdfGlyph* fgridGlyphAt(XvorlFontGridWidget fw, long code);

// Clipboard (FontGridClipboard.cpp).
void fgridClaimClipboard(XvorlFontGridWidget fw);
void fgridLoseClipboard(XvorlFontGridWidget fw);

// Undo steps (FontGridUndo.cpp).  A step is opened before a change touches
// the font and closed when it is complete; steps nest, the outermost one
// counts.  Every range the change touches is noted before it is touched.
enum : int {
    FGRID_STEP_PLAIN = 0,
    FGRID_STEP_FONT_NAME = 1,  // keystrokes of the name field join
};
class FgridStep {
public:
    explicit FgridStep(XvorlFontGridWidget fw, int kind = FGRID_STEP_PLAIN);
    ~FgridStep() { end(); }
    FgridStep(const FgridStep&) = delete;
    FgridStep& operator=(const FgridStep&) = delete;
    // Glyphs start..end of an array are about to change (see bdfUndoNoteRange).
    void note(bool unencoded, long start, long end, long shift = 0);
    // Every glyph of both arrays is about to change.
    void noteWholeFont();
    void noteNames();
    void end();

private:
    XvorlFontGridWidget fw_;
    bool open_;
};
// A new font: no steps; its state is the saved one unless it is modified.
void fgridResetHistory(XvorlFontGridWidget fw);
// After a change that may touch every glyph, the font box and the name:
// the pages, the cells shown and the callbacks follow.
void fgridShowWholeFontChange(XvorlFontGridWidget fw, const BdfBBX& old_bbx,
                              const std::string& old_name);

// fontModified (FontGridFontOps.cpp).
void fgridSignal(XvorlFontGridWidget fw, int32_t reason, long start, long end, bool unencoded);
void fgridSignalName(XvorlFontGridWidget fw);
