// PNG images through libpng: any PNG read as 8-bit RGBA, and RGBA written
// in the smallest of a few fixed encodings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

// An image of 8-bit red, green, blue and alpha samples, row by row from the
// top, each row `width` pixels of 4 bytes.
struct BdfImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Reads a PNG of any colour type and bit depth as 8-bit RGBA: palettes and
// gray are expanded, a transparent colour becomes alpha 0, 16-bit samples
// are scaled to 8 bits, interlaced images are put together; samples are
// taken as stored (no gamma correction).  An image wider or taller than
// `max_side` is refused before its pixels are allocated.  A damaged or
// truncated file fails with a reason that names `name_for_messages`.
BdfResult<BdfImage> bdfReadPng(std::span<const uint8_t> bytes, const std::string& name_for_messages,
                               uint32_t max_side = 16384);

// Writes `image` as a PNG to `file`.  The encoding depends only on the
// pixels: up to 16 distinct colours a palette of 1, 2 or 4 bits (colours
// in the order they first appear, their alpha in a tRNS chunk when any is
// translucent); otherwise opaque gray as 8-bit gray; up to 256 colours an
// 8-bit palette; otherwise RGB, or RGBA when any pixel is translucent.
// The file is flushed.  Fails for an empty image, a size PNG cannot hold
// or a write error (with the system's reason).
BdfStatus bdfWritePng(std::FILE* file, const BdfImage& image);
