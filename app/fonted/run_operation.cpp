// Long library operations on an editor's font, with progress shown and the
// editor kept away from the font meanwhile.
#include <Xm/Xm.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/run_operation.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/place.h"
#include "ui/progress.h"

void RunFontOperation(FontEditor* ed, const std::function<void(BdfCallback)>& operation) {
    SetDialogEditor(ed->id);
    // The editor is given back also when the operation ends by an exception
    // (out of memory), which its caller turns into an error dialog.
    if (!appSettings.progress_bar) {
        SetWatchCursor(ed->font_grid, True);
        struct Restore {
            Widget grid;
            ~Restore() { SetWatchCursor(grid, False); }
        } restore{ed->font_grid};
        operation(nullptr);
        return;
    }
    // The progress dialog dispatches every event while the operation runs:
    // keep this editor's grid (and, through `busy`, its menus) away from the
    // font until it is done.
    struct Busy {
        FontEditor* ed;
        Widget grid;
        bool had_focus;
        ~Busy() {
            --ed->busy;
            if (ed->busy == 0) {
                XtSetSensitive(grid, True);
                if (had_focus) XmProcessTraversal(grid, XmTRAVERSE_CURRENT);
            }
        }
    };
    Widget grid = ed->font_grid;
    bool had_focus = XmGetFocusWidget(grid) == grid;
    ++ed->busy;
    XtSetSensitive(grid, False);
    Busy busy{ed, grid, had_focus};
    NestedLoop loop;
    operation(UpdateProgressDialog);
}
