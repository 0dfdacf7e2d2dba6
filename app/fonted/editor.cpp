// Font editor windows: creation, the information area (font name and glyph
// information), the paging controls, the window title, and the handlers
// that keep the window in step with its font grid.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include <X11/IntrinsicP.h>
#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/MainW.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/TextF.h>
#include <Xm/ToggleB.h>

#include "FontGrid/FontGrid.h"
#include "core/open_file.h"
#include "core/paths.h"
#include "core/preload.h"
#include "core/settings.h"
#include "dialogs/glyph_test.h"
#include "fonted/editor.h"
#include "fonted/exit.h"
#include "fonted/menus.h"
#include "fonted/open.h"
#include "formats/font_file.h"
#include "glyphed/glyph_editor.h"
#include "ui/colors.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

// Owns every editor record. The vector holds pointers, so a FontEditor keeps its address when the
// vector grows, and CreateFontEditor can go on using `ed` after adding it. Code that may run later
// keeps the id and looks it up again.
std::vector<std::unique_ptr<FontEditor>> editors;

// Searches by id instead of indexing, so an id need not equal a position in the vector. An id with
// no editor gives null, which callers have to test.
FontEditor* EditorAt(EditorId id) {
    for (const auto& ed : editors)
        if (static_cast<EditorId>(ed->id) == id) return ed.get();
    return nullptr;
}

namespace {

// Given to SetEditorShellFinder as the shared dialogs' way from an editor id to its window; null
// when there is no such editor.
Widget editorShell(EditorId id) {
    FontEditor* ed = EditorAt(id);
    return ed ? ed->shell : nullptr;
}

// Setting the text also fires the field's change callback. For the font name that would look like
// typing, so it is written through SetFontNameField; the page field listens only for Return.
void setField(Widget field, const std::string& text) {
    XmTextFieldSetString(field, STR(text.c_str()));
    XmTextFieldSetInsertionPosition(field, static_cast<XmTextPosition>(text.size()));
}

// ---------------------------------------------------------------------------
// Grid handlers

void fontModifiedCallback(Widget, XtPointer client_data, XtPointer call_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    auto* cb = static_cast<XvorlFontGridModifiedCallbackStruct*>(call_data);
    if (!ed) return;
    ++ed->font_changes;
    UpdateEditorTitle(ed);
    // While fontNameChanged passes a typed name to the grid, `name_armed` is false. Writing the
    // field then would move the cursor to the end in the middle of typing.
    if (cb && cb->reason == XVORL_FG_NAME_CHANGED && ed->name_armed)
        SetFontNameField(ed, cb->font_name);
    UpdateMessagesItem(ed);
    // An edit can change the selection (a cut leaves its first cell) and the
    // metrics of the selected glyph.
    ShowSelectionInfo(ed);
    // The test line is told why the font changed, so this step is left out when the grid sent no
    // report.
    if (cb) GlyphTestFontModified(XvorlFontGridFont(ed->font_grid), cb->reason);
}

// The grid's own selection is shown rather than the report's cell: a paste
// reports its first cell while the whole pasted range is selected.
void glyphInfoCallback(Widget, XtPointer client_data, XtPointer call_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    ShowSelectionInfo(ed);
    // A single glyph picked goes onto the glyph test line.
    auto* cb = static_cast<XvorlFontGridCallbackStruct*>(call_data);
    // Only a finished selection of one cell that holds a glyph counts: start 65, end 65 and one
    // glyph adds it, while a drag from 65 to 70, or a click on an empty cell, adds nothing.
    if (cb && cb->reason == XVORL_FG_END_SELECTION && cb->start == cb->end && cb->num_glyphs > 0 &&
        cb->glyphs)
        AddGlyphToTestLine(XvorlFontGridFont(ed->font_grid), cb->glyphs);
}

// Runs when the grid reports a page change. A neighbor page of -1 means there is none, and First
// and Last follow the same test as Previous and Next. Writing the page number cannot start another
// jump, because that field acts only on Return.
void pageCallback(Widget, XtPointer client_data, XtPointer call_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    auto* info = static_cast<XvorlFontGridPageInfo*>(call_data);
    if (!ed || !info) return;
    XtSetSensitive(ed->previous_page, info->previous_page != -1);
    XtSetSensitive(ed->first_page, info->previous_page != -1);
    XtSetSensitive(ed->next_page, info->next_page != -1);
    XtSetSensitive(ed->last_page, info->next_page != -1);
    setField(ed->page_field, Format("%ld", static_cast<long>(info->current_page)));
}

// ---------------------------------------------------------------------------
// Font name field

void fontNameChanged(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    // The field also changes when the program writes it; `name_armed` tells that from typing.
    // Typing during a running operation is not passed to the grid.
    if (!ed || !ed->name_armed || ed->busy) return;
    // Off while the grid takes the name, so that a name report coming back from it does not
    // rewrite the field being typed in.
    ed->name_armed = false;
    char* text = XmTextFieldGetString(w);
    XvorlFontGridSetFontName(ed->font_grid, text ? text : "");
    XtFree(text);
    ed->name_armed = true;
}

// ---------------------------------------------------------------------------
// Paging controls

void rememberPage(FontEditor* ed) {
    // Stores the page being left as the "other" page of the view it belongs to. The encoded and
    // unencoded views each keep their own, so it has to run before the grid moves.
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    (info.unencoded ? ed->unencoded_other_page : ed->encoded_other_page) = info.current_page;
}

// Common entry of the paging commands. It does more than look up the editor: it records the
// current page, so it is called once per command, just before the move. Null means that there is
// no editor or that it is busy, and the command is dropped.
FontEditor* pagingEditor(XtPointer client_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed || ed->busy) return nullptr;
    rememberPage(ed);
    return ed;
}

