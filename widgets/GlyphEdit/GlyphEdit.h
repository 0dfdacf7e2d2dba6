// XvorlGlyphEdit: the bitmap editing surface of a glyph editor.  It owns one
// BdfGlyphGrid and draws it magnified, one cell per pixel, with the font box,
// origin, base line and optional cap and x height guides.  The mouse draws,
// selects, moves and copies pixels; keys shift, rotate, flip, change the
// drawing colour, undo and redo, and drive the GLYPHEDIT_CLIPBOARD selection
// that carries bitmaps between all glyph editors on a display.  Every change
// is reported through the callbacks.
//
// The widget owns the grid it is given through XvorlNglyphGrid (made with
// bdfMakeGlyphGrid and released to it) and frees it when it gets another one
// or is destroyed.  Every public function checks its widget argument and
// reports a toolkit error when it is not a glyph edit widget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "bdf.h"
#include "glyph/glyph_grid.h"

extern WidgetClass xvorlGlyphEditWidgetClass;

typedef struct _XvorlGlyphEditClassRec* XvorlGlyphEditWidgetClass;
typedef struct _XvorlGlyphEditRec* XvorlGlyphEditWidget;

// Resource names and classes (Motif's XmNtraversalOn and XmNnavigationType
// are used as well).
#define XvorlNglyphGrid ((char*)"glyphGrid")
#define XvorlCGlyphGrid ((char*)"GlyphGrid")
#define XvorlNbaselineColor ((char*)"baselineColor")
#define XvorlCBaselineColor ((char*)"BaselineColor")
#define XvorlNselectionColor ((char*)"selectionColor")
#define XvorlCSelectionColor ((char*)"SelectionColor")
#define XvorlNcursorColor ((char*)"cursorColor")
#define XvorlCCursorColor ((char*)"CursorColor")
#define XvorlNimageChangeCallback ((char*)"imageChangeCallback")
#define XvorlCImageChangeCallback ((char*)"ImageChangeCallback")
#define XvorlNpointerMovedCallback ((char*)"pointerMovedCallback")
#define XvorlCPointerMovedCallback ((char*)"PointerMovedCallback")
#define XvorlNoperationSwitchCallback ((char*)"operationSwitchCallback")
#define XvorlCOperationSwitchCallback ((char*)"OperationSwitchCallback")
#define XvorlNglyphModifiedCallback ((char*)"glyphModifiedCallback")
#define XvorlCGlyphModifiedCallback ((char*)"GlyphModifiedCallback")
#define XvorlNdefaultPixelSize ((char*)"defaultPixelSize")
#define XvorlCDefaultPixelSize ((char*)"DefaultPixelSize")
#define XvorlNshowXHeight ((char*)"showXHeight")
#define XvorlCShowXHeight ((char*)"ShowXHeight")
#define XvorlNshowCapHeight ((char*)"showCapHeight")
#define XvorlCShowCapHeight ((char*)"ShowCapHeight")
#ifndef XvorlNcolorList
#define XvorlNcolorList ((char*)"colorList")
#define XvorlCColorList ((char*)"ColorList")
#endif

// The GLYPHEDIT_CLIPBOARD selection, and the property name and type that
// carry its data on the owner's window.
#define XVORL_GLYPHEDIT_CLIPBOARD "GLYPHEDIT_CLIPBOARD"
#define XVORL_GLYPHEDIT_BITMAP "GLYPHEDIT_BITMAP"

// Operations.
enum : int {
    XVORL_GLYPHEDIT_SELECT = 0,  // a selection rectangle is being drawn
    XVORL_GLYPHEDIT_DRAW = 1,    // buttons set, invert and clear pixels
    XVORL_GLYPHEDIT_MOVE = 2,    // the selection floats; its old place was cleared
    XVORL_GLYPHEDIT_COPY = 3,    // the selection floats; its old place keeps the pixels
};

// Callback reasons.
enum : int {
    XVORL_GLYPHEDIT_IMAGE_CHANGE = -1,
    XVORL_GLYPHEDIT_POINTER_MOVED = -2,
    XVORL_GLYPHEDIT_OPERATION_SWITCH = -3,
    XVORL_GLYPHEDIT_GLYPH_MODIFIED = -4,
    XVORL_GLYPHEDIT_COLOR_CHANGE = -5,
};

// Call data of all four callback lists; only the fields of the reason are set.
struct XvorlGlyphEditCallbackStruct {
    int reason;
    XEvent* event;        // image change, pointer moved, colour change
    BdfBitmap* image;     // image change: grid image with the selection, freed after the call
    int operation;        // operation switch: always XVORL_GLYPHEDIT_MOVE
    BdfMetrics* metrics;  // glyph modified
    int16_t x;            // pointer moved: column right of the origin
    int16_t y;            // pointer moved: row above the base line (0 just above it)
    int color;            // pointer moved: pixel value (-1 at 1 bpp); colour change: new colour
};

