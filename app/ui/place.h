// Placement of the shared dialogs over the editor they concern.
#pragma once

#include <X11/Intrinsic.h>

#include "ui/editor_windows.h"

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

// The window of the program's that raised what is being done now: the
// shell of the window the event being handled happened in, when that shell
// is on the screen; None otherwise (a timer, an event of another client's
// window).  A window, not a widget, so that it can be kept while the
// shell may be destroyed: RaisingShell turns it back into the shell.
Window RaisingWindow(Display* dpy);
// The shell of `window` when it still exists and is on the screen, else null.
Widget RaisingShell(Display* dpy, Window window);
// Places a dialog over the window that raised it (`raising`, from
// RaisingWindow, when it is on the screen and is not the dialog itself),
// else over editor n: a dialog raised by another dialog appears over it.
void PlaceOverRaisingWindow(Widget dialog_shell, Window raising, EditorId n);

// Places a window that is realized but not yet shown beside `owner` (to
// its right, else to its left, else below it, where the screen has room),
// moved down and across by `cascade` steps so that several such windows
// stay apart; within the screen, and over `owner` only when no side has
// room for it.
void PlaceBesideWindow(Widget shell, Widget owner, int cascade);
