// The toolbox's picture: its preferred size and layout with and without an
// image, the actual-size preview at each depth, the buttons' fills,
// bevels and pictures, and what a new image does to the layout.
#include "toolbox_harness.h"

#include <cstdlib>

namespace {

// Each test builds a toolbox through the inherited fixture and then compares pixels read back from
// its window with the positions and colours stored in the widget record. Reading positions from
// the record lets the pixel checks follow the layout, whose own numbers are tested separately.
class ToolboxDisplay : public ToolboxTest {
protected:
    // Grabs a single pixel from the server on every call, so it shows the window as it is now. A
    // WindowPixels object held across a change would still show the old picture. Coordinates stay
    // relative to the window, not to the grabbed area.
    Pixel at(Widget w, int x, int y) {
        WindowPixels px(s->display(), XtWindow(w), x, y, 1, 1);
        return px.at(x, y);
    }
};

// Serves both as the fill for makeImage and as the expected value in the checks. There is no
// bounds test: x must be 0 to 8 and y 0 to 11.
int letterA(int x, int y) {
    // A 9 x 9 "A" in a 9 x 12 box.
    static const char* rows[] = {"....#....", "...#.#...", "..#...#..", "..#...#..",
                                 ".#.....#.", ".#######.", ".#.....#.", "#.......#",
                                 "#.......#", ".........", ".........", "........."};
    return rows[y][x] == '#';
}
// Covers all sixteen 4-bit values and differs between neighbours in both directions, so a shifted
// row or column shows up. For example, (5, 30) gives 65 % 16 = 1.
int gradient(int x, int y) { return (x + 2 * y) % 16; }
// The 2-bit counterpart of gradient, with values 0 to 3.
int levels2(int x, int y) { return (x + y) % 4; }
int zero(int, int) { return 0; }
int oddColumns(int x, int) { return x % 2; }
using Fill = int (*)(int, int);

// Writes a picture of the toolbox's shell when QUORVIN_TOOLBOX_SHOTS names a
// folder (for looking at the toolbox; no test depends on it).
void maybeShoot(Widget w, const char* name) {
    const char* folder = std::getenv("QUORVIN_TOOLBOX_SHOTS");
    // An empty value counts as unset; otherwise the path would begin at the root directory.
    if (!folder || !*folder) return;
    saveWindowPPM(XtDisplay(w), XtWindow(XtParent(w)), std::string(folder) + "/" + name + ".ppm");
}

}  // namespace

// With no image the toolbox is 190 x 231, so cx is 95. The diamonds then sit at x = 53, 95 and
// 137, and the square columns start at 44, 79 and 114.
TEST_F(ToolboxDisplay, PreferredSizeAndLayout) {
    // Motif's default shadow and highlight of 2: frame 12, margin 8.
    Widget bare = toolbox(nullptr);
    auto tw = TB(bare);
    ASSERT_EQ(tw->primitive.shadow_thickness, 2);
    ASSERT_EQ(tw->primitive.highlight_thickness, 2);
    EXPECT_EQ(tw->core.width, 12 + 178);
    EXPECT_EQ(tw->core.height, 12 + 219);
    int cx = 190 / 2;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tw->toolbox.buttons[i].position.x, cx - 42 + 42 * i);
        EXPECT_EQ(tw->toolbox.buttons[i].position.y, 8);
    }
    // The compass of square buttons, three columns 35 apart.
    const int rows[TOOLBOX_BUTTONS] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4};
    const int columns[TOOLBOX_BUTTONS] = {0, 0, 0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 2, 0, 1, 2};
    for (int i = 3; i < TOOLBOX_BUTTONS; ++i) {
        EXPECT_EQ(tw->toolbox.buttons[i].position.x, cx - 51 + 35 * columns[i]) << i;
        EXPECT_EQ(tw->toolbox.buttons[i].position.y, 8 + 43 + 35 * rows[i]) << i;
    }
    EXPECT_EQ(tw->toolbox.cells_position.x, 8);
    EXPECT_EQ(tw->toolbox.cells_position.y, 10);

    // An image adds its height and 6 above the buttons.
    BdfBitmap image = makeImage(1, 9, 12, letterA);
    Widget with = toolbox(&image);
    tw = TB(with);
    EXPECT_EQ(tw->core.width, 190);
    EXPECT_EQ(tw->core.height, 231 + 12 + 6);
    EXPECT_EQ(tw->toolbox.image_position.x, cx - 5);
    EXPECT_EQ(tw->toolbox.image_position.y, 8);
    EXPECT_EQ(tw->toolbox.buttons[0].position.y, 8 + 12 + 6);
    EXPECT_EQ(toolboxHitTest(tw, cx - 5, 8), TOOLBOX_PREVIEW);
    // The frame's far edges count as part of the preview: 9 + 3 = 12 across and 12 + 3 = 15 down
    // are still hits, while 13 across is the first miss.
    EXPECT_EQ(toolboxHitTest(tw, cx - 5 + 12, 8 + 15), TOOLBOX_PREVIEW);
    EXPECT_EQ(toolboxHitTest(tw, cx - 5 + 13, 8), TOOLBOX_NO_ELEMENT);
}

