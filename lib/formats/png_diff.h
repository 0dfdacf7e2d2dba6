// A font comparison (edit/font_diff.h) as a PNG picture: one row per glyph
// whose pixels differ or that was added or removed, its place in the
// margin ("U+0041"), the old glyph left and the new one right, each in a
// cell over the rows and columns of every glyph drawn, all on one
// baseline (marked by ticks beside the cells).  Pixels alike on both sides
// are drawn in their gray; a pixel that differs is red on the old side and
// green on the new, dark where that side has ink and light where it has
// none; the side a glyph is missing from is tinted.  Each font pixel is
// `scale` image pixels square.
#pragma once

#include <cstdint>

#include "core/png_image.h"
#include "core/result.h"
#include "edit/font_diff.h"

// Colours of the pixels that differ, 0xRRGGBB.
constexpr uint32_t BDF_PNG_DIFF_OLD_INK = 0xC00000;
constexpr uint32_t BDF_PNG_DIFF_OLD_BLANK = 0xF4B4B4;
constexpr uint32_t BDF_PNG_DIFF_NEW_INK = 0x007A00;
constexpr uint32_t BDF_PNG_DIFF_NEW_BLANK = 0xB4E4B4;

// Fails for a scale outside 1..BDF_PNG_MAX_SCALE, a comparison without a
// glyph to draw, or a picture larger than BDF_PNG_MAX_SIDE on a side or
// BDF_PNG_MAX_PIXELS in all (with its size in the reason).
BdfResult<BdfImage> bdfRenderPngDiff(const BdfFontDiff& diff, int32_t scale);
