// The menu bar of a font editor: every menu with its mnemonics and
// accelerators, the handlers of the items this program carries out, and the
// sensitivity rules applied when menus pop up.
//
// Items whose dialogs and windows do not exist in this program yet are made
// with their labels, mnemonics and accelerators and stay insensitive.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <X11/keysym.h>
#include <Xm/CascadeB.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/Separator.h>
#include <Xm/ToggleB.h>

#include "FontGrid/FontGrid.h"
#include "core/settings.h"
#include "dialogs/comments.h"
#include "dialogs/compare.h"
#include "dialogs/font_info.h"
#include "dialogs/glyph_test.h"
#include "dialogs/help.h"
#include "dialogs/operations.h"
#include "dialogs/properties.h"
#include "dialogs/server_font.h"
#include "dialogs/setup.h"
#include "fonted/editor.h"
#include "fonted/exit.h"
#include "fonted/export.h"
#include "fonted/font_messages.h"
#include "fonted/font_operations.h"
#include "fonted/import.h"
#include "fonted/menus.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "glyphed/glyph_editor.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

namespace {

// The editor of a menu item, or null while an operation still works on
// its font (the item then only beeps).
FontEditor* usableEditor(Widget w, XtPointer client_data) {
    // A null result covers two cases: the number in the client data finds no editor, which passes
    // silently, and the editor is busy, which beeps. Callers test the one pointer and do nothing
    // in either case.
    FontEditor* ed = EditorOfClientData(client_data);
    // What the item shows (errors, questions) concerns this editor.
    if (ed) SetDialogEditor(ed->id);
    if (ed && ed->busy) {
        XBell(XtDisplay(w), 0);
        return nullptr;
    }
    return ed;
}

Widget pulldown(Widget parent, const std::string& name) {
    // Motif creates the menu pane unmanaged, and it must stay so here: the cascade button that
    // names it as its submenu posts it when needed. The widget name is only read during the call,
    // so a temporary string is enough.
    return XmCreatePulldownMenu(parent, STR(name.c_str()), nullptr, 0);
}

Widget cascade(Widget parent, const char* label, KeySym mnemonic, Widget submenu) {
    // The label doubles as the widget name, because Motif shows the name when no XmNlabelString is
    // given. The submenu has to exist already, since its widget is handed over as a creation
    // argument.
    return XtVaCreateManagedWidget(label, xmCascadeButtonWidgetClass, parent, XmNsubMenuId, submenu,
                                   XmNmnemonic, mnemonic, nullptr);
}

void separator(Widget menu, const std::string& name) {
    XtVaCreateManagedWidget(name.c_str(), xmSeparatorWidgetClass, menu, nullptr);
}

// A push button item; `callback` null makes an item that waits for its
// window or dialog and is insensitive.
Widget item(Widget menu, const char* label, KeySym mnemonic, const char* accelerator,
            const char* accelerator_text, XtCallbackProc callback, EditorId n) {
    // At most three arguments are set below (mnemonic, accelerator, accelerator text), so four
    // places are enough. Anyone adding two more must enlarge the array.
    Arg args[4];
    Cardinal na = 0;
    XmString text = nullptr;
    // The increment stands after a comma and outside XtSetArg on purpose: the macro evaluates its
    // first argument more than once, so args[na++] would advance the count too far.
    if (mnemonic != NoSymbol) XtSetArg(args[na], XmNmnemonic, mnemonic), ++na;
    // This is the binding in translation syntax, which makes the key work. The text set below is
    // only what the menu shows, so a changed key needs both strings changed.
    if (accelerator) XtSetArg(args[na], XmNaccelerator, accelerator), ++na;
    if (accelerator_text) {
        text = XmStringCreateLocalized(STR(accelerator_text));
        XtSetArg(args[na], XmNacceleratorText, text), ++na;
    }
    Widget w = XtCreateManagedWidget(label, xmPushButtonWidgetClass, menu, args, na);
    // The label keeps its own copy of the compound string, so this one belongs to the function and
    // is freed once the widget exists. Freeing it before the creation call would leave a dangling
    // pointer in args.
    if (text) XmStringFree(text);
    if (callback)
        AddGuardedCallback(w, XmNactivateCallback, callback, EditorClientData(n));
    else
        XtSetSensitive(w, False);
    return w;
}

// ---------------------------------------------------------------------------
// File

void newCallback(Widget, XtPointer, XtPointer) {
    // The new editor is created first and shown in a second step, and only when its number is not
    // negative. A failed creation therefore shows no window from here.
    EditorId n = CreateFontEditor(appState.toplevel, nullptr, false);
    if (n >= 0) ShowFontEditor(n);
}

void openCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) {
        // Imports use the same open dialog and leave their format in the editor. Clearing it makes
        // the next chosen file count as a plain open and not as another import in the format used
        // last.
        ed->import_format = nullptr;
        ShowOpenDialog(ed->id);
    }
}

void serverFontCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) OpenServerFontDialog(ed->id);
}

void saveCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) SaveFont(ed->id);
}

void saveAsCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowSaveDialog(ed->id);
}

void exitCallback(Widget, XtPointer, XtPointer) {
    SetDialogEditor(0);  // the exit questions come up over the primary window
    ExitProgram();
}

void closeCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    // The number is kept because the pointer may not outlive the questions asked below. After each
    // of them the editor is looked up again by this number, and a null result ends the close.
    EditorId id = ed->id;
    // Its glyph editors go first, each offering its own changes for the
    // font; one whose question is cancelled keeps the font editor open.
    if (!CloseGlyphEditors(id) || !(ed = EditorAt(id))) return;
    // Cancelled, or a wanted save that did not happen: the window stays.
    if (XvorlFontGridModified(ed->font_grid)) {
        QuestionAnswer a = AskSaveFont(id);
        ed = EditorAt(id);  // the question waited in a nested loop
        // Three outcomes: No closes although the font is still modified; Yes with a finished save
        // finds the font unmodified and closes; Cancel, or a save that failed, finds it still
        // modified and keeps the window.
        if (!ed || (a != QuestionAnswer::No && XvorlFontGridModified(ed->font_grid))) return;
    }
    // The shell is only popped down. Nothing here takes the editor out of `editors`, so the
    // Editors menu can go on listing it.
    XtPopdown(ed->shell);
}

// The format of an Import or Export item, kept in its user data.
const BdfFormat* itemFormat(Widget w) {
    // Set to null first, so that an item without user data does not leave an uninitialised
    // pointer. formatItems stores the value after it has created the item.
    XtPointer format = nullptr;
    XtVaGetValues(w, XmNuserData, &format, nullptr);
    return static_cast<const BdfFormat*>(format);
}

void importCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowImportDialog(ed->id, itemFormat(w));
}

// Exports need encoded glyphs; an accelerator can come before the File
// menu has made the cascade insensitive.
void exportCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    // The count is taken afresh at each call, because the sensitivity set by fileMenuCascading is
    // only as recent as the last time the File menu was opened.
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    if (info.encoded_count <= 0) {
        XBell(XtDisplay(w), 0);
        return;
    }
    ShowExportDialog(ed->id, itemFormat(w));
}

// The Import or Export items of the formats in the table, in the order of
// their ranks.
void formatItems(Widget menu, BdfFormatMenuEntry BdfFormat::*entry, XtCallbackProc callback,
                 EditorId n) {
    // `entry` selects which of a format's two menu entries is used, so one function builds both
    // menus. A format whose entry has no label is left out of that menu, so a format may be import
    // only or export only.
    std::vector<const BdfFormat*> formats;
    for (const BdfFormat* format : bdfFormats())
        if ((format->*entry).label) formats.push_back(format);
    // The sort is stable, so formats with the same rank keep the order of the table. With ranks 2,
    // 1, 2 the second format comes first, followed by the first and the third.
    std::stable_sort(formats.begin(), formats.end(),
                     [entry](const BdfFormat* a, const BdfFormat* b) {
                         return (a->*entry).rank < (b->*entry).rank;
                     });
    for (const BdfFormat* format : formats) {
        const BdfFormatMenuEntry& e = format->*entry;
        Widget w = item(menu, e.label, static_cast<KeySym>(e.mnemonic), e.accelerator,
                        e.accelerator_text, callback, n);
        // The const is cast away only because Xt's user data is a plain pointer; itemFormat puts
        // it back. The pointer is stored and the format is not copied, so the table entries must
        // live as long as the menus.
        XtVaSetValues(w, XmNuserData, const_cast<BdfFormat*>(format), nullptr);
    }
}

void fileMenuCascading(Widget, XtPointer client_data, XtPointer) {
    // This looks the editor up directly and not through usableEditor: opening a menu should
    // neither beep for a busy editor nor change which editor the dialogs belong to.
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    XtSetSensitive(ed->export_cascade, info.encoded_count > 0);
}

// ---------------------------------------------------------------------------
// Edit

void copyCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) XvorlFontGridCopySelection(ed->font_grid);
}

void cutCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) XvorlFontGridCutSelection(ed->font_grid);
}

void pasteCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridPasteSelection(ed->font_grid, XVORL_FG_PASTE);
}

void overlayCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridPasteSelection(ed->font_grid, XVORL_FG_OVERLAY);
}

void insertCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridPasteSelection(ed->font_grid, XVORL_FG_INSERT);
}

void makeXlfdCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) XvorlFontGridMakeXlfdName(ed->font_grid);
}

void updateNameCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridUpdateNameFromProperties(ed->font_grid);
}

void updatePropertiesCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridUpdatePropertiesFromName(ed->font_grid);
}

void updateAverageWidthCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data))
        XvorlFontGridUpdateAverageWidth(ed->font_grid);
}

// Renames the glyphs with `naming` as a long operation; marks the font
// modified when a name changed.  A failure is shown after `failure`.
void nameGlyphs(FontEditor* ed, const std::string& failure,
                const std::function<BdfResult<bool>(BdfFont*, BdfCallback)>& naming) {
    // Starts as a success with the value false, meaning no error and no name changed. Should the
    // operation never run the function below, the code after it would take that as nothing to
    // report.
    BdfResult<bool> changed = false;
    // The function captures locals by reference and its result is read straight afterwards, so
    // this relies on RunFontOperation having finished the work when it returns.
    RunFontOperation(ed, [&](BdfCallback cb) {
        // Two layers of functions: the grid supplies the font to work on, the running operation
        // supplies the progress callback, and the inner function brings both together for
        // `naming`.
        changed = XvorlFontGridNameGlyphs(ed->font_grid,
                                          [&](BdfFont* font) { return naming(font, cb); });
    });
    // This tests for an error, not for the boolean inside. A naming that succeeds without changing
    // a name passes here and is sorted out by value() below.
    if (!changed) {
        // A failed naming ends without its last report.
        HideProgressDialog();
        ShowErrorDialog(failure + "\n" + changed.error());
        return;
    }
    // Set only when a name really changed, so that naming glyphs which already have the right
    // names does not lead to a save question on closing. The title is updated after the flag
    // because it shows the modified mark.
    if (changed.value()) {
        XvorlFontGridSetModified(ed->font_grid, True);
        UpdateEditorTitle(ed);
    }
    // The glyph information shows names: bring it up to date.
    ShowSelectionInfo(ed);
}

void nameFromFile(Widget w, XtPointer client_data, const std::string& path, bool adobe) {
    FontEditor* ed = usableEditor(w, client_data);
    // An empty path means that the name file is not set. The menu item is insensitive then, so
    // this is a quiet second check without a message.
    if (!ed || path.empty()) return;
    // The file is opened before the long operation starts, so a wrong path is reported at once
    // with its own message and no progress dialog comes up.
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        ShowErrorDialog("Unable to open the glyph name file '" + path + "'.");
        return;
    }
    // The naming function reads from the stream opened above and is used only during this call,
    // which is why capturing `file` and `adobe` by reference is enough.
    nameGlyphs(ed, "Unable to name the glyphs from '" + path + "'.",
               [&](BdfFont* font, BdfCallback cb) {
                   return adobe ? bdfNameGlyphsFromAdobeFile(file, font, cb, nullptr)
                                : bdfNameGlyphsFromUnicodeFile(file, font, cb, nullptr);
               });
    // nameGlyphs reports a failed naming itself and returns normally, so this one close serves
    // both success and failure.
    std::fclose(file);
}

void unicodeNamesCallback(Widget w, XtPointer client_data, XtPointer) {
    nameFromFile(w, client_data, appSettings.unicode_name_file, false);
}

void adobeNamesCallback(Widget w, XtPointer client_data, XtPointer) {
    nameFromFile(w, client_data, appSettings.adobe_name_file, true);
}

void nameByCode(Widget w, XtPointer client_data, int form) {
    if (FontEditor* ed = usableEditor(w, client_data))
        nameGlyphs(ed, "Unable to name the glyphs.", [form](BdfFont* font, BdfCallback cb) {
            return bdfNameGlyphsByCode(form, font, cb, nullptr);
        });
}

void uniNamesCallback(Widget w, XtPointer c, XtPointer) { nameByCode(w, c, 'u'); }
void setupCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) OpenSetupDialog(ed->id);
}

void propertiesCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowProperties(ed->id);
}

void commentsCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowComments(ed->id);
}

void fontInfoCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowFontInfo(ed->id);
}

// No editor is looked up, because the toggle takes none: the item does the same thing from
// whichever editor's menu it is chosen, even while that editor is busy.
void testGlyphsCallback(Widget, XtPointer, XtPointer) { ToggleGlyphTestWindow(); }

void compareCallback(Widget w, XtPointer client_data, XtPointer) {
    if (FontEditor* ed = usableEditor(w, client_data)) ShowCompareDialog(ed->id);
}

void hexNamesCallback(Widget w, XtPointer c, XtPointer) { nameByCode(w, c, 'x'); }
void plusNamesCallback(Widget w, XtPointer c, XtPointer) { nameByCode(w, c, '+'); }
void backslashNamesCallback(Widget w, XtPointer c, XtPointer) { nameByCode(w, c, '\\'); }

