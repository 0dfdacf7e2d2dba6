// Applying the operation dialogs to a font editor's font.  The dialogs
// carry the editor's id, looked up when the values are applied: the editor
// may be closed by then, or busy with another operation on its font.
#include "fonted/font_operations.h"

#include "FontGrid/FontGrid.h"
#include "dialogs/edit_dialog.h"
#include "dialogs/operations.h"
#include "fonted/run_operation.h"
#include "ui/messages.h"

namespace {

// The editor an apply is for, when it can take the change: shown (a closed
// editor's window is only hidden) and not working on its font already.
FontEditor* editorToChange(Widget button, XtPointer client_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return nullptr;
    if (ed->id != 0 && !IsEditDialogUp(ed->shell)) return nullptr;
    if (ed->busy) {
        XBell(XtDisplay(button), 0);
        return nullptr;
    }
    return ed;
}

void applyToFont(Widget button, XtPointer client_data, OperationRecord* r) {
    FontEditor* ed = editorToChange(button, client_data);
    if (!ed || !r) return;
    Widget grid = ed->font_grid;
    RunFontOperation(ed, [grid, r](BdfCallback progress) {
        switch (r->op) {
            case OP_TRANSLATE:
                XvorlFontGridTranslateGlyphs(grid, r->dx, r->dy, progress, nullptr, r->all);
                break;
            case OP_ROTATE:
                XvorlFontGridRotateGlyphs(grid, r->degrees, progress, nullptr, r->all);
                break;
            case OP_SHEAR:
                XvorlFontGridShearGlyphs(grid, r->degrees, progress, nullptr, r->all);
                break;
            case OP_EMBOLDEN:
                XvorlFontGridEmboldenGlyphs(grid, progress, nullptr, r->all);
                break;
        }
    });
}

}  // namespace

void OpenFontOperationDialog(EditorId id, int op) {
    XtPointer data = EditorClientData(id);
    switch (op) {
        case OP_TRANSLATE:
            OpenTranslateDialog(applyToFont, data, True);
            break;
        case OP_ROTATE:
            OpenRotateDialog(applyToFont, data, True);
            break;
        case OP_SHEAR:
            OpenShearDialog(applyToFont, data, True);
            break;
        case OP_EMBOLDEN:
            OpenEmboldenDialog(applyToFont, data, True);
            break;
    }
}