void firstPageCallback(Widget, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = pagingEditor(client_data)) XvorlFontGridFirstPage(ed->font_grid);
}

void lastPageCallback(Widget, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = pagingEditor(client_data)) XvorlFontGridLastPage(ed->font_grid);
}

// Shift held on the mouse press turns blank-page skipping over for good.
void toggleSkipOnShift(FontEditor* ed, XtPointer call_data) {
    auto* cb = static_cast<XmAnyCallbackStruct*>(call_data);
    XEvent* e = cb ? cb->event : nullptr;
    // A button can also be activated from the keyboard, or with no event at all. The `xbutton`
    // member is valid only for the two button event types, so the type is checked before the Shift
    // state is read.
    if (e && (e->type == ButtonPress || e->type == ButtonRelease) &&
        (e->xbutton.state & ShiftMask)) {
        Boolean skip = False;
        XtVaGetValues(ed->font_grid, XvorlNskipBlankPages, &skip, nullptr);
        XtVaSetValues(ed->font_grid, XvorlNskipBlankPages, !skip, nullptr);
    }
}

// Skipping is toggled before the move, so the click that changes it already pages by the new rule.
void nextPageCallback(Widget, XtPointer client_data, XtPointer call_data) {
    if (FontEditor* ed = pagingEditor(client_data)) {
        toggleSkipOnShift(ed, call_data);
        XvorlFontGridNextPage(ed->font_grid);
    }
}

void previousPageCallback(Widget, XtPointer client_data, XtPointer call_data) {
    if (FontEditor* ed = pagingEditor(client_data)) {
        toggleSkipOnShift(ed, call_data);
        XvorlFontGridPreviousPage(ed->font_grid);
    }
}

// The number is handed to the grid as parsed: "12abc" gives 12, and text without a number gives 0.
void pageFieldCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = pagingEditor(client_data);
    if (!ed) return;
    char* text = XmTextFieldGetString(w);
    long page = text ? std::strtol(text, nullptr, 10) : 0;
    XtFree(text);
    XvorlFontGridGotoPage(ed->font_grid, page);
}

// A code typed in the base shown: digits of the base only (blanks around
// them allowed), at most the last code.
std::optional<long> parseCode(const char* text, int base) {
    // A view into the caller's buffer; the text may be freed only after this returns, as
    // codeFieldCallback does. Null counts as empty.
    std::string_view t = text ? text : "";
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    long code = 0;
    // from_chars takes no "0x", no plus sign and no blanks, but it does accept a minus, hence the
    // separate test for one. Parsing must use up the whole text: "41" in base 16 gives 65, while
    // "19" in base 8 stops at the 9 and is refused. A number too large for a long comes back as an
    // error.
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), code, base);
    if (t.empty() || t.front() == '-' || error != std::errc() || end != t.data() + t.size() ||
        code > BDF_MAX_CODE)
        return std::nullopt;
    return code;
}

// Does not go through pagingEditor, because that would record the page at once. Here the page is
// remembered only after the code has been accepted, so a mistyped one leaves the stored page
// alone.
void codeFieldCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed || ed->busy) return;
    char* text = XmTextFieldGetString(w);
    std::optional<long> code = parseCode(text, XvorlFontGridCodeBase(ed->font_grid));
    XtFree(text);
    if (!code) {
        // Left in the field, selected, for typing over.
        XBell(XtDisplay(w), 0);
        auto* cb = static_cast<XmAnyCallbackStruct*>(call_data);
        // Claiming the selection needs a server time. The Return key event carries one; without an
        // event, the last time the toolkit processed is used.
        Time time = cb && cb->event ? cb->event->xkey.time : XtLastTimestampProcessed(XtDisplay(w));
        XmTextFieldSetSelection(w, 0, XmTextFieldGetLastPosition(w), time);
        return;
    }
    rememberPage(ed);
    XvorlFontGridGotoCode(ed->font_grid, *code);
    // Focus moves to the grid, so the keyboard works on the glyph just reached.
    XmProcessTraversal(ed->font_grid, XmTRAVERSE_CURRENT);
}

