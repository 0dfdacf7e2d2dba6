// Opening a glyph editor from the font grid, in the editor's own process
// (start-up done, one font editor shown on the display DISPLAY) with the
// BDF font FILE installed: the grid's activate callback on a glyph, up to
// the glyph editor's window mapped and drawn.  The first opening builds
// the window; later ones reuse it after Close.  The base is the grid's
// page draw (the next page, drawn and synced).  Prints the best times in
// seconds: first opening, reopening, page draw.
//
// usage: quorvin-bench-app-glyph-open FILE [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontGrid/FontGrid.h"
#include "app_session.h"
#include "bdf.h"
#include "core/open_file.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "glyphed/glyph_editor.h"
#include "start/startup.h"
#include "ui/motif.h"

namespace {

// The activation of the grid's cell at `code`, as a double click gives it.
void activate(Widget grid, long code) {
    XvorlFontGridGotoCode(grid, code);
    XvorlFontGridCallbackStruct cb{};
    XvorlFontGridGetSelectionInfo(grid, &cb);
    cb.reason = XVORL_FG_ACTIVATE;
    XtCallCallbacks(grid, XmNactivateCallback, &cb);
}

bool editorShown(GlyphEditorId id) {
    GlyphEditor* ge = GlyphEditorAt(id);
    if (!ge || !ge->shell || !XtIsRealized(ge->shell)) return false;
    XWindowAttributes attributes;
    return XGetWindowAttributes(XtDisplay(ge->shell), XtWindow(ge->shell), &attributes) &&
           attributes.map_state == IsViewable;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    pumpEditor();

    std::FILE* file = bdfOpenRegularFile(path);
    BdfFontPtr font = file ? bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr).take()
                           : nullptr;
    if (file) std::fclose(file);
    if (!font || font->glyphs.empty()) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    InstallFont(0, path, font.release());
    pumpEditor();
    Widget grid = EditorAt(0)->font_grid;
    const BdfFont* installed = XvorlFontGridFont(grid);
    // Glyphs spread over the font, so that no opening finds its page cached.
    const size_t count = installed->glyphs.size();

    double first = 0, reopen = 1e9, page = 1e9;
    for (int i = 0; i <= rounds; ++i) {
        const long code = installed->glyphs[(count / 2 + size_t(i) * 997) % count].encoding;
        const double t = editorSeconds([&] { activate(grid, code); });
        if (!editorShown(0)) {
            std::fprintf(stderr, "no glyph editor shown for code %ld\n", code);
            return 1;
        }
        if (i == 0)
            first = t;
        else
            reopen = std::min(reopen, t);
        if (!CloseGlyphEditor(0)) {
            std::fprintf(stderr, "the glyph editor did not close\n");
            return 1;
        }
        pumpEditor();
        page = std::min(page, editorSeconds([&] { XvorlFontGridNextPage(grid); }));
    }
    std::printf("%.6f %.6f %.6f\n", first, reopen, page);
    return 0;
}
