// XvorlGlyphEditToolbox geometry: the preferred size, the places of the
// preview, the buttons and the colour strip, their hit regions and the hit
// test.  Everything is placed from the widget's middle column, below the
// preview, within the frame's margin.
#include "GlyphEditToolbox/GlyphEditToolboxP.h"

#include <algorithm>

namespace {

// The frame: twice the shadow (room for a sunken and a raised line) and
// the highlight on each side.
int frameSpace(XvorlGlyphEditToolboxWidget tw) {
    return 4 * tw->primitive.shadow_thickness + 2 * tw->primitive.highlight_thickness;
}
int margin(XvorlGlyphEditToolboxWidget tw) { return frameSpace(tw) / 2 + 2; }

constexpr int BUTTONS_WIDTH = 178;
constexpr int BUTTONS_HEIGHT = 219;
// The square buttons start below the diamonds' tops, in rows and columns
// 35 pixels apart.
constexpr int SQUARES_TOP = 43;
constexpr int SQUARE_PITCH = 35;
constexpr int DIAMOND_PITCH = 42;

// Row and column of square button `index` (3..16): three per row, the
// fourth row has no middle button.
void squareCell(int index, int* row, int* column) {
    int k = index - 3;
    if (index <= 12) {
        *row = k / 3;
        *column = k % 3;
    } else if (index == 13) {
        *row = 3;
        *column = 2;
    } else {
        *row = 4;
        *column = index - 14;
    }
}

Region rectangleRegion(int x, int y, int width, int height) {
    Region region = XCreateRegion();
    XRectangle r = {short(x), short(y), (unsigned short)width, (unsigned short)height};
    XUnionRectWithRegion(&r, region, region);
    return region;
}

}  // namespace

void toolboxPreferredSize(XvorlGlyphEditToolboxWidget tw, Dimension* width, Dimension* height) {
    long w = frameSpace(tw) + BUTTONS_WIDTH;
    long h = frameSpace(tw) + BUTTONS_HEIGHT;
    if (const BdfBitmap* image = tw->toolbox.image) {
        h += image->height + 6;
        // A glyph wider than the buttons widens the toolbox, so that the
        // preview's frame (placed a little right of the middle) stays
        // within the margins.
        w = std::max(w, long(image->width) + 8 + 2L * margin(tw));
    }
    *width = Dimension(std::clamp(w, 1L, 32767L));
    *height = Dimension(std::clamp(h, 1L, 32767L));
}

void toolboxFreeRegions(XvorlGlyphEditToolboxWidget tw) {
    for (XvorlToolboxButton& b : tw->toolbox.buttons) {
        if (b.region) XDestroyRegion(b.region);
        b.region = nullptr;
    }
    if (tw->toolbox.image_region) XDestroyRegion(tw->toolbox.image_region);
    tw->toolbox.image_region = nullptr;
}

void toolboxLayout(XvorlGlyphEditToolboxWidget tw) {
    toolboxFreeRegions(tw);
    int m = margin(tw);
    int cx = tw->core.width / 2;
    int top = m;
    if (const BdfBitmap* image = tw->toolbox.image) {
        int x = cx - (image->width + 1) / 2;
        tw->toolbox.image_position = {short(x), short(m)};
        tw->toolbox.image_region = rectangleRegion(x, m, image->width + 4, image->height + 4);
        top = m + image->height + 6;
    }
    for (int i = 0; i < TOOLBOX_RADIO_BUTTONS; ++i) {
        XvorlToolboxButton& b = tw->toolbox.buttons[i];
        int px = cx + (i - 1) * DIAMOND_PITCH;
        b.position = {short(px), short(top)};
        XPoint corners[4] = {{short(px), short(top)},
                             {short(px - 20), short(top + 20)},
                             {short(px - 1), short(top + 39)},
                             {short(px + 20), short(top + 20)}};
        b.region = XPolygonRegion(corners, 4, WindingRule);
    }
    for (int i = TOOLBOX_RADIO_BUTTONS; i < TOOLBOX_BUTTONS; ++i) {
        XvorlToolboxButton& b = tw->toolbox.buttons[i];
        int row, column;
        squareCell(i, &row, &column);
        int x = cx - 51 + column * SQUARE_PITCH;
        int y = top + SQUARES_TOP + row * SQUARE_PITCH;
        b.position = {short(x), short(y)};
        b.region = rectangleRegion(x, y, TOOLBOX_SQUARE_SIZE, TOOLBOX_SQUARE_SIZE);
    }
    tw->toolbox.cells_position = {short(m), short(top + 2)};
    const BdfBitmap* image = tw->toolbox.image;
    tw->toolbox.layout_width = tw->core.width;
    tw->toolbox.layout_image_width = image ? image->width : -1;
    tw->toolbox.layout_image_height = image ? image->height : -1;
}

void toolboxEnsureLayout(XvorlGlyphEditToolboxWidget tw) {
    const BdfBitmap* image = tw->toolbox.image;
    if (tw->toolbox.layout_width != tw->core.width ||
        tw->toolbox.layout_image_width != (image ? image->width : -1) ||
        tw->toolbox.layout_image_height != (image ? image->height : -1))
        toolboxLayout(tw);
}

int toolboxHitTest(XvorlGlyphEditToolboxWidget tw, int x, int y) {
    toolboxEnsureLayout(tw);
    if (tw->toolbox.image_region && XPointInRegion(tw->toolbox.image_region, x, y))
        return TOOLBOX_PREVIEW;
    for (int i = 0; i < TOOLBOX_BUTTONS; ++i) {
        Region region = tw->toolbox.buttons[i].region;
        if (region && XPointInRegion(region, x, y)) return i;
    }
    int cells = toolboxColorCount(tw);
    const XPoint& c = tw->toolbox.cells_position;
    // A cell takes its frame too: (x, y) to (x + 21, y + 11).
    if (cells > 0 && x >= c.x && x < c.x + TOOLBOX_CELL_WIDTH + 2 && y >= c.y) {
        int k = (y - c.y) / TOOLBOX_CELL_PITCH;
        if (k < cells && (y - c.y) % TOOLBOX_CELL_PITCH < TOOLBOX_CELL_HEIGHT + 2)
            return TOOLBOX_FIRST_COLOR + k;
    }
    return TOOLBOX_NO_ELEMENT;
}
