// The other-options dialog of the setup: OpenType hinting, the glyph name
// files, the glyph editor's pixel size and guide lines, the progress bar and
// the SBIT metrics file.  The progress-bar switches apply at once, the rest
// with the setup dialog's Update.
#pragma once

#include <X11/Intrinsic.h>

#include "core/settings.h"
#include "fonted/editor.h"

void OpenOtherOptionsDialog(EditorId id);
// Whether the dialog has been made (Update reads it only then).
bool OtherOptionsExist();
// Update's part: the toggles and the name files into `settings` (the pixel
// size is the setup dialog's pending value).
void ApplyOtherOptions(AppSettings* settings);
// Shows the pending pixel size in the menu.
void ShowOtherOptionsPixelSize(int size);
void CloseOtherOptionsDialog();

Widget OtherOptionsShell();
