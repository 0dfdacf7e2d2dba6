// Small helpers for the Motif and Xt calls of every window.
#include "ui/motif.h"

#include <cstdarg>
#include <cstdio>

// Formats in two passes: the first only measures, the second writes. An empty result or a
// formatting error, reported as a negative length, gives an empty string.
std::string Format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int length = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (length > 0) {
        // The extra byte holds vsnprintf's terminating null and is cut off again below.
        out.resize(static_cast<size_t>(length) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(length));
    }
    va_end(again);
    return out;
}

XmString CompoundString(const std::string& text) {
    return XmStringCreateLtoR(STR(text.c_str()), STR(XmFONTLIST_DEFAULT_TAG));
}

void SetLabel(Widget w, const std::string& text) {
    XmString s = CompoundString(text);
    XtVaSetValues(w, XmNlabelString, s, nullptr);
    // The label keeps its own copy of the compound string, so this one is freed here.
    XmStringFree(s);
}
