#include "freetype_pixels.h"

int freetypePixel(const FT_Bitmap& bitmap, unsigned x, unsigned y) {
    const unsigned char* row = bitmap.buffer + static_cast<long>(y) * bitmap.pitch;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_MONO:
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case FT_PIXEL_MODE_GRAY2:
            return (row[x / 4] >> (6 - 2 * (x % 4))) & 3;
        case FT_PIXEL_MODE_GRAY4:
            return (row[x / 2] >> (4 - 4 * (x % 2))) & 15;
        default:
            return row[x];
    }
}