void editMenuMapped(Widget, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    Widget grid = ed->font_grid;
    // Paste, Overlay and Insert all need something on the clipboard, while Cut and Copy need a
    // selection. The two states are independent, so they are asked for separately each time the
    // menu appears.
    bool clipboard = !XvorlFontGridClipboardEmpty(grid);
    XtSetSensitive(ed->paste, clipboard);
    XtSetSensitive(ed->overlay, clipboard);
    XtSetSensitive(ed->insert, clipboard);
    bool selection = XvorlFontGridHasSelection(grid);
    XtSetSensitive(ed->cut, selection);
    XtSetSensitive(ed->copy, selection);
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(grid, &info);
    // Only the glyphs of the view being shown count. A font with no encoded and five unencoded
    // glyphs gives false in the encoded view and true in the unencoded one.
    bool glyphs = (info.unencoded ? info.unencoded_count : info.encoded_count) > 0;
    XtSetSensitive(ed->name_glyphs, glyphs);
    XtSetSensitive(ed->test_glyphs, glyphs);
    // Naming from a file is limited to the encoded view. In the unencoded view the Name Glyphs
    // cascade can be sensitive while these two items inside it are not.
    bool encoded = glyphs && !info.unencoded;
    XtSetSensitive(ed->unicode_names, encoded && !appSettings.unicode_name_file.empty());
    XtSetSensitive(ed->adobe_names, encoded && !appSettings.adobe_name_file.empty());
    // Making an XLFD name is offered only while the font has none. The three updates work from an
    // existing one, so they take the opposite state and the two groups are never sensitive
    // together.
    bool xlfd = XvorlFontGridHasXlfdName(grid);
    XtSetSensitive(ed->make_xlfd, !xlfd);
    XtSetSensitive(ed->update_name, xlfd);
    XtSetSensitive(ed->update_properties, xlfd);
    XtSetSensitive(ed->update_average_width, xlfd);
}

// Accelerators reach insensitive items not at all: give them back to the
// grid, which checks for itself.
void editMenuUnmapped(Widget, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    // Items not in this list, such as the two name file items, keep the state they were given
    // until the menu is mapped again, when it is worked out anew. Undo and Redo are handled by
    // their own pair of callbacks.
    for (Widget w :
         {ed->cut, ed->copy, ed->paste, ed->overlay, ed->insert, ed->make_xlfd, ed->test_glyphs})
        XtSetSensitive(w, True);
}

// Undo and Redo, at the top of the Edit menu.

void undoOrRedo(Widget w, XtPointer client_data, bool redo) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    // When the grid reports that nothing was done, the item beeps and the refreshes below are
    // skipped. An accelerator can easily lead here, since the items are kept sensitive while the
    // menu is down.
    if (!(redo ? XvorlFontGridRedo(ed->font_grid) : XvorlFontGridUndo(ed->font_grid))) {
        XBell(XtDisplay(w), 0);
        return;
    }
    // The grid reported the change (title, name field); the dialogs that
    // show this font's values follow.
    UpdatePageControls(ed);
    RefreshFontInfo(ed->id);
    RefreshComments(ed->id);
    RefreshProperties(ed->id);
}

void undoCallback(Widget w, XtPointer client_data, XtPointer) { undoOrRedo(w, client_data, false); }
void redoCallback(Widget w, XtPointer client_data, XtPointer) { undoOrRedo(w, client_data, true); }

void undoItemsMapped(Widget, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    XtSetSensitive(ed->undo, XvorlFontGridCanUndo(ed->font_grid));
    XtSetSensitive(ed->redo, XvorlFontGridCanRedo(ed->font_grid));
}

// As for Cut and Paste: the accelerators reach the items again, whose
// callbacks check for themselves.
void undoItemsUnmapped(Widget, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    XtSetSensitive(ed->undo, True);
    XtSetSensitive(ed->redo, True);
}

// The Motif style's accelerators: Ctrl+Z already shows the glyph test.
void createUndoItems(FontEditor* ed, Widget edit) {
    EditorId n = ed->id;
    // The Edit menu already has map and unmap callbacks of its own when this is called. Callbacks
    // add up and do not replace each other, and the two pairs set different items, so their order
    // does not matter.
    XtAddCallback(edit, XmNmapCallback, undoItemsMapped, EditorClientData(n));
    XtAddCallback(edit, XmNunmapCallback, undoItemsUnmapped, EditorClientData(n));
    ed->undo = item(edit, "Undo", XK_d, "Alt<Key>BackSpace", "Alt+BackSpace", undoCallback, n);
    ed->redo = item(edit, "Redo", XK_e, "Shift Alt<Key>BackSpace", "Shift+Alt+BackSpace",
                    redoCallback, n);
    separator(edit, Format("quorvin_editor_%ld_editsep0", n));
}

// ---------------------------------------------------------------------------
// View

void viewEncodingCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    // The argument is the view wanted, so passing the opposite of the present one makes the item a
    // toggle between encoded and unencoded glyphs.
    ShowGridView(ed, !info.unencoded);
}

void viewDirectionCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    // The type must be unsigned char: XtVaGetValues writes a value of the resource's own size
    // through the pointer, and the orientation resource is one byte wide. The initial value holds
    // if nothing is written.
    unsigned char orientation = XmHORIZONTAL;
    XtVaGetValues(ed->font_grid, XmNorientation, &orientation, nullptr);
    if (orientation == XmHORIZONTAL) {
        XtVaSetValues(ed->font_grid, XmNorientation, XmVERTICAL, nullptr);
        // The label names what the next click will do, not the present state: once the grid is
        // vertical, the item offers the horizontal view.
        SetLabel(ed->view_direction, "Horizontal View");
    } else {
        XtVaSetValues(ed->font_grid, XmNorientation, XmHORIZONTAL, nullptr);
        SetLabel(ed->view_direction, "Vertical View");
    }
}

void codeBaseCallback(Widget w, XtPointer client_data, XtPointer call_data) {
    auto* cb = static_cast<XmToggleButtonCallbackStruct*>(call_data);
    FontEditor* ed = EditorOfClientData(client_data);
    // In a radio group the callback comes for the button that goes off as well as for the one that
    // goes on. Only the latter has `set`, so one change of base is carried out once.
    if (!ed || !cb || !cb->set) return;
    // Any button other than the octal and decimal ones counts as hexadecimal, so a further base
    // would need its own case here.
    int base = w == ed->octal ? 8 : w == ed->decimal ? 10 : 16;
    XvorlFontGridSetCodeBase(ed->font_grid, base);
    UpdateGlyphEditorCodeBase(ed->id, base);
    XvorlFontGridCallbackStruct s;
    XvorlFontGridGetSelectionInfo(ed->font_grid, &s);
    // A start or end of -1 means that nothing is selected, and the text is left alone. Otherwise
    // it is written again, because it shows codes in the old base.
    if (s.start != -1 && s.end != -1) {
        // One selected code shows the details of its glyph, a longer range only its two ends. A
        // selected code may have no glyph, in which case null is passed instead of a list with
        // nothing in it.
        if (s.start == s.end)
            SetGlyphInfoText(ed,
                             GlyphInfoText(base, s.start, s.num_glyphs > 0 ? s.glyphs : nullptr));
        else
            SetGlyphInfoText(ed, SelectionInfoText(base, s.start, s.end, false));
    }
}

void otherPageCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = usableEditor(w, client_data);
    if (!ed) return;
    XvorlFontGridPageInfo info;
    XvorlFontGridGetPageInfo(ed->font_grid, &info);
    // Each view remembers its own other page, so switching between encoded and unencoded glyphs
    // does not mix up their page numbers.
    int32_t* other = info.unencoded ? &ed->unencoded_other_page : &ed->encoded_other_page;
    // The remembered page is read before the present one takes its place, which makes the item
    // swap the two. With 3 remembered and page 7 shown, the first use stores 7 and goes to 3, and
    // the next stores 3 and goes back to 7.
    int32_t page = *other;
    *other = info.current_page;
    // -1 stands for no page remembered yet, so the first use only records where the user is. When
    // both pages are the same there is nowhere to go either.
    if (page == -1 || page == info.current_page) return;
    XvorlFontGridGotoPage(ed->font_grid, page);
}

void messagesCallback(Widget, XtPointer client_data, XtPointer) {
    // The direct lookup leaves out the busy check, so the messages can be asked for while an
    // operation is still working on the font.
    if (FontEditor* ed = EditorOfClientData(client_data)) ShowFontMessages(ed->id);
}

// ---------------------------------------------------------------------------
// Operations

void operationCallback(Widget w, XtPointer client_data, int op) {
    if (FontEditor* ed = usableEditor(w, client_data)) OpenFontOperationDialog(ed->id, op);
}

void translateCallback(Widget w, XtPointer c, XtPointer) { operationCallback(w, c, OP_TRANSLATE); }
void rotateCallback(Widget w, XtPointer c, XtPointer) { operationCallback(w, c, OP_ROTATE); }
void shearCallback(Widget w, XtPointer c, XtPointer) { operationCallback(w, c, OP_SHEAR); }
void emboldenCallback(Widget w, XtPointer c, XtPointer) { operationCallback(w, c, OP_EMBOLDEN); }

// ---------------------------------------------------------------------------
// Editors

// The items stand for the editors in order, as the menu was last opened:
// an item shows the editor at its place.
void showEditorCallback(Widget w, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    auto item = std::find(ed->editor_items.begin(), ed->editor_items.end(), w);
    size_t i = static_cast<size_t>(item - ed->editor_items.begin());
    // The place was right when the menu was opened, but the list of editors may have become
    // shorter since. An index past its end is ignored.
    if (i < editors.size()) ShowFontEditor(editors[i]->id);
}