// Image pixel (0, 0) lands 2 right of and 2 below image_position: one pixel for the frame line and
// one for the blank line inside it.
TEST_F(ToolboxDisplay, OneBitPreviewAtActualSize) {
    BdfBitmap image = makeImage(1, 9, 12, letterA);
    Widget w = toolbox(&image);
    maybeShoot(w, "toolbox-1bpp");
    auto tw = TB(w);
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
    ASSERT_TRUE(px.ok());
    Pixel black = blackPixel(s->display());
    for (int row = 0; row < 12; ++row)
        for (int column = 0; column < 9; ++column)
            ASSERT_EQ(px.at(x + column + 2, y + row + 2), letterA(column, row) ? black : background)
                << column << "," << row;
    // The frame (x, y, width + 3, height + 3) with a blank line inside it.
    for (int i = 0; i <= 12; ++i) {
        EXPECT_EQ(px.at(x + i, y), black) << i;
        EXPECT_EQ(px.at(x + i, y + 15), black) << i;
        EXPECT_EQ(px.at(x, y + i), black) << i;
        EXPECT_EQ(px.at(x + 12, y + i), black) << i;
        // The last row checked is y + 13, which stays clear of the frame's bottom line at y + 15,
        // where this column is black.
        EXPECT_EQ(px.at(x + 1, y + 1 + i), background) << i;
    }
}

// The colour list holds the 2-bit colours at entries 0 to 3 and the 4-bit ones from entry 4 on,
// which is what `first` selects. A 4-bit value of 7 is therefore expected as colors[11].
TEST_F(ToolboxDisplay, GrayPreviewsUseTheColourList) {
    const Pixel* colors = grayColorList();
    for (auto [bpp, fill, first] :
         {std::tuple{4, Fill(gradient), 4}, std::tuple{2, Fill(levels2), 0}}) {
        SCOPED_TRACE(bpp);
        BdfBitmap image = makeImage(uint16_t(bpp), 24, 20, fill);
        Widget w = toolbox(&image, {}, bpp == 4 ? "four" : "two");
        if (bpp == 4) maybeShoot(w, "toolbox-4bpp");
        auto tw = TB(w);
        int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
        WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 24; ++column)
                ASSERT_EQ(px.at(x + column + 2, y + row + 2), colors[first + fill(column, row)])
                    << column << "," << row;
    }
}

