// Keyboard focus, traversal and the focus highlight, which every widget
// class handles alike: its gain-focus and lose-focus actions, its traverse
// action's argument, and the highlight and shadow frame along its edges.
// The widgets take the primitive's highlight thickness, highlight GC and
// shadow thickness; each keeps its own has-focus flag, as its other
// actions depend on it.
#pragma once

#include <Xm/Xm.h>

// gain-focus (`focused` True) and lose-focus (False): only the focus events
// of the toolkit's keyboard traversal count, the ones it sends (the X
// server's own go to the shell). For such an event `*has_focus` becomes
// `focused` and the highlight is drawn or erased; other events, and none,
// change nothing.
void xvorlFollowFocus(Widget w, XEvent* event, Boolean* has_focus, Boolean focused);

// traverse: moves the keyboard focus from `w` with Motif's traversal in the
// direction that the first letter of its argument names: n the next and
// p the previous tab group, u up, d down, l left, r right. Without an
// argument, or for another letter, it does nothing.
void xvorlTraverse(Widget w, const String* params, Cardinal num_params);

// The focus highlight, highlight-thickness wide along the widget's four
// edges: filled with the primitive's highlight GC while `focused`, cleared
// to the background otherwise. Nothing before the widget is realized.
void xvorlDrawHighlight(Widget w, bool focused);
// The highlight and, inside it, the raised shadow: shadow-thickness nested
// frames, top and left sides with `top_shadow`, bottom and right sides with
// `bottom_shadow`.
void xvorlDrawFrame(Widget w, bool focused, GC top_shadow, GC bottom_shadow);
