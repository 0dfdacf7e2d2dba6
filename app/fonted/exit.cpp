// The save question and the exit sequence: nothing unsaved is given up
// without the user's answer.
#include <cstdlib>
#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/exit.h"
#include "fonted/save.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

QuestionAnswer AskSaveFont(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return QuestionAnswer::Cancel;
    SetDialogEditor(n);
    std::string name = ed->file_name ? *ed->file_name : Format("unnamed%ld", n);
    std::string text = "\"" + name + "\" has been modified.\nDo you want to save?";
    QuestionAnswer a = AskQuestionWithCancel(text, "Yes", "No");
    if (a != QuestionAnswer::Yes) return a;
    ed = EditorAt(n);  // the question waited in a nested loop
    if (!ed) return QuestionAnswer::Cancel;
    // Saved meanwhile (the windows stayed live while the question waited):
    // there is nothing left to wait for.
    if (!XvorlFontGridModified(ed->font_grid)) return a;
    appState.save_finished = false;
    SaveFont(n);
    NestedLoop loop;
    while (!appState.save_finished) XtAppProcessEvent(appState.app, XtIMAll);
    return a;
}

void ExitProgram() {
    // Leaving from inside a nested loop would return into destroyed
    // widgets; the outer wait has to end first.
    if (appState.nested_loops > 0) {
        if (appState.toplevel) XBell(XtDisplay(appState.toplevel), 0);
        return;
    }
    for (auto& ed : editors) {
        if (ed->busy) {
            XBell(XtDisplay(appState.toplevel), 0);
            return;
        }
    }
    // Glyph editors offer their unsaved changes to their fonts first, so
    // that the save questions below see them; a cancelled one stays.
    for (size_t i = 0; i < editors.size(); ++i)
        if (!CloseGlyphEditors(editors[i]->id)) return;
    appState.exit_allowed = true;
    std::vector<EditorId> modified;
    for (auto& ed : editors)
        if (XvorlFontGridModified(ed->font_grid)) modified.push_back(ed->id);

    if (!modified.empty()) {
        const char* text = modified.size() > 1   ? "Some fonts have been modified.  Save?"
                           : editors.size() == 1 ? "The font has been modified.  Save?"
                                                 : "A font has been modified.  Save?";
        QuestionAnswer a = AskQuestionWithCancel(text, "Save And Exit", "Exit Without Save");
        if (a == QuestionAnswer::Cancel) return;
        if (a == QuestionAnswer::Yes) {
            for (EditorId n : modified) {
                FontEditor* ed = EditorAt(n);
                if (!ed) continue;  // gone while a question waited
                bool wanted = true;
                if (modified.size() == 1 && ed->file_name) {
                    SaveFont(n);
                } else {
                    QuestionAnswer save = AskSaveFont(n);
                    if (save == QuestionAnswer::Cancel) return;
                    wanted = save == QuestionAnswer::Yes;
                    ed = EditorAt(n);
                    if (!ed) continue;
                }
                // A font the user wanted saved that is still unsaved (its
                // Save As was cancelled or failed) would be lost: stay.
                if (wanted && XvorlFontGridModified(ed->font_grid)) appState.exit_allowed = false;
                if (!appState.exit_allowed) break;
            }
        }
    }
    if (!appState.exit_allowed) return;
    if (appSettings.really_exit && !AskQuestion("Really Exit?", "Yes", "No")) return;

    Display* dpy = XtDisplay(appState.toplevel);
    editors.clear();
    FreeGlyphEditors();
    FreeGrayColors(dpy);
    XtDestroyWidget(appState.toplevel);
    XtDestroyApplicationContext(appState.app);
    bdfCleanupLibrary();
    appSettings.close_accelerator.clear();
    appSettings.close_accelerator_text.clear();
    std::exit(0);
}
