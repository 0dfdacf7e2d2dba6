// XvorlGlyphEditToolbox: class record, resources, life cycle, resource
// changes and the public functions.
#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "common/XvorlCommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Gives the byte offset of a field in the instance record, which is where Xt stores the resource's
// value before Initialize runs.
#define OFFSET(field) XtOffsetOf(XvorlGlyphEditToolboxRec, field)

// The first two entries repeat Primitive's resources at the same offsets only to give them other
// defaults. The image field holds the caller's pointer only until Initialize or SetValues replaces
// it with the widget's own copy. The colour list stays the caller's array and is read again later,
// so it must remain valid while it is set.
XtResource resources[] = {
    {STR(XmNtraversalOn), STR(XmCTraversalOn), STR(XmRBoolean), sizeof(Boolean),
     OFFSET(primitive.traversal_on), STR(XmRImmediate), (XtPointer)False},
    {STR(XmNnavigationType), STR(XmCNavigationType), STR(XmRNavigationType), sizeof(unsigned char),
     OFFSET(primitive.navigation_type), STR(XmRImmediate), (XtPointer)XmTAB_GROUP},
    {STR(XvorlNcontextHelpCallback), STR(XvorlCContextHelpCallback), STR(XtRCallback),
     sizeof(XtCallbackList), OFFSET(toolbox.context_help_callback), STR(XtRImmediate), nullptr},
    {STR(XmNactivateCallback), STR(XmCCallback), STR(XtRCallback), sizeof(XtCallbackList),
     OFFSET(toolbox.activate_callback), STR(XtRImmediate), nullptr},
    {STR(XvorlNglyphImage), STR(XvorlCGlyphImage), STR(XtRPointer), sizeof(XtPointer),
     OFFSET(toolbox.image), STR(XtRImmediate), nullptr},
    {STR(XvorlNcolorList), STR(XvorlCColorList), STR(XtRPointer), sizeof(XtPointer),
     OFFSET(toolbox.color_list), STR(XtRImmediate), nullptr},
};

#undef OFFSET

// The names here must match those used in default_translations, since Xt binds the two by string
// when the widget is created.
XtActionsRec actions[] = {
    {STR("traverse"), XvorlGlyphEditToolboxTraverse},
    {STR("gain-focus"), XvorlGlyphEditToolboxGainFocus},
    {STR("lose-focus"), XvorlGlyphEditToolboxLoseFocus},
    {STR("arm-button"), XvorlGlyphEditToolboxArmButton},
    {STR("disarm-button"), XvorlGlyphEditToolboxDisarmButton},
    {STR("context-help"), XvorlGlyphEditToolboxContextHelp},
};

// The "~" modifiers keep Tab combined with Ctrl, Meta or Alt from moving the focus; Shift alone
// chooses the direction.
const char default_translations[] =
    "<FocusIn>: gain-focus()\n"
    "<FocusOut>: lose-focus()\n"
    "~Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(next)\n"
    "Shift ~Ctrl ~Meta ~Alt<Key>Tab: traverse(prev)\n"
    "<Btn1Down>: arm-button()\n"
    "<Btn1Up>: disarm-button()\n"
    "<Motion>: context-help()\n";

// Help texts in ISO 8859-1: octal 261 is the plus-minus sign, 260 the degree
// sign (an octal escape ends after three digits).
const char* const button_help[TOOLBOX_BUTTONS] = {
    "Draw",
    "Move",
    "Copy",
    "Flip Horizontally",
    "Flip Vertically",
    "Shear \26145\260",
    "Rotate -90\260",
    "Rotate +90\260",
    "Rotate \261359\260",
    "Shift Up+Left",
    "Shift Up",
    "Shift Up+Right",
    "Shift Left",
    "Shift Right",
    "Shift Down+Left",
    "Shift Down",
    "Shift Down+Right",
};

