// XvorlFontGrid: the widget that owns and shows one BdfFont as a paged grid
// of labelled glyph cells, lets the user select cells and ranges with mouse
// and keyboard, carries glyphs between fonts through the FONTGRID_CLIPBOARD
// X selection, and performs every font-level change on the font it shows
// (redrawing, re-measuring and reporting each through `fontModified`).
//
// The widget owns the font it is given through XvorlNbdfFont and frees it
// when it gets another one or is destroyed.  Every public function checks
// its widget argument and ends the program with a message when it is not a
// font grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "bdf.h"

extern WidgetClass xvorlFontGridWidgetClass;

typedef struct _XvorlFontGridClassRec* XvorlFontGridWidgetClass;
typedef struct _XvorlFontGridRec* XvorlFontGridWidget;

// Resource names and classes (Motif's XmNtraversalOn, XmNnavigationType,
// XmNmarginWidth, XmNmarginHeight, XmNactivateCallback and XmNorientation
// are used as well).
#define XvorlNbdfFont ((char*)"bdfFont")
#define XvorlCBDFFont ((char*)"BDFFont")
#define XvorlNcodeBase ((char*)"codeBase")
#define XvorlCCodeBase ((char*)"CodeBase")
#define XvorlNpointSize ((char*)"pointSize")
#define XvorlCPointSize ((char*)"PointSize")
#define XvorlNhorizontalResolution ((char*)"horizontalResolution")
#define XvorlCHorizontalResolution ((char*)"HorizontalResolution")
#define XvorlNverticalResolution ((char*)"verticalResolution")
#define XvorlCVerticalResolution ((char*)"VerticalResolution")
#define XvorlNfontSpacing ((char*)"fontSpacing")
#define XvorlCFontSpacing ((char*)"FontSpacing")
#define XvorlNcellRows ((char*)"cellRows")
#define XvorlCCellRows ((char*)"CellRows")
#define XvorlNcellColumns ((char*)"cellColumns")
#define XvorlCCellColumns ((char*)"CellColumns")
#define XvorlNskipBlankPages ((char*)"skipBlankPages")
#define XvorlCSkipBlankPages ((char*)"SkipBlankPages")
#define XvorlNdisplayUnencoded ((char*)"displayUnencoded")
#define XvorlCDisplayUnencoded ((char*)"DisplayUnencoded")
#define XvorlNgridOverwriteMode ((char*)"gridOverwriteMode")
#define XvorlCGridOverwriteMode ((char*)"GridOverwriteMode")
#define XvorlNpageCallback ((char*)"pageCallback")
#define XvorlCPageCallback ((char*)"PageCallback")
#define XvorlNcodePageCallback ((char*)"codePageCallback")
#define XvorlCCodePageCallback ((char*)"CodePageCallback")
#define XvorlNstartSelectionCallback ((char*)"startSelection")
#define XvorlCStartSelectionCallback ((char*)"StartSelection")
#define XvorlNextendSelectionCallback ((char*)"extendSelection")
#define XvorlCExtendSelectionCallback ((char*)"ExtendSelection")
#define XvorlNendSelectionCallback ((char*)"endSelection")
#define XvorlCEndSelectionCallback ((char*)"EndSelection")
#define XvorlNfontModified ((char*)"fontModified")
#define XvorlCFontModified ((char*)"FontModified")
#define XvorlNmultiClickTime ((char*)"multiClickTime")
#define XvorlCMultiClickTime ((char*)"MultiClickTime")
#define XvorlNpowersOfTwo ((char*)"powersOfTwo")
#define XvorlCPowersOfTwo ((char*)"PowersOfTwo")
#define XvorlNbitsPerPixel ((char*)"bitsPerPixel")
#define XvorlCBitsPerPixel ((char*)"BitsPerPixel")
#define XvorlNcolorList ((char*)"colorList")
#define XvorlCColorList ((char*)"ColorList")
#define XvorlNinitialGlyph ((char*)"initialGlyph")
#define XvorlCInitialGlyph ((char*)"InitialGlyph")

// The FONTGRID_CLIPBOARD selection and the type of its property.
#define XVORL_FONTGRID_CLIPBOARD "FONTGRID_CLIPBOARD"
#define XVORL_FONTGRID_GLYPHLIST "FONTGRID_GLYPHLIST"

// Callback reasons.  Selection callbacks (XvorlFontGridCallbackStruct):
enum : int32_t {
    XVORL_FG_ACTIVATE = 0,
    XVORL_FG_START_SELECTION = 1,
    XVORL_FG_EXTEND_SELECTION = 2,
    XVORL_FG_END_SELECTION = 3,
};
// fontModified (XvorlFontGridModifiedCallbackStruct); 5 is not used.
enum : int32_t {
    XVORL_FG_GLYPHS_DELETED = 4,
    XVORL_FG_GLYPHS_CHANGED = 6,
    XVORL_FG_MAPPINGS_CHANGED = 7,
    XVORL_FG_NAME_CHANGED = 8,
    XVORL_FG_BBX_CHANGED = 9,
    XVORL_FG_MODIFIED = 10,
};
// Paste modes of XvorlFontGridPasteSelection.
enum : int {
    XVORL_FG_PASTE = 0,
    XVORL_FG_INSERT = 1,
    XVORL_FG_OVERLAY = 2,
};

// Call data of pageCallback and result of XvorlFontGridGetPageInfo; the page
// numbers are those of the view shown.
struct XvorlFontGridPageInfo {
    int32_t previous_page;
    int32_t current_page;
    int32_t next_page;
    Boolean unencoded;
    int32_t unencoded_count;
    int32_t encoded_count;
};

