// Edit → Resize BBX of a glyph editor: the font box the editor works in,
// given as left and right bearing, ascent and descent.  The new box goes
// to the editing widget, which moves the glyph to the new origin and grows
// its grid when needed; the font receives it with the next Update.
//
// The four numbers are checked before anything is applied: a text that is
// not a whole number, a number outside 16 bits, or a box the editor's grid
// cannot hold is named in the error dialog, and the dialog stays up with
// the text as typed.
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/TextF.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "GlyphEdit/GlyphEdit.h"
#include "core/settings.h"
#include "glyph/glyph_grid.h"
#include "glyphed/glyph_dialogs.h"
#include "glyphed/glyph_editor.h"
#include "ui/motif.h"

namespace {

constexpr long kMinimum = -32768, kMaximum = 32767;

// A whole number in base 10 with an optional sign, spaces around it
// allowed; false with a message naming the field for anything else.
bool readNumber(Widget field, const char* label, long low, long high, long* value,
                std::string* error) {
    char* raw = XmTextFieldGetString(field);
    const std::string text = raw ? raw : "";
    XtFree(raw);
    size_t start = 0, end = text.size();
    while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    const std::string number = text.substr(start, end - start);
    size_t digits = number.empty() || (number[0] != '-' && number[0] != '+') ? 0 : 1;
    bool ok = digits < number.size();
    for (size_t i = digits; ok && i < number.size(); ++i)
        ok = std::isdigit(static_cast<unsigned char>(number[i])) != 0;
    if (!ok) {
        *error = Format("%s \"%s\" is not a number.", label, text.c_str());
        return false;
    }
    errno = 0;
    long long v = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE || v < low || v > high) {
        *error = Format("%s %s is out of range: it must be between %ld and %ld.", label,
                        number.c_str(), low, high);
        return false;
    }
    *value = static_cast<long>(v);
    return true;
}

// The font box the four fields give, or false with the reason.
bool readBox(const ResizeBBXDialog& d, BdfBBX* box, std::string* error) {
    long lb = 0, rb = 0, a = 0, dn = 0;
    // The offsets are the negated left bearing and descent: their range
    // stops at -32767 so that the negation fits as well.
    if (!readNumber(d.lbearing, "LBearing", kMinimum + 1, kMaximum, &lb, error) ||
        !readNumber(d.rbearing, "RBearing", kMinimum, kMaximum, &rb, error) ||
        !readNumber(d.ascent, "Ascent", kMinimum, kMaximum, &a, error) ||
        !readNumber(d.descent, "Descent", kMinimum + 1, kMaximum, &dn, error))
        return false;
    const long width = lb + rb, height = a + dn;
    if (width < 1) {
        *error = Format(
            "The box would be %ld pixels wide: LBearing plus RBearing must be at least 1.", width);
        return false;
    }
    if (height < 1) {
        *error = Format("The box would be %ld pixels high: Ascent plus Descent must be at least 1.",
                        height);
        return false;
    }
    if (width > BDF_GRID_MAX_SIDE || height > BDF_GRID_MAX_SIDE) {
        *error = Format(
            "The box would be %ld by %ld pixels: the glyph editor holds at most %d by %d.", width,
            height, BDF_GRID_MAX_SIDE, BDF_GRID_MAX_SIDE);
        return false;
    }
    box->x_offset = static_cast<int16_t>(-lb);
    box->width = static_cast<uint16_t>(width);
    box->ascent = static_cast<int16_t>(a);
    box->descent = static_cast<int16_t>(dn);
    box->height = static_cast<uint16_t>(height);
    box->y_offset = static_cast<int16_t>(-dn);
    return true;
}

GlyphEditor* served(XtPointer client_data) {
    GlyphEditor* ge = GlyphEditorOfClientData(client_data);
    return ge ? GlyphEditorServed(client_data, ge->resize.use) : nullptr;
}

void applyCallback(Widget, XtPointer client_data, XtPointer) {
    GlyphEditor* ge = served(client_data);
    if (!ge) return;
    ResizeBBXDialog& d = ge->resize;
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(ge->editor, &metrics, True);
    const BdfBBX before = metrics.bbx;
    std::string error;
    if (!readBox(d, &metrics.bbx, &error)) {
        ShowGlyphEditorError(ge, error);
        return;
    }
    if (BdfStatus held = XvorlGlyphEditSetMetrics(ge->editor, &metrics); !held) {
        ShowGlyphEditorError(ge, "The glyph editor cannot hold this box: " + held.error() + ".");
        return;
    }
    BdfMetrics after;
    XvorlGlyphEditGetMetrics(ge->editor, &after, True);
    // The widget reports only a box that made its grid grow.
    if (!(after.bbx == before)) SetUpdateItems(ge, true);
    d.shown = false;
    PopDownGlyphDialog(d.shell);
}

void cancelCallback(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = served(client_data)) PopDownGlyphDialog(ge->resize.shell);
}

void fieldChanged(Widget, XtPointer client_data, XtPointer) {
    if (GlyphEditor* ge = GlyphEditorOfClientData(client_data))
        XtSetSensitive(ge->resize.apply, True);
}

