// The glyph test window, made the first time it opens and afterwards only
// shown and hidden.  The line keeps copies of its glyphs; the reports of
// the font editors keep those copies in step with the fonts (edited glyphs
// redrawn, cut ones dropped, replaced fonts forgotten) also while the window
// is hidden, so that it never shows a glyph its font no longer has.
#include "dialogs/glyph_test.h"

#include <X11/Shell.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/RowColumn.h>
#include <Xm/Scale.h>
#include <Xm/ToggleB.h>

#include "FontGrid/FontGrid.h"
#include "GlyphTest/GlyphTest.h"
#include "core/settings.h"
#include "dialogs/edit_dialog.h"
#include "ui/colors.h"
#include "ui/guard.h"
#include "ui/motif.h"

namespace {

// Runs the single glyph test window shared by the font editors. Its widgets and its open flag live
// in one record that the callbacks reach directly, so they need no client data.
// ToggleGlyphTestWindow builds the widgets when there are none and later pops the same shell up or
// down; glyphs picked in an editor enter through AddGlyphToTestLine, which does nothing while the
// window is closed. Font changes take another path: GlyphTestFontModified and GlyphTestForgetFont
// go by the line widget instead of the flag. An open window has its line, because the flag is set
// after the widgets exist.
struct GlyphTestWindow {
    Widget shell = nullptr, manager = nullptr, line = nullptr, clear = nullptr;
    bool open = false;
};

GlyphTestWindow window;

// The line reports a glyph added to it, the moment from which Clear has something to erase;
// clearCallback turns the button off again.
void addedCallback(Widget, XtPointer, XtPointer) { XtSetSensitive(window.clear, True); }

void clearCallback(Widget, XtPointer, XtPointer) {
    XvorlGlyphTestErase(window.line);
    XtSetSensitive(window.clear, False);
}

// Hides the shell without destroying it: the line widget lives on with its glyphs, and the next
// opening shows them again.
void closeWindow() {
    window.open = false;
    XtPopdown(window.shell);
}

void closeCallback(Widget, XtPointer, XtPointer) { closeWindow(); }

void baselineCallback(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    XtVaSetValues(window.line, XvorlNshowBaseline, cb->set ? True : False, nullptr);
}

void directionCallback(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    XtVaSetValues(window.line, XvorlNdirection, cb->set ? 1 : 0, nullptr);
}

// Small fonts are hard to judge at one screen pixel per glyph pixel.
void scaleCallback(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmScaleCallbackStruct*>(call_data);
    XtVaSetValues(window.line, XvorlNscale, cb->value, nullptr);
}

// Once the shell is destroyed its widget pointers dangle. Resetting the record makes the font
// reports skip the line and the next toggle build a new window.
void destroyedCallback(Widget, XtPointer, XtPointer) { window = GlyphTestWindow(); }

// The starting state is given at creation, before the callback is attached, so the callback is not
// told of it; the value passed has to match the state the line starts in.
Widget toggle(Widget parent, const char* label, bool set, XtCallbackProc callback) {
    Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, parent, XmNset,
                                       set ? XmSET : XmUNSET, nullptr);
    AddGuardedCallback(t, XmNvalueChangedCallback, callback, nullptr);
    return t;
}

