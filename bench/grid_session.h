// For the font grid benchmarks: a BDF font read with the default options,
// and a font grid showing it in a shell of its own on the display named by
// DISPLAY.
#pragma once

#include <X11/Intrinsic.h>
#include <X11/StringDefs.h>

#include <cstdio>

#include "FontGrid/FontGridP.h"
#include "bdf.h"

inline BdfFontPtr readBenchFont(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    BdfOptions options = bdfDefaultOptions();
    BdfFontPtr font = bdfLoadFont(file, &options, nullptr, nullptr).take();
    std::fclose(file);
    return font;
}

struct BenchGrid {
    XtAppContext app = nullptr;
    Display* dpy = nullptr;
    Widget shell = nullptr;
    Widget grid = nullptr;

    // Flushes to the server and handles what is pending until nothing is.
    void settle() const {
        XSync(dpy, False);
        while (XtAppPending(app)) XtAppProcessEvent(app, XtIMAll);
        XSync(dpy, False);
    }
};

// The grid, realized and drawn, owning `font`; false (with a message
// naming `bench`) when the display cannot be opened.
inline bool openBenchGrid(const char* bench, BdfFontPtr font, Boolean overwrite, BenchGrid* out) {
    XtToolkitInitialize();
    out->app = XtCreateApplicationContext();
    int xargc = 0;
    out->dpy = XtOpenDisplay(out->app, nullptr, "quorvin", "Quorvin", nullptr, 0, &xargc, nullptr);
    if (!out->dpy) {
        std::fprintf(stderr, "%s: cannot open the display\n", bench);
        return false;
    }
    Arg args[2];
    XtSetArg(args[0], XtNwaitForWm, False);
    XtSetArg(args[1], XtNallowShellResize, True);
    out->shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, out->dpy, args,
                                  2);
    XtSetArg(args[0], XvorlNbdfFont, font.release());
    XtSetArg(args[1], XvorlNgridOverwriteMode, overwrite);
    out->grid = XtCreateManagedWidget("grid", xvorlFontGridWidgetClass, out->shell, args, 2);
    XtRealizeWidget(out->shell);
    out->settle();
    return true;
}
