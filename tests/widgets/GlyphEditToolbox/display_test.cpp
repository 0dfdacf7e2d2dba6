// The toolbox's picture: its preferred size and layout with and without an
// image, the actual-size preview at each depth, the buttons' bevels, fills
// and pictures, and what a new image does to the layout.
#include "toolbox_harness.h"

#include <cstdlib>

namespace {

class ToolboxDisplay : public ToolboxTest {};

int letterA(int x, int y) {
    // A 7 x 9 "A" in a 9 x 12 box.
    static const char* rows[] = {"....#....", "...#.#...", "..#...#..", "..#...#..", ".#.....#.",
                                 ".#######.", ".#.....#.", "#.......#", "#.......#",
                                 ".........", ".........", "........."};
    return rows[y][x] == '#';
}

int gradient(int x, int y) { return (x + y) % 16; }

// Writes a picture of the window when QUORVIN_TOOLBOX_SHOTS names a
// folder (for looking at the toolbox; no test depends on it).
void maybeShoot(Widget w, const char* name) {
    const char* folder = std::getenv("QUORVIN_TOOLBOX_SHOTS");
    if (!folder || !*folder) return;
    saveWindowPPM(XtDisplay(w), XtWindow(XtParent(w)), std::string(folder) + "/" + name + ".ppm");
}

}  // namespace

TEST_F(ToolboxDisplay, Shots) {
    BdfBitmap one = makeImage(1, 9, 12, letterA);
    Widget a = toolbox(&one, {}, "one");
    maybeShoot(a, "toolbox-1bpp");
    BdfBitmap four = makeImage(4, 24, 20, gradient);
    Widget b = toolbox(&four, {}, "four");
    maybeShoot(b, "toolbox-4bpp");
}
