// PNG images through libpng: any PNG read as 8-bit RGBA; RGBA written in
// the smallest of a few fixed encodings, and palette images written as
// they are.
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

// An image of palette indices of `bit_depth` bits (1, 2, 4 or 8), for a
// writer that knows its colours: no pass over RGBA pixels to find them.
// Rows from the top, each rowBytes() bytes with the leftmost pixel in the
// most significant bits (the layout of PNG's rows and of BDF's bitmaps);
// the colours RGBA, packed as R << 24 | G << 16 | B << 8 | A.
struct BdfIndexedImage {
    uint32_t width = 0, height = 0;
    uint8_t bit_depth = 8;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;

    size_t rowBytes() const { return (size_t{width} * bit_depth + 7) / 8; }
};

// The RGBA pixels of `image`; an index without a colour is transparent
// black.
BdfImage bdfExpandImage(const BdfIndexedImage& image);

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
// Palettes are stored as bdfEncodePng stores them.  The file is flushed.
// Fails for an empty image, a size PNG cannot hold or a write error (with
// the system's reason).
BdfStatus bdfWritePng(std::FILE* file, const BdfImage& image);

// The PNG file of a palette image, in memory: its palette as given (the
// alpha of its colours in a tRNS chunk up to the last translucent one),
// rows unfiltered (filters gain nothing on indices) and compressed in one
// go by libdeflate.  Fails for an empty image, a bit depth other than 1, 2,
// 4 or 8, more colours than the depth can index (or none), or indices that
// do not match the size.
BdfResult<std::vector<uint8_t>> bdfEncodePng(const BdfIndexedImage& image);

// bdfEncodePng written to `file`, which is flushed; a write error fails
// with the system's reason.
BdfStatus bdfWritePng(std::FILE* file, const BdfIndexedImage& image);
