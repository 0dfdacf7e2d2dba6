// Pieces shared by a glyph editor's own dialogs (Resize BBX, the PSF
// mapping list and its edit dialog, the X bitmap file dialog).
//
// Their callbacks get the editor's id as client data and find the editor
// through it, never through a pointer kept from earlier: a dialog also
// notes the editor's `opening` when it is shown and acts only while the editor
// still serves that opening, so that a closed editor, or one reused for
// another glyph, is never changed by a dialog of before.
#pragma once

#include <X11/Intrinsic.h>

#include <string>

#include "glyphed/glyph_editor.h"

// The editor in use with this client data, still on the opening `use`, or null.
GlyphEditor* GlyphEditorServed(XtPointer client_data, unsigned long use);

// A shell of an editor's dialog: a transient popup shell of the editor's
// window, shell resizing allowed, the window manager's close unmapping it.
Widget CreateGlyphDialogShell(GlyphEditor* ge, const std::string& name, const std::string& title);
// Manages `form` and pops `shell` up without a grab over the editor's
// window (raised when it is up already).
void PopUpGlyphDialog(Widget shell, Widget form, const GlyphEditor* ge);
void PopDownGlyphDialog(Widget shell);
// The error dialog, shown for the editor's font editor.
void ShowGlyphEditorError(const GlyphEditor* ge, const std::string& text);
// A push button at positions [left, left + 1] of a form's fraction base.
Widget GlyphDialogButton(Widget form, const char* label, int left, XtCallbackProc callback,
                         GlyphEditorId id);
