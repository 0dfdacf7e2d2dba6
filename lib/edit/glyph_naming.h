// Naming glyphs from a Unicode data file, an Adobe glyph list or their codes.
#pragma once

#include <cstdio>

#include "core/model.h"

int bdfNameGlyphsFromUnicodeFile(std::FILE* file, BdfFont* font, BdfCallback callback);
int bdfNameGlyphsFromAdobeFile(std::FILE* file, BdfFont* font, BdfCallback callback);
int bdfNameGlyphsByCode(int form, BdfFont* font, BdfCallback callback);
// Releases the Adobe name index (registered with bdfCleanupLibrary when
// the index is first used).
void bdfCleanupGlyphNameTables();
