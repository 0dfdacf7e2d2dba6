// The font selection dialog: the import of a file that holds several fonts
// to choose among (Windows .FNT, .FON, .EXE and .DLL files, DOS CPI files).
// A file with one font is converted at once; for several the dialog lists
// them and imports the selected ones (or all), each into its own font
// editor.
#pragma once

#include <string>

#include "bdf.h"
#include "formats/format_table.h"

// Imports the file `path` of `format`, which offers a choice of fonts
// (BdfFormat::choices), for editor n: a file of one font is read at once;
// for several the dialog lists them ("CP 850 8x16") and the chosen ones
// (or all) are read.  The first goes into editor n, the others into new
// editors, each under the file's name with the font's suffix
// ("helv10.bdf", "ega-850-16.bdf").  False after a failure (reported), a
// Cancel, or when editor n kept its font for the only one read.
bool ImportChosenFonts(const std::string& path, long n, const BdfFormat& format);
