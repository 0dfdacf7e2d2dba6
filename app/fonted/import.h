// File → Import: bringing fonts of other formats into a font editor.
//
// Every import follows the same rules: a modified font is offered for
// saving before the open dialog (or an import dialog) is shown; the
// imported font replaces the editor's font only once it has been read
// successfully; the editor then carries a ".bdf" name derived from the
// imported file, which a later Save writes to (asking first when a file of
// that name exists that this editor did not open or write); further fonts
// of the same file go into new editors, created hidden (the Editors menu
// reaches them).  Long reads go through RunFontOperation (progress dialog
// or watch cursor).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bdf.h"
#include "formats/format_table.h"

struct FontEditor;

// Sets the editor's import_format and shows the open dialog with that
// format's import title and pattern (the save offer comes first).
void ShowImportDialog(long n, const BdfFormat* format);

// Before the open dialog of an import, and for imports that do not go
// through it (the server font dialog): closes the glyph editors and offers
// a modified font for saving (AgreeToReplaceFont).  False when the user
// cancelled or a wanted update or save did not happen; the import must not
// go on.
bool OfferSaveBeforeImport(long n);

// The open dialog's OK for an import: reads `path` in the editor's
// import_format and puts its fonts into editor n (and new editors), each
// under the file's name with the font's suffix.  Formats with a choice
// inside the file (Windows fonts, OpenType faces and sizes) ask it first in
// their selection dialog.  True when the dialog can go down; false after a
// failure (already reported), so that another file can be chosen, and while
// a selection dialog asks.
bool ImportChosenFile(long n, const std::string& path);

// Reads a whole file chosen for an import (inflated when it is
// gzip-compressed, within the library's input limit).  Only regular files
// are read, so that a FIFO or a device cannot hang the editor.  `opened`
// tells an open failure from a read failure; `error` says why.
bool ReadImportFile(const std::string& path, std::vector<uint8_t>* bytes, bool* opened,
                    std::string* error);

// The path an imported file gives its editor: the file name's extension
// (from its last dot, together with a ".gz" after it; appended at the end
// when there is none) replaced by `suffix`.  lat1.cp with "-16.bdf" gives
// lat1-16.bdf, cmr10.600pk with "-600.bdf" cmr10-600.bdf, helv.fon with
// "10.bdf" helv10.bdf, x.psfu.gz with ".bdf" x.bdf.
std::string ImportedFontPath(const std::string& path, const std::string& suffix);

// Replaces editor n's font by an imported one (call only on success): the
// editor takes `bdf_path` as its name, brought up to date as by
// InstallFont, and that name counts as not confirmed: the first Save over
// an existing file of that name asks.  The font is modified (Save writes
// it).  False when the user kept the old font (InstallFont).
bool InstallImportedFont(long n, const std::string& bdf_path, BdfFontPtr font);

// A new editor, created hidden, holding an imported font under
// `bdf_path`.  Its number, or -1 when none could be made (the font is
// then dropped).
long OpenImportedFontEditor(const std::string& bdf_path, BdfFontPtr font);

// The save check of such a name: when `path` exists and the editor's name
// came from an import (not opened or written by this editor), asks
// "\"%s\" already exists.\nDo you want to overwrite?".  True when the
// save may go on.
bool ConfirmSaveOverImportedName(FontEditor* ed, const std::string& path);