// The grid lays itself out within 7/8 of the screen, but the window adds
// the menu bar and the controls: a window that would not fit on the screen
// gets a shorter grid, which shows fewer rows.  This runs before the window
// is laid out, so the height is summed from the parts' preferred heights
// and the work area's spacing; once the window is up, the grid keeps to
// the room its window leaves by itself.
void keepOnScreen(FontEditor* ed, Widget menubar) {
    // Needs the menu bar, both frames and the grid to exist already, and changes only the grid's
    // height.
    int height = 0;
    for (Widget part : {menubar, ed->info_frame, ed->button_frame}) {
        XtWidgetGeometry preferred = {};
        XtQueryGeometry(part, nullptr, &preferred);
        // A widget's answer counts only if it sets the height flag; otherwise its present height
        // is taken. The border adds to both top and bottom, hence twice its width.
        height += (preferred.request_mode & CWHeight) ? preferred.height : part->core.height;
        height += 2 * part->core.border_width;
    }
    Dimension spacing = 0;
    XtVaGetValues(ed->work_area, XmNverticalSpacing, &spacing, nullptr);
    // The form has four vertical gaps: above the information frame, between the two frames,
    // between the paging controls and the grid, and below the grid. A spacing of 3 adds 12 pixels.
    height += 4 * spacing + ed->font_grid->core.height;
    int excess = height - HeightOfScreen(XtScreen(ed->mainw));
    if (excess <= 0) return;
    // The grid alone gives up the excess: parts adding up to 1100 on a screen 1080 high shrink a
    // grid of 900 to 880. The minimum of 1 matters because Dimension is unsigned, and a negative
    // height would turn into a huge one.
    int grid_height = int(ed->font_grid->core.height) - excess;
    XtVaSetValues(ed->font_grid, XmNheight, static_cast<Dimension>(std::max(1, grid_height)),
                  nullptr);
}

// Editors other than 0 hide on the window manager's close; editor 0 runs the
// exit sequence, as its Exit item does.
void primaryCloseCallback(Widget, XtPointer, XtPointer) {
    // Names editor 0 as the one any dialog of the exit sequence belongs to, before that sequence
    // starts.
    SetDialogEditor(0);
    ExitProgram();
}

Widget makeLabel(Widget parent, const char* name, unsigned char alignment) {
    return XtVaCreateManagedWidget(name, xmLabelWidgetClass, parent, XmNalignment, alignment,
                                   nullptr);
}

// Must run before createPagingControls, whose frame is attached below `info_frame`. The inner form
// stays unmanaged until its children have their final sizes, so it is laid out once.
void createInfoArea(FontEditor* ed, EditorId n) {
    Widget frame = XtVaCreateManagedWidget(Format("quorvin_editor_%ld_info_frame", n).c_str(),
                                           xmFrameWidgetClass, ed->work_area, XmNtopAttachment,
                                           XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                                           XmNrightAttachment, XmATTACH_FORM, nullptr);
    ed->info_frame = frame;
    Widget form = XtVaCreateWidget(Format("quorvin_editor_%ld_info_form", n).c_str(),
                                   xmFormWidgetClass, frame, XmNmarginWidth, 2, XmNmarginHeight, 2,
                                   XmNverticalSpacing, 2, XmNhorizontalSpacing, 4, nullptr);
    Widget font_label = XtVaCreateManagedWidget("Font:", xmLabelWidgetClass, form, XmNalignment,
                                                XmALIGNMENT_END, XmNtopAttachment, XmATTACH_FORM,
                                                XmNleftAttachment, XmATTACH_FORM, nullptr);
    ed->font_name_field = XtVaCreateManagedWidget(
        Format("quorvin_editor_%ld_fontname", n).c_str(), xmTextFieldWidgetClass, form, XmNcolumns,
        65, XmNmaxLength, static_cast<int>(BDF_MAX_TEXT_LENGTH), XmNtopAttachment, XmATTACH_FORM,
        XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, font_label, XmNrightAttachment,
        XmATTACH_FORM, nullptr);
    Widget glyph_label = XtVaCreateManagedWidget("Glyph:", xmLabelWidgetClass, form, XmNalignment,
                                                 XmALIGNMENT_END, XmNtopAttachment, XmATTACH_WIDGET,
                                                 XmNtopWidget, ed->font_name_field,
                                                 XmNleftAttachment, XmATTACH_FORM, nullptr);
    ed->glyph_info = XtVaCreateManagedWidget(
        Format("quorvin_editor_%ld_glyphinfo", n).c_str(), xmLabelWidgetClass, form, XmNalignment,
        XmALIGNMENT_BEGINNING, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, ed->font_name_field,
        XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, glyph_label, XmNrightAttachment,
        XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, nullptr);
    // Two lines from the start, like the texts shown later, so that the label asks for its full
    // height when keepOnScreen adds up the parts.
    SetGlyphInfoText(ed, "None\nNone");

    // Both labels as wide as the wider; "Font:" as high as its field.
    Dimension fw = 0, gw = 0, th = 0;
    XtVaGetValues(font_label, XmNwidth, &fw, nullptr);
    XtVaGetValues(glyph_label, XmNwidth, &gw, nullptr);
    XtVaGetValues(ed->font_name_field, XmNheight, &th, nullptr);
    // With widths of 40 and 48, both labels get 48. They are aligned at their end, so the colons
    // line up and the field and the glyph text start at the same place.
    Dimension w = fw > gw ? fw : gw;
    // Without XmNrecomputeSize off, the label could go back to the size of its own text.
    XtVaSetValues(font_label, XmNwidth, w, XmNheight, th, XmNrecomputeSize, False, nullptr);
    XtVaSetValues(glyph_label, XmNwidth, w, XmNrecomputeSize, False, nullptr);
    XtManageChild(form);
}

