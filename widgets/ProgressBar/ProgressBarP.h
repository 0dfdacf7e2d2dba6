// XvorlProgressBar private header: class and instance records.  Xt
// allocates and copies instance records byte-wise, so every field is a
// plain value or a pointer.
#pragma once

#include <cstdint>

#include <Xm/PrimitiveP.h>
#include <Xm/XmP.h>

#include "ProgressBar/ProgressBar.h"

struct XvorlProgressBarClassPart {
    XtPointer extension;
};

struct _XvorlProgressBarClassRec {
    CoreClassPart core_class;
    XmPrimitiveClassPart primitive_class;
    XvorlProgressBarClassPart progress_class;
};
typedef struct _XvorlProgressBarClassRec XvorlProgressBarClassRec;

extern XvorlProgressBarClassRec xvorlProgressBarClassRec;

struct XvorlProgressBarPart {
    // Resources.
    Dimension margin_width;
    Dimension margin_height;
    int min_value;
    int max_value;
    int current_value;
    int report_every;
    XmFontList font_list;  // the widget's own copy
    XmString label;        // the widget's own copy, or null
    int update_direction;  // 0: fills from the left
    Boolean percent_only;

    // Private state.
    GC label_gc;
    GC percent_gc;
    GC fill_gc;         // GXxor: filling over the percentage inverts it
    XFontStruct* font;  // of the first font-list entry, owned by the list
    int font_height;
    Dimension label_width;
    Dimension label_height;
    XRectangle bar;
    uint16_t last_fill;
    int32_t last_percent;
    // Set while a full redraw has been asked for and not yet done: an
    // incremental update before it would draw over a stale picture.
    Boolean redraw_pending;
};

struct _XvorlProgressBarRec {
    CorePart core;
    XmPrimitivePart primitive;
    XvorlProgressBarPart progress;
};
typedef struct _XvorlProgressBarRec XvorlProgressBarRec;
