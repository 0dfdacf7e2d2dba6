// XvorlGlyphEdit private header: class and instance records, and the helpers
// the widget's source files share.  Xt allocates instance records as zeroed
// raw memory and copies them byte-wise (set_values), so every field here is
// a plain value or a pointer; the grid and the undo history are C++ objects
// owned through plain pointers, created and deleted explicitly.
#pragma once

#include <Xm/PrimitiveP.h>
#include <Xm/XmP.h>

#include "GlyphEdit/GlyphEdit.h"

struct XvorlGlyphEditClassPart {
    XtPointer extension;
};

struct _XvorlGlyphEditClassRec {
    CoreClassPart core_class;
    XmPrimitiveClassPart primitive_class;
    XvorlGlyphEditClassPart gedit_class;
};
typedef struct _XvorlGlyphEditClassRec XvorlGlyphEditClassRec;

extern XvorlGlyphEditClassRec xvorlGlyphEditClassRec;

struct GeditHistory;  // GlyphEditUndo.cpp

struct XvorlGlyphEditPart {
    // Resources.
    BdfGlyphGrid* grid;  // owned
    Pixel baseline_color;
    Pixel selection_color;
    Pixel cursor_color;
    XtCallbackList image_change;
    XtCallbackList pointer_moved;
    XtCallbackList operation_switch;
    XtCallbackList glyph_modified;
    int default_pixel_size;
    Boolean show_x_height;
    Boolean show_cap_height;
    Pixel* color_list;  // 20 entries, not owned

    // Graphics contexts (made when realized).
    GC grid_gc;       // dashed cell lines
    GC guide_gc;      // baselineColor
    GC pixel_gc;      // its foreground switches to the colour painted
    GC erase_gc;      // background
    GC selection_gc;  // selectionColor, or foreground XOR background

    int color;       // current drawing colour
    int pixel_size;  // a cell's square side minus 1
    int16_t last_x, last_y;
    int16_t anchor_x, anchor_y;
    int16_t corner_x, corner_y;
    int operation;
    int pending;  // operation after the rectangle, or -1
    Boolean owner;
    Boolean focused;

    // Beyond the record the widget keeps a little more state of its own.
    Boolean selecting;  // a rubber band is shown (anchor..corner)
    Boolean gesture;    // between a button press and its release
    Dimension preferred_width;
    Dimension preferred_height;
    Atom clipboard_atom;
    Atom bitmap_atom;
    GeditHistory* history;  // owned; the undo and redo steps
    // A redraw put off until the toolkit is idle, so that a run of undos
    // draws once: cells dirty_x1..x2, dirty_y1..y2, or everything after a
    // change of the guides.
    XtWorkProcId redraw_proc;
    Boolean redraw_all;
    int16_t dirty_x1, dirty_y1, dirty_x2, dirty_y2;
    // What each cell shows on the screen (its value, and 0x10 when marked;
    // 0xFF unknown), so that a change sends only the cells that differ.
    // Made with the first drawing, for the layout in shown_key.
    uint8_t* shown_cells;
    int shown_key[5];  // grid width and height, pixel size, margin, depth
};

struct _XvorlGlyphEditRec {
    CorePart core;
    XmPrimitivePart primitive;
    XvorlGlyphEditPart gedit;
};
typedef struct _XvorlGlyphEditRec XvorlGlyphEditRec;

// ---------------------------------------------------------------------------
// Shared by the widget's source files.

// The widget as a glyph edit widget, or a toolkit error.
XvorlGlyphEditWidget geditCheck(Widget w);
inline Widget geditWidget(XvorlGlyphEditWidget gw) { return reinterpret_cast<Widget>(gw); }

// Geometry (GlyphEdit.cpp).
int geditMargin(XvorlGlyphEditWidget gw);  // M: the grid's top-left corner
int geditPitch(XvorlGlyphEditWidget gw);   // P: pixel size + 4
void geditComputePixelSize(XvorlGlyphEditWidget gw);
void geditPreferredSize(XvorlGlyphEditWidget gw, Dimension* width, Dimension* height);
// Recomputes the preferred size after the grid grew and asks the parent.
void geditRequestPreferredSize(XvorlGlyphEditWidget gw);
// The cell under a window position; false when it lies outside the grid.
bool geditCellAt(XvorlGlyphEditWidget gw, int x, int y, int16_t* cx, int16_t* cy);
// The current colour after a new grid: kept within its depth.
void geditFixColor(XvorlGlyphEditWidget gw);