void createWindow() {
    Widget toplevel = appState.toplevel;
    std::string title = appState.name + " - Test Glyphs";
    // With XmDO_NOTHING the window manager's close request does not destroy the shell, as Motif's
    // default would; closeCallback, registered below, hides it instead.
    window.shell = XtVaCreatePopupShell("quorvin_glyphtest_shell", topLevelShellWidgetClass,
                                        toplevel, XmNtitle, title.c_str(), XmNiconName,
                                        title.c_str(), XtNallowShellResize, True, XmNdeleteResponse,
                                        XmDO_NOTHING, nullptr);
    XtAddCallback(window.shell, XtNdestroyCallback, destroyedCallback, nullptr);
    OnWindowClose(window.shell, closeCallback, nullptr);
    // Created unmanaged; ToggleGlyphTestWindow manages it once its children exist, so the layout
    // is worked out for the whole content at once.
    window.manager = XtVaCreateWidget("quorvin_glyphtest_manager", xmFormWidgetClass, window.shell,
                                      XmNmarginWidth, 4, XmNmarginHeight, 4, XmNverticalSpacing, 4,
                                      nullptr);
    Widget frame = XtVaCreateManagedWidget("quorvin_glyphtest_frame", xmFrameWidgetClass,
                                           window.manager, XmNtopAttachment, XmATTACH_FORM,
                                           XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
                                           XmATTACH_FORM, nullptr);
    XtVaCreateManagedWidget("Test Glyphs", xmLabelWidgetClass, frame, XmNchildType,
                            XmFRAME_TITLE_CHILD, nullptr);
    Widget form = XtVaCreateManagedWidget("quorvin_glyphtest_form", xmFormWidgetClass, frame,
                                          XmNchildType, XmFRAME_WORKAREA_CHILD, nullptr);
    // Glyphs on white as in the font grids: the gray levels run from near
    // white to black.
    Screen* screen = XtScreen(toplevel);
    window.line = XtVaCreateManagedWidget(
        "quorvin_glyphtest_test", xvorlGlyphTestWidgetClass, form, XvorlNcolorList,
        appSettings.pixels, XmNbackground, WhitePixelOfScreen(screen), XmNforeground,
        BlackPixelOfScreen(screen), XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment,
        XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM,
        nullptr);
    XtAddCallback(window.line, XvorlNaddGlyphCallback, addedCallback, nullptr);

    Widget rowcol = XtVaCreateManagedWidget(
        "quorvin_glyphtest_rowcol", xmRowColumnWidgetClass, window.manager, XmNorientation,
        XmHORIZONTAL, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, frame, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    toggle(rowcol, "Show Baseline", true, baselineCallback);
    toggle(rowcol, "Draw Right To Left", false, directionCallback);
    XmString scale_title = XmStringCreateLocalized(STR("Scale"));
    Widget scale = XtVaCreateManagedWidget(
        "quorvin_glyphtest_scale", xmScaleWidgetClass, rowcol, XmNorientation, XmHORIZONTAL,
        XmNminimum, 1, XmNmaximum, XVORL_GLYPHTEST_MAX_SCALE, XmNvalue, 1, XmNshowValue, True,
        XmNtitleString, scale_title, XmNscaleWidth, 120, nullptr);
    XmStringFree(scale_title);
    AddGuardedCallback(scale, XmNvalueChangedCallback, scaleCallback, nullptr);
    // Dragging reports too, so the line is rescaled while the slider moves and not just when it is
    // released.
    AddGuardedCallback(scale, XmNdragCallback, scaleCallback, nullptr);

    // Hangs below the row of controls, which hangs below the frame. An attachment names a widget
    // that must already exist, which fixes the order of creation.
    Widget button_frame = XtVaCreateManagedWidget(
        "quorvin_glyphtest_buttonframe", xmFrameWidgetClass, window.manager, XmNtopAttachment,
        XmATTACH_WIDGET, XmNtopWidget, rowcol, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    Widget buttons = XtVaCreateManagedWidget("quorvin_glyphtest_buttonform", xmFormWidgetClass,
                                             button_frame, XmNfractionBase, 5, nullptr);
    window.clear = EditDialogButton(buttons, "Clear", 1, clearCallback, nullptr);
    XtSetSensitive(window.clear, False);
    EditDialogButton(buttons, "Close", 3, closeCallback, nullptr);
}

}  // namespace

void ToggleGlyphTestWindow() {
    if (window.open) {
        closeWindow();
        return;
    }
    if (!window.shell) createWindow();
    window.open = true;
    XtManageChild(window.manager);
    XtPopup(window.shell, XtGrabNone);
    // XtWindow has no window to give before the shell is realized, hence the test. Raising brings
    // up a window hidden behind others.
    if (XtIsRealized(window.shell)) XMapRaised(XtDisplay(window.shell), XtWindow(window.shell));
}

// An iconified window still counts as open, because the flag follows the popups and popdowns made
// here, not the state on the X server.
bool GlyphTestWindowOpen() { return window.open; }

Widget GlyphTestLineWidget() { return window.line; }

void AddGlyphToTestLine(const BdfFont* font, const BdfGlyph* glyph) {
    if (!window.open || !font || !glyph) return;
    // The line draws gray glyphs with the shared cells of their depth.
    if (font->bpp == 2 || font->bpp == 4) AllocateGrayColors(XtDisplay(window.line), font->bpp);
    XvorlGlyphTestAddGlyph(window.line, font, glyph);
}

// Three reasons lead to the same refresh; the others leave the line's copies as they are.
void GlyphTestFontModified(const BdfFont* font, int reason) {
    if (!window.line || !font) return;
    switch (reason) {
        case XVORL_FG_GLYPHS_DELETED:
        case XVORL_FG_GLYPHS_CHANGED:
        case XVORL_FG_BBX_CHANGED:
            XvorlGlyphTestRefreshFont(window.line, font);
            break;
        default:
            break;
    }
}

// Has to run while the old font is still the one known by this pointer, since the pointer is what
// tells the line whose glyphs to drop.
void GlyphTestForgetFont(const BdfFont* font) {
    if (window.line && font) XvorlGlyphTestRemoveFont(window.line, font);
}
