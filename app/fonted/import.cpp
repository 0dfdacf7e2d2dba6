// File → Import: fonts read from the file chosen in the open dialog
// through the format table (console and PK/GF fonts; Windows and OpenType
// files through their selection dialogs), and what every import shares
// (the save offer, the derived ".bdf" name, installing the fonts).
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
#include "dialogs/otf_select.h"
#include "fonted/editor.h"
#include "fonted/open.h"
#include "fonted/run_operation.h"
#include "fonted/save.h"
#include "formats/console.h"
#include "formats/otf.h"
#include "ui/messages.h"
#include "ui/motif.h"
#include "ui/place.h"
#include "ui/progress.h"

namespace {

// A file read through its format's reader, every font it holds going
// into an editor.
bool importByFormat(long n, const std::string& path, const BdfFormat& format) {
    FontEditor* ed = EditorAt(n);
    const std::string name(bdfBaseName(path));
    const std::string noun = format.failure_noun ? format.failure_noun : "font";
    std::vector<uint8_t> bytes;
    bool opened = false;
    std::string why;
    if (!ReadImportFile(path, &bytes, &opened, &why)) {
        ShowErrorDialog((opened ? "Problem loading " + noun + " '" + name + "'."
                                : "Unable to open " + noun + " '" + name + "'.") +
                        (why.empty() ? std::string() : "\n" + why));
        return false;
    }
    BdfFormatOptions options;
    options.font = appSettings.font_options;
    options.file_name = name;
    options.directory = bdfDirectoryName(path);
    BdfResult<BdfLoadedFonts> result = BdfFailure{"not read"};
    const bool with_progress = appSettings.progress_bar != 0;
    RunFontOperation(ed, [&](BdfCallback callback) {
        result = format.load(bytes, options, callback, const_cast<char*>(name.c_str()));
    });
    std::vector<BdfLoadedFont> fonts;
    if (result) fonts = std::move(result->fonts);
    if (fonts.empty()) {
        // Console files that hold no font say what they are, with the
        // progress dialog; without it every failure reads the same.
        const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
        if (&format == &BDF_FORMAT_PSF && with_progress && kind == BDF_CONSOLE_KIND_COMBINED)
            ShowErrorDialog("Combined PSF fonts not yet supported.  Edit them individually.");
        else if (&format == &BDF_FORMAT_PSF && with_progress && kind == BDF_CONSOLE_KIND_NONE)
            ShowErrorDialog("File " + name + " is not a recognized format." +
                            (result ? std::string() : "\n" + result.error()));
        else
            ShowErrorDialog("Problem loading " + noun + " '" + name + "'." +
                            (result ? std::string() : "\n" + result.error()));
        return false;
    }
    // All names first: the editors are filled only once nothing can fail.
    std::vector<std::string> paths;
    for (const BdfLoadedFont& font : fonts)
        paths.push_back(ImportedFontPath(path, font.suffix + ".bdf"));
    if (!InstallImportedFont(n, paths[0], std::move(fonts[0].font))) return false;
    for (size_t i = 1; i < fonts.size(); ++i)
        OpenImportedFontEditor(paths[i], std::move(fonts[i].font));
    return true;
}

// Whether the file's first bytes are `format`'s, raw as they are stored.
bool startsAs(const std::string& path, const BdfFormat& format) {
    if (!format.probe) return false;
    std::FILE* file = bdfOpenRegularFile(path);
    if (!file) return false;
    std::vector<uint8_t> head(BDF_PROBE_PREFIX);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    return format.probe(head) > 0;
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

void ShowImportDialog(long n, const BdfFormat* format) {
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    ed->import_format = format;
    ShowOpenDialog(n);
}

bool OfferSaveBeforeImport(long n) { return AgreeToReplaceFont(n, false); }

bool ImportChosenFile(long n, const std::string& path) {
    FontEditor* ed = EditorAt(n);
    if (!ed || path.empty() || !ed->import_format) return false;
    const BdfFormat* format = ed->import_format;
    // An import that takes another format's files too (CPI files in the
    // console import) reads them as that format: every code page of a CPI
    // file to choose from, not the first alone.
    if (const BdfFormat* also = format->import_entry.also_reads; also && startsAs(path, *also))
        format = also;
    if (format->choices) return ImportChosenFonts(path, n, *format);
    // OpenType asks for a face and a character map in a dialog of its own,
    // made from FreeType's view of the file.
    if (format == &BDF_FORMAT_OTF) {
        ImportOpenTypeFile(n, path);
        return false;
    }
    return importByFormat(n, path, *format);
}

// The directory stays, so the proposed file lies beside the imported one: "/fonts/cmr10.600pk"
// with "-600.bdf" gives "/fonts/cmr10-600.bdf". The suffix must bring its own extension.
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

// Returns the new editor's id, or -1 when none could be made; the font is then freed with the
// parameter.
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
