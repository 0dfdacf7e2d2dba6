// The shared error and question dialogs and the watch cursor.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
#include <string>

#include "bdf.h"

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