// One item per editor: the file name, " [modified]" as in the window
// title when its font is, and the indicator set on the menu's own editor.
// Items left over from editors that are gone are hidden.
void editorsMenuCascading(Widget, XtPointer client_data, XtPointer) {
    FontEditor* ed = EditorOfClientData(client_data);
    if (!ed) return;
    // With five items and three editors, the items at 3 and 4 are hidden. They are kept for reuse
    // and managed again below when the number of editors grows.
    for (size_t i = editors.size(); i < ed->editor_items.size(); ++i)
        XtUnmanageChild(ed->editor_items[i]);
    for (size_t i = 0; i < editors.size(); ++i) {
        const FontEditor* other = editors[i].get();
        std::string label = EditorLabel(other);
        if (XvorlFontGridModified(other->font_grid)) label += " [modified]";
        // The loop goes up by one, so an item is missing only when i equals the number of items.
        // The new one appended below therefore lands at index i, which the label and state lines
        // rely on.
        if (i >= ed->editor_items.size()) {
            // The mark filled with the text colour, so that it stands out.
            Pixel foreground = 0;
            XtVaGetValues(ed->editors_menu, XmNforeground, &foreground, nullptr);
            Widget w = XtVaCreateManagedWidget(
                Format("quorvin_editor_%ld_editor%zu", long(ed->id), i).c_str(),
                xmToggleButtonWidgetClass, ed->editors_menu, XmNindicatorType, XmONE_OF_MANY,
                XmNvisibleWhenOff, True, XmNfillOnSelect, True, XmNselectColor, foreground,
                nullptr);
            XtAddCallback(w, XmNvalueChangedCallback, showEditorCallback, EditorClientData(ed->id));
            ed->editor_items.push_back(w);
        } else {
            XtManageChild(ed->editor_items[i]);
        }
        // Written at each opening, because an item may stand for a different editor than last time
        // and the font's name or modified state may have changed.
        SetLabel(ed->editor_items[i], label.c_str());
        // The last argument suppresses the value changed callback; with True, opening the menu
        // would itself call showEditorCallback. Setting each state also undoes the mark that an
        // earlier click left on another editor's item.
        XmToggleButtonSetState(ed->editor_items[i], other == ed, False);
    }
}

// ---------------------------------------------------------------------------
// Help

void helpCallback(Widget, XtPointer client_data, XtPointer) {
    // Here the client data is the index of a help topic and not an editor's number, so it must not
    // go through EditorOfClientData.
    ShowHelp(reinterpret_cast<uintptr_t>(client_data));
}

}  // namespace

