// Glyph editor windows: one glyph of one font editor's font, edited in an
// XvorlGlyphEdit beside its toolbox and written back into the font on
// Update.  Any number may be open, several on one font; a closed window is
// kept and reused by the next opening.
#pragma once

#include <X11/Intrinsic.h>

#include <memory>
#include <vector>

#include "fonted/editor.h"

// Glyph editors are known by their id, the number in their widget names:
// records are never removed, so an id always names the same record, free
// or in use.  Callbacks get the id as client data.
using GlyphEditorId = long;

// The Resize BBX dialog of one editor (resize_bbx.cpp), built on first use.
struct ResizeBBXDialog {
    Widget shell = nullptr;
    Widget form = nullptr;
    Widget lbearing = nullptr, rbearing = nullptr, ascent = nullptr, descent = nullptr;
    Widget apply = nullptr;
    bool shown = false;
    unsigned long use = 0;  // the editor's opening it was shown for (GlyphEditor::opening)
};

// The PSF Unicode mapping list of one editor and its one-line edit dialog
// (psf_mappings.cpp), built on first use.
struct PsfMappingDialogs {
    Widget list_shell = nullptr, list_form = nullptr, list_title = nullptr, list = nullptr;
    Widget edit_button = nullptr, new_button = nullptr, delete_button = nullptr;
    Widget apply = nullptr;
    Widget edit_shell = nullptr, edit_form = nullptr, edit_text = nullptr, edit_apply = nullptr;
    bool editing = false;  // the edit dialog changes the selected entry (else adds one)
    bool list_shown = false;
    // The glyph the list was loaded for: its Apply writes only into that one.
    unsigned long use = 0;
    long encoding = -1;
    bool unencoded = false;
};

struct GlyphEditor {
    GlyphEditorId id = 0;
    EditorId font_editor = -1;  // -1: the record is free
    // Which opening of the record is shown: numbers every opening of any
    // editor, so that a dialog opened for one finds no reused record.
    unsigned long opening = 0;
    // The font the glyph came from (FontEditor::font_generation, and the
    // font itself): Update writes into no other.
    uint64_t font_generation = 0;
    const BdfFont* font = nullptr;
    Widget shell = nullptr;
    Widget mainw = nullptr;
    // Edit menu items whose sensitivity changes.
    Widget reload = nullptr, cut = nullptr, copy = nullptr, paste = nullptr;
    Widget next = nullptr, previous = nullptr, psf_mappings = nullptr;
    Widget undo = nullptr, redo = nullptr;
    // File menu items, sensitive while the glyph has unsaved changes.
    Widget update = nullptr, update_next = nullptr, update_previous = nullptr;
    Widget name_field = nullptr;
    Widget encoding_label = nullptr;
    Widget dwidth_field = nullptr;
    Widget metrics_label = nullptr;
    Widget pointer_label = nullptr;
    Widget message_label = nullptr;

    // The scrolled window around the editor, and what its pixel size was
    // fitted to (glyph_view.cpp).
    Widget view = nullptr;
    int view_columns = 0, view_rows = 0;  // the grid's size then
    int view_pixel_size = 0;              // the pixel size chosen (fitted or zoomed)

    Widget editor = nullptr;   // the XvorlGlyphEdit
    Widget toolbox = nullptr;  // the XvorlGlyphEditToolbox
    bool fields_armed = true;  // typing in the fields marks the glyph changed

    bool fields_edited = false;  // the name or device width was typed since the last Update
    ResizeBBXDialog resize;
    PsfMappingDialogs psf;
    bool mappings_edited = false;  // the mapping list changed the grid's mappings
};

// The editors, index = id.
extern std::vector<std::unique_ptr<GlyphEditor>> glyphEditors;