int32_t XvorlGlyphEditEncoding(Widget w);
void XvorlGlyphEditGetMetrics(Widget w, BdfMetrics* metrics, Boolean font_box);
// The grid's PSF Unicode mapping bytes, editable in place (still the grid's).
std::vector<uint8_t>* XvorlGlyphEditPSFMappings(Widget w);
// Applies a new font box; fails with the reason when the grid cannot hold
// it (the grid is left as it was then).
BdfStatus XvorlGlyphEditSetMetrics(Widget w, BdfMetrics* metrics);
void XvorlGlyphEditSetSpacing(Widget w, int spacing, int monowidth);
Boolean XvorlGlyphEditModified(Widget w);
void XvorlGlyphEditSetModified(Widget w, Boolean modified);
Boolean XvorlGlyphEditHasSelection(Widget w);
Boolean XvorlGlyphEditClipboardEmpty(Widget w);
void XvorlGlyphEditGetImage(Widget w, BdfBitmap* image);
BdfGlyphGrid* XvorlGlyphEditGetGrid(Widget w);
// New glyph; `unencoded` receives the grid's flag.  Fails with the reason
// when the glyph is too large for a glyph bitmap.
BdfResult<BdfGlyphPtr> XvorlGlyphEditGetGlyph(Widget w, Boolean* unencoded);
void XvorlGlyphEditCrop(Widget w);
void XvorlGlyphEditShift(Widget w, int16_t dx, int16_t dy);
// Rotate and shear fail with the reason, the glyph unchanged, when the
// font box would need a grid larger than BDF_GRID_MAX_SIDE.
BdfStatus XvorlGlyphEditRotate(Widget w, int16_t degrees);
BdfStatus XvorlGlyphEditShear(Widget w, int16_t degrees);
void XvorlGlyphEditEmbolden(Widget w);
// Direction 1 flips horizontally, any other value vertically.
void XvorlGlyphEditFlip(Widget w, int direction);
void XvorlGlyphEditChangeOperation(Widget w, int operation);
void XvorlGlyphEditSetColor(Widget w, int color);
void XvorlGlyphEditInsertBitmap(Widget w, const BdfBitmap* bitmap);
// XBM files: 0 on success (also for an empty name).  Import returns the
// status of Xmu's bitmap reader (BitmapOpenFailed, BitmapFileInvalid,
// BitmapNoMemory), or XVORL_GLYPHEDIT_XBM_TOO_LARGE for a file that declares
// a bitmap larger than a glyph may be; export returns
// XVORL_GLYPHEDIT_XBM_WRITE_FAILED (1) when the file cannot be written.
enum : int {
    XVORL_GLYPHEDIT_XBM_WRITE_FAILED = 1,
    XVORL_GLYPHEDIT_XBM_TOO_LARGE = 16,
};
int XvorlGlyphEditImportXBM(Widget w, const char* file);
// `reason` (optional) receives why an export failed.
int XvorlGlyphEditExportXBM(Widget w, const char* file, std::string* reason = nullptr);
// A short English text for a status of the two functions ("" for 0).
const char* XvorlGlyphEditXBMMessage(int status);
void XvorlGlyphEditCopySelection(Widget w);
void XvorlGlyphEditCutSelection(Widget w);
void XvorlGlyphEditPaste(Widget w);
void XvorlGlyphEditSelectAll(Widget w);

// Zoom.  The pixel size is a cell's square side minus 1; setting it asks
// the parent for the new preferred size.  A new grid or defaultPixelSize
// computes it anew from defaultPixelSize.
constexpr int XVORL_GLYPHEDIT_MIN_PIXEL_SIZE = 1;
constexpr int XVORL_GLYPHEDIT_MAX_PIXEL_SIZE = 100;
int XvorlGlyphEditPixelSize(Widget w);
void XvorlGlyphEditSetPixelSize(Widget w, int size);
// The largest pixel size from `largest` down to the smallest at which the
// widget's preferred size fits in `width` x `height` (the smallest when
// none does).
int XvorlGlyphEditFitPixelSize(Widget w, int largest, int width, int height);
// The widget's preferred size at pixel size `size`.
void XvorlGlyphEditPreferredSize(Widget w, int size, Dimension* width, Dimension* height);

// Undo and redo of the changes made to the grid since it was set.
void XvorlGlyphEditUndo(Widget w);
void XvorlGlyphEditRedo(Widget w);
Boolean XvorlGlyphEditCanUndo(Widget w);
Boolean XvorlGlyphEditCanRedo(Widget w);
