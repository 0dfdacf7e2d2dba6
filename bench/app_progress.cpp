// What the progress dialog costs a load: reads a font in the editor's
// process (start-up done, one editor window shown on the display DISPLAY)
// with UpdateProgressDialog as the progress callback and without any
// callback, alternating, and prints the best time of each and their ratio.
//
// usage: quorvin-bench-app-progress FONT [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/io.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "start/startup.h"
#include "ui/progress.h"

namespace {

double loadSeconds(const std::string& path, BdfCallback callback, size_t* glyphs) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        std::perror(path.c_str());
        std::exit(1);
    }
    auto start = std::chrono::steady_clock::now();
    BdfFontPtr font = bdfLoadFont(file, &appSettings.font_options, callback,
                                  const_cast<char*>("bench.bdf"))
                          .take();
    auto end = std::chrono::steady_clock::now();
    std::fclose(file);
    if (!font) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        std::exit(1);
    }
    *glyphs = font->glyphs.size();
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FONT [ROUNDS]\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    static char name[] = "quorvin";
    static char* args[] = {name, nullptr};
    int nargs = 1;
    InitializeQuorvin(&nargs, args);
    CreateFontEditor(appState.toplevel, nullptr, true);
    XtRealizeWidget(appState.toplevel);
    XSync(XtDisplay(appState.toplevel), False);
    while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);

    double with = 1e9, without = 1e9;
    size_t glyphs = 0;
    for (int i = 0; i < rounds; ++i) {
        without = std::min(without, loadSeconds(path, nullptr, &glyphs));
        with = std::min(with, loadSeconds(path, UpdateProgressDialog, &glyphs));
    }
    std::printf("%zu %.6f %.6f %.3f\n", glyphs, without, with, with / without);
    return 0;
}
