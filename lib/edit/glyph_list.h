// Glyph lists and range editing: copying a run of glyphs out of a font and
// deleting, replacing, inserting or merging one into it.
#pragma once

#include <cstdint>

#include "core/model.h"

void bdfCopyGlyphs(const BdfFont* font, long start, long end, BdfGlyphList* list, bool unencoded);
void bdfDeleteGlyphs(BdfFont* font, long start, long end, bool unencoded);
int bdfReplaceGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
int bdfInsertGlyphs(BdfFont* font, long start, BdfGlyphList* list);
int bdfMergeGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
// Converts the list's bitmaps to `bpp` bits per pixel in place.
void bdfConvertGlyphListDepth(BdfGlyphList* list, uint16_t bpp);
