// Drawing on an RGBA image for the PNG pictures (charts, specimens, font
// comparisons): rectangles, the labels' own letters of 3 by 5 pixels, and
// the grays of a font's levels.  Positions and sizes are in image pixels;
// whatever falls outside the image is left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/png_image.h"

// Colours, 0xRRGGBB, on white paper.  The tinted ones are never a gray of
// a level.
constexpr uint32_t BDF_PNG_GRID_LINE = 0xA8B4C8;
constexpr uint32_t BDF_PNG_NO_GLYPH = 0xE4E8F0;
constexpr uint32_t BDF_PNG_LABEL = 0x203050;

// Label pixels from one letter to the next, and a letter's height.
constexpr int64_t BDF_PNG_LABEL_ADVANCE = 4;
constexpr int64_t BDF_PNG_LABEL_HEIGHT = 5;

// The width of a label of `letters` letters drawn at `label_scale`.
int64_t bdfPngLabelWidth(size_t letters, int64_t label_scale);

// A white image of that size.
BdfImage bdfPngBlankImage(int64_t width, int64_t height);

void bdfPngFillRect(BdfImage& image, int64_t x, int64_t y, int64_t w, int64_t h, uint32_t colour);

// Draws `text` with its top left at (x, y), each label pixel `scale` image
// pixels; letters past `right` are left out.  Lower-case letters are drawn
// upper-case, but for the x of "0x"; a character the labels lack as a
// question mark.
void bdfPngDrawLabel(BdfImage& image, const std::string& text, int64_t x, int64_t y, int64_t scale,
                     int64_t right, uint32_t colour = BDF_PNG_LABEL);

// The gray of a pixel value of a `bpp`-bit font: 0 white, the highest
// level black.
uint32_t bdfPngLevelColour(int value, int bpp);