// The editor with this id, or null when there is none.
GlyphEditor* GlyphEditorAt(GlyphEditorId id);
inline XtPointer GlyphEditorClientData(GlyphEditorId id) {
    return reinterpret_cast<XtPointer>(static_cast<intptr_t>(id));
}
// The editor in use that the client data names, or null.
GlyphEditor* GlyphEditorOfClientData(XtPointer client_data);
// The editor in use since the opening numbered `opening`, or null.
GlyphEditor* GlyphEditorOfOpening(unsigned long opening);
// The font editor a glyph editor edits for, or null when it is gone.
FontEditor* FontEditorOf(const GlyphEditor* ge);

// The font grid's activate callback: client data the font editor's id,
// call data its XvorlFontGridCallbackStruct.
void OpenGlyphEditor(Widget grid, XtPointer client_data, XtPointer call_data);

// Tells the editors of the font editor's font its new spacing and width:
// a monowidth or character-cell spacing gives each glyph the width, and
// the device width field can be edited exactly in a proportional font.
void UpdateGlyphEditorSpacing(EditorId font_editor, int spacing, int monowidth);
// Writes the edited glyph into the font (when it has changes).
void UpdateGlyph(GlyphEditor* ge);
// Merges a floating selection into the glyph (as Update does first).
void PutDownSelection(GlyphEditor* ge);
// Whether the font editor still holds the font the editor's glyph came from.
bool GlyphFontIsCurrent(const GlyphEditor* ge, const FontEditor* fe);
// Before Update writes a glyph of a character-cell or monowidth font whose
// ink leaves the font's cell (cell_check.cpp): asks whether to cut the ink
// to the cell (the editor's glyph is cut) or widen the cell of the whole
// font (one undoable step).  False when the user cancelled or the cell
// could not be widened: nothing may be written.
bool SettleGlyphCell(GlyphEditor* ge, FontEditor* fe);
// Moves to the next (+1) or previous (-1) glyph, offering to update the
// changes first; false when the move was cancelled or is not possible.
bool StepGlyph(GlyphEditor* ge, int direction);
// Shows the font's glyph again, dropping the changes.
void ReloadGlyph(GlyphEditor* ge);
// Closes the window, offering to update the changes first; false when the
// question was cancelled and the window stays.
bool CloseGlyphEditor(GlyphEditorId id);
// Closes every glyph editor of a font editor (as Close does); false when
// one of the questions was cancelled (the others are closed still).
bool CloseGlyphEditors(EditorId font_editor);
// Rewrites the encoding labels of a font editor's glyph editors in `base`.
void UpdateGlyphEditorCodeBase(EditorId font_editor, int base);

// Gives every glyph editor window, open or kept for reuse, the glyph
// pixel size and the cap-height and x-height switches of the settings.
void UpdateGlyphEditorOptions(int pixel_size, bool show_cap_height, bool show_x_height);

// Retitles a font editor's glyph editors after its file name changed.
void UpdateGlyphEditorTitles(const FontEditor* fe);

// Sensitivity of the three Update items.
void SetUpdateItems(GlyphEditor* ge, bool sensitive);

// Frees the editor records and the Resize BBX pictures; at exit.
void FreeGlyphEditors();

// The editor dialogs (resize_bbx.cpp, psf_mappings.cpp, xbm_files.cpp).
void OpenResizeBBXDialog(GlyphEditor* ge);
void PopDownResizeBBXDialog(GlyphEditor* ge);
void OpenPsfMappingList(GlyphEditor* ge);
void PopDownPsfMappingDialogs(GlyphEditor* ge);
enum class XbmMode { Import = 1, Export = 2 };
void OpenXbmDialog(GlyphEditor* ge, XbmMode mode);
// Pops the shared X bitmap dialog down when it serves this editor.
void PopDownXbmDialog(const GlyphEditor* ge);

// The four pictures of the Resize BBX fields (resize_pictures.cpp), made
// once in the font grid's colours.
enum class ResizePicture { LBearing, RBearing, Ascent, Descent };
void MakeResizePictures(Widget font_grid);
Pixmap ResizePictureOf(ResizePicture which);
void FreeResizePictures();

// The menu bar (glyph_menus.cpp).
void CreateGlyphEditorMenus(GlyphEditor* ge, Widget menubar);
