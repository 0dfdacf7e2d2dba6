// Pixel outlines checked by what they draw and how they are made: at every
// pixel the contours wind once (clockwise) over ink and not at all over
// blank, so nothing overlaps and holes are cut out; each contour holds only
// its corners, alternating horizontal and vertical lines; and there is one
// contour per shape (pixels touching, also at a corner) and per hole in it,
// counted here by flood fill.
#include "formats/pixel_outline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "glyph_art.h"

namespace {

struct Grid {
    int width = 0, height = 0;
    std::vector<uint8_t> ink;  // rows top first
    bool at(int x, int row) const {
        return x >= 0 && row >= 0 && x < width && row < height && ink[size_t(row) * width + x];
    }
};

// The pixels at or above the threshold, from the art.
Grid gridOf(const std::vector<std::string>& art, int threshold) {
    Grid g;
    g.height = int(art.size());
    g.width = art.empty() ? 0 : int(art[0].size());
    for (const std::string& row : art)
        for (char c : row) {
            const int value = c == '#'   ? 15
                              : c == '.' ? 0
                                         : std::stoi(std::string(1, c), nullptr, 16);
            g.ink.push_back(value >= threshold ? 1 : 0);
        }
    return g;
}

// Components of the cells that `member` accepts, over a grid padded by one
// blank cell all round; `diagonal` joins cells that touch at a corner.
// Returns how many there are, and (in `outside`) whether one touched the
// padding.
int components(const Grid& g, bool want_ink, bool diagonal, int* touching_padding) {
    const int w = g.width + 2, h = g.height + 2;
    std::vector<int> label(size_t(w) * h, -1);
    auto member = [&](int x, int y) { return g.at(x - 1, y - 1) == want_ink; };
    int count = 0;
    *touching_padding = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (!member(x0, y0) || label[size_t(y0) * w + x0] >= 0) continue;
            bool padding = false;
            std::vector<std::pair<int, int>> stack{{x0, y0}};
            label[size_t(y0) * w + x0] = count;
            while (!stack.empty()) {
                auto [x, y] = stack.back();
                stack.pop_back();
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) padding = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if ((dx == 0 && dy == 0) || (!diagonal && dx != 0 && dy != 0)) continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !member(nx, ny) ||
                            label[size_t(ny) * w + nx] >= 0)
                            continue;
                        label[size_t(ny) * w + nx] = count;
                        stack.push_back({nx, ny});
                    }
            }
            if (padding) ++*touching_padding;
            ++count;
        }
    return count;
}

// How often the contours wind round the point (x + 1/2, y + 1/2):
// counter-clockwise +1, clockwise -1.
int windingAt(const BdfPixelOutline& o, int x, int y) {
    int winding = 0;
    uint32_t begin = 0;
    for (uint32_t end : o.contour_ends) {
        for (uint32_t i = begin; i <= end; ++i) {
            const BdfOutlinePoint a = o.points[i];
            const BdfOutlinePoint b = o.points[i == end ? begin : i + 1];
            if (a.x != b.x || a.x <= x) continue;  // vertical edges right of the point
            if (a.y <= y && b.y > y) ++winding;
            if (b.y <= y && a.y > y) --winding;
        }
        begin = end + 1;
    }
    return winding;
}

// Everything the outline of `art` (placed with its bottom-left pixel at
// (left, bottom)) must be.
void expectOutlineOf(const std::vector<std::string>& art, uint16_t bpp, int left, int bottom) {
    const int threshold = 1 << (bpp - 1);
    const Grid grid = gridOf(art, bpp == 1 ? 1 : threshold);
    BdfGlyph glyph = makeArtGlyph(65, art, int16_t(left), int16_t(bottom), bpp, 8);
    const BdfSfntBox ink = bdfSfntInkOf(glyph, bpp);
    BdfOutlineScratch scratch;
    BdfPixelOutline o;
    bdfTracePixelOutline(glyph, bpp, uint32_t(threshold), ink, &scratch, &o);

    // The pixels: row r of the art lies at y = bottom + height - 1 - r.
    const int top = bottom + grid.height;
    int min_x = 1 << 20, max_x = -(1 << 20), min_y = 1 << 20, max_y = -(1 << 20);
    for (int r = 0; r < grid.height; ++r)
        for (int x = 0; x < grid.width; ++x) {
            const int px = left + x, py = top - 1 - r;
            const int winding = windingAt(o, px, py);
            if (grid.at(x, r)) {
                EXPECT_EQ(winding, -1) << "ink at " << px << "," << py;
                min_x = std::min(min_x, px);
                max_x = std::max(max_x, px + 1);
                min_y = std::min(min_y, py);
                max_y = std::max(max_y, py + 1);
            } else {
                EXPECT_EQ(winding, 0) << "blank at " << px << "," << py;
            }
        }
    for (int x = left - 1; x <= left + grid.width; ++x) {
        EXPECT_EQ(windingAt(o, x, bottom - 1), 0);
        EXPECT_EQ(windingAt(o, x, top), 0);
    }

    // Corners only, lines alternating.
    uint32_t begin = 0;
    for (uint32_t end : o.contour_ends) {
        ASSERT_GE(end, begin + 3) << "a contour of fewer than 4 points";
        const uint32_t n = end - begin + 1;
        EXPECT_EQ(n % 2, 0u);
        for (uint32_t i = 0; i < n; ++i) {
            const BdfOutlinePoint a = o.points[begin + i];
            const BdfOutlinePoint b = o.points[begin + (i + 1) % n];
            const BdfOutlinePoint c = o.points[begin + (i + 2) % n];
            EXPECT_NE(a, b);
            EXPECT_TRUE(a.x == b.x || a.y == b.y) << "a slanted line";
            EXPECT_NE(a.x == b.x, b.x == c.x) << "a point between two in line";
        }
        begin = end + 1;
    }
    EXPECT_EQ(begin, o.points.size());

    // One contour per shape and per hole.
    int shapes_touching = 0, blanks_touching = 0;
    const int shapes = components(grid, true, true, &shapes_touching);
    const int blanks = components(grid, false, false, &blanks_touching);
    const int holes = blanks - blanks_touching;
    EXPECT_EQ(int(o.contour_ends.size()), shapes + holes);

    if (shapes == 0) {
        EXPECT_TRUE(o.box.empty());
    } else {
        EXPECT_EQ(o.box.left, min_x);
        EXPECT_EQ(o.box.right(), max_x);
        EXPECT_EQ(o.box.bottom, min_y);
        EXPECT_EQ(o.box.top(), max_y);
    }
}

