// XvorlGlyphEditToolbox actions: pressing and releasing the buttons (with
// the auto-repeat of the shift buttons), choosing colour cells, reporting
// the element under the pointer, focus and traversal.
#include "GlyphEditToolbox/GlyphEditToolboxP.h"
#include "common/XvorlFocus.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns pointer, timer and focus events into button states and callback reports. A press hit-tests
// the pointer position, stores the element in armed, then selects a colour, switches the radio
// group or presses a push button, with a timer for the shift buttons. The release stops that
// timer, raises the push button and decides from repeat_count whether the click is still to be
// reported. Element indexes start at 0 but reported button numbers at 1, hence the + 1 in the
// calls.
XvorlGlyphEditToolboxWidget toolbox(Widget w) {
    return reinterpret_cast<XvorlGlyphEditToolboxWidget>(w);
}

// The pointer position of a button or motion event; false for other events.
bool eventPosition(XEvent* event, int* x, int* y) {
    if (!event) return false;
    switch (event->type) {
        case ButtonPress:
        case ButtonRelease:
            *x = event->xbutton.x;
            *y = event->xbutton.y;
            return true;
        case MotionNotify:
            *x = event->xmotion.x;
            *y = event->xmotion.y;
            return true;
        default:
            return false;
    }
}

// The state is stored before drawing, because toolboxDrawButton picks fill and bevels from it; on
// an unrealized widget only the state changes.
void setPressed(XvorlGlyphEditToolboxWidget tw, int index, bool pressed) {
    tw->toolbox.buttons[index].pressed = pressed;
    toolboxDrawButton(tw, index);
}

// One auto-repeat step.  The next step is scheduled before the callback
// runs, so that a callback that destroys the widget (which removes the
// timer) leaves nothing behind.
void repeatStep(XtPointer client_data, XtIntervalId*) {
    XvorlGlyphEditToolboxWidget tw = toolbox(static_cast<Widget>(client_data));
    Widget w = toolboxWidget(tw);
    // A timeout that has fired no longer exists, so its id is cleared before toolboxStopRepeat
    // could try to remove it.
    tw->toolbox.repeat_timer = 0;
    // An insensitive widget gets no button release: the press ends here.
    if (!XtIsSensitive(w)) {
        if (toolboxIsPush(tw->toolbox.armed)) setPressed(tw, tw->toolbox.armed, false);
        tw->toolbox.armed = TOOLBOX_NO_ELEMENT;
        return;
    }
    tw->toolbox.repeat_timer = XtAppAddTimeOut(XtWidgetToApplicationContext(w),
                                               TOOLBOX_REPEAT_INTERVAL, repeatStep, w);
    ++tw->toolbox.repeat_count;
    toolboxCallActivate(tw, XVORL_TOOLBOX_ARMED, nullptr, tw->toolbox.repeat_button + 1, 0);
}

// Stops a timer still running first: overwriting its id would leave a chain of steps that
// toolboxStopRepeat could no longer end.
void startRepeat(XvorlGlyphEditToolboxWidget tw, int index) {
    toolboxStopRepeat(tw);
    Widget w = toolboxWidget(tw);
    tw->toolbox.repeat_button = index;
    tw->toolbox.repeat_timer = XtAppAddTimeOut(XtWidgetToApplicationContext(w),
                                               TOOLBOX_REPEAT_DELAY, repeatStep, w);
}

const char* helpText(XvorlGlyphEditToolboxWidget tw, int element) {
    if (element >= 0 && element < TOOLBOX_BUTTONS) return tw->toolbox.buttons[element].help;
    if (element == TOOLBOX_PREVIEW) return "Glyph Image";
    // Colour names count from 1: element 18 is value 0 and reads "Color 1". The text lives in the
    // widget's one buffer, so the next colour cell reported overwrites it.
    if (element >= TOOLBOX_FIRST_COLOR) {
        std::snprintf(tw->toolbox.color_help, sizeof tw->toolbox.color_help, "Color %d",
                      element - TOOLBOX_FIRST_COLOR + 1);
        return tw->toolbox.color_help;
    }
    return " ";
}

}  // namespace

void toolboxStopRepeat(XvorlGlyphEditToolboxWidget tw) {
    if (tw->toolbox.repeat_timer) XtRemoveTimeOut(tw->toolbox.repeat_timer);
    tw->toolbox.repeat_timer = 0;
}

