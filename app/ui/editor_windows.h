// The font editors' windows as the shared dialogs see them: by id.  The
// dialogs are placed over the editor they concern without knowing what an
// editor is; the font editor tells how an id becomes its shell.
#pragma once

#include <X11/Intrinsic.h>

// Editors are known by their id: given when an editor is made, never
// reused, and the number in its widget names and in "(unnamed%ld)"; editor
// 0 is the primary window.  Callbacks get the id as client data, never a
// position in the list of editors or a pointer, so that one of an editor
// that is gone finds nothing.
using EditorId = long;

// The shell of editor `id`, or null when there is no such editor (any more).
using EditorShellFinder = Widget (*)(EditorId id);
// Set by the font editor before it makes its first window.
void SetEditorShellFinder(EditorShellFinder finder);
// The shell of editor `id` through the finder; null without one.
Widget EditorShell(EditorId id);
