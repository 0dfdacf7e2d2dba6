// Edit → Compare With: a file dialog for another font (any format the
// converter reads, recognised by its content), then a window of the
// editor's own listing the differences of the editor's font with that
// font as `quorvin-convert --diff FILE FONT` finds them, the file's font
// taken as the old one (left in the pictures).  Selecting a line selects
// its glyph in the font grid and shows the glyph's two bitmaps.
#pragma once

#include "fonted/editor.h"

// Shows the file dialog over editor `id`.
void ShowCompareDialog(EditorId id);
// Compares editor `id`'s font with the font of `path` and shows the
// window; false (the failure shown) when the file cannot be read.
bool CompareWithFile(EditorId id, const std::string& path);
// Compares again, with the same file, when editor `id`'s window is up:
// its font was replaced.
void RefreshComparison(EditorId id);
