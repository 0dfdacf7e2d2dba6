// Glyph lists and range editing: copying a run of glyphs out of a font and
// deleting, replacing, inserting or merging one into it.
#pragma once

#include <cstdint>

#include "core/model.h"

void bdfCopyGlyphs(const BdfFont* font, long start, long end, BdfGlyphList* list, bool unencoded);
void bdfDeleteGlyphs(BdfFont* font, long start, long end, bool unencoded);
// Replace, insert and merge paste the list at `start`; each returns whether
// the font box grew.  None fails as a whole: glyphs that cannot be pasted
// (a bitmap past BDF_MAX_BITMAP_SIZE at the font's depth) are left out and
// counted in the font's messages.
bool bdfReplaceGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
bool bdfInsertGlyphs(BdfFont* font, long start, BdfGlyphList* list);
bool bdfMergeGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
// Converts the list's bitmaps to `bpp` bits per pixel in place.
void bdfConvertGlyphListDepth(BdfGlyphList* list, uint16_t bpp);
