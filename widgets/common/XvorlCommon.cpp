// Helpers the widget classes share.
#include "common/XvorlCommon.h"

#include <X11/IntrinsicP.h>

#include <cstdlib>
#include <string>

namespace {

constexpr const char* kErrorClass = "XvorlWidgetError";

}  // namespace

void xvorlError(Widget w, const char* kind, const char* class_name, const char* message,
                const char* param) {
    String params[] = {STR(param)};
    // With a null param the count is 0, so Xt does not look at the null entry in params.
    Cardinal count = param ? 1 : 0;
    // Without a widget there is no application context to ask for, so the call without one is
    // used, which works on Xt's default context.
    if (w)
        XtAppErrorMsg(XtWidgetToApplicationContext(w), STR(kind), STR(class_name), STR(kErrorClass),
                      STR(message), params, &count);
    else
        XtErrorMsg(STR(kind), STR(class_name), STR(kErrorClass), STR(message), params, &count);
    // An error handler must not return; should one do so, the program
    // still ends.
    std::exit(1);
}

void xvorlWarning(Widget w, const char* kind, const char* class_name, const char* message,
                  const char* param) {
    String params[] = {STR(param)};
    Cardinal count = param ? 1 : 0;
    if (w)
        XtAppWarningMsg(XtWidgetToApplicationContext(w), STR(kind), STR(class_name),
                        STR(kErrorClass), STR(message), params, &count);
    else
        XtWarningMsg(STR(kind), STR(class_name), STR(kErrorClass), STR(message), params, &count);
}

Widget xvorlCheckClass(Widget w, WidgetClass widget_class, const char* class_name) {
    // The null test comes first because XtIsSubclass needs a real widget; a null w goes on to the
    // error, named "(null)".
    if (w && XtIsSubclass(w, widget_class)) return w;
    // Only the class name is joined in here; "%s" stays for Xt to fill. For "Foo" the text is
    // "Foo: %s not an FooWidget."
    std::string message = std::string(class_name) + ": %s not an " + class_name + "Widget.";
    xvorlError(w, "wrongClass", class_name, message.c_str(), w ? XtName(w) : "(null)");
}

XFontStruct* xvorlLoadFont(Widget w, const char* name, const char* class_name,
                           const char* message) {
    XFontStruct* font = XLoadQueryFont(XtDisplay(w), name);
    if (!font) xvorlError(w, "noFont", class_name, message);
    return font;
}

GC xvorlCreateGC(Widget w, int function, Pixel foreground, Pixel background,
                 const XFontStruct* font) {
    XGCValues values;
    values.function = function;
    values.foreground = foreground;
    values.background = background;
    unsigned long mask = GCFunction | GCForeground | GCBackground;
    // Without a font the GCFont bit stays out of the mask, so the unset values.font is not read.
    if (font) {
        values.font = font->fid;
        mask |= GCFont;
    }
    // The window must exist already, so the widget has to be realized. The GC is the caller's own,
    // to be released through xvorlFreeGC.
    return XCreateGC(XtDisplay(w), XtWindow(w), mask, &values);
}

void xvorlFreeGC(Widget w, GC* gc) {
    if (*gc) XFreeGC(XtDisplay(w), *gc);
    *gc = nullptr;
}

XtGeometryResult xvorlAnswerGeometry(Widget w, const XtWidgetGeometry* request,
                                     XtWidgetGeometry* reply, Dimension width, Dimension height) {
    reply->request_mode = CWWidth | CWHeight;
    reply->width = width;
    reply->height = height;
    // Both size bits must be set for Yes. With a preferred 100x20, a request for width 100 alone
    // gets No if the widget is 100x20 now, otherwise Almost.
    if ((request->request_mode & (CWWidth | CWHeight)) == (CWWidth | CWHeight) &&
        request->width == width && request->height == height)
        return XtGeometryYes;
    if (width == w->core.width && height == w->core.height) return XtGeometryNo;
    return XtGeometryAlmost;
}
