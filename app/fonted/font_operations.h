// The font editor's Operations menu: the operation dialogs opened for an
// editor, applying their values to the selected or all glyphs of its font.
#pragma once

#include "fonted/editor.h"

// Opens the dialog of `op` (OP_TRANSLATE .. OP_EMBOLDEN) for editor `id`,
// with the choice of selected or all glyphs.
void OpenFontOperationDialog(EditorId id, int op);
