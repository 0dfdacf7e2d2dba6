// XvorlGlyphTest actions: the focus highlight and keyboard traversal.
#include "GlyphTest/GlyphTestP.h"

void XvorlGlyphTestGainFocus(Widget w, XEvent* event, String*, Cardinal*) {
    // Only the focus changes of the toolkit's keyboard traversal count: the
    // X server's own go to the shell.
    if (!event || !event->xany.send_event) return;
    glyphTest(w)->glyph_test.focused = True;
    glyphTestDrawHighlight(glyphTest(w));
}

void XvorlGlyphTestLoseFocus(Widget w, XEvent* event, String*, Cardinal*) {
    if (!event || !event->xany.send_event) return;
    glyphTest(w)->glyph_test.focused = False;
    glyphTestDrawHighlight(glyphTest(w));
}

void XvorlGlyphTestTraverse(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (!glyphTest(w)->glyph_test.focused || *num_params == 0 || !params[0]) return;
    XmTraversalDirection direction;
    // Recognised by the first letter.
    switch (params[0][0]) {
        case 'n':
            direction = XmTRAVERSE_NEXT_TAB_GROUP;
            break;
        case 'p':
            direction = XmTRAVERSE_PREV_TAB_GROUP;
            break;
        case 'r':
            direction = XmTRAVERSE_RIGHT;
            break;
        case 'l':
            direction = XmTRAVERSE_LEFT;
            break;
        case 'u':
            direction = XmTRAVERSE_UP;
            break;
        case 'd':
            direction = XmTRAVERSE_DOWN;
            break;
        default:
            return;
    }
    XmProcessTraversal(w, direction);
}
