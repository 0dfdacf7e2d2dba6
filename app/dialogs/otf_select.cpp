// The OpenType selection dialog and the import it leads to.
//
// The file is read into memory once and every face is opened from there:
// the bytes cannot change under FreeType while the dialog is up, and only a
// regular file is ever read (a FIFO would block the program).  The dialog
// is shared by all editors; one import at a time uses it.
#include "dialogs/otf_select.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Xm/DialogS.h>
#include <Xm/Form.h>
#include <Xm/Frame.h>
#include <Xm/Label.h>
#include <Xm/List.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>

#include "core/io.h"
#include "core/open_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "fonted/editor.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "formats/otf.h"
#include "ui/guard.h"
#include "ui/loop.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

namespace {

struct OtfDialog {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget font_list = nullptr;
    Widget platform_list = nullptr;
    Widget encoding_list = nullptr;
    Widget ok = nullptr;
    BdfFtLibraryPtr library;
    std::vector<uint8_t> bytes;      // the file, while the dialog is up
    BdfFtFacePtr face;               // the face chosen in the list
    std::vector<long> face_indices;  // behind each face item
    std::vector<int> platform_ids;   // behind each platform item
    std::vector<int> encoding_ids;   // behind each encoding item
    bool waiting = false;            // an import waits for Ok or Cancel
    bool done = false;
    bool accepted = false;
    // The face's default map, selected when the face is: Ok at once takes
    // what the converter would.
    BdfOtfCharmap preferred{-1, -1};
} dialog;

void addItem(Widget list, const std::string& text) {
    XmString s = XmStringCreateLocalized(STR(text.c_str()));
    XmListAddItemUnselected(list, s, 0);
    XmStringFree(s);
}

// The 1-based position of the list's selected item, 0 for none.
int selectedPosition(Widget list) {
    int* positions = nullptr;
    int count = 0;
    int position = 0;
    if (XmListGetSelectedPos(list, &positions, &count) && count > 0) position = positions[0];
    XtFree(reinterpret_cast<char*>(positions));
    return position;
}

std::string itemText(XmString item) { return DialogValueText(item); }

void encodingSelected(Widget, XtPointer, XtPointer) { XtSetSensitive(dialog.ok, True); }

void platformSelected(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    XmListDeleteAllItems(dialog.encoding_list);
    dialog.encoding_ids.clear();
    XtSetSensitive(dialog.ok, False);
    if (!cb || !dialog.face || cb->item_position < 1 ||
        size_t(cb->item_position) > dialog.platform_ids.size())
        return;
    int platform = dialog.platform_ids[size_t(cb->item_position) - 1];
    bool first = true;
    int previous = 0;
    for (const BdfOtfCharmap& map : bdfOtfCharmaps(dialog.face.get())) {
        if (map.platform_id != platform || (!first && map.encoding_id == previous)) continue;
        addItem(dialog.encoding_list, bdfOtfEncodingName(map.platform_id, map.encoding_id));
        dialog.encoding_ids.push_back(map.encoding_id);
        previous = map.encoding_id;
        first = false;
    }
    int position = dialog.encoding_ids.size() == 1 ? 1 : 0;
    if (platform == dialog.preferred.platform_id) {
        auto it = std::find(dialog.encoding_ids.begin(), dialog.encoding_ids.end(),
                            dialog.preferred.encoding_id);
        if (it != dialog.encoding_ids.end())
            position = static_cast<int>(it - dialog.encoding_ids.begin()) + 1;
    }
    if (position) XmListSelectPos(dialog.encoding_list, position, True);
}

void faceSelected(Widget, XtPointer, XtPointer call_data) {
    auto* cb = static_cast<XmListCallbackStruct*>(call_data);
    XmListDeleteAllItems(dialog.platform_list);
    XmListDeleteAllItems(dialog.encoding_list);
    dialog.platform_ids.clear();
    dialog.encoding_ids.clear();
    XtSetSensitive(dialog.ok, False);
    dialog.face.reset();
    dialog.preferred = {-1, -1};
    if (!cb || cb->item_position < 1 || size_t(cb->item_position) > dialog.face_indices.size())
        return;
    // The item's face index: faces that failed to open are not listed, so
    // the position alone does not name the face.
    long index = dialog.face_indices[size_t(cb->item_position) - 1];
    dialog.face = bdfOtfOpenMemoryFace(dialog.library.get(), dialog.bytes, index).take();
    if (!dialog.face) {
        ShowErrorDialog("Unable to open font \"" + itemText(cb->item) + "\"");
        return;
    }
    bool first = true;
    int previous = 0;
    for (const BdfOtfCharmap& map : bdfOtfCharmaps(dialog.face.get())) {
        if (!first && map.platform_id == previous) continue;
        addItem(dialog.platform_list, bdfOtfPlatformName(map.platform_id));
        dialog.platform_ids.push_back(map.platform_id);
        previous = map.platform_id;
        first = false;
    }
    if (!bdfOtfDefaultCharmap(dialog.face.get(), &dialog.preferred)) return;
    auto it = std::find(dialog.platform_ids.begin(), dialog.platform_ids.end(),
                        dialog.preferred.platform_id);
    if (it != dialog.platform_ids.end())
        XmListSelectPos(dialog.platform_list,
                        static_cast<int>(it - dialog.platform_ids.begin()) + 1, True);
}

void finish(bool accepted) {
    if (!dialog.waiting) return;
    dialog.done = true;
    dialog.accepted = accepted;
}

void okCallback(Widget, XtPointer, XtPointer) { finish(true); }
void cancelCallback(Widget, XtPointer, XtPointer) { finish(false); }

// A frame with a title label and a scrolled list of four browse-selected
// items as its work area.
Widget listFrame(const char* frame_name, const char* title, const char* list_name, Widget* list,
                 XtCallbackProc selected) {
    Widget frame = XtVaCreateManagedWidget(frame_name, xmFrameWidgetClass, dialog.form, nullptr);
    XmString s = XmStringCreateLocalized(STR(title));
    XtVaCreateManagedWidget("quorvin_otfd_frame_title", xmLabelWidgetClass, frame, XmNlabelString,
                            s, XmNchildType, XmFRAME_TITLE_CHILD, nullptr);
    XmStringFree(s);
    Arg args[3];
    XtSetArg(args[0], XmNvisibleItemCount, 4);
    XtSetArg(args[1], XmNselectionPolicy, XmBROWSE_SELECT);
    XtSetArg(args[2], XmNscrollBarDisplayPolicy, XmSTATIC);
    *list = XmCreateScrolledList(frame, STR(list_name), args, 3);
    XtManageChild(*list);
    AddGuardedCallback(*list, XmNbrowseSelectionCallback, selected, nullptr);
    return frame;
}

void create() {
    std::string title = appState.name + ": OpenType Select";
    dialog.shell = XtVaCreatePopupShell(
        "quorvin_otfd_shell", xmDialogShellWidgetClass, appState.toplevel, XmNtitle, title.c_str(),
        XmNdeleteResponse, XmUNMAP, XtNallowShellResize, True, nullptr);
    // Closed through the window manager: the import waiting for an answer
    // takes it as Cancel.
    Atom delete_window = XmInternAtom(XtDisplay(dialog.shell), STR("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(dialog.shell, delete_window, cancelCallback, nullptr);
    dialog.form = XtVaCreateWidget("quorvin_otfd_form", xmFormWidgetClass, dialog.shell,
                                   XmNverticalSpacing, 5, XmNmarginWidth, 2, XmNmarginHeight, 2,
                                   XmNfractionBase, 2, XmNautoUnmanage, False, nullptr);

    Widget names = listFrame("quorvin_otfd_name_frame", "Fonts", "quorvin_otfd_fontlist",
                             &dialog.font_list, faceSelected);
    XtVaSetValues(names, XmNtopAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
                  XmNrightAttachment, XmATTACH_FORM, nullptr);
    Widget platforms = listFrame("quorvin_otfd_platform_frame", "Platform",
                                 "quorvin_otfd_platformlist", &dialog.platform_list,
                                 platformSelected);
    Widget encodings = listFrame("quorvin_otfd_encoding_frame", "Encoding",
                                 "quorvin_otfd_encodinglist", &dialog.encoding_list,
                                 encodingSelected);

    Widget buttons = XtVaCreateManagedWidget("quorvin_otfd_button_frame", xmFrameWidgetClass,
                                             dialog.form, XmNleftAttachment, XmATTACH_FORM,
                                             XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment,
                                             XmATTACH_FORM, nullptr);
    Widget button_form = XtVaCreateManagedWidget("quorvin_otfd_button_form", xmFormWidgetClass,
                                                 buttons, XmNfractionBase, 2, nullptr);
    dialog.ok = XtVaCreateManagedWidget(
        "Ok", xmPushButtonWidgetClass, button_form, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment,
        XmATTACH_POSITION, XmNrightPosition, 1, XmNleftOffset, 4, XmNrightOffset, 4, XmNtopOffset,
        4, XmNbottomOffset, 4, nullptr);
    Widget cancel = XtVaCreateManagedWidget(
        "Cancel", xmPushButtonWidgetClass, button_form, XmNtopAttachment, XmATTACH_FORM,
        XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition,
        1, XmNrightAttachment, XmATTACH_FORM, XmNleftOffset, 4, XmNrightOffset, 4, XmNtopOffset, 4,
        XmNbottomOffset, 4, nullptr);
    XtAddCallback(dialog.ok, XmNactivateCallback, okCallback, nullptr);
    XtAddCallback(cancel, XmNactivateCallback, cancelCallback, nullptr);
    XtVaSetValues(dialog.form, XmNdefaultButton, dialog.ok, XmNcancelButton, cancel, nullptr);

    // The two lists side by side between the face list and the buttons,
    // growing with the dialog.
    XtVaSetValues(platforms, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, names,
                  XmNleftAttachment, XmATTACH_FORM, XmNrightAttachment, XmATTACH_POSITION,
                  XmNrightPosition, 1, XmNrightOffset, 2, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, buttons, nullptr);
    XtVaSetValues(encodings, XmNtopAttachment, XmATTACH_WIDGET, XmNtopWidget, names,
                  XmNleftAttachment, XmATTACH_POSITION, XmNleftPosition, 1, XmNleftOffset, 2,
                  XmNrightAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_WIDGET,
                  XmNbottomWidget, buttons, nullptr);
}

void popDown() {
    if (dialog.form) XtUnmanageChild(dialog.form);
    if (dialog.shell) XtPopdown(dialog.shell);
}

// Forgets the file and the face once the dialog has served.
struct ReleaseFile {
    ~ReleaseFile() {
        dialog.face.reset();
        dialog.face_indices.clear();
        dialog.platform_ids.clear();
        dialog.encoding_ids.clear();
        std::vector<uint8_t>().swap(dialog.bytes);
        dialog.waiting = false;
    }
};

}  // namespace

bool ImportOpenTypeFont(std::string* path, long n, BdfFontPtr* font) {
    FontEditor* ed = EditorAt(n);
    if (!ed || !path || !font) return false;
    SetDialogEditor(n);
    // The dialog is shared: while one import waits in it, another can only
    // be pointed at it.
    if (dialog.waiting) {
        XBell(XtDisplay(appState.toplevel), 0);
        PlaceOverEditor(dialog.shell, n);
        XtPopup(dialog.shell, XtGrabNone);
        return false;
    }
    const std::string base(bdfBaseName(*path));
    const size_t extension = bdfExtensionStart(base);
    const bool collection = extension + 1 < base.size() &&
                            (base.back() == 'c' || base.back() == 'C');

    if (!dialog.library) {
        BdfResult<BdfFtLibraryPtr> library = bdfOtfNewLibrary();
        if (!library) {
            ShowErrorDialog(library.error());
            return false;
        }
        dialog.library = library.take();
    }
    ReleaseFile release;
    dialog.waiting = true;
    std::vector<BdfOtfFaceInfo> faces;
    std::string why;
    BdfResult<std::vector<BdfOtfFaceInfo>> listed = BdfFailure{"not read"};
    bool opened = false;
    if (ReadImportFile(*path, &dialog.bytes, &opened, &why)) {
        listed = bdfOtfListFaces(dialog.library.get(), dialog.bytes);
        if (!listed) why = listed.error();
        // FreeType's reason for a file cut short rarely says so.
        if (std::string cut = bdfOtfCutShort(dialog.bytes, 0); !listed && !cut.empty())
            why += ".\n" + cut;
    }
    if (listed) faces = listed.take();
    if (!listed) {
        std::string text = std::string(collection ? "Unable to open TrueType collection '"
                                                  : "Unable to open TrueType font '") +
                           base + "'.";
        if (!why.empty()) {
            why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
            text += "\n" + why;
        }
        ShowErrorDialog(text);
        return false;
    }

    if (!dialog.shell) create();
    XmListDeleteAllItems(dialog.font_list);
    XmListDeleteAllItems(dialog.platform_list);
    XmListDeleteAllItems(dialog.encoding_list);
    XtSetSensitive(dialog.ok, False);
    dialog.face_indices.clear();
    for (const BdfOtfFaceInfo& face : faces) {
        addItem(dialog.font_list, face.full_name);
        dialog.face_indices.push_back(face.index);
    }
    XmListSelectPos(dialog.font_list, 1, True);
    // Transient for the file dialog whose OK opened it, so that it stays
    // above that dialog.
    const Window raising = RaisingWindow(XtDisplay(dialog.shell));
    PlaceOverRaisingWindow(dialog.shell, raising, n);
    XtManageChild(dialog.form);
    XtPopup(dialog.shell, XtGrabNone);
    PlaceOverRaisingWindow(dialog.shell, raising, n);
    XmProcessTraversal(dialog.platform_list, XmTRAVERSE_CURRENT);

    dialog.done = false;
    dialog.accepted = false;
    {
        NestedLoop loop;
        while (!dialog.done) XtAppProcessEvent(appState.app, XtIMAll);
    }
    int platform_position = selectedPosition(dialog.platform_list);
    int encoding_position = selectedPosition(dialog.encoding_list);
    // Taken down before the import, so that its progress shows alone.
    popDown();
    ed = EditorAt(n);
    if (!dialog.accepted || !ed || !dialog.face || platform_position < 1 || encoding_position < 1 ||
        size_t(platform_position) > dialog.platform_ids.size() ||
        size_t(encoding_position) > dialog.encoding_ids.size())
        return false;
    const int platform = dialog.platform_ids[size_t(platform_position) - 1];
    const int encoding = dialog.encoding_ids[size_t(encoding_position) - 1];

    // Read through the format table with the face and map chosen here; a
    // font of one bitmap strike renders at that strike's size only, so the
    // setup's size gives way to it (no size is "given").
    BdfFormatOptions options;
    options.font = appSettings.font_options;
    options.file_name = base;
    options.otf.face_index = dialog.face->face_index & 0xFFFF;
    options.otf.platform_id = platform;
    options.otf.encoding_id = encoding;
    options.otf.default_resolution = 0;  // the setup's resolutions as they are
    BdfResult<BdfLoadedFonts> loaded = BdfFailure{"not read"};
    RunFontOperation(ed, [&](BdfCallback callback) {
        loaded = BDF_FORMAT_OTF.load(dialog.bytes, options, callback,
                                     const_cast<char*>(base.c_str()));
    });
    // A report that never reached its end leaves the dialog up.
    HideProgressDialog();
    BdfFontPtr imported = loaded && !loaded->fonts.empty() ? std::move(loaded->fonts[0].font)
                                                           : nullptr;
    if (!imported) {
        std::string text = "Problem loading TrueType font '" + base + "'.";
        if (!loaded && !loaded.error().empty()) text += "\n" + loaded.error();
        ShowErrorDialog(text);
        return false;
    }
    const size_t dot = bdfExtensionStart(*path);
    *path = path->substr(0, dot) + ".bdf";
    *font = std::move(imported);
    return true;
}

void ImportOpenTypeFile(long n, const std::string& path) {
    std::string target = path;
    BdfFontPtr font;
    // Where a shared import flow takes over: the font and its derived name
    // go into the editor through InstallImportedFont.
    if (ImportOpenTypeFont(&target, n, &font)) InstallImportedFont(n, target, std::move(font));
}
