// The menu bar of a font editor.
#pragma once

#include <X11/Intrinsic.h>

#include "fonted/editor.h"

// Builds the menu bar of the editor.
void CreateEditorMenus(FontEditor* ed, Widget menubar);