// The result lets the pointer action stay silent when the button was already down; the button is
// redrawn either way. Negative entries in others are skipped.
bool toolboxPressRadio(XvorlGlyphEditToolboxWidget tw, int index) {
    XvorlToolboxButton& b = tw->toolbox.buttons[index];
    bool was_pressed = b.pressed;
    for (int other : b.others)
        if (other >= 0 && tw->toolbox.buttons[other].pressed) setPressed(tw, other, false);
    setPressed(tw, index, true);
    return !was_pressed;
}

void toolboxCallActivate(XvorlGlyphEditToolboxWidget tw, int reason, XEvent* event, int button,
                         int color) {
    XvorlGlyphEditToolboxCallbackStruct cb = {};
    cb.reason = reason;
    cb.event = event;
    cb.button = button;
    cb.color = color;
    XtCallCallbackList(toolboxWidget(tw), tw->toolbox.activate_callback, &cb);
}

void XvorlGlyphEditToolboxArmButton(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlGlyphEditToolboxWidget tw = toolbox(w);
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    int element = toolboxHitTest(tw, x, y);
    if (element == TOOLBOX_NO_ELEMENT || element == TOOLBOX_PREVIEW) return;
    tw->toolbox.armed = element;
    if (element >= TOOLBOX_FIRST_COLOR) {
        int color = element - TOOLBOX_FIRST_COLOR;
        toolboxSelectColor(tw, color);
        toolboxCallActivate(tw, XVORL_TOOLBOX_COLOR, event, 0, color);
    } else if (toolboxIsRadio(element)) {
        if (toolboxPressRadio(tw, element))
            toolboxCallActivate(tw, XVORL_TOOLBOX_ARMED, event, element + 1, 0);
    } else {
        // A count left from an earlier hold would make the release of this button go unreported.
        tw->toolbox.repeat_count = 0;
        setPressed(tw, element, true);
        if (toolboxIsRepeating(element)) startRepeat(tw, element);
    }
}

// A shift button held for about 450 ms has reported ARMED near 200, 300 and 400 ms, so
// repeat_count is 3 and the release adds nothing. Released before 200 ms, the count is still 0 and
// one DISARMED report stands for the click.
void XvorlGlyphEditToolboxDisarmButton(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlGlyphEditToolboxWidget tw = toolbox(w);
    toolboxStopRepeat(tw);
    int armed = tw->toolbox.armed;
    // Cleared ahead of the early returns, so the press ends even when the event carries no
    // position.
    tw->toolbox.armed = TOOLBOX_NO_ELEMENT;
    if (!toolboxIsPush(armed)) return;
    setPressed(tw, armed, false);
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    // Only a release over the button itself, with no auto-repeat step,
    // activates it.
    if (toolboxHitTest(tw, x, y) == armed && tw->toolbox.repeat_count == 0)
        toolboxCallActivate(tw, XVORL_TOOLBOX_DISARMED, event, armed + 1, 0);
}

void XvorlGlyphEditToolboxContextHelp(Widget w, XEvent* event, String*, Cardinal*) {
    XvorlGlyphEditToolboxWidget tw = toolbox(w);
    int x, y;
    if (!eventPosition(event, &x, &y)) return;
    int element = toolboxHitTest(tw, x, y);
    // Motion within one element would otherwise repeat the same help; moving onto empty space
    // counts as a change and reports a single space.
    if (element == tw->toolbox.last_help) return;
    tw->toolbox.last_help = element;
    XvorlGlyphEditToolboxCallbackStruct cb = {};
    cb.reason = XVORL_TOOLBOX_CONTEXT_HELP;
    cb.event = event;
    cb.help = helpText(tw, element);
    XtCallCallbackList(w, tw->toolbox.context_help_callback, &cb);
}

void XvorlGlyphEditToolboxGainFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &toolbox(w)->toolbox.focused, True);
}

void XvorlGlyphEditToolboxLoseFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &toolbox(w)->toolbox.focused, False);
}

void XvorlGlyphEditToolboxTraverse(Widget w, XEvent*, String* params, Cardinal* num_params) {
    xvorlTraverse(w, params, *num_params);
}
