// Font-wide glyph transforms over a range of codes: translation, rotation,
// shear and emboldening, with progress reports.
//
// Each returns whether a glyph changed (false for a move by nothing, an
// angle of 0, a shear outside -45..45 degrees, a range without glyphs).
// None fails as a whole: a glyph whose result would pass
// BDF_MAX_BITMAP_SIZE keeps its bitmap, and the font's messages say so.
#pragma once

#include <cstdint>

#include "core/model.h"

bool bdfTranslateGlyphs(BdfFont* font, int16_t dx, int16_t dy, long start, long end,
                        BdfCallback callback, void* client_data, bool unencoded);
bool bdfRotateGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                     void* client_data, bool unencoded);
bool bdfShearGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                    void* client_data, bool unencoded);
// `resized` (when given) tells whether a glyph box or the font box grew.
bool bdfEmboldenGlyphs(BdfFont* font, long start, long end, BdfCallback callback, void* client_data,
                       bool unencoded, bool* resized);
