// XvorlGlyphEditToolbox private header: class and instance records, and the
// helpers the widget's source files share.  Xt allocates instance records as
// zeroed raw memory and copies them byte-wise (set_values), so every field
// is a plain value or a pointer; the image copy is created with new and
// deleted by the widget itself.
#pragma once

#include <Xm/PrimitiveP.h>
#include <Xm/XmP.h>

#include "GlyphEditToolbox/GlyphEditToolbox.h"

struct XvorlGlyphEditToolboxClassPart {
    XtPointer extension;
};

struct _XvorlGlyphEditToolboxClassRec {
    CoreClassPart core_class;
    XmPrimitiveClassPart primitive_class;
    XvorlGlyphEditToolboxClassPart toolbox_class;
};
typedef struct _XvorlGlyphEditToolboxClassRec XvorlGlyphEditToolboxClassRec;

extern XvorlGlyphEditToolboxClassRec xvorlGlyphEditToolboxClassRec;

// Buttons, elements and their geometry.
constexpr int TOOLBOX_BUTTONS = 17;
constexpr int TOOLBOX_RADIO_BUTTONS = 3;    // indexes 0..2
constexpr int TOOLBOX_FIRST_REPEATING = 9;  // indexes 9..16 repeat
constexpr int TOOLBOX_PREVIEW = 17;         // element of the preview
constexpr int TOOLBOX_FIRST_COLOR = 18;     // element of colour value 0
constexpr int TOOLBOX_NO_ELEMENT = -1;
constexpr int TOOLBOX_PICTURE_SIZE = 16;
constexpr int TOOLBOX_DIAMOND_SIZE = 40;
constexpr int TOOLBOX_SQUARE_SIZE = 33;
constexpr int TOOLBOX_CELL_WIDTH = 20;
constexpr int TOOLBOX_CELL_HEIGHT = 10;
constexpr int TOOLBOX_CELL_PITCH = 13;
constexpr unsigned long TOOLBOX_REPEAT_DELAY = 200;     // ms before the first step
constexpr unsigned long TOOLBOX_REPEAT_INTERVAL = 100;  // ms between steps

struct XvorlToolboxButton {
    const char* help;  // static text
    XPoint position;   // diamonds: the top point; squares: the top-left corner
    Pixmap picture;    // shared depth-1 pixmap
    Region region;     // hit region
    Boolean pressed;
    Boolean radio;
    int8_t others[2];  // radio buttons: the indexes of the other two
};

struct XvorlGlyphEditToolboxPart {
    // Resources.
    XtCallbackList context_help_callback;
    XtCallbackList activate_callback;
    BdfBitmap* image;   // the widget's own copy, or null
    Pixel* color_list;  // 20 entries, not owned

    XvorlToolboxButton buttons[TOOLBOX_BUTTONS];

    // The preview: its top-left corner and hit region.
    XPoint image_position;
    Region image_region;
    // The colour strip: the first cell's corner.
    XPoint cells_position;
    // What the layout was made for: the width and the image's size (-1
    // without an image).
    int layout_width;
    int layout_image_width;
    int layout_image_height;

    int selected_color;   // -1: none
    int armed;            // element armed by button 1, -1 when none
    int last_help;        // element the help text was last reported for
    char color_help[24];  // "Color %d" of the last colour cell reported

    XtIntervalId repeat_timer;  // 0 when none runs
    int repeat_button;          // index
    int repeat_count;           // auto-repeat steps since the press

    Pixel select_color;     // fill of pressed buttons
    GC picture_gc;          // foreground on background
    GC picture_pressed_gc;  // foreground on the select colour
    GC fill_gc;             // background
    GC fill_pressed_gc;     // select colour
    GC top_shadow_gc;
    GC bottom_shadow_gc;
    GC cell_gc;  // its foreground is set to each colour cell's

    Boolean focused;
};

struct _XvorlGlyphEditToolboxRec {
    CorePart core;
    XmPrimitivePart primitive;
    XvorlGlyphEditToolboxPart toolbox;
};
typedef struct _XvorlGlyphEditToolboxRec XvorlGlyphEditToolboxRec;

