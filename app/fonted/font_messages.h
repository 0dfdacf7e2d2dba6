// The messages window: the corrections made while a font was read.
#pragma once

#include "fonted/editor.h"

// Shows the corrections of editor n's font over its window.
void ShowFontMessages(EditorId n);
