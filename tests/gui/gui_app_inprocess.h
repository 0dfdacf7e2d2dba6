// In-process support for tests of the application's windows: the test
// process itself runs the program's start-up on its private Xvfb (with HOME
// in a temporary directory) and looks at the widgets directly.
#pragma once

#include <gtest/gtest.h>

#include <X11/IntrinsicP.h>
#include <X11/ShellP.h>
#include <Xm/Xm.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FontGrid/FontGrid.h"
#include "GlyphEdit/GlyphEdit.h"
#include "core/command_line.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/save.h"
#include "glyphed/glyph_editor.h"
#include "load_bdf.h"
#include "start/startup.h"
#include "test_files.h"
#include "xvfb_server.h"

namespace qa {

class AppSession {
public:
    // Starts the program's start-up once per process with `config` as the
    // configuration file; null without an X server.
    static AppSession* get(const std::string& config = "") {
        // Kept to the end of the process, which then removes its HOME.
        static std::unique_ptr<AppSession> session;
        static bool tried = false;
        if (!tried) {
            tried = true;
            if (!XvfbServer::shared()) return nullptr;
            session.reset(new AppSession(config));
        }
        return session.get();
    }

    Widget toplevel() const { return appState.toplevel; }
    Display* dpy() const { return XtDisplay(appState.toplevel); }
    const std::string& home() const { return home_.path(); }

    // Handles events until none is left after a round trip.
    void pump() {
        for (int round = 0; round < 50; ++round) {
            XSync(dpy(), False);
            if (!XtAppPending(appState.app)) return;
            while (XtAppPending(appState.app)) XtAppProcessEvent(appState.app, XtIMAll);
        }
    }

    // Saves the editor's font and reads the file back.
    BdfFontPtr saveAndRead(FontEditor* ed) {
        SaveFont(ed->id);
        for (int i = 0; i < 2000 && XvorlFontGridModified(ed->font_grid); ++i) pump();
        EXPECT_FALSE(XvorlFontGridModified(ed->font_grid)) << "the save did not finish";
        return loadBdfFile(EditorPath(ed));
    }

    // Opens a font editor on the font file at `path`, shown.
    FontEditor* openFontFile(const std::string& path) {
        long n = CreateFontEditor(toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        pump();
        return EditorAt(n);
    }

    // Opens a glyph editor on glyph `code` of the editor's font, as an
    // activation of its cell does; null (and a failed test) when none opens.
    GlyphEditor* openGlyphEditor(FontEditor* ed, long code) {
        XvorlFontGridCallbackStruct cb = {};
        cb.reason = XVORL_FG_ACTIVATE;
        cb.start = cb.end = int32_t(code);
        OpenGlyphEditor(ed->font_grid, EditorClientData(ed->id), &cb);
        pump();
        for (auto& ge : glyphEditors)
            if (ge->font_editor == EditorId(ed->id) && XvorlGlyphEditEncoding(ge->editor) == code)
                return ge.get();
        ADD_FAILURE() << "no glyph editor on " << code;
        return nullptr;
    }

    // Closes every glyph editor without a question, so that the next test
    // starts with free records.
    void closeGlyphEditors() {
        for (auto& ge : glyphEditors)
            if (ge->font_editor >= 0) {
                SetUpdateItems(ge.get(), false);
                CloseGlyphEditor(ge->id);
            }
    }

private:
    explicit AppSession(const std::string& config) {
        setenv("HOME", home().c_str(), 1);
        if (!config.empty()) {
            std::FILE* f = std::fopen(home_.file(".quorvinrc").c_str(), "w");
            std::fputs(config.c_str(), f);
            std::fclose(f);
        }
        static char name[] = "quorvin";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        InitializeQuorvin(&argc, argv);
        CreateFontEditor(appState.toplevel, nullptr, true);
        XtRealizeWidget(appState.toplevel);
        pump();
    }
    TempDir home_{"app-home"};
};

// The text of a widget's compound-string resource (labelString by default).
inline std::string compoundText(Widget w, const char* resource = XmNlabelString) {
    XmString s = nullptr;
    XtVaGetValues(w, resource, &s, nullptr);
    if (!s) return std::string();
    std::string out;
    XmStringContext context;
    if (XmStringInitContext(&context, s)) {
        char* text = nullptr;
        XmStringCharSet tag = nullptr;
        XmStringDirection direction;
        Boolean separator = False;
        while (XmStringGetNextSegment(context, &text, &tag, &direction, &separator)) {
            if (text) out += text;
            if (separator) out += "\n";
            XtFree(text);
            XtFree(tag);
        }
        XmStringFreeContext(context);
    }
    XmStringFree(s);
    return out;
}

inline std::string shellTitle(Widget shell) {
    char* title = nullptr;
    XtVaGetValues(shell, XmNtitle, &title, nullptr);
    return title ? title : "";
}

inline bool poppedUp(Widget shell) { return reinterpret_cast<ShellWidget>(shell)->shell.popped_up; }

// The message of the error dialog when it is up, which is then taken down;
// empty when it is not up.
inline std::string dismissErrorDialog() {
    Widget e = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
    if (!e || !XtIsManaged(e)) return "";
    std::string out = compoundText(e, XmNmessageString);
    XtUnmanageChild(e);
    return out;
}

// Answers the next question once it is up: `answer` gets the question
// dialog.  It looks every 20 ms rather than once after a fixed wait: a
// question asked while an event is handled (a window manager's close, a
// key) comes only when that event arrives, which a loaded machine can delay
// past any wait, and a question answered before it is asked waits for ever.
class QuestionAnswerer {
public:
    QuestionAnswerer() = default;
    QuestionAnswerer(const QuestionAnswerer&) = delete;
    QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;
    ~QuestionAnswerer() { cancel(); }

    void answerWith(std::function<void(Widget)> answer) {
        cancel();
        answer_ = std::move(answer);
        polls_left_ = kPolls;
        arm();
    }
    void cancel() {
        if (timer_) XtRemoveTimeOut(timer_);
        timer_ = 0;
    }

private:
    static constexpr int kPolls = 3000;  // a minute

    static void poll(XtPointer data, XtIntervalId*) {
        auto* self = static_cast<QuestionAnswerer*>(data);
        self->timer_ = 0;
        Widget q = XtNameToWidget(appState.toplevel, "*pramel_question_dialog");
        if (q && XtIsManaged(q)) {
            // A copy: the answer may arm this answerer again.
            std::function<void(Widget)> answer = self->answer_;
            answer(q);
        } else if (--self->polls_left_ > 0) {
            self->arm();
        } else {
            ADD_FAILURE() << "no question came within a minute";
        }
    }
    void arm() { timer_ = XtAppAddTimeOut(appState.app, 20, poll, this); }

    std::function<void(Widget)> answer_;
    XtIntervalId timer_ = 0;
    int polls_left_ = 0;
};

// Presses a button of the question dialog `q` as a click would: 0 the
// first answer, 1 the second of a question with Cancel, 2 Cancel.
inline void pressQuestionButton(Widget q, int answer) {
    XmAnyCallbackStruct cb = {XmCR_ACTIVATE, nullptr};
    if (answer == 0) {
        XtCallCallbacks(q, XmNokCallback, &cb);
    } else if (answer == 1) {
        Widget no = XtNameToWidget(q, "quorvin_question_no");
        ASSERT_NE(no, nullptr);
        XtCallCallbacks(no, XmNactivateCallback, &cb);
    } else {
        cb.reason = XmCR_CANCEL;
        XtCallCallbacks(q, XmNcancelCallback, &cb);
    }
}

}  // namespace qa
