// Font-wide glyph transforms over a range of codes: translation, rotation,
// shear and emboldening, with progress reports.
#pragma once

#include <cstdint>

#include "core/model.h"

int bdfTranslateGlyphs(BdfFont* font, int16_t dx, int16_t dy, long start, long end,
                       BdfCallback callback, void* client_data, bool unencoded);
int bdfRotateGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                    void* client_data, bool unencoded);
int bdfShearGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                   void* client_data, bool unencoded);
int bdfEmboldenGlyphs(BdfFont* font, long start, long end, BdfCallback callback, void* client_data,
                      bool unencoded, int* resized);
