// File → Import: console and PK/GF fonts read from the file chosen in the
// open dialog, the dispatch of the import kinds, and what every import
// shares (the save offer, the derived ".bdf" name, installing the fonts).
#include "fonted/import.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "FontGrid/FontGrid.h"
#include "core/io.h"
#include "core/open_file.h"
#include "core/paths.h"
#include "core/settings.h"
#include "dialogs/fnt_select.h"
#include "dialogs/progress.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "formats/console.h"
#include "formats/tex_fonts.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"

namespace {

bool importConsoleFont(long n, const std::string& path) {
    FontEditor* ed = EditorAt(n);
    const std::string name(bdfBaseName(path));
    std::vector<uint8_t> bytes;
    bool opened = false;
    std::string why;
    if (!ReadImportFile(path, &bytes, &opened, &why)) {
        ShowErrorDialog((opened ? "Problem loading console font '" + name + "'."
                                : "Unable to open console font '" + name + "'.") +
                        (why.empty() ? std::string() : "\n" + why));
        return false;
    }
    std::vector<BdfFontPtr> fonts;
    BdfResult<std::vector<BdfFontPtr>> result = BdfFailure{"not read"};
    const bool with_progress = appSettings.progress_bar != 0;
    RunFontOperation(ed, [&](BdfCallback callback) {
        result = bdfLoadConsoleFont(bytes, &appSettings.font_options, callback,
                                    const_cast<char*>(name.c_str()));
    });
    if (result) fonts = result.take();
    if (fonts.empty()) {
        // Without the progress dialog every failure reads the same.
        const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
        if (with_progress && kind == BDF_CONSOLE_KIND_COMBINED)
            ShowErrorDialog("Combined PSF fonts not yet supported.  Edit them individually.");
        else if (with_progress && kind == BDF_CONSOLE_KIND_NONE)
            ShowErrorDialog("File " + name + " is not a recognized format." +
                            (result ? std::string() : "\n" + result.error()));
        else
            ShowErrorDialog("Problem loading console font '" + name + "'." +
                            (result ? std::string() : "\n" + result.error()));
        return false;
    }
    // Every font of a codepage file is named after its height.
    const std::vector<std::string> suffixes = bdfConsoleFontKind(bytes) == BDF_CONSOLE_KIND_CP
                                                  ? bdfCodepageFontSuffixes(fonts)
                                                  : std::vector<std::string>();
    // All names first: the editors are filled only once nothing can fail.
    std::vector<std::string> paths;
    for (size_t i = 0; i < fonts.size(); ++i) {
        if (i < suffixes.size()) {
            fonts[i]->name = name.substr(0, bdfExtensionStart(name)) + suffixes[i];
            paths.push_back(ImportedFontPath(path, suffixes[i] + ".bdf"));
        } else {
            fonts[i]->name = name;
            paths.push_back(ImportedFontPath(path, ".bdf"));
        }
    }
    if (!InstallImportedFont(n, paths[0], std::move(fonts[0]))) return false;
    for (size_t i = 1; i < fonts.size(); ++i) OpenImportedFontEditor(paths[i], std::move(fonts[i]));
    return true;
}

bool importPkGfFont(long n, const std::string& path) {
    FontEditor* ed = EditorAt(n);
    const std::string name(bdfBaseName(path));
    std::vector<uint8_t> bytes;
    bool opened = false;
    std::string why;
    if (!ReadImportFile(path, &bytes, &opened, &why)) {
        ShowErrorDialog((opened ? "Problem loading PK/GF font '" + name + "'."
                                : "Unable to open PK/GF font '" + name + "'.") +
                        (why.empty() ? std::string() : "\n" + why));
        return false;
    }
    BdfResult<BdfFontPtr> result = BdfFailure{"not read"};
    RunFontOperation(ed, [&](BdfCallback callback) {
        result = bdfLoadPkGfFont(bytes, &appSettings.font_options, callback,
                                 const_cast<char*>(name.c_str()));
    });
    BdfFontPtr font = result ? result.take() : nullptr;
    if (!font) {
        ShowErrorDialog("Problem loading PK/GF font '" + name + "'." +
                        (result ? std::string() : "\n" + result.error()));
        return false;
    }
    // cmr10.600pk read at 600 dpi becomes cmr10-600.bdf, its font cmr10-600.
    std::string bdf_path = ImportedFontPath(
        path, "-" + std::to_string(long(font->resolution_x)) + ".bdf");
    std::string bdf_name(bdfBaseName(bdf_path));
    font->name = bdf_name.substr(0, bdfExtensionStart(bdf_name));
    return InstallImportedFont(n, bdf_path, std::move(font));
}

bool importWindowsFont(long n, const std::string& path) {
    BdfFontPtr font;
    std::string bdf_path;
    switch (ImportWindowsFont(path, n, &font, &bdf_path)) {
        case 1:
            return InstallImportedFont(n, bdf_path, std::move(font));
        case 2:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool ReadImportFile(const std::string& path, std::vector<uint8_t>* bytes, bool* opened,
                    std::string* error) {
    *opened = false;
    std::FILE* file = bdfOpenRegularFile(path);
    if (!file) {
        *error = std::strerror(errno);
        return false;
    }
    *opened = true;
    // Decompressed as it is read, into one buffer that never grows past
    // the input limit.
    struct stat st;
    const size_t expected = fstat(fileno(file), &st) == 0 ? size_t(st.st_size) : 0;
    BdfFileSource raw(file);
    BdfDecompressSource source(raw);
    BdfStatus read = bdfReadAll(source, bytes, BDF_MAX_INPUT_SIZE, expected);
    std::fclose(file);
    if (!read) *error = read.error();
    return read.ok();
}

void ShowImportDialog(long n, int open_kind) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    ed->open_kind = open_kind;
    ShowOpenDialog(n);
}

bool OfferSaveBeforeImport(long n) { return AgreeToReplaceFont(n, false); }

bool ImportChosenFile(long n, const std::string& path) {
    FontEditor* ed = EditorAt(n);
    if (!ed || path.empty()) return false;
    switch (ed->open_kind) {
        case QUORVIN_IMPORT_CONSOLE:
            return importConsoleFont(n, path);
        case QUORVIN_IMPORT_PKGF:
            return importPkGfFont(n, path);
        case QUORVIN_IMPORT_WINDOWS:
            return importWindowsFont(n, path);
        default:
            return false;
    }
}

std::string ImportedFontPath(const std::string& path, const std::string& suffix) {
    return path.substr(0, bdfFormatExtensionStart(path)) + suffix;
}

bool InstallImportedFont(long n, const std::string& bdf_path, BdfFontPtr font) {
    // No file holds the font as it is now: it is modified, so that Save
    // writes it under the new name.
    if (font) font->modified = 1;
    if (!InstallFont(n, bdf_path, font.release())) return false;
    if (FontEditor* ed = EditorAt(n)) {
        if (bdf_path.empty()) {
            // A font of no file (the server's): a Save asks for a name.
            ed->directory.reset();
            ed->file_name.reset();
            UpdateEditorTitle(ed);
        } else {
            ed->imported_name = true;
        }
        // The dialog that chose the file is gone: the keys go to the new font.
        XmProcessTraversal(ed->font_grid, XmTRAVERSE_CURRENT);
    }
    return true;
}

long OpenImportedFontEditor(const std::string& bdf_path, BdfFontPtr font) {
    long n = CreateFontEditor(appState.toplevel, nullptr, false);
    if (n < 0) return -1;
    InstallImportedFont(n, bdf_path, std::move(font));
    return n;
}

bool ConfirmSaveOverImportedName(FontEditor* ed, const std::string& path) {
    struct stat st;
    if (!ed->imported_name || ::stat(path.c_str(), &st) != 0) return true;
    return AskQuestion(
        "\"" + std::string(bdfBaseName(path)) + "\" already exists.\nDo you want to overwrite?",
        "Yes", "No");
}
