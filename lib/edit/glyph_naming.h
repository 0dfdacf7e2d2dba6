// Naming glyphs from a Unicode data file, an Adobe glyph list or their codes.
#pragma once

#include <cstdio>

#include "core/model.h"
#include "core/result.h"

// Each renames the encoded glyphs of `font` and reports its progress to
// `callback` (with `client_data`).  The value says whether a name changed;
// a failure (a name file that cannot be read, an unknown form) changes no
// name and sends no final report.
//
// Names from a Unicode Character Database file ("code;name;..." lines in
// ascending order), read from where the file stands.
BdfResult<bool> bdfNameGlyphsFromUnicodeFile(std::FILE* file, BdfFont* font, BdfCallback callback,
                                             void* client_data);
// Names from an Adobe glyph list ("code;name" lines in any order), read
// whole from its start; control codes get "charN", codes it lacks "uniXXXX".
BdfResult<bool> bdfNameGlyphsFromAdobeFile(std::FILE* file, BdfFont* font, BdfCallback callback,
                                           void* client_data);
// Names formed from the codes: `form` 'u' (uni0041), 'x' (0x0041), '+'
// (U+0041) or '\\' (\u0041).
BdfResult<bool> bdfNameGlyphsByCode(int form, BdfFont* font, BdfCallback callback,
                                    void* client_data);
// Releases the Adobe name index (registered with bdfCleanupLibrary when
// the index is first used).
void bdfCleanupGlyphNameTables();
