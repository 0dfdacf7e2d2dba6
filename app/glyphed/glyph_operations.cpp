// The angle dialog applied to a glyph editor's glyph.  The dialog carries
// the number of the editor's opening, looked up when the angle is applied:
// an editor closed meanwhile, or reused for another glyph, is not found and
// nothing happens.
#include "glyphed/glyph_operations.h"

#include <cstdint>

#include "GlyphEdit/GlyphEdit.h"
#include "dialogs/operations.h"
#include "ui/place.h"

namespace {

void applyToGlyph(Widget, XtPointer client_data, OperationRecord* r) {
    GlyphEditor* ge =
        GlyphEditorOfOpening(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(client_data)));
    if (!ge || !r) return;
    if (r->op == OP_ROTATE) XvorlGlyphEditRotate(ge->editor, r->degrees);
    if (r->op == OP_SHEAR) XvorlGlyphEditShear(ge->editor, r->degrees);
}

}  // namespace

void OpenGlyphAngleDialog(GlyphEditor* ge, int op) {
    // Messages about the values show over the font's editor.
    if (FontEditor* fe = FontEditorOf(ge)) SetDialogEditor(fe->id);
    auto data = reinterpret_cast<XtPointer>(static_cast<uintptr_t>(ge->opening));
    if (op == OP_SHEAR)
        OpenShearDialog(applyToGlyph, data, False);
    else
        OpenRotateDialog(applyToGlyph, data, False);
}
