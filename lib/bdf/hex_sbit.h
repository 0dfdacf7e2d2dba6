// HEX font output and the SBIT metrics file written beside a saved font.
#pragma once

#include <cstdio>

#include "core/model.h"
#include "core/result.h"

// HEX cells are 16 rows, the baseline 2 rows above the bottom (GNU
// Unifont's FONT_ASCENT 14 and FONT_DESCENT 2).
constexpr int BDF_HEX_ROWS = 16;
constexpr int BDF_HEX_ASCENT = 14;
constexpr int BDF_HEX_DESCENT = 2;

// Writes the encoded glyphs, then the unencoded ones that keep a code past
// 65535, as HEX lines: each glyph in a cell of the font
// box's width and 16 rows (the font box itself when it is 16 rows high,
// else the font's glyphs placed on Unifont's baseline), the left half of
// each row only for a glyph whose advance and ink stay in that half (in a
// 1-bit cell 24 or 32 wide: the 8, 16, 24 or 32 pixels its advance and ink
// take).  A
// font whose glyphs do not fit the 16 rows, or whose cell is too large for
// a glyph bitmap, is refused before anything is written; the reason says
// why, as it does for a write error.
BdfStatus bdfExportHex(std::FILE* file, BdfFont* font, const BdfOptions* options,
                       BdfCallback callback, void* client_data);
// The same cells drawn as Unifont's hexdraw does: "CODE:", a tab and the
// first row in '-' and '#', the other rows after a tab, an empty line.
BdfStatus bdfExportHexdraw(std::FILE* file, BdfFont* font, const BdfOptions* options,
                           BdfCallback callback, void* client_data);
BdfStatus bdfSaveSbitMetrics(std::FILE* file, const BdfFont* font, const BdfOptions* options,
                             const char* generator);