// An unchecked cast, for the methods Xt calls with a widget of this class. Functions that
// applications call go through toolboxCheck instead.
XvorlGlyphEditToolboxWidget toolbox(Widget w) {
    return reinterpret_cast<XvorlGlyphEditToolboxWidget>(w);
}

// The widget's copy of an image it is given, or null for a null image or
// one of a depth no glyph has.  Rows the image's buffer lacks read as 0.
BdfBitmap* copyImage(Widget w, const BdfBitmap* image) {
    if (!image) return nullptr;
    if (image->bpp != 1 && image->bpp != 2 && image->bpp != 4) {
        XtAppWarningMsg(XtWidgetToApplicationContext(w), "badDepth", "glyphImage",
                        "XvorlGlyphEditToolboxError",
                        "XvorlGlyphEditToolbox: an image of a depth other than 1, 2 or 4 "
                        "bits per pixel is not shown.",
                        nullptr, nullptr);
        return nullptr;
    }
    // The caller keeps its image. This copy belongs to the widget and is deleted by SetValues when
    // the image is replaced, or by Destroy.
    auto* copy = new BdfBitmap(*image);
    // For example, 10 pixels at 2 bits take 3 bytes a row, so 5 rows need 15 bytes. A shorter
    // buffer is filled up with zeros and a longer one is left as it is, so drawing never reads
    // past the end.
    size_t needed = size_t(bdfRowBytes(copy->width, copy->bpp)) * copy->height;
    if (copy->bitmap.size() < needed) copy->bitmap.resize(needed, 0);
    return copy;
}

// Keeps the selected colour a value of the image's depth: 1 at 1 bpp, the
// largest value when there was none or it is too large.
void keepColorValid(XvorlGlyphEditToolboxWidget tw) {
    // Without an image the colour is left alone: -1 after creation, or the last selection once an
    // image has been taken away.
    if (!tw->toolbox.image) return;
    int max = toolboxMaxColor(tw);
    // For example, colour 12 chosen at 4 bpp becomes 3 when a 2 bpp image arrives, while colour 2
    // stays 2.
    if (tw->toolbox.image->bpp == 1)
        tw->toolbox.selected_color = 1;
    else if (tw->toolbox.selected_color < 0 || tw->toolbox.selected_color > max)
        tw->toolbox.selected_color = max;
}

// Relies on the radio buttons coming first in the array, so that their indices run from 0 to
// TOOLBOX_RADIO_BUTTONS - 1.
void initButtons(XvorlGlyphEditToolboxWidget tw) {
    for (int i = 0; i < TOOLBOX_BUTTONS; ++i) {
        XvorlToolboxButton& b = tw->toolbox.buttons[i];
        b.help = button_help[i];
        b.position = {0, 0};
        b.picture = None;
        b.region = nullptr;
        // Button 0 starts pressed, so the radio group has a selection from the start and
        // XvorlGlyphEditToolboxGetOperation returns 1.
        b.pressed = i == 0;
        b.radio = toolboxIsRadio(i);
        b.others[0] = b.others[1] = -1;
        if (b.radio) {
            // Lists the other members of the radio group. In a group of three, button 1 gets 0 and
            // 2. The -1 entries set above remain for buttons outside the group.
            int k = 0;
            for (int j = 0; j < TOOLBOX_RADIO_BUTTONS; ++j)
                if (j != i) b.others[k++] = int8_t(j);
        }
    }
}

// Used from SetValues: Xt compares the core size after that method returns and asks the parent for
// the change. A width or height set in the same XtSetValues call is overwritten.
void setPreferredSize(XvorlGlyphEditToolboxWidget tw) {
    Dimension width, height;
    toolboxPreferredSize(tw, &width, &height);
    tw->core.width = width;
    tw->core.height = height;
}

