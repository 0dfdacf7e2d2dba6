// The angle dialog applied to a glyph editor's glyph.  The dialog carries
// the number of the editor's opening, looked up when the angle is applied:
// an editor closed meanwhile, or reused for another glyph, is not found and
// nothing happens.
#include "glyphed/glyph_operations.h"

#include <cstdint>
#include <string>

#include "GlyphEdit/GlyphEdit.h"
#include "dialogs/operations.h"
#include "glyphed/glyph_dialogs.h"
#include "ui/place.h"

namespace {

void applyToGlyph(Widget, XtPointer client_data, OperationRecord* r) {
    GlyphEditor* ge =
        GlyphEditorOfOpening(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(client_data)));
    if (!ge || !r) return;
    if (r->op == OP_ROTATE) RotateEditedGlyph(ge, r->degrees);
    if (r->op == OP_SHEAR) ShearEditedGlyph(ge, r->degrees);
}

void refuseTurn(const GlyphEditor* ge, const char* verb, const BdfStatus& turned) {
    if (!turned)
        ShowGlyphEditorError(
            ge, "The glyph cannot be " + std::string(verb) + ": " + turned.error() + ".");
}

}  // namespace

void RotateEditedGlyph(GlyphEditor* ge, int degrees) {
    refuseTurn(ge, "rotated", XvorlGlyphEditRotate(ge->editor, static_cast<int16_t>(degrees)));
}

void ShearEditedGlyph(GlyphEditor* ge, int degrees) {
    refuseTurn(ge, "sheared", XvorlGlyphEditShear(ge->editor, static_cast<int16_t>(degrees)));
}

void OpenGlyphAngleDialog(GlyphEditor* ge, int op) {
    // Messages about the values show over the font's editor.
    if (FontEditor* fe = FontEditorOf(ge)) SetDialogEditor(fe->id);
    auto data = reinterpret_cast<XtPointer>(static_cast<uintptr_t>(ge->opening));
    if (op == OP_SHEAR)
        OpenShearDialog(applyToGlyph, data, False);
    else
        OpenRotateDialog(applyToGlyph, data, False);
}
