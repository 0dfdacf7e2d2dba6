// Start-up: the program's main sequence.
//
// The settings come in three layers: built-in defaults, the configuration
// file, then X resources and the command line.  The second layer reaches
// the third by becoming the default values of the resource table.
#include "start/startup.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Xm.h>

#include "core/command_line.h"
#include "core/config.h"
#include "core/preload.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "ui/guard.h"
#include "ui/motif.h"
#include "ui/snapshot.h"

Widget InitializeQuorvin(int* argc, char** argv, const std::function<void()>& after_setup) {
    LoadSetup();
    if (after_setup) after_setup();
    SetResourceDefaultsFromSettings();

    Arg args[1];
    XtSetArg(args[0], XtNallowShellResize, True);
    Widget toplevel = XtOpenApplication(&appState.app, STR("Quorvin"), quorvinOptions,
                                        QUORVIN_OPTION_COUNT, argc, argv, quorvinFallbackResources,
                                        applicationShellWidgetClass, args, 1);
    appState.toplevel = toplevel;
    RegisterConverters(appState.app);
    TakeResourceSettings(toplevel);
    return toplevel;
}

void QuorvinMain(int argc, char** argv) {
    // What follows "--" is font names, whatever they look like: neither the
    // toolkit nor the information options see them.
    const std::vector<std::string> operands = TakeFileOperands(&argc, argv);
    if (int status = AnswerInformationOptions(argc, argv); status >= 0) std::exit(status);
    const int original_argc = argc;
    Widget toplevel = InitializeQuorvin(&argc, argv, [&] { StartPreloading(original_argc, argv); });
    ConfirmPreloadOptions(appSettings.font_options);

    if (argc > 1 || !operands.empty()) {
        for (int i = 1; i < argc; ++i) CreateFontEditor(toplevel, argv[i], true);
        for (const std::string& name : operands) CreateFontEditor(toplevel, name.c_str(), true);
    } else {
        CreateFontEditor(toplevel, nullptr, true);
    }
    FinishPreloading();

    XtRealizeWidget(toplevel);
    for (size_t i = 1; i < editors.size(); ++i) XtPopup(editors[i]->shell, XtGrabNone);
    // A font named on the command line that was read only in part is
    // reported as File → Open reports it.
    ReportPartialReads();
    FontEditor* first = EditorAt(0);
    XmProcessTraversal(first->font_grid, XmTRAVERSE_CURRENT);
    WatchFirstPage(first->font_grid);
    RunGuardedMainLoop(appState.app);
    std::exit(0);
}