// Superclass initialize methods have already run. Fields that are not resources have no defined
// value until they are set here, so they are filled in before the toolbox helpers that work on the
// whole record are called.
void Initialize(Widget request, Widget created, ArgList, Cardinal*) {
    XvorlGlyphEditToolboxWidget tw = toolbox(created);
    XvorlGlyphEditToolboxPart& t = tw->toolbox;
    // From here on the field is owned by the widget. Destroy deletes it, which must never happen
    // to the caller's pointer.
    t.image = copyImage(created, t.image);
    initButtons(tw);
    t.image_position = {0, 0};
    t.image_region = nullptr;
    t.cells_position = {0, 0};
    // -1 means no colour yet, which makes keepColorValid choose the largest value: 15 for a 4 bpp
    // image, 3 for a 2 bpp one.
    t.selected_color = -1;
    keepColorValid(tw);
    t.armed = TOOLBOX_NO_ELEMENT;
    t.last_help = TOOLBOX_NO_ELEMENT - 1;  // nothing reported yet
    t.color_help[0] = '\0';
    t.repeat_timer = 0;
    t.repeat_button = -1;
    t.repeat_count = 0;
    t.focused = False;
    t.picture_gc = t.picture_pressed_gc = t.fill_gc = t.fill_pressed_gc = nullptr;
    t.top_shadow_gc = t.bottom_shadow_gc = t.cell_gc = nullptr;
    toolboxComputeSelectColor(tw);
    toolboxCreateGCs(tw);
    toolboxAcquirePictures(tw);
    Dimension width, height;
    toolboxPreferredSize(tw, &width, &height);
    // The test is on the request, because a superclass may already have changed the size in the
    // created widget. A size the caller asked for is kept.
    if (request->core.width == 0) tw->core.width = width;
    if (request->core.height == 0) tw->core.height = height;
    // Comes last because the elements are placed from the middle of the widget, so its final size
    // must be known.
    toolboxLayout(tw);
}

void Destroy(Widget w) {
    XvorlGlyphEditToolboxWidget tw = toolbox(w);
    // Stopped first: a timer still running would call back into a widget that is gone.
    toolboxStopRepeat(tw);
    delete tw->toolbox.image;
    tw->toolbox.image = nullptr;
    toolboxFreeRegions(tw);
    toolboxFreeGCs(tw);
    toolboxReleasePictures(tw);
}

void Resize(Widget w) {
    XvorlGlyphEditToolboxWidget tw = toolbox(w);
    toolboxLayout(tw);
    // Everything is placed from the middle of the widget: the whole window
    // is drawn again.
    if (XtIsRealized(w)) XClearArea(XtDisplay(w), XtWindow(w), 0, 0, 0, 0, True);
}

// The event and region are ignored and everything is redrawn. The class record asks Xt to compress
// exposures, so a run of them costs one drawing.
void ExposeToolbox(Widget w, XEvent*, Region) { toolboxRedisplay(toolbox(w)); }

