// The embedded bitmaps of an sfnt: one strike (EBLC and EBDT) of the
// layout's glyphs at its pixel size.
//
// Glyph images are cut to their ink and stored with small metrics (the
// strike is horizontal only, and big metrics add nothing but vertical
// ones), bit-aligned in 1-bit strikes and byte-aligned in gray ones; runs
// of glyphs that share one advance are stored with the metrics held once
// in the index (constant-metrics images) where that is smaller.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/sfnt_glyphs.h"

void bdfSfntBuildStrike(const BdfSfntLayout& layout, std::vector<uint8_t>* eblc,
                        std::vector<uint8_t>* ebdt);
