// The editor's OpenType import, in the editor's process (start-up done, one
// editor window on the display DISPLAY): File → Import → TrueType Font's
// work from the chosen file to the font shown in the editor — reading the
// file, listing its faces in the selection dialog, Ok on the Microsoft
// Unicode map (answered at once), the import with the progress dialog and
// the installation.  Prints the glyph count and the best time of ROUNDS.
//
// usage: quorvin-bench-app-otf-import FONT POINTS DPI [ROUNDS]
#include <Xm/List.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "dialogs/otf_select.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "start/startup.h"

namespace {

Widget find(const char* name) { return XtNameToWidget(appState.toplevel, name); }

// Picks the item `text` of a list, running its selection callback.
void pick(const char* list_name, const char* text) {
    Widget list = find(list_name);
    XmString item = XmStringCreateLocalized(const_cast<char*>(text));
    int position = list ? XmListItemPos(list, item) : 0;
    XmStringFree(item);
    if (position > 0) XmListSelectPos(list, position, True);
}

// Answers the selection dialog as soon as it is up.
void answer(XtPointer, XtIntervalId*) {
    Widget shell = find("quorvin_otfd_shell");
    if (!shell || !XtIsManaged(find("*quorvin_otfd_form"))) {
        XtAppAddTimeOut(appState.app, 0, answer, nullptr);
        return;
    }
    pick("*quorvin_otfd_platformlist", "Microsoft");
    pick("*quorvin_otfd_encodinglist", "ISO10646");
    Widget ok = find("*quorvin_otfd_button_form.Ok");
    if (ok && XtIsSensitive(ok))
        XtCallCallbacks(ok, XmNactivateCallback, nullptr);
    else
        XtCallCallbacks(find("*quorvin_otfd_button_form.Cancel"), XmNactivateCallback, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s FONT POINTS DPI [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    int points = std::atoi(argv[2]), dpi = std::atoi(argv[3]);
    int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    appSettings.font_options.point_size = points;
    appSettings.font_options.resolution_x = dpi;
    appSettings.font_options.resolution_y = dpi;
    appSettings.progress_bar = 1;
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    XSync(XtDisplay(appState.toplevel), False);
    while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);

    FontEditor* ed = EditorAt(0);
    double best = 1e9;
    size_t glyphs = 0;
    for (int i = 0; i < rounds; ++i) {
        // An imported font is modified: the next import would ask to save it.
        XvorlFontGridSetModified(ed->font_grid, False);
        XtAppAddTimeOut(appState.app, 0, answer, nullptr);
        auto start = std::chrono::steady_clock::now();
        ImportOpenTypeFile(0, path);
        auto end = std::chrono::steady_clock::now();
        BdfFont* font = XvorlFontGridFont(ed->font_grid);
        if (!font || !ed->file_name || ed->file_name->empty()) {
            std::fprintf(stderr, "the import of %s failed\n", path.c_str());
            return 1;
        }
        glyphs = font->glyphs.size();
        best = std::min(best, std::chrono::duration<double>(end - start).count());
        while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);
    }
    std::printf("%zu %.6f\n", glyphs, best);
    return 0;
}
