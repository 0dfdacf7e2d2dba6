// The colours dialog: one scale per gray level of 2- and 4-bit fonts.  A
// moved scale shows its level at once in every font grid and glyph editor;
// the setup dialog's Update keeps the edits and its Close undoes them.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>

#include "fonted/editor.h"

// Shows the dialog (made on first use).  `update_button`: the setup
// dialog's Update, which colour edits make sensitive.
void OpenColorsDialog(EditorId id, Widget update_button);
// Update of the setup dialog: the edited levels become the settings.
void ApplyColorEdits();
// Close of the setup dialog: the levels not applied are shown again as
// they were.
void DiscardColorEdits();
// Whether levels have been edited and not applied.
bool HasColorEdits();
// Hides the dialog (its edits stay pending).
void HideColorsDialog();

// Redraws every window that draws with the gray levels: needed when a
// level's pixel changed (a visual without writable colour cells).
void RedrawGrayDisplays();

// The scale position of a level (0..100) and the level of a position.
int ColorScalePosition(uint16_t level);
uint16_t ColorLevelOfPosition(int position);

Widget ColorsDialogShell();
