// Imports and exports through the editor's own code, in its process
// (start-up done, one editor window shown on the display DISPLAY, the
// progress dialog on as by default): the console import of FILE, or the
// HEX export of the BDF font FILE.  Prints the best time in seconds; for
// the HEX export also the best time of the library writing the same file
// the same way (bdfReplaceFile around bdfExportHex, no progress), in turns
// with the editor in the same process, so both see the same machine.
//
// usage: quorvin-bench-app-impexp console|hex FILE [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontGrid/FontGrid.h"
#include "app_session.h"
#include "bdf.h"
#include "core/open_file.h"
#include "core/replace_file.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/export.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "formats/bdf_text.h"
#include "formats/console.h"
#include "formats/hex.h"
#include "start/startup.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s console|hex FILE [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1], path = argv[2];
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    pumpEditor();
    FontEditor* ed = EditorAt(0);
    double best = 1e9;
    bool ok = true;
    if (kind == "console") {
        ed->import_format = &BDF_FORMAT_PSF;
        for (int i = 0; i < rounds && ok; ++i) {
            // An imported font is modified: the next import would ask to save it.
            XvorlFontGridSetModified(ed->font_grid, False);
            best = std::min(best, editorSeconds([&] { ok = ImportChosenFile(0, path); }));
        }
    } else if (kind == "hex") {
        std::FILE* file = bdfOpenRegularFile(path);
        BdfFontPtr font =
            file ? bdfLoadFont(file, &appSettings.font_options, nullptr, nullptr).take() : nullptr;
        if (file) std::fclose(file);
        if (!font) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            return 1;
        }
        InstallFont(0, path, font.release());
        pumpEditor();
        const char* tmp = std::getenv("TMPDIR");
        const std::string out = std::string(tmp && *tmp ? tmp : "/tmp") +
                                "/quorvin-bench-export.hex";
        BdfFont* installed = XvorlFontGridFont(EditorAt(0)->font_grid);
        double library = 1e9;
        for (int i = 0; i < rounds && ok; ++i) {
            best = std::min(best,
                            editorSeconds([&] { ok = ExportEditorFont(0, &BDF_FORMAT_HEX, out); }));
            library = std::min(library, editorSeconds([&] {
                                   ok = ok && bdfReplaceFile(out, [&](std::FILE* f) {
                                                  return bdfExportHex(f, installed,
                                                                      &appSettings.font_options,
                                                                      nullptr, nullptr)
                                                             .ok() &&
                                                         std::fflush(f) == 0 && !std::ferror(f);
                                              }).ok();
                               }));
        }
        std::remove(out.c_str());
        if (ok) std::printf("%.6f ", library);
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "the %s of %s failed\n", kind.c_str(), path.c_str());
        return 1;
    }
    std::printf("%.6f\n", best);
    return 0;
}
