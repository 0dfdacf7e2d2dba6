// Font editor windows: the editor record, the list of editors and the
// functions that keep a window in step with its font grid.
#pragma once

#include <X11/Intrinsic.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "bdf.h"
#include "core/replace_file.h"
#include "formats/format_table.h"
#include "ui/editor_windows.h"

struct FontEditor {
    uint32_t id = 0;
    std::optional<std::string> directory;
    std::optional<std::string> file_name;
    // The file's version when the font was read from it or last saved to
    // it: Save asks before overwriting a file another program changed.
    std::optional<BdfFileVersion> disk_version;
    // The file name was derived from an imported file: this editor has not
    // opened or written a file of that name, so Save asks before replacing one.
    bool imported_name = false;
    Widget shell = nullptr;
    Widget mainw = nullptr;
    Widget font_name_field = nullptr;
    Widget glyph_info = nullptr;
    Widget previous_page = nullptr, next_page = nullptr, last_page = nullptr, first_page = nullptr;
    Widget page_field = nullptr, code_field = nullptr;
    Widget font_grid = nullptr;
    Widget editors_menu = nullptr;
    bool name_armed = true;
    int32_t encoded_other_page = -1;
    int32_t unencoded_other_page = -1;
    Widget save_item = nullptr, save_as_item = nullptr;
    Widget export_cascade = nullptr;
    // The format the open dialog imports (null: it opens a BDF or PCF font)
    // and the one the export dialog writes.
    const BdfFormat* import_format = nullptr;
    const BdfFormat* export_format = nullptr;
    Widget undo = nullptr, redo = nullptr;
    Widget cut = nullptr, copy = nullptr, paste = nullptr, overlay = nullptr, insert = nullptr;
    Widget font_info = nullptr, make_xlfd = nullptr, test_glyphs = nullptr, name_glyphs = nullptr,
           unicode_names = nullptr, adobe_names = nullptr, update_name = nullptr,
           update_properties = nullptr, update_average_width = nullptr;
    Widget view_encoding = nullptr;
    Widget octal = nullptr, decimal = nullptr, hexadecimal = nullptr;
    Widget view_direction = nullptr;
    Widget other_page = nullptr, messages = nullptr;
    Widget work_area = nullptr;  // the form below the menu bar
    Widget info_frame = nullptr, button_frame = nullptr;
    std::vector<Widget> editor_items;  // items after New in the Editors menu
    int busy = 0;                      // operations reading or changing this editor's font
    // Numbers the fonts the grid has held: a glyph editor writes back only
    // into the font its glyph came from.
    uint64_t font_generation = 0;
    // Counts the changes of the font, so that a question answered before a
    // replacement (the save offer) is asked again when the font changed since.
    uint64_t font_changes = 0;
    // font_changes when the user last agreed to give the font up for
    // another (the save question answered); reset by every replacement.
    std::optional<uint64_t> replacement_agreed;
    // The file the font was read from only in part (reading stopped before
    // its end), by identity, until a save over it has been confirmed.
    bool partial_read = false;
    dev_t partial_device = 0;
    ino_t partial_inode = 0;
    bool partial_unreported = false;  // read at start-up, not yet shown
    // Read only in part from another file than its own (an import, a PCF
    // font): the first Save asks, wherever it writes.
    bool partial_elsewhere = false;
};

// The editors in the order they were made.
extern std::vector<std::unique_ptr<FontEditor>> editors;

// The editor with this id, or null when there is none (any more).
FontEditor* EditorAt(EditorId id);
// Client data for a callback of editor `id`, and the editor it names (or
// null).
inline XtPointer EditorClientData(EditorId id) {
    return reinterpret_cast<XtPointer>(static_cast<intptr_t>(id));
}
inline FontEditor* EditorOfClientData(XtPointer client_data) {
    return EditorAt(static_cast<EditorId>(reinterpret_cast<intptr_t>(client_data)));
}

// Makes an editor, for the file at `path` or an empty font; its id, or -1
// when there is no editor (a file that does not open, but for the primary
// window).
EditorId CreateFontEditor(Widget toplevel, const char* path, bool startup);
void ShowFontEditor(EditorId id);
// A number no font held by any editor had before (FontEditor::font_generation).
uint64_t NewFontGeneration();
// Title from the modified state and the file name, and Save's sensitivity.
void UpdateEditorTitle(FontEditor* ed);
// Writes the grid's font name into the name field without renaming.
void SetFontNameField(FontEditor* ed, const char* name);
void SetGlyphInfoText(FontEditor* ed, const std::string& text);
// The glyph information of what the grid has selected ("None" for nothing).
void ShowSelectionInfo(FontEditor* ed);
// Paging buttons' sensitivity and the page field from the grid.
void UpdatePageControls(FontEditor* ed);
void UpdateMessagesItem(FontEditor* ed);
// Shows the grid's encoded or unencoded glyphs, the View menu's item then
// naming the other view.
void ShowGridView(FontEditor* ed, bool unencoded);
// The file name or "(unnamed%ld)".
std::string EditorLabel(const FontEditor* ed);
// The file name or "unnamed%ld.bdf": the name a save dialog proposes.
std::string ProposedFileName(const FontEditor* ed);
// "%s/%s" of directory and file name, or the file name alone.
std::string EditorPath(const FontEditor* ed);
// Splits a path into the editor's directory ("." without a "/") and name.
void SetEditorPath(FontEditor* ed, const std::string& path);

// Glyph information text for a single cell or a range.
std::string GlyphInfoText(int base, long code, const BdfGlyph* glyph);
std::string SelectionInfoText(int base, long start, long end, bool sorted);