// Attached below the information frame, and the grid in turn goes below `button_frame`, so this
// runs between the two. Buttons get their sensitivity later, from UpdatePageControls.
void createPagingControls(FontEditor* ed, EditorId n) {
    Widget frame = XtVaCreateManagedWidget(
        Format("quorvin_editor_%ld_button_frame", n).c_str(), xmFrameWidgetClass, ed->work_area,
        XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, ed->info_frame, XmNleftAttachment,
        XmATTACH_FORM, XmNrightAttachment, XmATTACH_FORM, nullptr);
    ed->button_frame = frame;
    Widget row = XtVaCreateWidget(Format("quorvin_editor_%ld_button_rowcol", n).c_str(),
                                  xmRowColumnWidgetClass, frame, XmNorientation, XmHORIZONTAL,
                                  XmNpacking, XmPACK_TIGHT, XmNentryVerticalAlignment,
                                  XmALIGNMENT_CENTER, nullptr);
    // The client data is made from the id. Each callback turns it back with EditorOfClientData and
    // has to expect null.
    XtPointer data = EditorClientData(n);
    ed->first_page = XtVaCreateManagedWidget("First Page", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(ed->first_page, XmNactivateCallback, firstPageCallback, data);
    ed->previous_page = XtVaCreateManagedWidget("Previous Page", xmPushButtonWidgetClass, row,
                                                nullptr);
    XtAddCallback(ed->previous_page, XmNactivateCallback, previousPageCallback, data);
    ed->next_page = XtVaCreateManagedWidget("Next Page", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(ed->next_page, XmNactivateCallback, nextPageCallback, data);
    ed->last_page = XtVaCreateManagedWidget("Last Page", xmPushButtonWidgetClass, row, nullptr);
    XtAddCallback(ed->last_page, XmNactivateCallback, lastPageCallback, data);
    makeLabel(row, "Page:", XmALIGNMENT_END);
    ed->page_field = XtVaCreateManagedWidget(Format("quorvin_editor_%ld_pageno", n).c_str(),
                                             xmTextFieldWidgetClass, row, XmNcolumns, 6, nullptr);
    // Both number fields act on Return only, so partly typed numbers cause no jumps.
    XtAddCallback(ed->page_field, XmNactivateCallback, pageFieldCallback, data);
    makeLabel(row, "Code:", XmALIGNMENT_END);
    ed->code_field = XtVaCreateManagedWidget(Format("quorvin_editor_%ld_codeno", n).c_str(),
                                             xmTextFieldWidgetClass, row, XmNcolumns, 6, nullptr);
    XtAddCallback(ed->code_field, XmNactivateCallback, codeFieldCallback, data);
    XtManageChild(row);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

std::string EditorLabel(const FontEditor* ed) {
    // For display only: editor 3 without a file shows as "(unnamed3)". ProposedFileName gives the
    // form meant for a file, "unnamed3.bdf".
    if (ed->file_name) return *ed->file_name;
    return Format("(unnamed%ld)", static_cast<long>(ed->id));
}

std::string ProposedFileName(const FontEditor* ed) {
    if (ed->file_name) return *ed->file_name;
    return Format("unnamed%ld.bdf", static_cast<long>(ed->id));
}

std::string EditorPath(const FontEditor* ed) {
    // A font opened by a bare name has no directory, and its name is returned alone, relative to
    // the current directory. With no file name set, the name part is empty.
    std::string name = ed->file_name.value_or("");
    if (ed->directory) return bdfJoinPath(*ed->directory, name);
    return name;
}

void SetEditorPath(FontEditor* ed, const std::string& path) {
    // Giving a path clears the import mark, so a caller that wants the mark has to set it
    // afterwards, as CreateFontEditor does for PCF files.
    ed->imported_name = false;
    ed->directory = bdfDirectoryName(path);
    ed->file_name = std::string(bdfBaseName(path));
}

// One counter for all editors, starting at 1: fonts held by different editors, or one after the
// other by the same editor, get different numbers.
uint64_t NewFontGeneration() {
    static uint64_t generations = 0;
    return ++generations;
}

// Call it after a change of the file name or of the modified state. Both show in the title, and
// Save is enabled only for a modified font.
void UpdateEditorTitle(FontEditor* ed) {
    bool modified = XvorlFontGridModified(ed->font_grid);
    std::string title = appState.name + " - ";
    title += EditorLabel(ed);
    if (modified) title += " [modified]";
    XtVaSetValues(ed->shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
    if (ed->save_item) XtSetSensitive(ed->save_item, modified);
    // A new file name shows in the glyph editors' titles too.
    UpdateGlyphEditorTitles(ed);
}

void SetFontNameField(FontEditor* ed, const char* name) {
    // Writing the field fires fontNameChanged. With the flag off, that callback ignores the text
    // instead of handing it to the grid as a name typed by the user. The flag is on afterwards in
    // every case, which also arms a new editor's field.
    ed->name_armed = false;
    setField(ed->font_name_field, name ? name : "");
    ed->name_armed = true;
}

void SetGlyphInfoText(FontEditor* ed, const std::string& text) { SetLabel(ed->glyph_info, text); }

void ShowSelectionInfo(FontEditor* ed) {
    XvorlFontGridCallbackStruct s;
    XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
    // A negative end means that nothing is selected. One cell gets the glyph's details, and if it
    // holds no glyph, null is passed so that the text falls back to the code. A wider range shows
    // only its two ends.
    if (s.start < 0 || s.end < 0)
        SetGlyphInfoText(ed, "None\nNone");
    else if (s.start == s.end)
        SetGlyphInfoText(ed, GlyphInfoText(s.base, s.start, s.num_glyphs > 0 ? s.glyphs : nullptr));
    else
        SetGlyphInfoText(ed, SelectionInfoText(s.base, s.start, s.end, true));
}

// Does from a query what pageCallback does from a report. CreateFontEditor needs it because the
// grid has its first page before the callback is added.
void UpdatePageControls(FontEditor* ed) {
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    XtSetSensitive(ed->previous_page, info.previous_page >= 0);
    XtSetSensitive(ed->first_page, info.previous_page >= 0);
    XtSetSensitive(ed->next_page, info.next_page >= 0);
    XtSetSensitive(ed->last_page, info.next_page >= 0);
    setField(ed->page_field, Format("%ld", static_cast<long>(info.current_page)));
}

void UpdateMessagesItem(FontEditor* ed) {
    const char* messages = XvorlFontGridFontMessages(ed->font_grid);
    XtSetSensitive(ed->messages, messages && *messages);
}

void ShowGridView(FontEditor* ed, bool unencoded) {
    XvorlFontGridViewUnencoded(ed->font_grid, unencoded ? True : False);
    // The label names the view a click would switch to, not the one now shown.
    SetLabel(ed->view_encoding, unencoded ? "Encoded" : "Unencoded");
}

// Two lines: name and code in the given base, then the metrics. Without a glyph the name is made
// from the code, as in "char65", and the metrics are all 0.
std::string GlyphInfoText(int base, long code, const BdfGlyph* glyph) {
    std::string name;
    int ascent = 0, descent = 0, right = 0, left = 0;
    if (glyph) {
        name = glyph->name.empty() ? Format("char%ld", static_cast<long>(glyph->encoding))
                                   : glyph->name.str();
        ascent = glyph->bbx.ascent;
        descent = glyph->bbx.descent;
        // Both edges are measured from the glyph's origin: a width of 6 with an x offset of 1
        // gives left 1 and right 7, and an offset of -1 gives left -1 and right 5.
        right = glyph->bbx.width + glyph->bbx.x_offset;
        left = glyph->bbx.x_offset;
    } else {
        name = Format("char%ld", code);
    }
    // The two low bytes are shown apart as row and column: code 4E2D in hexadecimal reads "4E2D
    // (4E,2D)". Higher bits appear only in the full code.
    unsigned hi = static_cast<unsigned>((code >> 8) & 255), lo = static_cast<unsigned>(code & 255);
    const char* n = name.c_str();
    // An unencoded glyph that keeps a code past U+FFFF shows it after its
    // index, one that keeps an alternate code (ENCODING -1 N) shows that,
    // in the code base.
    std::string wide;
    // At most one of the two is shown, and the wide code goes first. It is written in hexadecimal
    // whatever the base, while an alternate code of 200 reads 310 in base 8 and 00C8 in base 16.
    if (glyph && bdfIsWideCode(glyph->wide_code)) {
        wide = Format(" U+%04lX", static_cast<unsigned long>(glyph->wide_code));
    } else if (glyph && glyph->alternate_code >= 0) {
        const unsigned long alternate = static_cast<unsigned long>(glyph->alternate_code);
        wide = base == 8    ? Format(" alternate %lo", alternate)
               : base == 10 ? Format(" alternate %lu", alternate)
                            : Format(" alternate %04lX", alternate);
    }
    const char* w = wide.c_str();
    switch (base) {
        case 8:
            return Format("\"%s\" %lo (%o,%o)%s\nascent %d descent %d right %d left %d", n,
                          static_cast<unsigned long>(code), hi, lo, w, ascent, descent, right,
                          left);
        case 10:
            return Format("\"%s\" %ld (%d,%d)%s\nascent %d descent %d right %d left %d", n, code,
                          int(hi), int(lo), w, ascent, descent, right, left);
        default:
            return Format("\"%s\" %04lX (%02X,%02X)%s\nascent %d descent %d right %d left %d", n,
                          static_cast<unsigned long>(code), hi, lo, w, ascent, descent, right,
                          left);
    }
}

std::string SelectionInfoText(int base, long start, long end, bool sorted) {
    // With `sorted`, the ends are put in ascending order under a "Selection" heading: 50 to 41 in
    // hexadecimal reads "0041 (00,41) - 0050 (00,50)". Otherwise the order given is kept and there
    // is no heading line.
    long a = start, b = end;
    if (sorted && a > b) std::swap(a, b);
    unsigned ah = unsigned((a >> 8) & 255), al = unsigned(a & 255);
    unsigned bh = unsigned((b >> 8) & 255), bl = unsigned(b & 255);
    std::string prefix = sorted ? "Selection\n" : "";
    unsigned long ua = static_cast<unsigned long>(a), ub = static_cast<unsigned long>(b);
    switch (base) {
        case 8:
            return prefix + Format("%lo (%o,%o) - %lo (%o,%o)", ua, ah, al, ub, bh, bl);
        case 10:
            return prefix +
                   Format("%ld (%d,%d) - %ld (%d,%d)", a, int(ah), int(al), b, int(bh), int(bl));
        default:
            return prefix + Format("%04lX (%02X,%02X) - %04lX (%02X,%02X)", ua, ah, al, ub, bh, bl);
    }
}

// ---------------------------------------------------------------------------
// Creation

EditorId CreateFontEditor(Widget toplevel, const char* path, bool startup) {
    // Ids are taken by the editors made: a file that does not open uses
    // none.
    static EditorId nextId = 0;
    // The id is only provisional here; the counter moves on once the record is in the list. Editor
    // 0 is created whether or not its file opens, while for a later one a file that does not open
    // returns -1 before anything is made.
    EditorId n = nextId;
    const char* app = appState.name.c_str();

    // Whether the file opens decides whether there is an editor at all; the
    // font itself is needed only for the grid, so that at start-up the
    // window is built while the font is still being read.
    std::FILE* file = nullptr;
    // Three answers are possible: no value means that the file has to be opened here, and true or
    // false is what the start-up reader found out.
    const std::optional<bool> preloaded = path && startup ? PreloadOpened(path)
                                                          : std::optional<bool>();
    bool opened = false;
    if (path) {
        if (!preloaded) {
            // Kept open until the font is loaded further down, so the file tested is also the file
            // read.
            file = bdfOpenRegularFile(path);
            opened = file != nullptr;
        } else {
            opened = *preloaded;
        }
        if (!opened) {
            std::fprintf(stderr, "%s: unable to open BDF font '%s'.\n", app, path);
            // The program needs its primary window, so editor 0 goes on with an empty font.
            if (n != 0) return -1;
        }
    }

    // The shared dialogs find the editors' windows from now on.
    SetEditorShellFinder(editorShell);
    auto record = std::make_unique<FontEditor>();
    FontEditor* ed = record.get();
    ed->id = static_cast<uint32_t>(n);
    editors.push_back(std::move(record));
    ++nextId;

    std::string title = Format("%s - (unnamed%ld)", app, n);
    if (n == 0) {
        ed->shell = toplevel;
        XtVaSetValues(ed->shell, XmNtitle, title.c_str(), XmNiconName, title.c_str(), nullptr);
        // The window manager's close of the primary window is Exit.
        Atom delete_window = XmInternAtom(XtDisplay(toplevel), STR("WM_DELETE_WINDOW"), False);
        // Motif's own response is switched off, so that closing the window leads only to the exit
        // sequence.
        XtVaSetValues(ed->shell, XmNdeleteResponse, XmDO_NOTHING, nullptr);
        XmAddWMProtocolCallback(ed->shell, delete_window, primaryCloseCallback, nullptr);
    } else {
        // Closing one of these windows only unmaps it; the editor stays in the list and
        // ShowFontEditor can bring it back.
        ed->shell = XtVaCreatePopupShell(
            Format("quorvin_editor_%ld", n).c_str(), topLevelShellWidgetClass, toplevel, XmNtitle,
            title.c_str(), XmNiconName, title.c_str(), XtNallowShellResize, True, XmNdeleteResponse,
            XmUNMAP, nullptr);
    }

    ed->mainw = XtVaCreateManagedWidget(Format("quorvin_editor_%ld_mainw", n).c_str(),
                                        xmMainWindowWidgetClass, ed->shell, nullptr);
    Widget menubar = XmCreateMenuBar(
        ed->mainw, STR(Format("quorvin_editor_%ld_menubar", n).c_str()), nullptr, 0);
    // Comes before the updates at the end of this function, which use the menu items and toggles
    // kept in `ed`.
    CreateEditorMenus(ed, menubar);
    XtManageChild(menubar);

    // The work area is a form: the two frames span its width, and the grid
    // takes all the room below them, so that it follows the window's size
    // both ways (a row-column would wrap a grid taller than itself into a
    // second column, out of sight).
    ed->work_area = XtVaCreateWidget(Format("quorvin_editor_%ld_rowcol", n).c_str(),
                                     xmFormWidgetClass, ed->mainw, XmNmarginWidth, 0,
                                     XmNmarginHeight, 0, XmNhorizontalSpacing, 3,
                                     XmNverticalSpacing, 3, nullptr);
    createInfoArea(ed, n);
    createPagingControls(ed, n);

    BdfFontPtr font;
    if (opened) {
        std::string p = path;
        // Remembered because SetEditorPath always stores a directory; for a plain name it is
        // removed again below, so the title and path stay as the user gave them.
        const bool bare = p.find('/') == std::string::npos;
        std::string file_name(bdfBaseName(p));
        std::optional<BdfFileVersion> version;
        // Stays in place if neither the start-up reader nor the open below provides a font, and is
        // then the reason printed.
        BdfResult<BdfFontPtr> loaded = bdfFailure("unable to open the file");
        BdfFontFileFormat format = BDF_FONT_FILE_BDF;
        // An open `file` means that nothing was preloaded. If the start-up reader cannot hand the
        // font over, the file is opened and read here instead.
        bool taken = !file && TakePreloadedFont(p, &loaded, &version, &format);
        if (!taken) {
            if (!file) file = bdfOpenRegularFile(p);
            // No progress dialog at start-up.
            BdfCallback cb = appSettings.progress_bar && !startup ? UpdateProgressDialog : nullptr;
            // Taken from the open descriptor and before reading, so it describes the file being
            // loaded even if the path comes to name another one meanwhile.
            if (file)
                if (BdfResult<BdfFileVersion> v = bdfFileVersionOf(fileno(file)))
                    version = v.value();
            if (file)
                loaded = bdfLoadFontFile(file, &appSettings.font_options, cb,
                                         const_cast<char*>(file_name.c_str()), &format);
        }
        if (file) std::fclose(file);
        font = loaded.take();
        // A failed load does not undo the editor: the error is printed, and the grid below is made
        // without a font.
        if (!font) {
            std::fprintf(stderr, "%s: problem loading BDF font '%s'.\n%s: %s\n", app, path, app,
                         loaded.error().c_str());
        } else {
            std::string saved_to = EditorFileFor(p, format);
            SetEditorPath(ed, saved_to);
            if (bare) ed->directory.reset();
            // Must follow SetEditorPath, which clears the mark. No disk version is recorded for
            // this format.
            if (format == BDF_FONT_FILE_PCF)
                ed->imported_name = true;  // a new name, as for an import
            else
                ed->disk_version = version;
            // Shown once the windows are up at start-up.
            NotePartialRead(ed, p, font.get());
        }
    }

    // A grid without a font makes one through the library: the start-up
    // reader must be done with it first.
    WaitForPreloading();
    // A loaded font's own depth wins over the configured one. This is read here because the font
    // is handed to the grid below. The gray pixels have to be in the settings before the color
    // list is passed on.
    int bpp = font ? font->bpp : appSettings.font_options.bits_per_pixel;
    if (bpp == 2 || bpp == 4) AllocateGrayColors(XtDisplay(toplevel), bpp);

    const BdfOptions& o = appSettings.font_options;
    Arg args[26];
    Cardinal na = 0;
    // XtSetArg is a macro that uses its first argument twice, so the increment stands outside it.
    // release() gives the font to the grid, and `font` is null from here on.
    if (font) XtSetArg(args[na], XvorlNbdfFont, font.release()), ++na;
    ed->font_generation = NewFontGeneration();
    XtSetArg(args[na], XvorlNpointSize, o.point_size), ++na;
    XtSetArg(args[na], XvorlNhorizontalResolution, o.resolution_x), ++na;
    XtSetArg(args[na], XvorlNverticalResolution, o.resolution_y), ++na;
    XtSetArg(args[na], XvorlNfontSpacing, o.font_spacing), ++na;
    XtSetArg(args[na], XvorlNbitsPerPixel, o.bits_per_pixel), ++na;
    XtSetArg(args[na], XvorlNskipBlankPages, appSettings.skip_blank_pages ? True : False), ++na;
    XtSetArg(args[na], XvorlNgridOverwriteMode, appSettings.grid_overwrite_mode ? True : False),
        ++na;
    XtSetArg(args[na], XvorlNpowersOfTwo, appSettings.power2 ? True : False), ++na;
    XtSetArg(args[na], XvorlNinitialGlyph, appSettings.initial_glyph), ++na;
    XtSetArg(args[na], XvorlNcodeBase, appSettings.code_base), ++na;
    XtSetArg(args[na], XvorlNcolorList, appSettings.pixels), ++na;
    XtSetArg(args[na], XmNorientation, appSettings.font_grid_vertical ? XmVERTICAL : XmHORIZONTAL),
        ++na;
    // Glyphs on white: the gray levels run from near white (level 0) to
    // black, so on Motif's gray the light levels would stand out as a halo.
    XtSetArg(args[na], XmNbackground, WhitePixelOfScreen(XtScreen(toplevel))), ++na;
    XtSetArg(args[na], XmNforeground, BlackPixelOfScreen(XtScreen(toplevel))), ++na;
    XtSetArg(args[na], XmNtopAttachment, XmATTACH_WIDGET), ++na;
    XtSetArg(args[na], XmNtopWidget, ed->button_frame), ++na;
    XtSetArg(args[na], XmNleftAttachment, XmATTACH_FORM), ++na;
    XtSetArg(args[na], XmNrightAttachment, XmATTACH_FORM), ++na;
    XtSetArg(args[na], XmNbottomAttachment, XmATTACH_FORM), ++na;
    ed->font_grid = XtCreateManagedWidget(Format("quorvin_editor_%ld_fonteditgrid", n).c_str(),
                                          xvorlFontGridWidgetClass, ed->work_area, args, na);
    XtManageChild(ed->work_area);
    // The areas are set and the grid exists, so the parts can now be measured for keepOnScreen.
    XmMainWindowSetAreas(ed->mainw, menubar, nullptr, nullptr, nullptr, ed->work_area);
    keepOnScreen(ed, menubar);

    XtPointer data = EditorClientData(n);
    // Added after the grid was made, so what it did while being created went unreported; the calls
    // below set the fields and buttons to that first state.
    XtAddCallback(ed->font_grid, XvorlNpageCallback, pageCallback, data);
    XtAddCallback(ed->font_grid, XvorlNstartSelectionCallback, glyphInfoCallback, data);
    XtAddCallback(ed->font_grid, XvorlNextendSelectionCallback, glyphInfoCallback, data);
    XtAddCallback(ed->font_grid, XvorlNendSelectionCallback, glyphInfoCallback, data);
    XtAddCallback(ed->font_grid, XvorlNfontModified, fontModifiedCallback, data);
    // A double click or Return on a glyph opens a glyph editor on it.
    AddGuardedCallback(ed->font_grid, XmNactivateCallback, OpenGlyphEditor, data);

    ShowSelectionInfo(ed);
    SetFontNameField(ed, XvorlFontGridFontName(ed->font_grid));
    // Added after the field got its first text, which therefore is not taken for an edit.
    XtAddCallback(ed->font_name_field, XmNvalueChangedCallback, fontNameChanged, data);

    UpdatePageControls(ed);
    UpdateMessagesItem(ed);
    int base = XvorlFontGridCodeBase(ed->font_grid);
    // Bases other than 8 and 10 count as hexadecimal, as in GlyphInfoText. The toggle is set
    // without notification, so its callback does not run.
    Widget toggle = base == 8 ? ed->octal : base == 10 ? ed->decimal : ed->hexadecimal;
    XmToggleButtonSetState(toggle, True, False);
    UpdateEditorTitle(ed);
    return n;
}

// Works for a new window and for one that was closed or covered. Editor 0 uses the program's
// top-level shell, which is not a popup and must not be popped up.
void ShowFontEditor(EditorId n) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    if (n != 0) XtPopup(ed->shell, XtGrabNone);
    XmProcessTraversal(ed->font_grid, XmTRAVERSE_CURRENT);
    // Before realization there is no window to raise. XMapRaised also maps a window that is not
    // mapped at the moment.
    if (XtIsRealized(ed->shell)) XMapRaised(XtDisplay(ed->shell), XtWindow(ed->shell));
}
