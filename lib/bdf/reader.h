// Reading a BDF file into a BdfFont, repairing what can be repaired and
// noting every repair as a message line of the font.
#pragma once

#include <cstdio>
#include <string_view>

#include "core/model.h"
#include "core/result.h"

class BdfSource;  // byte source, core/io.h

// Reads a BDF font (`options` null: the defaults).  The font is returned
// also when reading stopped on an error; it then holds what was read, is
// marked partial, and its messages explain the error.  Fails, with the
// reason, only when no STARTFONT line was found (or the input could not be
// read up to one).  The file form inflates gzip content.
BdfResult<BdfFontPtr> bdfLoadFont(BdfSource& source, const BdfOptions* options,
                                  BdfCallback callback, void* client_data);
BdfResult<BdfFontPtr> bdfLoadFont(std::FILE* file, const BdfOptions* options, BdfCallback callback,
                                  void* client_data);

// What the readers of every format share once the glyphs are in: the
// spacing an XLFD name gives (its 11th field; `fallback` when the name
// tells none), and, for a monowidth or character-cell font, the advance
// most glyphs have as `monowidth` (noting when the glyphs have several).
int32_t bdfSpacingFromName(std::string_view name, int32_t fallback);
void bdfSettleMonowidth(BdfFont* font);
