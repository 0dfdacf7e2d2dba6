// The server font dialog: the X server's font list with a pattern filter,
// a font picked or typed, and its grab into the editor that opened the
// dialog.
#pragma once

// Shows the dialog for editor n (offering to save a modified font first).
void OpenServerFontDialog(long n);
