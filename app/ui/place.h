// Placement of the shared dialogs over the editor they concern.
#pragma once

#include <X11/Intrinsic.h>

#include "fonted/editor.h"

// Notes editor n as the one the next errors, questions and progress
// concern (kept while it exists).
void SetDialogEditor(EditorId n);
// The editor noted last (0 before any).
EditorId DialogEditor();
// Makes a dialog shell transient for editor n's shell and centres it over
// that window (editor 0 when n is not shown).  Called before a dialog is
// shown (for the dialogs that have been up before) and once it is up (for
// its size of now).
void PlaceOverEditor(Widget dialog_shell, EditorId n);
// The same over any realized shell `owner` (a glyph editor's window).
void PlaceOverWindow(Widget dialog_shell, Widget owner);
