// The outline of a glyph's pixels: the boundary between ink and blank,
// traced into closed contours of horizontal and vertical lines.
//
// Pixels that touch, also at a corner, are one shape: their squares merge
// into one contour around it, never one square each, and every blank
// region it encloses is a contour of its own inside it.  Contours run with
// the ink on their right (outer ones clockwise, as TrueType wants) and
// hold only their corners: no point repeats the one before it, and none
// lies on the line between its neighbours.  Two parts that meet at a
// corner only share that point.  The work is linear in the corners of the
// contours and the rows of the box, lines being followed a word of pixels
// at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model.h"
#include "formats/sfnt_glyphs.h"

struct BdfOutlinePoint {
    int x = 0;  // pixels from the glyph origin, right
    int y = 0;  // and up
    bool operator==(const BdfOutlinePoint&) const = default;
};

struct BdfPixelOutline {
    std::vector<BdfOutlinePoint> points;  // the contours one after another
    std::vector<uint32_t> contour_ends;   // each contour's last point
    BdfSfntBox box;                       // of the points; empty without ink
};

// Work space kept between glyphs, so that a font's glyphs reuse it.
struct BdfOutlineScratch {
    std::vector<uint64_t> ink;     // the box's pixels as bits, a blank border round them
    std::vector<uint64_t> tops;    // the top sides of ink pixels not yet traced
    std::vector<uint64_t> rights;  // ink pixels with blank to their right
    std::vector<uint64_t> lefts;   // and to their left
};

// The outline of the pixels of `glyph` (of `bpp` bits) whose value is at
// least `threshold`, within `box` (origin-relative, as bdfSfntInkOf
// gives); pixels outside it are blank.
void bdfTracePixelOutline(const BdfGlyph& glyph, uint32_t bpp, uint32_t threshold,
                          const BdfSfntBox& box, BdfOutlineScratch* scratch,
                          BdfPixelOutline* outline);
