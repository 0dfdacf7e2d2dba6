// Installing an imported font.  InstallFont does everything an opened
// file needs; a font without a file drops the name InstallFont derives.
#include "dialogs/import_install.h"

#include "quorvin.h"

void InstallImportedFont(long n, const std::optional<std::string>& path, BdfFontPtr font) {
    if (!font) return;
    FontEditor* ed = EditorAt(n);
    if (!ed) return;
    InstallFont(n, path.value_or(std::string()), font.release());
    // An imported font was read from no BDF file: there is no version of
    // one to compare a later save with.
    ed->disk_version.reset();
    if (!path) {
        ed->directory.reset();
        ed->file_name.reset();
        UpdateEditorTitle(ed);
    }
}
