// The messages window: the corrections made while a font was read, over
// the editor of that font.
#include <algorithm>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/font_messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/shared_dialog.h"

namespace {

struct MessagesWindow {
    SharedDialog shared;  // its shell, and the form with the text and Close
    Widget text = nullptr;
} messagesWindow;

// The messages window is as wide as its longest line, within these
// bounds (in columns); longer lines wrap.
constexpr short kMessageColumns = 40;
constexpr short kMaxMessageColumns = 100;
constexpr short kMessageRows = 10;

short messageColumns(const char* text) {
    size_t longest = 0, line = 0;
    for (const char* p = text; p && *p; ++p) {
        if (*p == '\n') {
            line = 0;
        } else if (++line > longest) {
            longest = line;
        }
    }
    return static_cast<short>(std::clamp<size_t>(longest + 1, kMessageColumns, kMaxMessageColumns));
}

// A wrapping text takes the size of its scrolled window, which asks for
// none of its own: give the window the width of `columns` characters and
// the height of the rows.
void fitMessagesWidth(short columns) {
    Widget text = messagesWindow.text;
    XmFontList fonts = nullptr;
    Dimension margin = 0, shadow = 0, highlight = 0;
    XtVaGetValues(text, XmNfontList, &fonts, XmNmarginWidth, &margin, XmNshadowThickness, &shadow,
                  XmNhighlightThickness, &highlight, nullptr);
    XmString ten = XmStringCreateLocalized(STR("0123456789"));
    int per_column = fonts ? std::max(1, int(XmStringWidth(fonts, ten)) / 10) : 7;
    XmStringFree(ten);
    Widget scrolled = XtParent(text);
    Widget bar = nullptr;
    XtVaGetValues(scrolled, XmNverticalScrollBar, &bar, nullptr);
    Dimension bar_width = 0, spacing = 0;
    if (bar) XtVaGetValues(bar, XmNwidth, &bar_width, nullptr);
    XtVaGetValues(scrolled, XmNspacing, &spacing, nullptr);
    int frame = 2 * (margin + shadow + highlight) + 8;
    int width = columns * per_column + frame + bar_width + spacing;
    // Its height likewise: ten lines.
    Dimension line = 13;
    if (fonts) {
        XmString probe = XmStringCreateLocalized(STR("Xg"));
        line = std::max<Dimension>(1, XmStringHeight(fonts, probe));
        XmStringFree(probe);
    }
    int height = kMessageRows * int(line) + frame;
    XtVaSetValues(scrolled, XmNwidth, static_cast<Dimension>(width), XmNheight,
                  static_cast<Dimension>(height), nullptr);
}

void closeMessagesCallback(Widget, XtPointer, XtPointer) {
    if (messagesWindow.shared.shell) XtPopdown(messagesWindow.shared.shell);
}

void createMessagesWindow() {
    MessagesWindow& m = messagesWindow;
    Widget& shell = m.shared.shell;
    Widget& form = m.shared.child;
    shell = XtVaCreatePopupShell("quorvin_acmsgs_shell", xmDialogShellWidgetClass,
                                 appState.toplevel, XtNallowShellResize, True, XmNdeleteResponse,
                                 XmUNMAP, nullptr);
    form = XtVaCreateWidget("quorvin_acmsgs_form", xmFormWidgetClass, shell, XmNverticalSpacing, 5,
                            XmNmarginWidth, 2, XmNmarginHeight, 2, nullptr);
    // The frame with Close keeps to the bottom; the text takes the rest,
    // so that a larger window shows more lines.
    Widget frame = XtVaCreateManagedWidget(
        "quorvin_acmsgs_frame", xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, frame, nullptr);
    XtAddCallback(close, XmNactivateCallback, closeMessagesCallback, nullptr);
    Arg args[10];
    Cardinal n = 0;
    XtSetArg(args[n], XmNcolumns, kMessageColumns), ++n;
    XtSetArg(args[n], XmNrows, kMessageRows), ++n;
    // Lines longer than the window wrap between words.
    XtSetArg(args[n], XmNwordWrap, True), ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False), ++n;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), ++n;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False), ++n;
    m.text = XmCreateScrolledText(form, STR("quorvin_acmsgs_text"), args, n);
    XtVaSetValues(XtParent(m.text), XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment,
                  XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, frame, nullptr);
    XtManageChild(m.text);
}

}  // namespace

void ShowFontMessages(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    if (!messagesWindow.shared.shell) createMessagesWindow();
    std::string title = appState.name + " - Corrections: ";
    title += EditorLabel(ed);
    XtVaSetValues(messagesWindow.shared.shell, XmNtitle, title.c_str(), nullptr);
    const char* messages = XvorlFontGridFontMessages(ed->font_grid);
    XmTextSetString(messagesWindow.text, STR(messages ? messages : ""));
    fitMessagesWidth(messageColumns(messages));
    SetDialogEditor(n);
    messagesWindow.shared.show(n);
}