// Drawing (GlyphEditDraw.cpp).
void geditCreateGCs(XvorlGlyphEditWidget gw);
void geditFreeGCs(XvorlGlyphEditWidget gw);
void geditDefineCursor(XvorlGlyphEditWidget gw);
void geditReleaseCursor(XvorlGlyphEditWidget gw);
// Redraws the part of the widget inside the rectangle (window coordinates).
void geditRedrawArea(XvorlGlyphEditWidget gw, int x, int y, int width, int height);
void geditDrawFrame(XvorlGlyphEditWidget gw);
// Cells x1..x2, y1..y2 (clipped to the grid), values and selection marks.
void geditDrawCells(XvorlGlyphEditWidget gw, int x1, int y1, int x2, int y2);
void geditDrawCell(XvorlGlyphEditWidget gw, int x, int y);
void geditDrawAllCells(XvorlGlyphEditWidget gw);
void geditDrawSelectionCells(XvorlGlyphEditWidget gw);
// Redraws cells x1..x2, y1..y2 (or, with `everything`, the whole window
// after clearing it) once the toolkit is idle.
void geditRedrawLater(XvorlGlyphEditWidget gw, int x1, int y1, int x2, int y2, bool everything);
void geditCancelRedraw(XvorlGlyphEditWidget gw);
// The part of the window its ancestors leave visible (window coordinates,
// exclusive ends), and the cells that meet it; false when none does.
void geditVisibleBox(XvorlGlyphEditWidget gw, int* x0, int* y0, int* x1, int* y1);
bool geditVisibleCells(XvorlGlyphEditWidget gw, int* c1, int* r1, int* c2, int* r2);
// Clears the window and lets the exposure redraw it.
void geditClearWithExposure(XvorlGlyphEditWidget gw);
// Whether a cell is shown as selected (floating selection or rubber band).
bool geditCellMarked(XvorlGlyphEditWidget gw, int x, int y);

// Change reporting (GlyphEditActions.cpp).
void geditReportImage(XvorlGlyphEditWidget gw, XEvent* event);
void geditReportMetrics(XvorlGlyphEditWidget gw);
void geditReportChange(XvorlGlyphEditWidget gw, XEvent* event);
void geditReportOperationMove(XvorlGlyphEditWidget gw);
// Puts a floating selection down (merged unless `merge` is false), redraws
// its cells and clears it.
void geditPutDownSelection(XvorlGlyphEditWidget gw, bool merge);
// The shared end of a paste and of an inserted bitmap.
void geditInsertBitmap(XvorlGlyphEditWidget gw, const BdfBitmap& bitmap);

// Clipboard (GlyphEditClipboard.cpp).
void geditTakeClipboard(XvorlGlyphEditWidget gw);
void geditLoseClipboard(XvorlGlyphEditWidget gw);

// Undo history (GlyphEditUndo.cpp).  A change is bracketed by a checkpoint
// (the state before it) and a commit (which records a step when anything
// differs).  Brackets nest: only the outermost pair records, so a gesture
// from a button press to its release, with all it does, is one step.
void geditHistoryCreate(XvorlGlyphEditWidget gw);
void geditHistoryDestroy(XvorlGlyphEditWidget gw);
void geditHistoryReset(XvorlGlyphEditWidget gw);  // a new grid
void geditCheckpoint(XvorlGlyphEditWidget gw);
void geditCommit(XvorlGlyphEditWidget gw);
// A checkpoint and commit around a public change.
struct GeditChange {
    explicit GeditChange(XvorlGlyphEditWidget gw) : gw_(gw) { geditCheckpoint(gw_); }
    ~GeditChange() { geditCommit(gw_); }
    GeditChange(const GeditChange&) = delete;
    GeditChange& operator=(const GeditChange&) = delete;

private:
    XvorlGlyphEditWidget gw_;
};
// Bytes the history holds (steps and the open checkpoint), and its steps.
size_t geditHistoryBytes(XvorlGlyphEditWidget gw);
size_t geditUndoSteps(XvorlGlyphEditWidget gw);