// Compares every pixel of each 16 x 16 picture with the window. Set bits must appear in the
// foreground, and clear bits must let the button's fill show through.
TEST_F(ToolboxDisplay, ButtonsShowTheirPicturesRaisedAndPressed) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    Display* dpy = s->display();
    Pixel black = blackPixel(dpy);
    WindowPixels px(dpy, XtWindow(w), 0, 0, tw->core.width, tw->core.height);
    for (int i = 0; i < TOOLBOX_BUTTONS; ++i) {
        SCOPED_TRACE(i);
        const XvorlToolboxButton& b = tw->toolbox.buttons[i];
        // The position means different things for the two kinds of button. For a square it is the
        // top left corner, so the picture starts 8 in from both sides. For a diamond it is the top
        // point, so the picture starts 7 to the left and 12 down.
        int ox = b.radio ? b.position.x - 7 : b.position.x + 8;
        int oy = b.radio ? b.position.y + 12 : b.position.y + 8;
        XImage* picture = XGetImage(dpy, b.picture, 0, 0, 16, 16, 1, XYPixmap);
        ASSERT_TRUE(picture);
        Pixel fill = b.pressed ? tw->toolbox.select_color : background;
        int set = 0;
        for (int yy = 0; yy < 16; ++yy)
            for (int xx = 0; xx < 16; ++xx) {
                bool on = XGetPixel(picture, xx, yy) != 0;
                set += on;
                ASSERT_EQ(px.at(ox + xx, oy + yy), on ? black : fill) << xx << "," << yy;
            }
        // The image is a client-side copy made by XGetImage and has to be freed here; the pixmap
        // itself still belongs to the toolbox.
        XDestroyImage(picture);
        EXPECT_GT(set, 20);  // a picture, not an empty square
        // Raised bevels: light above and left, dark below and right.
        if (!b.radio) {
            EXPECT_EQ(px.at(b.position.x + 1, b.position.y + 16), tw->primitive.top_shadow_color);
            EXPECT_EQ(px.at(b.position.x + 31, b.position.y + 16),
                      tw->primitive.bottom_shadow_color);
        } else {
            // Samples the upper left and lower left slopes, 10 to the left of the top point. A
            // pressed diamond swaps the two shadow colours, which makes it look sunken.
            EXPECT_EQ(
                px.at(b.position.x - 10, b.position.y + 10),
                b.pressed ? tw->primitive.bottom_shadow_color : tw->primitive.top_shadow_color);
            EXPECT_EQ(
                px.at(b.position.x - 10, b.position.y + 30),
                b.pressed ? tw->primitive.top_shadow_color : tw->primitive.bottom_shadow_color);
        }
    }
    // The pictures differ from one another.
    for (int i = 0; i < TOOLBOX_BUTTONS; ++i)
        for (int j = i + 1; j < TOOLBOX_BUTTONS; ++j)
            EXPECT_NE(tw->toolbox.buttons[i].picture, tw->toolbox.buttons[j].picture);
    // The select colour differs from the background.
    EXPECT_NE(tw->toolbox.select_color, background);
}

TEST_F(ToolboxDisplay, APressedSquareIsSunkenAndFilled) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    FGridInput in(w);
    // The operation constants start at 1 and the buttons array at 0, hence the - 1 here and in the
    // later tests.
    int index = XVORL_TOOLBOX_FLIP_VERTICAL - 1;
    const XPoint& p = tw->toolbox.buttons[index].position;
    int x, y;
    buttonCentre(w, index, &x, &y);
    in.press(x, y);
    // This has to be read before the release, because a square is filled only while it is held.
    // The point 3 in from the corner lies inside the bevel but outside the picture, which starts
    // at 8.
    EXPECT_EQ(at(w, p.x + 3, p.y + 3), tw->toolbox.select_color);
    EXPECT_EQ(at(w, p.x + 1, p.y + 16), tw->primitive.bottom_shadow_color);
    EXPECT_EQ(at(w, p.x + 31, p.y + 16), tw->primitive.top_shadow_color);
    in.release(x, y);
    EXPECT_EQ(at(w, p.x + 3, p.y + 3), background);
    EXPECT_EQ(at(w, p.x + 1, p.y + 16), tw->primitive.top_shadow_color);
    // The diamonds follow the radio state.
    clickButton(in, w, 2);
    const XPoint& copy = tw->toolbox.buttons[2].position;
    const XPoint& draw = tw->toolbox.buttons[0].position;
    // Eight below the top point is inside the diamond but above its picture, which starts at 12,
    // so the pixel shows the plain fill.
    EXPECT_EQ(at(w, copy.x, copy.y + 8), tw->toolbox.select_color);
    EXPECT_EQ(at(w, draw.x, draw.y + 8), background);
}

