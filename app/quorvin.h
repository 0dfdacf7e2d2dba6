// quorvin, the font editor application: the settings record, the editor
// list and the functions the application's source files share.
//
// Everything runs on the toolkit's event-loop thread.  Questions and long
// operations run nested event loops, so callbacks of other windows can run
// while one waits; the busy counters below keep such callbacks away from a
// font that an operation is still reading or writing.
#pragma once

#include <X11/Intrinsic.h>
#include <Xm/Xm.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <sys/types.h>
#include <vector>

#include "bdf.h"
#include "core/replace_file.h"
#include "quorvin_version.h"

inline constexpr int QUORVIN_COLOR_COUNT = 20;
// A colour cell not allocated yet.
inline constexpr Pixel QUORVIN_NO_PIXEL = ~Pixel(0);

// ---------------------------------------------------------------------------
// Settings (core/settings.cpp)

struct AppSettings {
    std::string close_accelerator;       // empty: the default "Ctrl<Key>F4"
    std::string close_accelerator_text;  // empty: the default "Ctrl+F4"
    std::string unicode_name_file;       // empty: none
    std::string adobe_name_file;         // empty: none
    int32_t skip_blank_pages = 1;
    int32_t really_exit = 1;
    int32_t grid_overwrite_mode = 1;
    int32_t initial_glyph = -1;
    int32_t pixel_size = 10;
    int32_t resolution = 0;
    int32_t show_cap_height = 0;
    int32_t show_x_height = 0;
    int32_t font_grid_vertical = 0;
    int32_t power2 = 1;
    int32_t progress_bar = 1;
    int32_t percentage_only = 0;
    uint16_t colors[QUORVIN_COLOR_COUNT] = {};
    // Colour cells of the gray levels, handed to every font grid.  Pixel
    // (Xt's own type) so that the array is the grid's colour list itself.
    Pixel pixels[QUORVIN_COLOR_COUNT] = {};
    int32_t generate_sbit_metrics = 0;
    int32_t make_backups = 1;
    int32_t code_base = 16;
    BdfOptions font_options = {};
};

extern AppSettings appSettings;

// The built-in defaults of every field.
void SetDefaultSettings(AppSettings* settings);

// ---------------------------------------------------------------------------
// Application-wide state

struct AppState {
    XtAppContext app = nullptr;
    Widget toplevel = nullptr;
    std::string name = "quorvin";  // the toolkit's application name
    long current_editor = 0;       // the editor the open and save dialogs serve
    long dialog_editor = 0;        // the editor the next questions and messages concern
    bool save_finished = true;
    bool exit_allowed = true;
    int nested_loops = 0;  // questions, save waits and operations running
    bool setup_saved = false;
};

extern AppState appState;

// ---------------------------------------------------------------------------
// Font editors (fonted/editor.cpp, fonted/menus.cpp)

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
    Widget previous_page = nullptr, next_page = nullptr, last_page = nullptr,
           first_page = nullptr;
    Widget page_field = nullptr, code_field = nullptr;
    Widget font_grid = nullptr;
    Widget editors_menu = nullptr;
    bool name_armed = true;
    int32_t encoded_other_page = -1;
    int32_t unencoded_other_page = -1;
    Widget save_item = nullptr, save_as_item = nullptr;
    Widget export_cascade = nullptr;
    int32_t open_kind = 0;
    int32_t export_kind = 1;
    Widget cut = nullptr, copy = nullptr, paste = nullptr, overlay = nullptr, insert = nullptr;
    Widget font_info = nullptr, make_xlfd = nullptr, test_glyphs = nullptr,
           name_glyphs = nullptr, unicode_names = nullptr, adobe_names = nullptr,
           update_name = nullptr, update_properties = nullptr, update_average_width = nullptr;
    Widget view_encoding = nullptr;
    Widget octal = nullptr, decimal = nullptr, hexadecimal = nullptr;
    Widget view_direction = nullptr;
    Widget other_page = nullptr, messages = nullptr;
    Widget work_area = nullptr;  // the form below the menu bar
    Widget info_frame = nullptr, button_frame = nullptr;
    std::vector<Widget> editor_items;  // items after New in the Editors menu
    int busy = 0;  // operations reading or changing this editor's font
    // The file the font was read from only in part (reading stopped before
    // its end), by identity, until a save over it has been confirmed.
    bool partial_read = false;
    dev_t partial_device = 0;
    ino_t partial_inode = 0;
    bool partial_unreported = false;  // read at start-up, not yet shown
};

extern std::vector<std::unique_ptr<FontEditor>> editors;

// The editor numbered n, or null.
FontEditor* EditorAt(long n);

