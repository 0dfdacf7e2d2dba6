// The Windows font selection dialog: the import of a .FNT, .FON, .EXE or
// .DLL file.  A file with one font is converted at once; for several the
// dialog lists them and imports the selected ones (or all), each into its
// own font editor.
#pragma once

#include <string>

#include "bdf.h"

// What an import of a file of several fonts did.
enum class FontFileImport {
    Nothing,    // failures have been reported, or the user cancelled
    OneFont,    // the file held one font, handed back to be installed
    InEditors,  // the chosen fonts are in editors already
};

// Imports the Windows font file `path` for editor n.  A file of one font
// gives it back in `font` with the ".bdf" path it should carry in
// `bdf_path` (the caller installs it).
FontFileImport ImportWindowsFont(const std::string& path, long n, BdfFontPtr* font,
                                 std::string* bdf_path);

// Imports the DOS CPI file `path` for editor n: one font at once, else the
// same dialog lists every code page and cell size ("CP 850 8x16") and the
// chosen fonts go into editors, named with their code page and height
// ("ega-850-16.bdf").  Whether fonts were imported (failures have been
// reported).
bool ImportCpiFont(const std::string& path, long n);
