// The shared error and question dialogs, the watch cursor, the messages
// window, the save question and the exit sequence.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <string>

#include "bdf.h"
#include "fonted/editor.h"

void ShowErrorDialog(const std::string& text);
// The answers of a question; Cancel only for AskQuestionWithCancel.
enum class QuestionAnswer { Yes, No, Cancel };
// Yes for the first button; the second button, Escape and closing through
// the window manager answer No.
Boolean AskQuestion(const std::string& text, const char* yes, const char* no);
// For questions whose second answer gives work up ("Exit Without Save"):
// a third button Cancel, which Escape and the window manager's close mean
// as well.
QuestionAnswer AskQuestionWithCancel(const std::string& text, const char* yes, const char* no);
void SetWatchCursor(Widget w, Boolean on);
void ShowFontMessages(EditorId n);
// Asks whether to save the modified font of editor `n` (with Cancel) and,
// on Yes, saves it and waits for the save to finish or be cancelled.
QuestionAnswer AskSaveFont(EditorId n);
void ExitProgram();

// Runs a long library operation on an editor's font: with the progress
// dialog as its callback when the progress_bar setting is on, else under the
// watch cursor.  While it runs, the editor takes no input.
void RunFontOperation(FontEditor* ed, const std::function<void(BdfCallback)>& operation);
