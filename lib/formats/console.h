// Console font files: one entry point that recognises PSF1, PSF2, Sun
// vfont, Linux codepage (CP) files and raw VGA/EGA character generator
// dumps, reads them, and gives every font the same size properties.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"

// What the recognition found, in the order it tests.
enum BdfConsoleKind : int {
    BDF_CONSOLE_KIND_NONE = 0,
    BDF_CONSOLE_KIND_COMBINED = 1,
    BDF_CONSOLE_KIND_PSF1 = 2,
    BDF_CONSOLE_KIND_PSF2 = 3,
    BDF_CONSOLE_KIND_VFONT = 4,
    BDF_CONSOLE_KIND_CP = 5,
    BDF_CONSOLE_KIND_RAW = 6,
};

// A CP file is exactly this long and holds fonts of heights 16, 14 and 8
// at fixed offsets.
constexpr size_t BDF_CP_FILE_SIZE = 9780;
constexpr size_t BDF_CP_FONT_OFFSETS[3] = {40, 4142, 7732};
constexpr uint32_t BDF_CP_FONT_HEIGHTS[3] = {16, 14, 8};

// Raw dumps are 256 glyphs of 8 x height pixels.  Heights below 4 leave no
// room for the moved baseline; the VGA character generator holds at most
// 32 rows per glyph, so taller "dumps" are not raw fonts.
constexpr uint32_t BDF_RAW_MIN_HEIGHT = 4;
constexpr uint32_t BDF_RAW_MAX_HEIGHT = 32;

// Sun vfont: header of 10 bytes, 256 dispatch entries of 10 bytes, then
// the bitmap area.
constexpr size_t BDF_VFONT_BITMAP_OFFSET = 2570;

// The kind of console file the bytes hold (magic numbers, then the size).
BdfConsoleKind bdfConsoleFontKind(std::span<const uint8_t> bytes);

// Reads the console font held by `bytes` (the whole, already inflated file):
// three fonts for a CP file (heights 16, 14, 8), one otherwise.  Progress
// is reported through `callback` (one bar over 768 glyphs for a CP file).
// Missing bytes of a truncated vfont read as 0.  Fails with the reason for
// bytes that hold no console font (bdfConsoleFontKind tells which kind of
// file they are: a combined-font description is recognised, not read) and
// for a PSF header that cannot be used.
BdfResult<std::vector<BdfFontPtr>> bdfLoadConsoleFont(std::span<const uint8_t> bytes,
                                                      const BdfOptions* options,
                                                      BdfCallback callback, void* client_data);
