// Writing a BdfFont as BDF, and the glyph cropping and padding the writer
// (and the PSF and HEX writers) apply.
#pragma once

#include <cstdio>

#include "core/model.h"
#include "core/result.h"

// Writes the font; fails with the system's reason on a write error.
BdfStatus bdfSaveFont(std::FILE* file, BdfFont* font, const BdfOptions* options,
                      BdfCallback callback, void* client_data);
void bdfCropGlyph(const BdfFont* font, BdfGlyph* glyph);
// `cell` has a cleared bitmap of the font box's size.
void bdfPadGlyph(const BdfFont* font, const BdfGlyph* glyph, BdfGlyph* cell);
// The same into a cell of box `box` at `bpp` bits per pixel (the HEX cell).
void bdfPadGlyphToBox(uint32_t bpp, const BdfBBX& box, const BdfGlyph* glyph, BdfGlyph* cell);
// The widths a glyph is written with, by the BDF and the PCF writer: in a
// font whose glyphs share one advance every glyph gets it, and only a glyph
// whose DWIDTH that changes gets its SWIDTH computed anew; all others keep
// both as they are.
void bdfWrittenWidths(const BdfFont* font, const BdfGlyph& glyph, uint16_t* dwidth,
                      uint16_t* swidth);
