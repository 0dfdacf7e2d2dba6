// XvorlGlyphTest actions: the focus highlight and keyboard traversal.
#include "GlyphTest/GlyphTestP.h"
#include "common/XvorlFocus.h"

// Keeps the widget's focused flag in step with focus events through a shared helper, and lets the
// keyboard traversal action act only while that flag is set; exposure reads the same flag for the
// frame.
void XvorlGlyphTestGainFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &glyphTest(w)->glyph_test.focused, True);
}

void XvorlGlyphTestLoseFocus(Widget w, XEvent* event, String*, Cardinal*) {
    xvorlFollowFocus(w, event, &glyphTest(w)->glyph_test.focused, False);
}

void XvorlGlyphTestTraverse(Widget w, XEvent*, String* params, Cardinal* num_params) {
    if (glyphTest(w)->glyph_test.focused) xvorlTraverse(w, params, *num_params);
}