// Items appear in the order in which they are created, so moving a call moves the item. Widgets
// stored in `ed` are those that handlers later relabel, compare or make sensitive; the callbacks
// receive the editor's number and look the editor up each time.
void CreateEditorMenus(FontEditor* ed, Widget menubar) {
    EditorId n = ed->id;
    auto name = [n](const char* fmt) { return Format(fmt, n); };

    // File
    Widget file = pulldown(menubar, name("quorvin_editor_%ld_file_menu"));
    Widget file_cascade = cascade(menubar, "File", XK_F, file);
    // The cascading callback runs just before the submenu is shown, so the Export cascade already
    // has its proper state when the user sees it.
    XtAddCallback(file_cascade, XmNcascadingCallback, fileMenuCascading, EditorClientData(n));
    item(file, "New", XK_N, "Ctrl<Key>n", "Ctrl+N", newCallback, n);
    item(file, "Open", XK_O, "Ctrl<Key>o", "Ctrl+O", openCallback, n);
    ed->save_item = item(file, "Save", XK_S, "Ctrl<Key>s", "Ctrl+S", saveCallback, n);
    // Save has a callback, so item() left it sensitive; a new editor starts with it off, and
    // Ctrl+S does not reach it in that state either.
    XtSetSensitive(ed->save_item, False);
    ed->save_as_item = item(file, "Save As", XK_A, "Ctrl<Key>w", "Ctrl+W", saveAsCallback, n);
    separator(file, name("quorvin_editor_%ld_filesep1"));
    Widget import = pulldown(file, name("quorvin_editor_%ld_import_menu"));
    cascade(file, "Import", XK_I, import);
    formatItems(import, &BdfFormat::import_entry, importCallback, n);
    separator(import, name("quorvin_editor_%ld_importsep"));
    // The server font does not come from a file of some format, so it is not in the format table
    // and gets its own callback instead of importCallback.
    item(import, "Server Font", XK_S, "Ctrl<Key>g", "Ctrl+G", serverFontCallback, n);
    Widget exports = pulldown(file, name("quorvin_editor_%ld_export_menu"));
    ed->export_cascade = cascade(file, "Export", XK_x, exports);
    formatItems(exports, &BdfFormat::export_entry, exportCallback, n);
    separator(file, name("quorvin_editor_%ld_filesep2"));
    // The key and its displayed text fall back separately. A setting for the accelerator alone
    // would leave "Ctrl+F4" showing in the menu, so the two settings belong together.
    const char* close_accel = appSettings.close_accelerator.empty()
                                  ? "Ctrl<Key>F4"
                                  : appSettings.close_accelerator.c_str();
    const char* close_text = appSettings.close_accelerator_text.empty()
                                 ? "Ctrl+F4"
                                 : appSettings.close_accelerator_text.c_str();
    // Editor 0 is the primary window, whose last item ends the whole program. The other editors
    // only close themselves, with the same accelerator.
    if (n == 0)
        item(file, "Exit", XK_E, close_accel, close_text, exitCallback, n);
    else
        item(file, "Close", XK_C, close_accel, close_text, closeCallback, n);

    // Edit
    Widget edit = pulldown(menubar, name("quorvin_editor_%ld_edit_menu"));
    cascade(menubar, "Edit", XK_E, edit);
    XtAddCallback(edit, XmNmapCallback, editMenuMapped, EditorClientData(n));
    XtAddCallback(edit, XmNunmapCallback, editMenuUnmapped, EditorClientData(n));
    // Called before Copy is created so that Undo and Redo, with their separator, come first in the
    // menu.
    createUndoItems(ed, edit);
    ed->copy = item(edit, "Copy", XK_C, "Ctrl<Key>c", "Ctrl+C", copyCallback, n);
    ed->cut = item(edit, "Cut", XK_u, "Ctrl<Key>x", "Ctrl+X", cutCallback, n);
    ed->paste = item(edit, "Paste", XK_P, "Ctrl<Key>v", "Ctrl+V", pasteCallback, n);
    ed->overlay = item(edit, "Overlay", XK_O, "Ctrl Shift<Key>V", "Ctrl+Shift+V", overlayCallback,
                       n);
    ed->insert = item(edit, "Insert", XK_I, "Ctrl Meta<Key>v", "Ctrl+Meta+V", insertCallback, n);
    separator(edit, name("quorvin_editor_%ld_editsep1"));
    item(edit, "Properties", XK_r, "Ctrl<Key>p", "Ctrl+P", propertiesCallback, n);
    item(edit, "Comments", XK_m, "Ctrl<Key>m", "Ctrl+M", commentsCallback, n);
    separator(edit, name("quorvin_editor_%ld_editsep2"));
    ed->font_info = item(edit, "Font Info", XK_F, "Ctrl<Key>i", "Ctrl+I", fontInfoCallback, n);
    Widget font_name = pulldown(edit, name("quorvin_editor_%ld_font_name_menu"));
    cascade(edit, "Font Name", XK_N, font_name);
    ed->make_xlfd = item(font_name, "Make XLFD Name", XK_X, nullptr, nullptr, makeXlfdCallback, n);
    ed->update_name = item(font_name, "Update Name From Properties", XK_N, nullptr, nullptr,
                           updateNameCallback, n);
    ed->update_properties = item(font_name, "Update Properties From Name", XK_P, nullptr, nullptr,
                                 updatePropertiesCallback, n);
    ed->update_average_width = item(font_name, "Update Average Width", XK_A, nullptr, nullptr,
                                    updateAverageWidthCallback, n);
    separator(edit, name("quorvin_editor_%ld_editsep3"));
    Widget gname = pulldown(edit, name("quorvin_editor_%ld_gname_menu"));
    ed->name_glyphs = cascade(edit, "Name Glyphs", XK_a, gname);
    ed->unicode_names = item(gname, "Unicode Names", XK_U, nullptr, nullptr, unicodeNamesCallback,
                             n);
    ed->adobe_names = item(gname, "Adobe Names", XK_A, nullptr, nullptr, adobeNamesCallback, n);
    // These follow the settings alone until the Edit menu is first mapped; editMenuMapped then
    // also asks for encoded glyphs in view.
    XtSetSensitive(ed->unicode_names, !appSettings.unicode_name_file.empty());
    XtSetSensitive(ed->adobe_names, !appSettings.adobe_name_file.empty());
    Widget prefix = pulldown(gname, name("quorvin_editor_%ld_gname_prefix_menu"));
    cascade(gname, "Unicode Values", XK_V, prefix);
    item(prefix, "uniXXXX", XK_u, nullptr, nullptr, uniNamesCallback, n);
    separator(prefix, name("quorvin_gname_%ld_sep"));
    item(prefix, "0xUUUU", XK_x, nullptr, nullptr, hexNamesCallback, n);
    item(prefix, "U+XXXX", XK_plus, nullptr, nullptr, plusNamesCallback, n);
    item(prefix, "\\uXXXX", XK_backslash, nullptr, nullptr, backslashNamesCallback, n);
    ed->test_glyphs = item(edit, "Test Glyphs", XK_T, "Ctrl<Key>z", "Ctrl+Z", testGlyphsCallback,
                           n);
    item(edit, "Compare With...", XK_W, "Ctrl Shift<Key>d", "Ctrl+Shift+D", compareCallback, n);
    separator(edit, name("quorvin_editor_%ld_editsep4"));
    item(edit, "Setup", XK_S, "Ctrl<Key>t", "Ctrl+T", setupCallback, n);

    // View
    Widget view = pulldown(menubar, name("quorvin_editor_%ld_view_menu"));
    cascade(menubar, "View", XK_V, view);
    ed->view_encoding = item(view, "Unencoded", XK_d, "Ctrl<Key>e", "Ctrl+E", viewEncodingCallback,
                             n);
    Widget code = pulldown(view, name("quorvin_editor_%ld_view_code_menu"));
    // Radio behaviour turns the previous base off when another is chosen, and the always one rule
    // keeps a click on the chosen base from leaving none set.
    XtVaSetValues(code, XmNradioBehavior, True, XmNradioAlwaysOne, True, nullptr);
    cascade(view, "Code Base", XK_C, code);
    // The first letter of the label decides which field of the editor receives the button: O, D,
    // or anything else for hexadecimal. codeBaseCallback compares against these fields to find the
    // base.
    for (const char* label : {"Octal", "Decimal", "Hexadecimal"}) {
        Widget t = XtVaCreateManagedWidget(label, xmToggleButtonWidgetClass, code, XmNindicatorType,
                                           XmONE_OF_MANY, XmNvisibleWhenOff, True, nullptr);
        XtAddCallback(t, XmNvalueChangedCallback, codeBaseCallback, EditorClientData(n));
        (label[0] == 'O' ? ed->octal : label[0] == 'D' ? ed->decimal : ed->hexadecimal) = t;
    }
    separator(view, name("quorvin_editor_%ld_viewsep1"));
    ed->other_page = item(view, "Other Page", XK_O, "Ctrl Shift<Key>s", "Ctrl+Shift+S",
                          otherPageCallback, n);
    // Unlike most items, this one gets a neutral widget name, because its label changes with the
    // direction and is set separately below.
    ed->view_direction = item(view, name("quorvin_editor_%ld_view_button").c_str(), XK_w,
                              "Ctrl<Key>q", "Ctrl+Q", viewDirectionCallback, n);
    // This must match the direction in which the grid starts, as viewDirectionCallback reads the
    // grid's orientation and never the label.
    SetLabel(ed->view_direction,
             appSettings.font_grid_vertical ? "Horizontal View" : "Vertical View");
    separator(view, name("quorvin_editor_%ld_viewsep2"));
    ed->messages = item(view, "Messages", XK_M, "Ctrl<Key>a", "Ctrl+A", messagesCallback, n);

    // Operations
    Widget ops = pulldown(menubar, name("quorvin_editor_%ld_ops_menu"));
    cascade(menubar, "Operations", XK_O, ops);
    item(ops, "Translate Glyphs", XK_T, "Ctrl<Key>d", "Ctrl+D", translateCallback, n);
    item(ops, "Rotate Glyphs", XK_R, "Ctrl<Key>r", "Ctrl+R", rotateCallback, n);
    item(ops, "Shear Glyphs", XK_h, "Ctrl<Key>j", "Ctrl+J", shearCallback, n);
    item(ops, "Embolden Glyphs", XK_E, "Ctrl Shift<Key>b", "Ctrl+Shift+B", emboldenCallback, n);

    // Editors
    ed->editors_menu = pulldown(menubar, name("quorvin_editor_%ld_editor_menu"));
    Widget editors_cascade = cascade(menubar, "Editors", XK_d, ed->editors_menu);
    XtAddCallback(editors_cascade, XmNcascadingCallback, editorsMenuCascading, EditorClientData(n));
    // Only the text is given, not the accelerator itself: Ctrl+N is already bound by New in the
    // File menu, and this item merely shows the same key.
    item(ed->editors_menu, "New", XK_N, nullptr, "Ctrl+N", newCallback, n);
    // editorsMenuCascading appends the items of the editors below this separator, the first time
    // the menu is opened.
    separator(ed->editors_menu, name("quorvin_editor_%ld_editorsep1"));

    // Help, at the right end of the bar.
    Widget help = pulldown(menubar, name("quorvin_editor_%ld_help_menu"));
    Widget help_cascade = cascade(menubar, "Help", XK_H, help);
    XtVaSetValues(menubar, XmNmenuHelpWidget, help_cascade, nullptr);
    std::span<const HelpTopic> topics = HelpTopics();
    for (size_t i = 0; i < topics.size(); ++i) {
        Widget w = XtVaCreateManagedWidget(topics[i].label, xmPushButtonWidgetClass, help,
                                           XmNmnemonic, topics[i].mnemonic, nullptr);
        // The topic's index travels in the pointer itself, with nothing allocated, and
        // helpCallback turns it back into a number.
        AddGuardedCallback(w, XmNactivateCallback, helpCallback, reinterpret_cast<XtPointer>(i));
    }
}
