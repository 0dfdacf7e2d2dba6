// File → Export: the editor's font written as a PSF2 console font, its
// Unicode map as plain text, a HEX font, an OpenType bitmap font or a PCF
// font, through one shared export dialog.  An export changes nothing the
// editor saves.
#pragma once

#include <string>

// FontEditor::export_kind.
enum : int {
    QUORVIN_EXPORT_PSF = 1,
    QUORVIN_EXPORT_HEX = 2,
    QUORVIN_EXPORT_OTB = 3,
    QUORVIN_EXPORT_PCF = 4,
};

// Shows the export dialog for editor n's font in `kind`, with the proposed
// file name.
void ShowExportDialog(long n, int kind);

// Writes editor n's font to `path` as `kind` (PSF in the mode of the
// font_options' psf_flags), replacing an existing file only after a
// complete write; reports a failure in the error dialog.  True when the
// file was written.  Asks nothing.
bool ExportEditorFont(long n, int kind, const std::string& path);