TEST_F(ToolboxDisplay, ANewImageOfTheSameSizeKeepsTheLayout) {
    BdfBitmap first = makeImage(1, 9, 12, letterA);
    BdfBitmap second = makeImage(1, 9, 12, zero);
    Widget w = toolbox(&first);
    auto tw = TB(w);
    Dimension height = tw->core.height;
    // A copy, not a reference into the widget record; a reference would follow any move and the
    // comparison below could not fail.
    XPoint button = tw->toolbox.buttons[5].position;
    setImage(w, &second);
    EXPECT_EQ(tw->core.height, height);
    EXPECT_EQ(tw->toolbox.buttons[5].position.y, button.y);
    // The copy was taken: the caller's bitmap may go.
    second.bitmap.assign(second.bitmap.size(), 0xff);
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    EXPECT_EQ(at(w, x + 2 + 4, y + 2), background);  // the A's top is gone
    // A zero width and height clear the whole window, and True asks for Expose events. The preview
    // is thus painted again from what the toolbox itself holds.
    XClearArea(s->display(), XtWindow(w), 0, 0, 0, 0, True);
    s->pump();
    EXPECT_EQ(at(w, x + 2 + 4, y + 2), background);  // and stays gone
}

// The height goes from 249 to 277 as the image grows from 12 to 40 rows. Without an image both the
// rows and the gap of 6 disappear, leaving 231.
TEST_F(ToolboxDisplay, ATallerImageAsksForATallerToolbox) {
    BdfBitmap small = makeImage(1, 9, 12, letterA);
    BdfBitmap tall = makeImage(4, 16, 40, gradient);
    Widget w = toolbox(&small);
    auto tw = TB(w);
    EXPECT_EQ(tw->core.height, 12 + 219 + 12 + 6);
    setImage(w, &tall);
    EXPECT_EQ(tw->core.height, 12 + 219 + 40 + 6);
    EXPECT_EQ(XtParent(w)->core.height, tw->core.height);
    EXPECT_EQ(tw->toolbox.buttons[0].position.y, 8 + 40 + 6);
    // Drawn at the new place.
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    EXPECT_EQ(at(w, x + 2 + 5, y + 2 + 30), grayColorList()[4 + gradient(5, 30)]);
    // Removing the image gives back the room.
    setImage(w, nullptr);
    EXPECT_EQ(tw->core.height, 12 + 219);
    EXPECT_EQ(tw->toolbox.buttons[0].position.y, 8);
}

TEST_F(ToolboxDisplay, AWideImageWidensTheToolbox) {
    BdfBitmap wide = makeImage(1, 300, 10, oddColumns);
    Widget w = toolbox(&wide);
    auto tw = TB(w);
    // The preview's frame, 304 wide, sits inside the margins of 8.
    EXPECT_EQ(tw->core.width, 300 + 8 + 2 * 8);
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    EXPECT_EQ(x, tw->core.width / 2 - 150);
    EXPECT_GE(x, 8);
    EXPECT_LE(x + 303, tw->core.width - 8 - 1);
    WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
    EXPECT_EQ(px.at(x + 2 + 299, y + 2), blackPixel(s->display()));
    EXPECT_EQ(px.at(x + 2 + 298, y + 2), background);
}

TEST_F(ToolboxDisplay, ImagesOfAnUnknownDepthAreNotShown) {
    BdfBitmap odd = makeImage(1, 9, 12, letterA);
    // Only the depth is wrong here; the data is still a good 1-bit image. The toolbox is expected
    // to hold no image and to lay itself out as if none had been given.
    odd.bpp = 3;
    BdfBitmap short_data = makeImage(4, 9, 12, gradient);
    // Nine 4-bit pixels take 36 bits, or 5 bytes, so only the first row is left.
    short_data.bitmap.resize(5);  // rows missing: they show as 0
    Widget w = toolbox(&odd);
    EXPECT_EQ(TB(w)->toolbox.image, nullptr);
    EXPECT_EQ(TB(w)->core.height, 12 + 219);
    setImage(w, &short_data);
    ASSERT_NE(TB(w)->toolbox.image, nullptr);
    auto tw = TB(w);
    int x = tw->toolbox.image_position.x, y = tw->toolbox.image_position.y;
    // The last pixel, (8, 11), would have been 30 % 16 = 14 with full data. With its row missing
    // it must show value 0, which is entry 4 of the list.
    EXPECT_EQ(at(w, x + 2 + 8, y + 2 + 11), grayColorList()[4]);
}