struct Case {
    const char* label;
    std::vector<std::string> art;
    size_t contours;
    size_t points;
};

}  // namespace

TEST(PixelOutline, ShapesBecomeTheirContours) {
    const Case cases[] = {
        {"one pixel", {"#"}, 1, 4},
        {"a block merges", {"##", "##"}, 1, 4},
        {"a bar", {"####"}, 1, 4},
        {"an L", {"#.", "#.", "##"}, 1, 6},
        {"a ring has a hole", {"###", "#.#", "###"}, 2, 8},
        {"pixels touching at a corner are one shape", {"#.", ".#"}, 1, 8},
        {"a chequerboard touching the outside is one shape", {"#.#", ".#.", "#.#"}, 1, 20},
        {"a chequerboard inside a frame has holes",
         {"#####", "##.##", "#.#.#", "##.##", "#####"},
         5,
         20},
        {"an island in a hole", {"#####", "#...#", "#.#.#", "#...#", "#####"}, 3, 12},
        {"a hole open at a corner is still a hole", {"##.", "#.#", "###"}, 2, 10},
        {"nothing", {"...", "..."}, 0, 0},
        {"a blank border", {"....", ".##.", "...."}, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expectOutlineOf(c.art, 1, -2, -3);
        BdfGlyph glyph = makeArtGlyph(65, c.art, -2, -3, 1, 8);
        BdfOutlineScratch scratch;
        BdfPixelOutline o;
        bdfTracePixelOutline(glyph, 1, 1, bdfSfntInkOf(glyph, 1), &scratch, &o);
        EXPECT_EQ(o.contour_ends.size(), c.contours);
        EXPECT_EQ(o.points.size(), c.points);
    }
}

TEST(PixelOutline, OnePixelRunsClockwiseFromTheOrigin) {
    BdfGlyph glyph = makeArtGlyph(65, {"#"}, 3, 5, 1, 8);
    BdfOutlineScratch scratch;
    BdfPixelOutline o;
    bdfTracePixelOutline(glyph, 1, 1, bdfSfntInkOf(glyph, 1), &scratch, &o);
    // Up the left side, along the top, down the right, back along the bottom.
    const std::vector<BdfOutlinePoint> clockwise = {{3, 6}, {4, 6}, {4, 5}, {3, 5}};
    ASSERT_EQ(o.points.size(), 4u);
    size_t start = 0;
    while (start < 4 && !(o.points[start] == clockwise[0])) ++start;
    ASSERT_LT(start, 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(o.points[(start + i) % 4], clockwise[i]) << i;
    EXPECT_EQ(o.box.left, 3);
    EXPECT_EQ(o.box.bottom, 5);
    EXPECT_EQ(o.box.width, 1);
    EXPECT_EQ(o.box.height, 1);
}

TEST(PixelOutline, GrayPixelsAtHalfIntensityAndAboveAreInk) {
    // 2 bits: 2 and 3 are ink, 1 is not; 4 bits: 8 and up.
    expectOutlineOf({"123", "321", "010"}, 2, 0, 0);
    expectOutlineOf({"79f", "8.7", "f8."}, 4, 1, -1);
}

TEST(PixelOutline, RandomBitmapsDrawTheirPixels) {
    std::mt19937 random(26);
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + int(random() % 14), height = 1 + int(random() % 11);
        const unsigned density = 2 + random() % 6;  // of 8
        std::vector<std::string> art(size_t(height), std::string(size_t(width), '.'));
        for (std::string& row : art)
            for (char& c : row)
                if (random() % 8 < density) c = '#';
        SCOPED_TRACE(::testing::PrintToString(art));
        expectOutlineOf(art, 1, int(random() % 7) - 3, int(random() % 7) - 4);
        if (HasFailure()) break;
    }
}

TEST(PixelOutline, ShortBitmapsAndPadBitsAreBlank) {
    // A glyph whose bitmap ends after its first row, with pad bits set.
    BdfGlyph glyph = makeArtGlyph(65, {"###", "###"}, 0, 0, 1, 8);
    glyph.bitmap[0] |= 0x1F;  // pad bits after 3 pixels
    glyph.bitmap.resize(1);
    BdfOutlineScratch scratch;
    BdfPixelOutline o;
    const BdfSfntBox box{0, 0, 8, 2};  // wider and taller than the ink
    bdfTracePixelOutline(glyph, 1, 1, box, &scratch, &o);
    ASSERT_EQ(o.contour_ends.size(), 1u);
    EXPECT_EQ(o.points.size(), 4u);
    EXPECT_EQ(o.box.left, 0);
    EXPECT_EQ(o.box.width, 3);
    EXPECT_EQ(o.box.bottom, 1);
    EXPECT_EQ(o.box.height, 1);
}
