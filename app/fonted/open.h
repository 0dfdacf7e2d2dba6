// File → Open: the shared open dialog, the installation of a new font into
// an editor, and the conventions that all file dialogs share.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <string>

#include "bdf.h"
#include "fonted/editor.h"
#include "formats/font_file.h"
#include "ui/shared_dialog.h"

void ShowOpenDialog(EditorId n);
// Before editor n's font is replaced: closes its glyph editors as Close
// does (each asking about its unsaved changes), then offers a modified font
// for saving, unless `earlier_answer_counts` and the user already answered
// that question for the font as it is now.  False when a question was
// cancelled or a wanted update or save did not happen: the font must stay.
bool AgreeToReplaceFont(EditorId n, bool earlier_answer_counts);
// Puts a newly read font into editor n, after AgreeToReplaceFont; false
// (the font freed, the editor and the open dialog as they were) when the
// user kept the old font.
bool InstallFont(EditorId n, const std::string& path, BdfFont* font);
// The file an editor saves to after reading its font from `path`: that
// file, or for a PCF font the name ending in ".bdf" beside it, as for an
// imported font.  Save writes BDF, which must not take the place of a PCF
// file under its name.
std::string EditorFileFor(const std::string& path, BdfFontFileFormat format);
// Notes whether `font`, just read from `path` for the editor, was read only
// in part.  Such a font is reported (error dialog and messages) by
// InstallFont, or at start-up by ReportPartialReads once the windows are up.
void NotePartialRead(FontEditor* ed, const std::string& path, const BdfFont* font);
void ReportPartialReads();
// Before a save to `path`: when that is the file the font was read from in
// part, asks whether to replace it with the part that was read.  True when
// the save may go on.
bool ConfirmSaveOverPartialRead(FontEditor* ed, const std::string& path);
// Writes "%s/%s" into a file dialog's selection field and selects the
// stem: up to the first dot of the name (not a leading one) when
// `first_dot`, else up to the last dot.
void ProposeFileName(Widget dialog, const char* directory, const std::string& file_name,
                     bool first_dot);
// The Filter button of a save dialog (client data: its SharedDialog): the
// name of the editor's file proposed in the directory filtered.
void SaveDialogFilterCallback(Widget, XtPointer client_data, XtPointer);
// Makes a file dialog shared by the editors as they all are: not unmanaged
// by its buttons, OK run through the out-of-memory guard with `shared` as
// client data, `cancel` on Cancel, no Help button; `shared` notes its
// shell and box.
Widget CreateSharedFileDialog(const char* name, ArgList args, Cardinal count, SharedDialog* shared,
                              XtCallbackProc ok, XtCallbackProc cancel);
// Gives a file dialog about to be shown a width where its fields and the
// names in its lists read fully.
void SizeFileDialog(Widget dialog);
// The text of a file dialog's value (empty for none).
std::string DialogValueText(XmString value);