// The old record is a copy from before the change, so its image pointer is still the widget's
// previous copy. Returning True makes Xt clear the window and have it exposed again. An image of
// the same layout is drawn directly instead, without that full redraw.
Boolean SetValues(Widget old_w, Widget, Widget new_w, ArgList, Cardinal*) {
    XvorlGlyphEditToolboxWidget old = toolbox(old_w);
    XvorlGlyphEditToolboxWidget tw = toolbox(new_w);
    Boolean redisplay = False;
    bool relayout = false;

    // Pointers are compared, not pixels. The field holds the widget's own copy, so an application
    // that altered its image in place can set the same pointer again and have it copied anew.
    if (tw->toolbox.image != old->toolbox.image) {
        BdfBitmap* previous = old->toolbox.image;
        tw->toolbox.image = copyImage(new_w, tw->toolbox.image);
        keepColorValid(tw);
        bool same_size = previous && tw->toolbox.image &&
                         previous->width == tw->toolbox.image->width &&
                         previous->height == tw->toolbox.image->height;
        // This reads the old image's depth through the old record, so it must come before the
        // previous image is deleted. Going from 4 cells to 16, for instance, needs a new layout.
        bool same_cells = toolboxColorCount(old) == toolboxColorCount(tw);
        int old_color = old->toolbox.selected_color;
        // Needs both images, the new one in the record and the previous one, which is why the
        // delete follows it.
        if (same_size && same_cells) toolboxDrawPreviewChange(tw, previous);
        delete previous;
        if (same_size && same_cells) {
            if (tw->toolbox.selected_color != old_color) {
                // The strip's selection follows the colour kept valid.
                int color = tw->toolbox.selected_color;
                // The old colour is put back so that toolboxSelectColor starts from what is on the
                // screen. An example is a 4 bpp image with colour 12 replaced by a 2 bpp one of
                // the same size, with no colour list: both have 0 cells, and the selection moves
                // from 12 to 3.
                tw->toolbox.selected_color = old_color;
                toolboxSelectColor(tw, color);
            }
        } else {
            relayout = true;
        }
    }
    // Only a different pointer is noticed; new pixels written into the same array are not.
    if (tw->toolbox.color_list != old->toolbox.color_list) redisplay = True;
    // The select colour is computed again before the GCs are rebuilt, in the order Initialize
    // uses.
    if (tw->primitive.foreground != old->primitive.foreground ||
        tw->core.background_pixel != old->core.background_pixel) {
        toolboxComputeSelectColor(tw);
        toolboxFreeGCs(tw);
        toolboxCreateGCs(tw);
        redisplay = True;
    }
    if (tw->primitive.top_shadow_color != old->primitive.top_shadow_color ||
        tw->primitive.bottom_shadow_color != old->primitive.bottom_shadow_color) {
        toolboxFreeGCs(tw);
        toolboxCreateGCs(tw);
        redisplay = True;
    }
    if (tw->primitive.shadow_thickness != old->primitive.shadow_thickness ||
        tw->primitive.highlight_thickness != old->primitive.highlight_thickness)
        relayout = true;
    if (relayout) {
        // The size is set before the layout, which places the elements within it.
        setPreferredSize(tw);
        toolboxLayout(tw);
        redisplay = True;
    }
    return redisplay;
}

XtGeometryResult QueryGeometry(Widget w, XtWidgetGeometry* request, XtWidgetGeometry* reply) {
    Dimension width, height;
    toolboxPreferredSize(toolbox(w), &width, &height);
    return xvorlAnswerGeometry(w, request, reply, width, height);
}

}  // namespace

// Not const, because Xt writes into the record when it initializes the class. Initialize and
// SetValues are chained from the superclass down, Destroy from this class up, so Primitive's part
// still exists while Destroy runs.
XvorlGlyphEditToolboxClassRec xvorlGlyphEditToolboxClassRec = {
    {
        /* superclass            */ reinterpret_cast<WidgetClass>(&xmPrimitiveClassRec),
        /* class_name            */ STR("XvorlGlyphEditToolbox"),
        /* widget_size           */ sizeof(XvorlGlyphEditToolboxRec),
        /* class_initialize      */ nullptr,
        /* class_part_initialize */ nullptr,
        /* class_inited          */ False,
        /* initialize            */ Initialize,
        /* initialize_hook       */ nullptr,
        /* realize               */ XtInheritRealize,
        /* actions               */ actions,
        /* num_actions           */ XtNumber(actions),
        /* resources             */ resources,
        /* num_resources         */ XtNumber(resources),
        /* xrm_class             */ NULLQUARK,
        /* compress_motion       */ True,
        /* compress_exposure     */ XtExposeCompressMaximal,
        /* compress_enterleave   */ True,
        /* visible_interest      */ False,
        /* destroy               */ Destroy,
        /* resize                */ Resize,
        /* expose                */ ExposeToolbox,
        /* set_values            */ SetValues,
        /* set_values_hook       */ nullptr,
        /* set_values_almost     */ XtInheritSetValuesAlmost,
        /* get_values_hook       */ nullptr,
        /* accept_focus          */ nullptr,
        /* version               */ XtVersion,
        /* callback_private      */ nullptr,
        /* tm_table              */ STR(default_translations),
        /* query_geometry        */ QueryGeometry,
        /* display_accelerator   */ XtInheritDisplayAccelerator,
        /* extension             */ nullptr,
    },
    {
        /* border_highlight      */ XmInheritBorderHighlight,
        /* border_unhighlight    */ XmInheritBorderUnhighlight,
        // No traversal translations of the primitive class: the toolbox has
        // its own Tab bindings and no others.
        /* translations          */ nullptr,
        /* arm_and_activate      */ nullptr,
        /* syn_resources         */ nullptr,
        /* num_syn_resources     */ 0,
        /* extension             */ nullptr,
    },
    {
        /* extension             */ nullptr,
    },
};

