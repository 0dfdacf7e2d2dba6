// The OpenType selection dialog: the faces of an OpenType or TrueType file
// or collection, the platforms of the chosen face's character maps and the
// encodings of the chosen platform, and the import of the chosen face.
#pragma once

#include <string>

#include "bdf.h"

// Opens the file, waits in the dialog for Ok or Cancel (a nested event
// loop) and imports the chosen face with the setup's point size,
// resolutions and hinting.  True with the font and `path` rewritten to the
// ".bdf" name it should be saved under; false when the file cannot be
// opened, the dialog was cancelled or the import failed (reported).
bool ImportOpenTypeFont(std::string* path, long n, BdfFontPtr* font);

// The open dialog's OK for an OpenType file: imports it into editor n,
// which takes the derived name; on failure the open dialog stays up.
void ImportOpenTypeFile(long n, const std::string& path);
