/*
 * Builds the controls the settings dialogs are made of and reads their values back. Frames,
 * toggles and option menus come back managed, so they appear along with their parent. Each button
 * of an option menu carries its position in XmNuserData: ShowSettingsOption selects by that
 * position, and a callback gets it back through SettingsOptionIndex. ReadSettingsNumber trims a
 * field's text, lets bdfCheckConfigNumber judge it and reports a refusal itself, so a caller only
 * has to stop on false. Nothing is kept here between calls.
 */
#include "dialogs/setup_widgets.h"

#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include <cctype>
#include <string>

#include "bdf.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"

Widget SettingsFrame(Widget form, const char* name, const char* title, Widget above) {
    Widget frame = XtVaCreateManagedWidget(
        name, xmFrameWidgetClass, form, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNtopAttachment, above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget,
        above, nullptr);
    if (title)
        XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                nullptr);
    return frame;
}

Widget SettingsToggle(Widget parent, const char* label, XtCallbackProc changed,
                      XtPointer client_data) {
    // A check mark, or a dot filled in the text's colour in a radio box,
    // shows the state plainly, where the default fill hardly differs from
    // the background.
    unsigned char radio = False;
    // Only a row-column has XmNradioBehavior; under another parent the query is skipped and the
    // toggle becomes a check box.
    if (XmIsRowColumn(parent)) XtVaGetValues(parent, XmNradioBehavior, &radio, nullptr);
    Pixel ink = 0;
    XtVaGetValues(parent, XmNforeground, &ink, nullptr);
    Widget t = radio
                   ? XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, parent, XmNalignment,
                                             XmALIGNMENT_BEGINNING, XmNindicatorType,
                                             XmONE_OF_MANY_ROUND, XmNselectColor, ink, nullptr)
                   : XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, parent, XmNalignment,
                                             XmALIGNMENT_BEGINNING, XmNindicatorOn,
                                             XmINDICATOR_CHECK_BOX, nullptr);
    XtAddCallback(t, XmNvalueChangedCallback, changed, client_data);
    return t;
}

SettingsOptionMenu CreateSettingsOptionMenu(Widget parent, const char* name, const char* label,
                                            const std::vector<const char*>& labels,
                                            XtCallbackProc chosen, XtPointer client_data) {
    SettingsOptionMenu m;
    // The pulldown has to exist before the option menu, which is tied to it through XmNsubMenuId.
    Widget pulldown = XmCreatePulldownMenu(parent, STR((std::string(name) + "_pulldown").c_str()),
                                           nullptr, 0);
    for (size_t i = 0; i < labels.size(); ++i) {
        Widget b = XtVaCreateManagedWidget(labels[i], xmPushButtonWidgetClass, pulldown,
                                           XmNuserData, reinterpret_cast<XtPointer>(i), nullptr);
        AddGuardedCallback(b, XmNactivateCallback, chosen, client_data);
        m.items.push_back(b);
    }
    XmString text = CompoundString(label);
    Arg args[2];
    XtSetArg(args[0], XmNsubMenuId, pulldown);
    XtSetArg(args[1], XmNlabelString, text);
    m.menu = XmCreateOptionMenu(parent, STR(name), args, 2);
    // The option menu holds its own copy of the label, so this one is freed here.
    XmStringFree(text);
    XtManageChild(m.menu);
    return m;
}

void ShowSettingsOption(const SettingsOptionMenu& menu, size_t index) {
    // An index past the last item leaves the shown choice as it was; a negative number turned into
    // size_t is huge and ends here too.
    if (index < menu.items.size())
        XtVaSetValues(menu.menu, XmNmenuHistory, menu.items[index], nullptr);
}

long SettingsOptionIndex(Widget item) {
    XtPointer data = nullptr;
    XtVaGetValues(item, XmNuserData, &data, nullptr);
    return static_cast<long>(reinterpret_cast<intptr_t>(data));
}

bool ReadSettingsNumber(Widget field, const char* label, int64_t low, int64_t high,
                        int32_t* value) {
    char* raw = XmTextFieldGetString(field);
    // The text is copied before the widget's buffer is freed; XtFree accepts null.
    std::string text = raw ? raw : "";
    XtFree(raw);
    // Trims by moving two ends inwards: for "  12 " first stops at 2 and last at 4, giving "12".
    // Blanks alone make the ends meet, and an empty string goes to the check.
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    std::string number = text.substr(first, last - first);
    // Long texts are cut in the message, which has to fit on the screen.
    std::string shown = number.size() > 40 ? number.substr(0, 40) + "..." : number;
    switch (bdfCheckConfigNumber(number.c_str(), low, high, value)) {
        case BdfNumberCheck::Ok:
            return true;
        case BdfNumberCheck::NotANumber:
            ShowErrorDialog(Format(
                "%s \"%s\" is not a number: it must be a whole number between "
                "%lld and %lld.",
                label, shown.c_str(), static_cast<long long>(low), static_cast<long long>(high)));
            return false;
        // Leaves the switch for the range message below, which quotes the number without quotation
        // marks.
        case BdfNumberCheck::OutOfRange:
            break;
    }
    ShowErrorDialog(Format("%s %s is out of range: it must be between %lld and %lld.", label,
                           shown.c_str(), static_cast<long long>(low),
                           static_cast<long long>(high)));
    return false;
}
