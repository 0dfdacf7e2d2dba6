// Small helpers for the Motif and Xt calls of every window.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <string>

// STR(s): a text for Xt and Motif calls that take `char*` but only read
// it, shared with the widget classes.
#include "common/XvorlCommon.h"

// printf into a std::string, of any length.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// A compound string of `text`, lines broken at "\n"; the caller frees it.
XmString CompoundString(const std::string& text);

// Sets a label's or a button's text (lines broken at "\n").
void SetLabel(Widget w, const std::string& text);
