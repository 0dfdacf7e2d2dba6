// The setup dialog: the application's settings edited while it runs (the
// font grid's paste mode, the load and save options, the defaults of new
// fonts), applied by Update and written to the configuration file by Save
// Setup.  One dialog for all editors, made on first use.
#pragma once

#include <X11/Intrinsic.h>

#include "fonted/editor.h"

// Shows the dialog filled from the settings, noting editor `id` as the one
// it was opened from.
void OpenSetupDialog(EditorId id);
// Replaces the configuration file; a failure is shown with its reason.
bool SaveSetup();

// Update (also reached from the other-options dialog): checks the numbers
// typed, then applies every edit of both dialogs; false when a number was
// refused (reported, nothing applied).
bool ApplySetup();
// Close: colour edits not applied are undone and the dialog is hidden.
void CloseSetupDialog();

// An edit of the other dialogs that Update applies.
void MarkSetupEdited();
// The glyph pixel size chosen in the other-options dialog, kept until
// Update.
int PendingPixelSize();
void SetPendingPixelSize(int size);

// The dialog's widgets, for tests and the dialogs it opens (null before
// it was first opened).
Widget SetupDialogShell();
