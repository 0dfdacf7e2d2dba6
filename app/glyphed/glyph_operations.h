// The rotate and shear dialogs opened from a glyph editor, applied to its
// glyph, and the turns themselves.
#pragma once

#include "glyphed/glyph_editor.h"

// Opens the angle dialog for rotating (OP_ROTATE) or shearing (OP_SHEAR)
// the glyph of `ge`, without the choice of glyphs.
void OpenGlyphAngleDialog(GlyphEditor* ge, int op);

// Rotates (clockwise for positive degrees) or shears the glyph of `ge`;
// one the edit grid cannot make room for is refused in the glyph editor's
// error dialog with the reason, the glyph unchanged.
void RotateEditedGlyph(GlyphEditor* ge, int degrees);
void ShearEditedGlyph(GlyphEditor* ge, int degrees);