WidgetClass xvorlGlyphEditToolboxWidgetClass =
    reinterpret_cast<WidgetClass>(&xvorlGlyphEditToolboxClassRec);

XvorlGlyphEditToolboxWidget toolboxCheck(Widget w) {
    return toolbox(xvorlCheckClass(w, xvorlGlyphEditToolboxWidgetClass, "XvorlGlyphEditToolbox"));
}

// The largest value a pixel can have: 1, 3 or 15 for 1, 2 or 4 bpp. It is 0 without an image.
int toolboxMaxColor(XvorlGlyphEditToolboxWidget tw) {
    const BdfBitmap* image = tw->toolbox.image;
    return image ? (1 << image->bpp) - 1 : 0;
}

// The number of colour cells to show, where 0 means none. Entry 0 of the list decides for 2 bpp
// images and entry 4 for 4 bpp ones; Pixel(-1) there means that depth has no colours. A 1 bpp
// image has no cells.
int toolboxColorCount(XvorlGlyphEditToolboxWidget tw) {
    const BdfBitmap* image = tw->toolbox.image;
    const Pixel* colors = tw->toolbox.color_list;
    if (!image || !colors) return 0;
    if (image->bpp == 2 && colors[0] != Pixel(-1)) return 4;
    if (image->bpp == 4 && colors[4] != Pixel(-1)) return 16;
    return 0;
}

// ---------------------------------------------------------------------------
// Public functions

void XvorlGlyphEditToolboxSetOperation(Widget w, int operation, Boolean notify) {
    XvorlGlyphEditToolboxWidget tw = toolboxCheck(w);
    if (operation < XVORL_TOOLBOX_DRAW || operation > XVORL_TOOLBOX_COPY) return;
    // Operations count from 1 and buttons from 0, so operation 2 is button 1, "Move".
    int index = operation - 1;
    // A button already pressed is not pressed again, but the callback below is still called when
    // asked for.
    if (!tw->toolbox.buttons[index].pressed) toolboxPressRadio(tw, index);
    if (notify) toolboxCallActivate(tw, XVORL_TOOLBOX_ARMED, nullptr, operation, 0);
}

int XvorlGlyphEditToolboxGetOperation(Widget w) {
    XvorlGlyphEditToolboxWidget tw = toolboxCheck(w);
    // The reverse of the mapping in XvorlGlyphEditToolboxSetOperation; -1 when no radio button is
    // pressed.
    for (int i = 0; i < TOOLBOX_RADIO_BUTTONS; ++i)
        if (tw->toolbox.buttons[i].pressed) return i + 1;
    return -1;
}

void XvorlGlyphEditToolboxSetColor(Widget w, int color) {
    XvorlGlyphEditToolboxWidget tw = toolboxCheck(w);
    // A value the image's depth cannot hold is ignored without a warning: 4 is refused at 2 bpp
    // and accepted at 4 bpp.
    if (!tw->toolbox.image || color < 0 || color > toolboxMaxColor(tw)) return;
    toolboxSelectColor(tw, color);
}

// Returns -1 as long as the widget has never had an image.
int XvorlGlyphEditToolboxGetColor(Widget w) { return toolboxCheck(w)->toolbox.selected_color; }
