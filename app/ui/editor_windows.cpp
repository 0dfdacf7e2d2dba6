// The font editors' windows as the shared dialogs see them.
#include "ui/editor_windows.h"

namespace {

EditorShellFinder shellFinder = nullptr;

}  // namespace

void SetEditorShellFinder(EditorShellFinder finder) { shellFinder = finder; }

Widget EditorShell(EditorId id) { return shellFinder ? shellFinder(id) : nullptr; }