long CreateFontEditor(Widget toplevel, const char* path, bool startup);
void ShowFontEditor(long n);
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
// The file name or "(unnamed%ld)".
std::string EditorLabel(const FontEditor* ed);
// "%s/%s" of directory and file name, or the file name alone.
std::string EditorPath(const FontEditor* ed);
// Splits a path into the editor's directory ("." without a "/") and name.
void SetEditorPath(FontEditor* ed, const std::string& path);

// Builds the menu bar of the editor (fonted/menus.cpp).
void CreateEditorMenus(FontEditor* ed, Widget menubar);

// Glyph information text for a single cell or a range.
std::string GlyphInfoText(int base, long code, const BdfGlyph* glyph);
std::string SelectionInfoText(int base, long start, long end, bool sorted);

// ---------------------------------------------------------------------------
// Start-up (core/startup.cpp)

inline constexpr int QUORVIN_OPTION_COUNT = 17;
extern XrmOptionDescRec quorvinOptions[QUORVIN_OPTION_COUNT];
extern String quorvinFallbackResources[];

Boolean CvtStringToFontSpacing(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToEOLType(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToCodeBase(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToGlyphCode(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
void RegisterConverters(XtAppContext app);

// Start-up steps up to the editors: configuration file, toolkit, converters,
// resources, checks.  `after_setup` runs once the configuration file has
// been read, before the toolkit starts.  Returns the top-level shell.
Widget InitializeQuorvin(int* argc, char** argv,
                         const std::function<void()>& after_setup = nullptr);
// The whole program; does not return.
[[noreturn]] void QuorvinMain(int argc, char** argv);
// Answers --help (also -help, -h) and --version (also -version) on standard
// output without opening a display.  Returns the exit status when one of
// them was given, else -1 (core/usage.cpp).
int AnswerInformationOptions(int argc, char** argv);

// ---------------------------------------------------------------------------
// Reading the command line's fonts while the toolkit starts (core/preload.cpp)

// Starts reading the files of the command line with the options of the
// configuration file and the command line.
void StartPreloading(int argc, char** argv);
// Drops what was read when the final options read fonts differently.
void ConfirmPreloadOptions(const BdfOptions& final_options);
// 1 or 0 when the file was (not) opened by the preloader, -1 when it has no
// entry for the path.
int PreloadOpened(const std::string& path);
// Hands over the font read for `path` (or why it did not load) and the
// version of the file it was read from; false when there is none.
bool TakePreloadedFont(const std::string& path, BdfResult<BdfFontPtr>* font,
                       std::optional<BdfFileVersion>* version);
// Waits until the helper has read every file; from then on the library is
// the main thread's alone.
void WaitForPreloading();
// Ends the helper and drops what nobody took.
void FinishPreloading();

// ---------------------------------------------------------------------------
// Configuration file (core/config.cpp)

std::string SetupPath();  // "%s/.quorvinrc" with HOME, empty without HOME
void LoadSetup();
// Handles the application's keys for bdfLoadOptions (client data: the
// AppSettings to fill).
int LoadSetupLine(BdfOptions* options, char** fields, long count, long line_number,
                  void* client_data);
// Reads a configuration file into `settings` (no defaults are set).
void ReadSetupFile(std::FILE* file, AppSettings* settings);
// The whole configuration text; returns false on a write error.
bool WriteSetup(std::FILE* file, const AppSettings& settings);
bool SaveSetup();

// ---------------------------------------------------------------------------
// Opening (fonted/open.cpp)

// Opens a font file for reading: regular files only, never blocking.
std::FILE* OpenFontFile(const std::string& path);
void ShowOpenDialog(long n);
void InstallFont(long n, const std::string& path, BdfFont* font);
// Notes whether `font`, just read from `path` for the editor, was read only
// in part.  Such a font is reported (error dialog and messages) by
// InstallFont, or at start-up by ReportPartialReads once the windows are up.
void NotePartialRead(FontEditor* ed, const std::string& path, const BdfFont* font);
void ReportPartialReads();
// Before a save to `path`: when that is the file the font was read from in
// part, asks whether to replace it with the part that was read.  True when
// the save may go on.
bool ConfirmSaveOverPartialRead(FontEditor* ed, const std::string& path);
// Writes "%s/%s" into a file dialog's selection field and selects the
// stem: up to the first dot of the name (not a leading one) when
// `first_dot`, else up to the last dot.
void ProposeFileName(Widget dialog, const char* directory, const std::string& file_name,
                     bool first_dot);
void SaveDialogFilterCallback(Widget, XtPointer, XtPointer);
// Gives a file dialog about to be shown a width where its fields and the
// names in its lists read fully.
void SizeFileDialog(Widget dialog);
// The text of a file dialog's value (empty for none).
std::string DialogValueText(XmString value);
// The last component of a path.
std::string PathBaseName(const std::string& path);

// ---------------------------------------------------------------------------
// Saving (fonted/save.cpp)

enum class WriteStatus {
    Written,
    Failed,        // nothing replaced; `error` says why
    BackupFailed,  // the old file exists and could not be kept: nothing replaced
};

struct WriteResult {
    WriteStatus status = WriteStatus::Failed;
    bool backup_missing = false;  // a backup was asked for and there was no old file
    std::string backup_path;      // where the backup goes, beside the file a link names
    std::string kept_copy;        // after a failed overwrite in place: the old version
    BdfFileVersion written;       // the version of the file written
    std::string error;
};

// Writes `font` as BDF to `path` (gzip-compressed for a ".gz" name, to the
// file a symbolic link names) through bdfReplaceFile; with `backup` the
// previous file is kept as "%s.BAK" beside it first.  The file at `path` is
// replaced only when everything was written.
WriteResult WriteFontFile(BdfFont* font, const std::string& path, const BdfOptions& options,
                          bool backup, BdfCallback callback, void* client_data);
// "path" with everything from its last dot (in the last component) replaced
// by ".met".
std::string SbitMetricsPath(const std::string& path);
// Writes the SBIT metrics file; false with `opened` telling whether the
// file could be created at all.
bool WriteSbitFile(const BdfFont* font, const std::string& path, const BdfOptions& options,
                   const std::string& generator, bool* opened, std::string* error);
void SaveFont(long n);
void ShowSaveDialog(long n);

// ---------------------------------------------------------------------------
// Messages, questions, exit (ui/messages.cpp)

// Notes editor n as the one the next errors, questions and progress
// concern (ui/place.cpp).
void SetDialogEditor(long n);
// Makes a dialog shell transient for editor n's shell and centres it over
// that window (editor 0 when n is not shown).  Called before a dialog is
// shown (for the dialogs that have been up before) and once it is up (for
// its size of now).
void PlaceOverEditor(Widget dialog_shell, long n);

void ShowErrorDialog(const std::string& text);
// The answers of a question; Cancel only for AskQuestionWithCancel.
enum class QuestionAnswer { Yes, No, Cancel };
// Yes for the first button; the second button, Escape and closing through
// the window manager answer No.
Boolean AskQuestion(const std::string& text, const char* yes, const char* no);
// For questions whose second answer gives work up ("Exit Without Save"):
// a third button Cancel, which Escape and the window manager's close mean
// as well.
QuestionAnswer AskQuestionWithCancel(const std::string& text, const char* yes, const char* no);
void SetWatchCursor(Widget w, Boolean on);
void ShowFontMessages(long n);
// Asks whether to save the modified font of editor `n` (with Cancel) and,
// on Yes, saves it and waits for the save to finish or be cancelled.
QuestionAnswer AskSaveFont(long n);
void ExitProgram();

// Runs a long library operation on an editor's font: with the progress
// dialog as its callback when the progress_bar setting is on, else under the
// watch cursor.  While it runs, the editor takes no input.
void RunFontOperation(FontEditor* ed, const std::function<void(BdfCallback)>& operation);

// Scope of a nested event loop (counts for ExitProgram).
// Allocation failures (ui/guard.cpp): `operation` runs, and a
// std::bad_alloc inside it becomes an error dialog; false then.
bool RunGuarded(const std::function<void()>& operation);
// XtAddCallback for an operation of the editor, run through RunGuarded.
void AddGuardedCallback(Widget w, const char* callback_name, XtCallbackProc callback,
                        XtPointer client_data);
// The toolkit's main loop with each event dispatched through RunGuarded.
void RunGuardedMainLoop(XtAppContext app);

struct NestedLoop {
    NestedLoop() { ++appState.nested_loops; }
    ~NestedLoop() { --appState.nested_loops; }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;
};

// ---------------------------------------------------------------------------
// Progress dialog (dialogs/progress.cpp)

void UpdateProgressDialog(BdfCallbackRecord* record, void* client_data);
// Takes the dialog down when an operation ended without its last report.
void HideProgressDialog();

// ---------------------------------------------------------------------------
// Gray levels (ui/colors.cpp)

// Allocates the colour cells of a depth (2 or 4) unless they exist.
void AllocateGrayColors(Display* dpy, int bpp);
void FreeGrayColors(Display* dpy);

// ---------------------------------------------------------------------------
// First page hook (ui/snapshot.cpp)

// When QUORVIN_SCREENSHOT or QUORVIN_EXIT_ON_FIRST_PAGE is set, watches the
// grid's first expose: writes a PNG of the top-level window and/or exits.
void WatchFirstPage(Widget grid);
// Writes a PNG image of a window; false on failure.
bool WriteWindowPng(Display* dpy, Window window, const std::string& path, std::string* error);
