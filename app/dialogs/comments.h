// The comments dialog of a font editor: the font's comment text.
#pragma once

#include "fonted/editor.h"

// Creates editor `id`'s dialog on first use, fills it with the font's
// comments and shows it.
void ShowComments(EditorId id);
// Fills editor `id`'s dialog again when it is up (its font was replaced).
void RefreshComments(EditorId id);
// Replaces the font's comments with the text through the grid (Update).
bool ApplyComments(EditorId id);
