// The properties editor of a font editor: the font's properties or every
// known definition, the selected one's name, format and value.
#pragma once

#include "fonted/editor.h"

// Creates editor `id`'s dialog on first use, fills the list and shows it.
void ShowProperties(EditorId id);
// Fills editor `id`'s dialog again when it is up (its font was replaced).
void RefreshProperties(EditorId id);
// Adds or changes the property in the fields (Update); false when nothing
// was applied (an empty name, a value out of range).
bool ApplyProperty(EditorId id);
