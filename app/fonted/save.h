// File → Save and Save As: the shared save dialog, backups and the SBIT
// metrics file.
#pragma once

#include <string>

#include "bdf.h"
#include "core/replace_file.h"
#include "fonted/editor.h"

enum class WriteStatus {
    Written,
    Failed,        // nothing replaced; `error` says why
    BackupFailed,  // the old file exists and could not be kept: nothing replaced
};

struct WriteResult {
    WriteStatus status = WriteStatus::Failed;
    bool backup_missing = false;    // a backup was asked for and there was no old file
    std::string backup_path;        // where the backup goes, beside the file a link names
    bool backup_shortened = false;  // NAME.BAK would pass the name limit: backup_path is shorter
    std::string kept_copy;          // after a failed overwrite in place: the old version
    BdfFileVersion written;         // the version of the file written
    std::string error;
};

// Writes `font` as BDF to `path` (to the file a symbolic link names,
// compressed when that file's name ends in .gz, .xz, .bz2 or .zst) through
// bdfReplaceFile; with `backup` the
// previous file is kept as "%s.BAK" beside it first.  The file at `path` is
// replaced only when everything was written.
WriteResult WriteFontFile(BdfFont* font, const std::string& path, const BdfOptions& options,
                          bool backup, BdfCallback callback, void* client_data);
// After a save whose backup got a shortened name (the file's name with
// ".BAK" would pass the directory's limit on names), the message that says
// where it is; empty otherwise.
std::string BackupNameMessage(const std::string& path, const WriteResult& result);
// "path" with everything from its last dot (in the last component) replaced
// by ".met".
std::string SbitMetricsPath(const std::string& path);
// Writes the SBIT metrics file; false with `opened` telling whether the
// file could be created at all.
bool WriteSbitFile(const BdfFont* font, const std::string& path, const BdfOptions& options,
                   const std::string& generator, bool* opened, std::string* error);
void SaveFont(EditorId n);
void ShowSaveDialog(EditorId n);