TEST_F(ToolboxDisplay, ResizingCentresTheButtonsAgain) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    // Resizes the shell, and the toolbox has to follow as its child.
    XtResizeWidget(XtParent(w), 300, 300, 0);
    s->pump();
    EXPECT_EQ(tw->core.width, 300);
    EXPECT_EQ(tw->toolbox.buttons[1].position.x, 150);
    // Rotate +90 sits in the middle column: its bevel is drawn there.
    const XPoint& p = tw->toolbox.buttons[XVORL_TOOLBOX_ROTATE_RIGHT - 1].position;
    EXPECT_EQ(p.x, 150 - 16);
    EXPECT_EQ(at(w, p.x + 1, p.y + 16), tw->primitive.top_shadow_color);
    EXPECT_EQ(at(w, p.x + 31, p.y + 16), tw->primitive.bottom_shadow_color);
}

TEST_F(ToolboxDisplay, SetOperationRedrawsTheDiamonds) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    // The diamonds act as a radio group, so setting one operation must also clear the diamond that
    // was filled before; the loop checks all three.
    XvorlGlyphEditToolboxSetOperation(w, XVORL_TOOLBOX_MOVE, False);
    s->pump();
    for (int i = 0; i < 3; ++i) {
        const XPoint& p = tw->toolbox.buttons[i].position;
        EXPECT_EQ(at(w, p.x, p.y + 8), i == 1 ? tw->toolbox.select_color : background) << i;
    }
}

// The select colour depends on the background, so it must be worked out again when the background
// changes. Draw is the operation selected at the start, which is why its diamond shows the new
// fill while move shows the new background.
TEST_F(ToolboxDisplay, NewColoursRecomputeTheSelectColour) {
    Widget w = toolbox(nullptr);
    auto tw = TB(w);
    Pixel old_select = tw->toolbox.select_color;
    Pixel blue = 0x4060a0;
    XtVaSetValues(w, XmNbackground, blue, nullptr);
    s->pump();
    EXPECT_NE(tw->toolbox.select_color, old_select);
    const XPoint& draw = tw->toolbox.buttons[0].position;
    const XPoint& move = tw->toolbox.buttons[1].position;
    EXPECT_EQ(at(w, draw.x, draw.y + 8), tw->toolbox.select_color);
    EXPECT_EQ(at(w, move.x, move.y + 8), blue);
    // A new foreground paints the pictures.
    Pixel red = 0xff0000;
    XtVaSetValues(w, XmNforeground, red, nullptr);
    s->pump();
    const XPoint& up = tw->toolbox.buttons[XVORL_TOOLBOX_SHIFT_UP - 1].position;
    // The picture starts 8 in from the square's corner, so this is picture pixel (7, 10).
    EXPECT_EQ(at(w, up.x + 8 + 7, up.y + 8 + 10), red);  // the arrow's shaft
}

namespace {
int x_errors = 0;
// Stands in for Xlib's default handler, which would end the process on the expected error. Xlib
// ignores the returned value.
int countError(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}
}  // namespace

TEST_F(ToolboxDisplay, PicturesAreSharedAndFreedWithTheLastToolbox) {
    Widget a = toolbox(nullptr, {}, "a");
    Widget b = toolbox(nullptr, {}, "b");
    // The id is saved because the widget record of `a` cannot be read once that toolbox is
    // destroyed.
    Pixmap picture = TB(a)->toolbox.buttons[4].picture;
    EXPECT_EQ(TB(b)->toolbox.buttons[4].picture, picture);
    Display* dpy = s->display();
    // Asks the server whether the pixmap still exists. The first XSync lets errors from earlier
    // requests arrive before counting starts, and the second collects this request's own error
    // before the old handler returns. width starts at 0 because a failed call leaves it unset.
    auto geometryWorks = [&] {
        XSync(dpy, False);
        x_errors = 0;
        auto previous = XSetErrorHandler(countError);
        Window root;
        int x, y;
        unsigned width = 0, height, border, depth;
        XGetGeometry(dpy, picture, &root, &x, &y, &width, &height, &border, &depth);
        XSync(dpy, False);
        XSetErrorHandler(previous);
        return x_errors == 0 && width == 16;
    };
    // Taken off the fixture's list before it is destroyed, so that the list holds no dead widget.
    // `a` was created first and is therefore at the front.
    toolboxes.erase(toolboxes.begin());
    s->destroyGrid(a);
    EXPECT_TRUE(geometryWorks());  // b still uses it
    toolboxes.clear();
    s->destroyGrid(b);
    EXPECT_FALSE(geometryWorks());
}

