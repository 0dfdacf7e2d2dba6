// The rotate and shear dialogs opened from a glyph editor, applied to its
// glyph.
#pragma once

#include "glyphed/glyph_editor.h"

// Opens the angle dialog for rotating (OP_ROTATE) or shearing (OP_SHEAR)
// the glyph of `ge`, without the choice of glyphs.
void OpenGlyphAngleDialog(GlyphEditor* ge, int op);
