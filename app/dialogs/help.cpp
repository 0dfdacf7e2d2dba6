// The help window: one dialog for the whole program, built at its first
// showing and afterwards only shown and hidden.  Choosing a topic in the
// list shows its text.
#include "dialogs/help.h"

#include <string>
#include <vector>

#include <X11/Shell.h>
#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/PushB.h>
#include <Xm/Text.h>

#include "core/settings.h"
#include "ui/motif.h"

namespace {

// The opening size of the text widget, in characters and lines of its font rather than in pixels.
// The list beside it takes its height from the result.
constexpr short kTextColumns = 45;
constexpr short kTextRows = 15;

// One static instance, so its members start null and keep their widgets for the whole run. A
// non-null shell also tells ShowHelp() that the window has been built.
struct HelpWindow {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget topics = nullptr;
    Widget text = nullptr;
} help;

// Motif counts list positions from 1 and the span from 0, so position 3 shows topics[2]. This
// holds only while the list keeps the order of HelpTopics().
void topicSelected(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    std::span<const HelpTopic> topics = HelpTopics();
    // The test for values below 1 comes before the cast, which would turn a negative position into
    // a huge number.
    if (!cb || cb->item_position < 1 || size_t(cb->item_position) > topics.size()) return;
    XmTextSetString(help.text, STR(topics[size_t(cb->item_position) - 1].text));
    // Scrolls back to the start, so a new topic does not open in the middle.
    XmTextShowPosition(help.text, 0);
}

// Only hides the window: the widgets stay for the next ShowHelp().
void closeCallback(Widget, XtPointer, XtPointer) { XtPopdown(help.shell); }

void createHelpWindow() {
    std::string title = appState.name + " - Help";
    // XmUNMAP makes the window manager's close hide the dialog. Destroying it would leave the
    // pointers in help dangling.
    help.shell = XtVaCreatePopupShell(
        "quorvin_help_shell", xmDialogShellWidgetClass, appState.toplevel, XmNtitle, title.c_str(),
        XtNallowShellResize, True, XmNdeleteResponse, XmUNMAP, nullptr);
    // Left unmanaged while its children are added; ShowHelp() manages it once the window is
    // complete.
    help.form = XtVaCreateWidget("quorvin_help_form", xmFormWidgetClass, help.shell,
                                 XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                                 nullptr);

    Widget frame = XtVaCreateManagedWidget(
        "quorvin_help_frame", xmFrameWidgetClass, help.form, XmNleftAttachment, XmATTACH_FORM,
        XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget close = XtVaCreateManagedWidget("Close", xmPushButtonWidgetClass, frame, nullptr);
    XtAddCallback(close, XmNactivateCallback, closeCallback, nullptr);
    // The Cancel key, usually Escape, now acts like a press of Close.
    XtVaSetValues(help.form, XmNcancelButton, close, nullptr);

    Widget topics_label = XtVaCreateManagedWidget("Help Topics", xmLabelWidgetClass, help.form,
                                                  XmNtopAttachment, XmATTACH_FORM,
                                                  XmNleftAttachment, XmATTACH_FORM, nullptr);

    std::span<const HelpTopic> topics = HelpTopics();
    std::vector<XmString> items;
    for (const HelpTopic& t : topics) items.push_back(XmStringCreateLocalized(STR(t.label)));
    // Shared by both scrolled widgets: the list fills six entries, the text seven. More than eight
    // would write past the end.
    Arg args[8];
    Cardinal n = 0;
    XtSetArg(args[n], XmNitems, items.data()), ++n;
    XtSetArg(args[n], XmNitemCount, int(items.size())), ++n;
    XtSetArg(args[n], XmNvisibleItemCount, int(items.size())), ++n;
    XtSetArg(args[n], XmNselectionPolicy, XmBROWSE_SELECT), ++n;
    XtSetArg(args[n], XmNscrollBarDisplayPolicy, XmSTATIC), ++n;
    XtSetArg(args[n], XmNlistSizePolicy, XmVARIABLE), ++n;
    help.topics = XmCreateScrolledList(help.form, STR("quorvin_help_topics"), args, n);
    // The list has made its own copies, so these strings are released here.
    for (XmString s : items) XmStringFree(s);
    // The form's child is the scrolled window around the list, so the attachments go to the
    // parent. The same holds for the text below.
    XtVaSetValues(XtParent(help.topics), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget,
                  topics_label, XmNleftAttachment, XmATTACH_FORM, XmNbottomAttachment,
                  XmATTACH_WIDGET, XmNbottomWidget, frame, nullptr);
    XtAddCallback(help.topics, XmNbrowseSelectionCallback, topicSelected, nullptr);
    XtManageChild(help.topics);

    Widget text_label = XtVaCreateManagedWidget("Help Text", xmLabelWidgetClass, help.form,
                                                XmNtopAttachment, XmATTACH_FORM, XmNrightAttachment,
                                                XmATTACH_FORM, XmNleftAttachment, XmATTACH_WIDGET,
                                                XmNleftWidget, XtParent(help.topics), nullptr);

    n = 0;
    XtSetArg(args[n], XmNcolumns, kTextColumns), ++n;
    XtSetArg(args[n], XmNrows, kTextRows), ++n;
    XtSetArg(args[n], XmNeditMode, XmMULTI_LINE_EDIT), ++n;
    XtSetArg(args[n], XmNeditable, False), ++n;
    XtSetArg(args[n], XmNcursorPositionVisible, False), ++n;
    // The texts are paragraphs: they wrap between words at the window's
    // width, which the user may change.
    XtSetArg(args[n], XmNwordWrap, True), ++n;
    XtSetArg(args[n], XmNscrollHorizontal, False), ++n;
    help.text = XmCreateScrolledText(help.form, STR("quorvin_help_text"), args, n);
    XtVaSetValues(XtParent(help.text), XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, text_label,
                  XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, XtParent(help.topics),
                  XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, frame, nullptr);
    XtManageChild(help.text);

    // The list is as high as the text beside it.
    Dimension height = 0;
    // Read after the text is managed; a zero height is not passed on.
    XtVaGetValues(XtParent(help.text), XmNheight, &height, nullptr);
    if (height > 0) XtVaSetValues(XtParent(help.topics), XmNheight, height, nullptr);
}

}  // namespace

// An index outside the topics does nothing and does not build the window either.
void ShowHelp(size_t index) {
    std::span<const HelpTopic> topics = HelpTopics();
    if (index >= topics.size()) return;
    if (!help.shell) createHelpWindow();
    // Index 0 is list position 1. True runs topicSelected(), which fills in the text before the
    // window appears.
    XmListSelectPos(help.topics, int(index) + 1, True);
    XtManageChild(help.form);
    // After Close the form is still managed, so this call is what brings the window back.
    // XtGrabNone leaves the other windows usable.
    XtPopup(help.shell, XtGrabNone);
}