// One labelled field: the label with its picture above its text, the text
// field right of it on the level of the label's text, after `left` (or at
// the form's left edge).
Widget pictureField(Widget form, const char* label, ResizePicture picture, const std::string& name,
                    Widget left, GlyphEditorId id) {
    Widget l = XtVaCreateManagedWidget(
        label, xmLabelWidgetClass, form, XmNlabelType, XmPIXMAP_AND_STRING, XmNlabelPixmap,
        ResizePictureOf(picture), XmNpixmapPlacement, XmPIXMAP_TOP, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment,
        left ? XmATTACH_WIDGET : XmATTACH_FORM, XmNleftWidget, left, XmNleftOffset, left ? 8 : 0,
        nullptr);
    Widget field = XtVaCreateManagedWidget(name.c_str(), xmTextFieldWidgetClass, form, XmNcolumns,
                                           7, XmNmaxLength, 32, XmNbottomAttachment, XmATTACH_FORM,
                                           XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, l,
                                           nullptr);
    XtAddCallback(field, XmNvalueChangedCallback, fieldChanged, GlyphEditorClientData(id));
    return field;
}

// A frame of the dialog's form with its own form inside, below `above`.
Widget frameForm(Widget form, const std::string& p, const char* part, const char* title,
                 Widget above, Widget* frame_out) {
    Widget frame = XtVaCreateManagedWidget(
        (p + "_" + part + "_frame").c_str(), xmFrameWidgetClass, form, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, XmNtopAttachment,
        above ? XmATTACH_WIDGET : XmATTACH_FORM, XmNtopWidget, above, nullptr);
    if (title)
        XtVaCreateManagedWidget(title, xmLabelWidgetClass, frame, XmNchildType, XmFRAME_TITLE_CHILD,
                                nullptr);
    *frame_out = frame;
    return XtVaCreateManagedWidget((p + "_" + part + "_form").c_str(), xmFormWidgetClass, frame,
                                   XmNmarginWidth, 4, XmNmarginHeight, 4, nullptr);
}

void build(GlyphEditor* ge) {
    ResizeBBXDialog& d = ge->resize;
    const GlyphEditorId id = ge->id;
    const std::string p = Format("quorvin_glyphedit%ld_resize", id);
    d.shell = CreateGlyphDialogShell(ge, p, appState.name + " - Glyph Edit Resize BBX");
    d.form = XtVaCreateWidget((p + "_form").c_str(), xmFormWidgetClass, d.shell, XmNmarginWidth, 4,
                              XmNmarginHeight, 4, XmNverticalSpacing, 4, nullptr);
    Widget width_frame = nullptr, height_frame = nullptr, button_frame = nullptr;
    Widget width = frameForm(d.form, p, "width", "Width", nullptr, &width_frame);
    d.lbearing = pictureField(width, "LBearing", ResizePicture::LBearing, p + "_lbearing", nullptr,
                              id);
    d.rbearing = pictureField(width, "RBearing", ResizePicture::RBearing, p + "_rbearing",
                              d.lbearing, id);
    Widget height = frameForm(d.form, p, "height", "Height", width_frame, &height_frame);
    d.ascent = pictureField(height, "Ascent", ResizePicture::Ascent, p + "_ascent", nullptr, id);
    d.descent = pictureField(height, "Descent", ResizePicture::Descent, p + "_descent", d.ascent,
                             id);
    Widget buttons = frameForm(d.form, p, "button", nullptr, height_frame, &button_frame);
    XtVaSetValues(button_frame, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    XtVaSetValues(buttons, XmNfractionBase, 5, nullptr);
    d.apply = GlyphDialogButton(buttons, "Apply", 1, applyCallback, id);
    GlyphDialogButton(buttons, "Cancel", 3, cancelCallback, id);
}

void setNumber(Widget field, long value) {
    XmTextFieldSetString(field, STR(Format("%hd", static_cast<short>(value)).c_str()));
}

}  // namespace

void OpenResizeBBXDialog(GlyphEditor* ge) {
    if (!ge || ge->font_editor < 0) return;
    if (!ge->resize.shell) build(ge);
    ResizeBBXDialog& d = ge->resize;
    BdfMetrics metrics;
    XvorlGlyphEditGetMetrics(ge->editor, &metrics, True);
    const BdfBBX& box = metrics.bbx;
    setNumber(d.lbearing, -box.x_offset);
    setNumber(d.rbearing, box.width + box.x_offset);
    setNumber(d.ascent, box.ascent);
    setNumber(d.descent, box.descent);
    XtSetSensitive(d.lbearing, metrics.font_spacing != BDF_SPACING_CHARCELL);
    // Filling the fields counted as typing.
    XtSetSensitive(d.apply, False);
    d.use = ge->opening;
    d.shown = true;
    PopUpGlyphDialog(d.shell, d.form, ge);
}

void PopDownResizeBBXDialog(GlyphEditor* ge) {
    if (!ge->resize.shown) return;
    ge->resize.shown = false;
    PopDownGlyphDialog(ge->resize.shell);
}
