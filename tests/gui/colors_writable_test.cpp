// The colours dialog on an 8-bit PseudoColor screen, whose default colormap
// has read-write cells: the gray levels live in cells of their own, a moved
// scale stores its cell (every window shows the new gray at once, without a
// redraw and without another pixel), and Close of the setup dialog stores
// the applied level back.
#include "gui_app_inprocess.h"

#include <X11/Xutil.h>

#include "FontGrid/FontGrid.h"
#include "dialogs/colors.h"
#include "dialogs/setup.h"
#include "setup_dialogs.h"
#include "ui/colors.h"
#include "ui/motif.h"

using namespace qa;

namespace {

class ColorsWritableTest : public testing::Test {
protected:
    void SetUp() override {
        XvfbServer::setSharedScreen("1024x768x8");
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
        Display* dpy = session->dpy();
        if (DefaultVisual(dpy, DefaultScreen(dpy))->c_class != PseudoColor)
            GTEST_SKIP() << "the server gave no PseudoColor screen";
    }

    FontEditor* openGrayFont(const std::string& name, int level) {
        std::string path = session->home() + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(grayFontText(level).c_str(), f);
        std::fclose(f);
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // The cell's red (the server keeps the visual's bits of it).
    int cellLevel(Pixel pixel) {
        Display* dpy = session->dpy();
        XColor c;
        c.pixel = pixel;
        XQueryColor(dpy, DefaultColormap(dpy, DefaultScreen(dpy)), &c);
        return c.red;
    }

    Widget colors(const char* path) {
        Widget w = XtNameToWidget(ColorsDialogShell(), path);
        EXPECT_NE(w, nullptr) << path;
        return w;
    }

    AppSession* session = nullptr;
};

TEST_F(ColorsWritableTest, AScaleStoresItsCellAndCloseStoresTheAppliedLevelBack) {
    FontEditor* ed = openGrayFont("gray.bdf", 1);
    ASSERT_TRUE(GrayCellWritable(5));
    const Pixel cell = appSettings.pixels[5];
    const uint16_t level = appSettings.colors[5];
    EXPECT_NEAR(cellLevel(cell), level, 256);

    Widget item = XtNameToWidget(
        ed->shell, Format("*quorvin_editor_%ld_edit_menu.Setup", long(ed->id)).c_str());
    ASSERT_NE(item, nullptr);
    press(item);
    session->pump();
    Widget setup_buttons = XtNameToWidget(SetupDialogShell(), "*quorvin_setup_button_form");
    ASSERT_NE(setup_buttons, nullptr);
    press(XtNameToWidget(setup_buttons, "Colors"));
    session->pump();
    ASSERT_TRUE(poppedUp(ColorsDialogShell()));

    moveScale(colors("*quorvin_colors_row1.scale"), 50);
    session->pump();
    EXPECT_EQ(appSettings.pixels[5], cell) << "the same cell, stored anew";
    EXPECT_NEAR(cellLevel(cell), 32767, 256);
    EXPECT_EQ(appSettings.colors[5], level) << "not applied yet";
    Pixel background = 0;
    XtVaGetValues(colors("*quorvin_color1"), XmNbackground, &background, nullptr);
    EXPECT_EQ(background, cell) << "the swatch shows the cell itself";

    // The 2-bit levels get their cells when the dialog switches to them.
    Widget depth = colors("*quorvin_colors_button_form.quorvin_colors_depth");
    press(depth);
    EXPECT_TRUE(GrayCellWritable(0));
    EXPECT_NEAR(cellLevel(appSettings.pixels[0]), appSettings.colors[0], 256);
    moveScale(colors("*quorvin_colors_row0.scale"), 0);
    EXPECT_NEAR(cellLevel(appSettings.pixels[0]), 0, 256);

    press(XtNameToWidget(setup_buttons, "Close"));
    session->pump();
    EXPECT_NEAR(cellLevel(cell), level, 256) << "both depths are undone";
    EXPECT_NEAR(cellLevel(appSettings.pixels[0]), appSettings.colors[0], 256);
    EXPECT_EQ(appSettings.pixels[5], cell);
    EXPECT_FALSE(HasColorEdits());

    // Applied by Update, the new level stays after Close.
    press(item);
    session->pump();
    press(XtNameToWidget(setup_buttons, "Colors"));
    session->pump();
    press(depth);  // back to the 4-bit levels
    moveScale(colors("*quorvin_colors_row1.scale"), 25);
    press(XtNameToWidget(setup_buttons, "Update"));
    press(XtNameToWidget(setup_buttons, "Close"));
    session->pump();
    EXPECT_EQ(appSettings.colors[5], ColorLevelOfPosition(25));
    EXPECT_NEAR(cellLevel(cell), ColorLevelOfPosition(25), 256);
}

}  // namespace