// Call data of the four selection callbacks.  For a single cell `glyphs`
// points to the cell's glyph, or to a shared zero-filled placeholder whose
// only set field is `encoding` (overwritten by the next report), with
// `num_glyphs` 1.  For a range it points to the first glyph of the view at
// or above `start`, `num_glyphs` counting those up to `end`.  The glyphs
// belong to the font: valid until the font next changes.
struct XvorlFontGridCallbackStruct {
    int32_t reason;
    int32_t start;
    int32_t end;
    int32_t base;
    BdfGlyph* glyphs;
    int32_t num_glyphs;
    Boolean unencoded;
};

// Call data of fontModified; which fields are filled depends on the reason.
struct XvorlFontGridModifiedCallbackStruct {
    int32_t reason;
    int32_t start;
    int32_t end;
    const char* font_name;
    Boolean unencoded;
};

// Font-wide values for the font info dialog.  The strings belong to the font.
struct XvorlFontGridFontInfo {
    const char* name;
    const char* comments;
    const char* messages;
    int32_t bpp;
    int32_t default_char;
    int32_t point_size;
    uint16_t monowidth;
    int16_t spacing;
    int32_t font_ascent;
    int32_t font_descent;
    int32_t resolution_x;
    int32_t resolution_y;
    BdfBBX bbx;
};

// Font and display.
BdfFont* XvorlFontGridFont(Widget w);
const char* XvorlFontGridFontName(Widget w);
const char* XvorlFontGridFontMessages(Widget w);  // null when there are none
const char* XvorlFontGridFontComments(Widget w);
int XvorlFontGridCodeBase(Widget w);
void XvorlFontGridSetCodeBase(Widget w, int base);

// Pages and views.
void XvorlFontGridGetPageInfo(Widget w, XvorlFontGridPageInfo* info);
void XvorlFontGridGotoPage(Widget w, long page);
void XvorlFontGridFirstPage(Widget w);
void XvorlFontGridLastPage(Widget w);
void XvorlFontGridNextPage(Widget w);
void XvorlFontGridPreviousPage(Widget w);
void XvorlFontGridViewUnencoded(Widget w, Boolean unencoded);

// Selection.
void XvorlFontGridGetSelectionInfo(Widget w, XvorlFontGridCallbackStruct* info);
Boolean XvorlFontGridHasSelection(Widget w);
void XvorlFontGridGotoCode(Widget w, long code);

// Editing through FONTGRID_CLIPBOARD and the modified state.
void XvorlFontGridCopySelection(Widget w);
void XvorlFontGridCutSelection(Widget w);
void XvorlFontGridPasteSelection(Widget w, int mode);
Boolean XvorlFontGridClipboardEmpty(Widget w);
Boolean XvorlFontGridModified(Widget w);
void XvorlFontGridSetModified(Widget w, Boolean modified);
void XvorlFontGridSignalModified(Widget w);

// Font operations.
void XvorlFontGridSetFontName(Widget w, const char* name);
Boolean XvorlFontGridHasXlfdName(Widget w);
void XvorlFontGridMakeXlfdName(Widget w);
void XvorlFontGridUpdateNameFromProperties(Widget w);
void XvorlFontGridUpdatePropertiesFromName(Widget w);
void XvorlFontGridUpdateAverageWidth(Widget w);
// Replaces the comments by `text`; an empty text removes them.
void XvorlFontGridSetComments(Widget w, const char* text, size_t length);
void XvorlFontGridGetFontInfo(Widget w, XvorlFontGridFontInfo* info);
void XvorlFontGridSetFontInfo(Widget w, const XvorlFontGridFontInfo* info);
void XvorlFontGridSetFontBBX(Widget w, const BdfMetrics* metrics);
void XvorlFontGridUpdateGlyph(Widget w, const BdfGlyph* glyph, Boolean unencoded);
void XvorlFontGridSetGlyphMappings(Widget w, long code, const std::vector<uint8_t>& mapping,
                                   Boolean unencoded);
void XvorlFontGridSetMonowidth(Widget w, int width);
void XvorlFontGridTranslateGlyphs(Widget w, int16_t dx, int16_t dy, BdfCallback callback,
                                  void* client_data, Boolean all);
void XvorlFontGridRotateGlyphs(Widget w, int16_t degrees, BdfCallback callback, void* client_data,
                               Boolean all);
void XvorlFontGridShearGlyphs(Widget w, int16_t degrees, BdfCallback callback, void* client_data,
                              Boolean all);
void XvorlFontGridEmboldenGlyphs(Widget w, BdfCallback callback, void* client_data, Boolean all);
// Renames glyphs with `naming` (a glyph naming of the library, given the
// font) as one undoable change; returns what `naming` returns (false, no
// name changed, when the grid has no font).
BdfResult<bool> XvorlFontGridNameGlyphs(Widget w,
                                        const std::function<BdfResult<bool>(BdfFont*)>& naming);
// Changes the glyphs and font-wide fields of the whole font with `change`
// (a library operation on every glyph, given the font) as one undoable
// step, then re-measures the page and reports the new box and glyphs.
// False when `change` returned false, leaving the font as it was.
Boolean XvorlFontGridChangeWholeFont(Widget w, const std::function<bool(BdfFont*)>& change);

// Undo and redo.  Every change the functions above make to the font is one
// step; a new font (the bdfFont resource) starts without steps, and
// XvorlFontGridSetModified(False) marks the state that was saved.  Undo and
// redo redraw, report through fontModified and return False when there is
// nothing to undo or redo (or a change is still under way).
Boolean XvorlFontGridUndo(Widget w);
Boolean XvorlFontGridRedo(Widget w);
Boolean XvorlFontGridCanUndo(Widget w);
Boolean XvorlFontGridCanRedo(Widget w);
// Heap bytes the steps hold.
size_t XvorlFontGridUndoBytes(Widget w);
