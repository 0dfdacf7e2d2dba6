// Long library operations on an editor's font.
#pragma once

#include <functional>

#include "bdf.h"
#include "fonted/editor.h"

// Runs a long library operation on an editor's font: with the progress
// dialog as its callback when the progress_bar setting is on, else under the
// watch cursor.  While it runs, the editor takes no input.
void RunFontOperation(FontEditor* ed, const std::function<void(BdfCallback)>& operation);
