// The font info dialog of a font editor: glyph counts, default character,
// device width, font ascent and descent, resolutions and spacing.
#pragma once

#include "fonted/editor.h"

// Creates editor `id`'s dialog on first use, fills it from the font and
// shows it.
void ShowFontInfo(EditorId id);
// Fills editor `id`'s dialog again when it is up: its font was replaced,
// and edits meant for the old one are dropped.
void RefreshFontInfo(EditorId id);
// Writes the fields into the font through the editor's grid (Update); false
// when a field holds a number out of range (reported, nothing applied).
bool ApplyFontInfo(EditorId id);
