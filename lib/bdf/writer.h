// Writing a BdfFont as BDF, and the glyph cropping and padding the writer
// (and the PSF and HEX writers) apply.
#pragma once

#include <cstdio>

#include "core/model.h"

// Writes the font; returns 1 when every write succeeded, 0 on a write error.
int bdfSaveFont(std::FILE* file, BdfFont* font, const BdfOptions* options, BdfCallback callback,
                void* client_data);
void bdfCropGlyph(const BdfFont* font, BdfGlyph* glyph);
// `cell` has a cleared bitmap of the font box's size.
void bdfPadGlyph(const BdfFont* font, const BdfGlyph* glyph, BdfGlyph* cell);
