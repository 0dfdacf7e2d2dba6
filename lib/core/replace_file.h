// Replacing a file so that its previous version survives every failure
// and the user's file keeps its identity: written beside the file and
// renamed over it, or, where a rename would lose the owner, the group or a
// hard link, copied over it in place after a synced copy of the old one.
// Also what tells one version of a file from the next.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/paths.h"
#include "core/result.h"

// What identifies one version of a file: which file it is and the size and
// time of its last change.
struct BdfFileVersion {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_seconds = 0;
    int64_t modified_nanoseconds = 0;
    bool operator==(const BdfFileVersion&) const = default;
};

// The version of an open file, or of the file a path names (through
// symbolic links); the system's reason when it cannot be examined.
BdfResult<BdfFileVersion> bdfFileVersionOf(int fd);
BdfResult<BdfFileVersion> bdfFileVersionAt(const std::string& path);

// The file that `path` stands for once the symbolic links it ends in are
// followed (relative links from the link's own directory); `path` itself
// when it is no link.  The target need not exist.  Fails for a loop.
BdfResult<std::string> bdfResolveLinks(const std::string& path);

// What a replacement may do besides writing, and what it did.
struct BdfReplacement {
    // When not empty, an existing old file is first kept under its name
    // with this suffix ("%s.BAK"), beside the file a link points to; an
    // older backup is replaced only once the new one exists.  Where the
    // name with the suffix would pass the directory's limit on names, the
    // name is cut short and marked with "~" and a hash of the whole name
    // ("NAME-CUT~1a2b3c4d.BAK"), the same for each save of the file.
    std::string backup_suffix;
    // Out: the backup's path (set when a backup was asked for), whether it
    // had to be shortened, whether making it failed (nothing was replaced
    // then), the version of the file written, and, when overwriting in
    // place failed, where the copy of the previous version is.
    std::string backup_path;
    bool backup_shortened = false;
    bool backup_failed = false;
    BdfFileVersion written;
    std::string kept_copy;
};

// Writes `path` through `write`, following symbolic links to the file they
// name; the links stay.  The name of that file decides compression
// (bdfCompressionOfName: ".gz", ".xz", ".bz2", ".zst").
// The new contents go to a temporary file "NAME.tmp-XXXXXX" beside that
// file, synced, and replace it only when the write, flush, sync and close
// all succeeded; the directory is synced after the rename.  The new file
// takes the old one's mode, owner and group.  When these cannot be given to
// it, or the old file has several hard links, the new size is first
// reserved (a full file system fails there, with the file unchanged), the
// old file copied (to the backup, else to "NAME.old-XXXXXX", removed after
// success) and synced, and then the file is overwritten in place.  On failure `path` is untouched,
// or, when overwriting in place failed, the reason says where the copy is.  Only regular files are
// replaced.
BdfStatus bdfReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         BdfReplacement* replacement = nullptr);

// Whether an existing file at `path` may be written by this process.  A
// replacement renames a new file over the old one, which the old file's
// write protection would not stop: callers that replace a file on the
// user's behalf check first, as opening it for writing would.  Success when
// nothing exists at `path`.
BdfStatus bdfCheckWritable(const std::string& path);
