// File → Export: the editor's font written in a format of the table (a
// PSF2 console font or its Unicode map as plain text, a HEX font, an
// OpenType bitmap font, a PCF font), through one shared export dialog.  An export changes nothing
// the editor saves.
#pragma once

#include <string>

#include "formats/format_table.h"

// Shows the export dialog for editor n's font in `format` (one with an
// export entry), with the proposed file name.
void ShowExportDialog(long n, const BdfFormat* format);

// Writes editor n's font to `path` in `format` (PSF in the mode of the
// font_options' psf_flags, of the codes selected in the encoded view when
// a range is), replacing an existing file only after a complete write;
// reports a failure, and what the file could not keep, in the error
// dialog.  True when the file was written.  Asks nothing.
bool ExportEditorFont(long n, const BdfFormat* format, const std::string& path);