// ---------------------------------------------------------------------------
// Shared by the widget's source files.

// The widget as a toolbox, or the message and the end of the program.
XvorlGlyphEditToolboxWidget toolboxCheck(Widget w);

inline Widget toolboxWidget(XvorlGlyphEditToolboxWidget tw) { return reinterpret_cast<Widget>(tw); }
inline bool toolboxIsRadio(int index) { return index >= 0 && index < TOOLBOX_RADIO_BUTTONS; }
inline bool toolboxIsPush(int index) {
    return index >= TOOLBOX_RADIO_BUTTONS && index < TOOLBOX_BUTTONS;
}
inline bool toolboxIsRepeating(int index) {
    return index >= TOOLBOX_FIRST_REPEATING && index < TOOLBOX_BUTTONS;
}
// The number of colour cells shown: 4 at 2 bpp, 16 at 4 bpp, else none (also
// without an image or without allocated colours).
int toolboxColorCount(XvorlGlyphEditToolboxWidget tw);
// The largest value of the image's pixels (0 without an image).
int toolboxMaxColor(XvorlGlyphEditToolboxWidget tw);

// Geometry (GlyphEditToolboxLayout.cpp).
void toolboxPreferredSize(XvorlGlyphEditToolboxWidget tw, Dimension* width, Dimension* height);
void toolboxLayout(XvorlGlyphEditToolboxWidget tw);
// Lays out again when the width or the image's size differ from the
// layout's (a size request the parent refused leaves no resize call).
void toolboxEnsureLayout(XvorlGlyphEditToolboxWidget tw);
void toolboxFreeRegions(XvorlGlyphEditToolboxWidget tw);
// The element at (x, y): a button index, TOOLBOX_PREVIEW, TOOLBOX_FIRST_COLOR
// + value, or TOOLBOX_NO_ELEMENT.
int toolboxHitTest(XvorlGlyphEditToolboxWidget tw, int x, int y);

// Pictures shared by all instances on a screen (GlyphEditToolboxPictures.cpp).
void toolboxAcquirePictures(XvorlGlyphEditToolboxWidget tw);
void toolboxReleasePictures(XvorlGlyphEditToolboxWidget tw);

// Drawing and graphics contexts (GlyphEditToolboxDraw.cpp).
void toolboxComputeSelectColor(XvorlGlyphEditToolboxWidget tw);
void toolboxCreateGCs(XvorlGlyphEditToolboxWidget tw);
void toolboxFreeGCs(XvorlGlyphEditToolboxWidget tw);
void toolboxRedisplay(XvorlGlyphEditToolboxWidget tw);
void toolboxDrawFrame(XvorlGlyphEditToolboxWidget tw);
void toolboxDrawButton(XvorlGlyphEditToolboxWidget tw, int index);
void toolboxDrawPreview(XvorlGlyphEditToolboxWidget tw);
// Draws the pixels of the preview that differ from `previous` (the image
// it showed before; everything when its size or depth differs).
void toolboxDrawPreviewChange(XvorlGlyphEditToolboxWidget tw, const BdfBitmap* previous);
void toolboxDrawColorStrip(XvorlGlyphEditToolboxWidget tw);
// Moves the selection rectangle of the strip to `color` (redrawing the old
// one in the background).
void toolboxSelectColor(XvorlGlyphEditToolboxWidget tw, int color);

// Actions (GlyphEditToolboxActions.cpp).
void toolboxStopRepeat(XvorlGlyphEditToolboxWidget tw);
// Presses radio button `index`, releasing the other two; true when it was
// not pressed before.
bool toolboxPressRadio(XvorlGlyphEditToolboxWidget tw, int index);
void toolboxCallActivate(XvorlGlyphEditToolboxWidget tw, int reason, XEvent* event, int button,
                         int color);
void XvorlGlyphEditToolboxTraverse(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphEditToolboxGainFocus(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphEditToolboxLoseFocus(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphEditToolboxArmButton(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphEditToolboxDisarmButton(Widget, XEvent*, String*, Cardinal*);
void XvorlGlyphEditToolboxContextHelp(Widget, XEvent*, String*, Cardinal*);
