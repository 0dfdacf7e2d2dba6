// Glyph naming: names from a Unicode data file, an Adobe glyph list, or the
// glyph codes.
#include "bdf.h"

void bdfCleanupGlyphNameTables() {}
