// Helpers the widget classes share: the string macro of their resource
// tables, the class check of their public functions, errors and warnings
// through Xt's handlers, fonts they cannot do without, and their GCs.
#pragma once

#include <X11/Intrinsic.h>

// Xt and Motif take `char*` for texts they only read (resource names and
// classes, action names, messages): a literal or a std::string's text
// passes through this.
#define STR(s) const_cast<char*>(s)

// Reports an error through Xt's error handler (XtAppErrorMsg: the default
// one writes it to standard error and ends the program with status 1).
// `message` is the default text, with "%s" for `param` where given;
// `kind` and `class_name` name it in Xt's error database.
[[noreturn]] void xvorlError(Widget w, const char* kind, const char* class_name,
                             const char* message, const char* param = nullptr);
// The same through Xt's warning handler (XtAppWarningMsg); the program
// goes on.
void xvorlWarning(Widget w, const char* kind, const char* class_name, const char* message,
                  const char* param = nullptr);

// `w` when it is an instance of `widget_class` (or of a subclass);
// otherwise the error "CLASS: NAME not an CLASSWidget." with the widget's
// name, for `class_name` "CLASS".
Widget xvorlCheckClass(Widget w, WidgetClass widget_class, const char* class_name);

// The server font `name`; when the server has none of that name, the error
// `message` of the class.
XFontStruct* xvorlLoadFont(Widget w, const char* name, const char* class_name, const char* message);

// A GC on the widget's window drawing with `function` in `foreground` on
// `background`, with the font's text when `font` is given.
GC xvorlCreateGC(Widget w, int function, Pixel foreground, Pixel background,
                 const XFontStruct* font = nullptr);
// Frees the GC, if any, and forgets it.
void xvorlFreeGC(Widget w, GC* gc);

// The answer of a query_geometry method for a widget whose preferred size
// is `width` x `height`: Yes when the request is that size, No when the
// widget already has it, otherwise Almost with the size in `reply`.
XtGeometryResult xvorlAnswerGeometry(Widget w, const XtWidgetGeometry* request,
                                     XtWidgetGeometry* reply, Dimension width, Dimension height);
