// XvorlGlyphEditToolbox: the column of tools beside a glyph editor's bitmap.
// One window holds an actual-size preview of the glyph image, three diamond
// radio buttons for the operations Draw, Move and Copy, fourteen square push
// buttons (flips, shear, rotations and eight repeating shifts) and, for 2-
// and 4-bit glyphs, a strip of colour cells.
//
// The toolbox knows nothing of the editing widget: it reports presses,
// releases and colour choices through XmNactivateCallback and the element
// under the pointer through contextHelpCallback, and its window turns them
// into editing operations.  It keeps its own copy of the image it is given
// through XvorlNglyphImage (the caller may free its bitmap after setting
// it; XtGetValues hands out the widget's copy, which the caller must not
// free).  Every public function checks its widget argument and ends the
// program through the toolkit's error handler when it is not a toolbox.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include "glyph/glyph_grid.h"

extern WidgetClass xvorlGlyphEditToolboxWidgetClass;

typedef struct _XvorlGlyphEditToolboxClassRec* XvorlGlyphEditToolboxWidgetClass;
typedef struct _XvorlGlyphEditToolboxRec* XvorlGlyphEditToolboxWidget;

// Resources (with Motif's XmNtraversalOn, XmNnavigationType and
// XmNactivateCallback).  XvorlNcolorList is shared with the other widgets
// that paint gray levels.
#define XvorlNcontextHelpCallback ((char*)"contextHelpCallback")
#define XvorlCContextHelpCallback ((char*)"ContextHelpCallback")
#define XvorlNglyphImage ((char*)"glyphImage")
#define XvorlCGlyphImage ((char*)"GlyphImage")
#ifndef XvorlNcolorList
#define XvorlNcolorList ((char*)"colorList")
#define XvorlCColorList ((char*)"ColorList")
#endif

// Callback reasons.
enum : int {
    XVORL_TOOLBOX_CONTEXT_HELP = -1,  // contextHelpCallback: event, help
    XVORL_TOOLBOX_ARMED = -2,         // XmNactivateCallback: event, button
    XVORL_TOOLBOX_DISARMED = -3,      // XmNactivateCallback: event, button
    XVORL_TOOLBOX_COLOR = -4,         // XmNactivateCallback: event, color
};

// Button numbers as the callbacks report them (1..3 are also the operation
// numbers of XvorlGlyphEditToolboxSetOperation).
enum : int {
    XVORL_TOOLBOX_DRAW = 1,
    XVORL_TOOLBOX_MOVE = 2,
    XVORL_TOOLBOX_COPY = 3,
    XVORL_TOOLBOX_FLIP_HORIZONTAL = 4,
    XVORL_TOOLBOX_FLIP_VERTICAL = 5,
    XVORL_TOOLBOX_SHEAR = 6,
    XVORL_TOOLBOX_ROTATE_LEFT = 7,   // -90 degrees
    XVORL_TOOLBOX_ROTATE_RIGHT = 8,  // +90 degrees
    XVORL_TOOLBOX_ROTATE = 9,        // any angle
    XVORL_TOOLBOX_SHIFT_UP_LEFT = 10,
    XVORL_TOOLBOX_SHIFT_UP = 11,
    XVORL_TOOLBOX_SHIFT_UP_RIGHT = 12,
    XVORL_TOOLBOX_SHIFT_LEFT = 13,
    XVORL_TOOLBOX_SHIFT_RIGHT = 14,
    XVORL_TOOLBOX_SHIFT_DOWN_LEFT = 15,
    XVORL_TOOLBOX_SHIFT_DOWN = 16,
    XVORL_TOOLBOX_SHIFT_DOWN_RIGHT = 17,
};

// Call data of both callback lists; only the fields named for the reason
// are set.  `help` is an ISO 8859-1 text owned by the widget, valid during
// the call.
struct XvorlGlyphEditToolboxCallbackStruct {
    int reason;
    XEvent* event;  // null for auto-repeat steps and XvorlGlyphEditToolboxSetOperation
    const char* help;
    int button;  // 1..17
    int color;   // the cell's value, from 0
};

// Presses the radio button of `operation` (1..3; other values are ignored);
// with `notify` XmNactivateCallback reports it (reason XVORL_TOOLBOX_ARMED,
// no event), also when it was pressed already.
void XvorlGlyphEditToolboxSetOperation(Widget w, int operation, Boolean notify);
// The number (1..3) of the pressed radio button, -1 when none.
int XvorlGlyphEditToolboxGetOperation(Widget w);
// Moves the colour selection to the cell of `color` without a callback;
// values outside the image's depth are ignored.
void XvorlGlyphEditToolboxSetColor(Widget w, int color);
// The selected colour (-1 without an image).
int XvorlGlyphEditToolboxGetColor(Widget w);