TEST_F(ToolboxDisplay, ARefusedSizeRequestKeepsTheLayoutInStep) {
    // A shell that does not follow its child's requests.
    Arg a[2];
    XtSetArg(a[0], XtNwaitForWm, False);
    // With this False the shell turns down its child's size requests, so the toolbox must cope
    // with the width it already has.
    XtSetArg(a[1], XtNallowShellResize, False);
    Widget shell = XtAppCreateShell("quorvin", "Quorvin", applicationShellWidgetClass, s->display(),
                                    a, 2);
    BdfBitmap small = makeImage(1, 9, 12, letterA);
    BdfBitmap wide = makeImage(1, 250, 30, oddColumns);
    // The argument array can be used again, since the shell has already been created from it.
    XtSetArg(a[0], XvorlNglyphImage, &small);
    Widget w = XtCreateManagedWidget("fixed", xvorlGlyphEditToolboxWidgetClass, shell, a, 1);
    XtRealizeWidget(shell);
    s->pump();
    auto tw = TB(w);
    Dimension width = tw->core.width;
    setImage(w, &wide);
    EXPECT_EQ(tw->core.width, width);  // refused
    // The buttons are placed for the width the widget has.
    int x, y;
    buttonCentre(w, 1, &x, &y);
    // Hit testing and drawing must agree on where the button is, even though the wider size was
    // refused.
    EXPECT_EQ(toolboxHitTest(tw, x, y), 1);
    EXPECT_EQ(tw->toolbox.buttons[1].position.x, width / 2);
    // This shell was made without the fixture's helper, so the test destroys it itself, and the
    // toolbox goes with it.
    XtDestroyWidget(shell);
    s->pump();
}

// Paints a foreign mark on the preview and then sets an image that differs in three pixels. A full
// redraw would wipe out the mark; an update limited to the changes leaves it alone.
TEST_F(ToolboxDisplay, ANewImageSendsThePixelsThatChanged) {
    const Pixel* colors = grayColorList();
    for (auto [bpp, fill] : {std::tuple{1, Fill(oddColumns)}, std::tuple{2, Fill(levels2)}}) {
        SCOPED_TRACE(bpp);
        BdfBitmap first = makeImage(uint16_t(bpp), 24, 20, fill);
        Widget w = toolbox(&first, {}, bpp == 1 ? "one" : "two");
        auto tw = TB(w);
        int x = tw->toolbox.image_position.x + 2, y = tw->toolbox.image_position.y + 2;
        // A mark the toolbox did not draw, outside the pixels that change.
        GC gc = XCreateGC(s->display(), XtWindow(w), 0, nullptr);
        XSetForeground(s->display(), gc, 0x123456);
        XFillRectangle(s->display(), XtWindow(w), gc, x + 1, y + 1, 1, 1);
        XFreeGC(s->display(), gc);
        BdfBitmap second = first;
        uint32_t row_bytes = bdfRowBytes(24, uint16_t(bpp));
        // The changed pixels span columns 6 to 20 and rows 4 to 17, so even the rectangle around
        // them misses the mark at (1, 1). Adding 1 modulo the number of levels always gives a
        // different value: 3 becomes 0 at 2 bits, and 1 bit simply flips.
        for (auto [px, py] : {std::pair{20, 9}, std::pair{6, 17}, std::pair{13, 4}})
            bdfSetPixel(second.bitmap.data(), row_bytes, uint16_t(bpp), px, py,
                        (fill(px, py) + 1) % (1 << bpp));
        setImage(w, &second);
        WindowPixels px(s->display(), XtWindow(w), 0, 0, tw->core.width, tw->core.height);
        for (int row = 0; row < 20; ++row)
            for (int column = 0; column < 24; ++column) {
                if (column == 1 && row == 1) continue;
                int v = bdfGetPixel(second.bitmap.data(), row_bytes, uint16_t(bpp), column, row);
                // One-bit previews use the widget's foreground and background, while 2-bit ones
                // take the colour list from entry 0.
                Pixel want = bpp == 1 ? (v ? blackPixel(s->display()) : background) : colors[v];
                ASSERT_EQ(px.at(x + column, y + row), want) << column << "," << row;
            }
        EXPECT_EQ(px.at(x + 1, y + 1), Pixel(0x123456));
    }
}
