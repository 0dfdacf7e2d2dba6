// File → Export: the editor's font written as a PSF2 console font, its
// Unicode map as plain text, or a HEX font, through one shared export
// dialog.  An export changes nothing the editor saves.
#pragma once

// FontEditor::export_kind.
enum : int {
    QUORVIN_EXPORT_PSF = 1,
    QUORVIN_EXPORT_HEX = 2,
};

// Shows the export dialog for editor n's font in `kind`, with the proposed
// file name.
void ShowExportDialog(long n, int kind);
