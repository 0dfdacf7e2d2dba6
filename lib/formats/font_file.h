// Opening a font file whose content tells its format: a PCF font (plain or
// gzip-compressed) or else a BDF font, for the editor's Open and its
// command line.
#pragma once

#include <cstdio>

#include "core/model.h"
#include "core/result.h"

// The reader that a font file's content chose.
enum BdfFontFileFormat : int32_t { BDF_FONT_FILE_BDF, BDF_FONT_FILE_PCF };

// Reads the font of `file` (positioned at its start; it must be seekable,
// as a regular file is) with the PCF reader when it holds a PCF font and
// with the BDF reader otherwise.  Fails as those readers fail.  `format`,
// when given, tells which reader was used.
BdfResult<BdfFontPtr> bdfLoadFontFile(std::FILE* file, const BdfOptions* options,
                                      BdfCallback callback, void* client_data,
                                      BdfFontFileFormat* format = nullptr);
