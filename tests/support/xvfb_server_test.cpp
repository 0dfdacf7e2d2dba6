// The test harness's own check: a private server with the core fonts that
// the widgets need.
// gtest first: Xlib defines macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "xvfb_server.h"

TEST(Xvfb, PrivateServerWithCoreFonts) {
    XvfbServer* server = XvfbServer::shared();
    ASSERT_NE(server, nullptr);
    Display* dpy = XOpenDisplay(server->display().c_str());
    ASSERT_NE(dpy, nullptr);
    for (const char* name : {"6x10", "fixed", "6x13"}) {
        XFontStruct* fs = XLoadQueryFont(dpy, name);
        EXPECT_NE(fs, nullptr) << name;
        if (fs) XFreeFont(dpy, fs);
    }
    XCloseDisplay(dpy);
}
