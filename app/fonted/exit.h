// The save question and the exit sequence.
#pragma once

#include "fonted/editor.h"
#include "ui/messages.h"

// Asks whether to save the modified font of editor `n` (with Cancel) and,
// on Yes, saves it and waits for the save to finish or be cancelled.
QuestionAnswer AskSaveFont(EditorId n);
// Offers every unsaved font and glyph for saving and ends the program,
// unless a question is cancelled or a wanted save did not happen.
void ExitProgram();
