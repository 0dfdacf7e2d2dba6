#include "core/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io.h"

namespace {

std::string errorText(int code) { return std::strerror(code ? code : EIO); }

void versionFromStat(const struct stat& st, BdfFileVersion* version) {
    version->device = static_cast<uint64_t>(st.st_dev);
    version->inode = static_cast<uint64_t>(st.st_ino);
    version->size = static_cast<int64_t>(st.st_size);
    version->modified_seconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    version->modified_nanoseconds = static_cast<int64_t>(st.st_mtim.tv_nsec);
}

// The longest file name the directory takes.
size_t nameLimitOf(const std::string& dir) {
    long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : 255;
}

// `name` cut to at most `length` bytes, at a character boundary.
std::string cutName(const std::string& name, size_t length) {
    if (name.size() <= length) return name;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
    return name.substr(0, length);
}

// Makes a new file "DIR/NAMEINFIXxxxxxx" (mode 0600) and opens it for
// writing.  NAME is shortened, at a character boundary, where the whole
// would pass the directory's limit on names.
int makeTemporary(const std::string& dir, const std::string& name, const char* infix,
                  std::string* made) {
    const std::string suffix = std::string(infix) + "XXXXXX";
    const size_t room = nameLimitOf(dir);
    *made = dir + "/" + cutName(name, room > suffix.size() ? room - suffix.size() : 0) + suffix;
    return mkostemp(made->data(), O_CLOEXEC);
}

// The backup of `target`: its name with `suffix`, or, where that would
// pass the directory's limit on names, the name cut short and marked with
// "~" and eight hex digits of a hash of the whole name before the suffix.
// The hash keeps two long names that begin alike apart, and the same file
// gets the same backup name each time.
std::string backupPathOf(const std::string& target, const std::string& suffix, bool* shortened) {
    const std::string dir = bdfDirectoryName(target), name(bdfBaseName(target));
    const size_t room = nameLimitOf(dir);
    *shortened = name.size() + suffix.size() > room;
    if (!*shortened) return target + suffix;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 16777619u;
    char mark[16];
    std::snprintf(mark, sizeof mark, "~%08x", static_cast<unsigned>(hash));
    const size_t tail = suffix.size() + std::strlen(mark);
    const std::string head = cutName(name, room > tail ? room - tail : 0);
    return target.substr(0, target.size() - name.size()) + head + mark + suffix;
}

// Reserves room for `new_size` bytes of the open file `fd`, now
// `old_size` bytes long, without changing a byte of it: a full file system
// fails here.  Where the file system cannot reserve (EOPNOTSUPP, EINVAL),
// the part past the old end is written as zeros and synced instead; the
// part before it has the old file's blocks.  On failure the file keeps its
// old size, and `code` says why.
bool reserveSpace(int fd, off_t old_size, off_t new_size, int* code) {
    if (new_size <= 0) return true;
    auto restore = [&](int reason) {
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_size != old_size && ftruncate(fd, old_size) != 0) {
            // Nothing more to do: the reason below is the one that counts.
        }
        *code = reason;
        return false;
    };
    const int rc = posix_fallocate(fd, 0, new_size);
    if (rc == 0) return true;
    if (rc != EOPNOTSUPP && rc != EINVAL) return restore(rc);
    std::vector<char> zeros(1 << 16);
    for (off_t at = old_size; at < new_size;) {
        const size_t n = static_cast<size_t>(std::min<off_t>(new_size - at, zeros.size()));
        const ssize_t w = pwrite(fd, zeros.data(), n, at);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return restore(w < 0 ? errno : ENOSPC);
        at += w;
    }
    if (fsync(fd) != 0 && errno != EINVAL) return restore(errno);
    return true;
}

// Makes `to` hold exactly the bytes of `from`, both from their start, or
// its first `length` bytes when `length` is not negative.
bool copyContents(int from, int to, off_t length = -1) {
    if (lseek(from, 0, SEEK_SET) < 0 || lseek(to, 0, SEEK_SET) < 0) return false;
    std::vector<char> buffer(1 << 16);
    off_t total = 0;
    for (;;) {
        size_t want = buffer.size();
        if (length >= 0) want = static_cast<size_t>(std::min<off_t>(length - total, want));
        if (want == 0) break;
        ssize_t n = ::read(from, buffer.data(), want);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        if (!bdfWriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
        total += n;
    }
    return ftruncate(to, total) == 0;
}

// fsync, where the file system cannot sync such a file (EINVAL) no failure.
bool syncDescriptor(int fd) { return fsync(fd) == 0 || errno == EINVAL; }

// Makes the names just created or renamed in `dir` survive a crash.
bool syncDirectory(const std::string& dir, std::string* error) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A directory one may write but not read cannot be opened to sync.
        if (errno == EACCES) return true;
        *error = "cannot sync the directory " + dir + ": " + errorText(errno);
        return false;
    }
    bool ok = syncDescriptor(fd);
    int code = errno;
    close(fd);
    if (!ok) *error = "cannot sync the directory " + dir + ": " + errorText(code);
    return ok;
}

// Copies the old file `target` (its old.st_size bytes: space reserved
// past them is not part of it) to `backup` (through a temporary name, so an
// older backup goes only once the copy is complete) or, without a backup,
// to a new "NAME.old-XXXXXX"; synced, with the old file's mode and, where
// possible, its owner and group.  `where` names the copy.
bool copyOldFile(const std::string& target, const struct stat& old, const std::string& backup,
                 std::string* where, std::string* error) {
    const std::string dir = bdfDirectoryName(target);
    int in = open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        *error = errorText(errno);
        return false;
    }
    std::string made;
    int out = backup.empty() ? makeTemporary(dir, std::string(bdfBaseName(target)), ".old-", &made)
                             : makeTemporary(dir, std::string(bdfBaseName(backup)), ".tmp-", &made);
    if (out < 0) {
        *error = errorText(errno);
        close(in);
        return false;
    }
    if (fchown(out, old.st_uid, old.st_gid) != 0) {
        // Kept by its maker, then: the mode alone still guards it.
    }
    fchmod(out, old.st_mode & 0777);
    bool ok = copyContents(in, out, old.st_size) && syncDescriptor(out);
    int code = errno;
    if (close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    close(in);
    if (ok && !backup.empty() && std::rename(made.c_str(), backup.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        unlink(made.c_str());
        *error = errorText(code);
        return false;
    }
    *where = backup.empty() ? made : backup;
    return syncDirectory(dir, error);
}

// Keeps the old file `target` as `backup` before it is renamed over: a
// second name for it where the file system allows, else a copy.
bool linkBackup(const std::string& target, const struct stat& old, const std::string& backup,
                std::string* error) {
    const std::string dir = bdfDirectoryName(target);
    std::string made;
    int fd = makeTemporary(dir, std::string(bdfBaseName(backup)), ".tmp-", &made);
    if (fd < 0) {
        *error = errorText(errno);
        return false;
    }
    close(fd);
    unlink(made.c_str());
    if (link(target.c_str(), made.c_str()) != 0) {
        std::string where;
        return copyOldFile(target, old, backup, &where, error);
    }
    if (std::rename(made.c_str(), backup.c_str()) != 0) {
        *error = errorText(errno);
        unlink(made.c_str());
        return false;
    }
    return syncDirectory(dir, error);
}

// Whether the new file `fd` now has the old file's owner, group and mode;
// tries to give them to it.
bool takeIdentity(int fd, const struct stat& old) {
    struct stat mine;
    if (fstat(fd, &mine) != 0) return false;
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // After the owner: changing it clears the set-id bits.
    if (fchmod(fd, old.st_mode & 07777) != 0 || fstat(fd, &mine) != 0) return false;
    return mine.st_uid == old.st_uid && mine.st_gid == old.st_gid &&
           (mine.st_mode & 07777) == (old.st_mode & 07777);
}

}  // namespace

BdfResult<BdfFileVersion> bdfFileVersionOf(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return bdfFailure(errorText(errno));
    BdfFileVersion version;
    versionFromStat(st, &version);
    return version;
}

BdfResult<BdfFileVersion> bdfFileVersionAt(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return bdfFailure(errorText(errno));
    BdfFileVersion version;
    versionFromStat(st, &version);
    return version;
}

BdfResult<std::string> bdfResolveLinks(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows in one path.
    for (int hops = 0; hops <= 40; ++hops) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::vector<char> text(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : PATH_MAX);
        ssize_t n;
        while ((n = readlink(current.c_str(), text.data(), text.size())) >= 0 &&
               static_cast<size_t>(n) == text.size())
            text.resize(text.size() * 2);
        if (n <= 0) return bdfFailure(current + ": " + errorText(n < 0 ? errno : ENOENT));
        std::string next(text.data(), static_cast<size_t>(n));
        if (next[0] != '/' && current.find('/') != std::string::npos)
            next = bdfJoinPath(bdfDirectoryName(current), next);
        current = next;
    }
    return bdfFailure(path + ": " + errorText(ELOOP));
}

namespace {

// bdfReplaceFile's steps; false with the reason in `error`.
bool replaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                 std::string* error, BdfReplacement* replacement) {
    BdfReplacement plain;
    if (!replacement) replacement = &plain;
    replacement->backup_failed = false;
    replacement->backup_shortened = false;
    replacement->backup_path.clear();
    replacement->kept_copy.clear();

    BdfResult<std::string> resolved = bdfResolveLinks(path);
    if (!resolved) {
        *error = resolved.error();
        return false;
    }
    const std::string target = resolved.take();
    const std::string dir = bdfDirectoryName(target);
    const std::string backup = replacement->backup_suffix.empty()
                                   ? std::string()
                                   : backupPathOf(target, replacement->backup_suffix,
                                                  &replacement->backup_shortened);
    replacement->backup_path = backup;

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT) {
        *error = errorText(errno);
        return false;
    }
    // A rename would put a plain file in the place of a device, a pipe or
    // a directory.
    if (existed && !S_ISREG(old.st_mode)) {
        *error = S_ISDIR(old.st_mode) ? "is a directory" : "is not a regular file";
        return false;
    }

    std::string tmp;
    int fd = makeTemporary(dir, std::string(bdfBaseName(target)), ".tmp-", &tmp);
    if (fd < 0) {
        *error = errorText(errno);
        return false;
    }
    auto fail = [&](const std::string& text) {
        *error = text;
        close(fd);
        unlink(tmp.c_str());
        return false;
    };

    // A renamed file keeps its owner only when it is given to the new one,
    // and its other names only when it is not renamed at all.
    bool in_place = false;
    if (existed) {
        in_place = old.st_nlink > 1 || !takeIdentity(fd, old);
    } else {
        mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }

    // The file written decides, not a link to it: `plain.bdf -> real.bdf.gz`
    // is written compressed.
    std::string unavailable;
    std::FILE* out = bdfOpenCompressingWriter(fd, bdfCompressionOfName(target), &unavailable);
    if (!out) return fail(unavailable.empty() ? errorText(errno) : unavailable);
    errno = 0;
    bool ok = write(out);
    int code = errno;
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        ok = false;
        code = errno;
    }
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && !syncDescriptor(fd)) {
        ok = false;
        code = errno;
    }
    if (!ok) return fail(code ? errorText(code) : "write error");

    if (!in_place) {
        if (existed && !backup.empty() && !linkBackup(target, old, backup, error)) {
            replacement->backup_failed = true;
            return fail("cannot make backup " + backup + ": " + *error);
        }
        if (BdfResult<BdfFileVersion> v = bdfFileVersionOf(fd)) replacement->written = v.value();
        if (close(fd) != 0) {
            *error = errorText(errno);
            unlink(tmp.c_str());
            return false;
        }
        if (std::rename(tmp.c_str(), target.c_str()) != 0) {
            *error = errorText(errno);
            unlink(tmp.c_str());
            return false;
        }
        return syncDirectory(dir, error);
    }

    // In place.  Opened first, which changes nothing: a file that may not
    // be written is refused before anything is copied.  Then the new size
    // is reserved, so that a full file system fails before the file
    // changes, and the old version goes where a failure cannot reach it.
    int dest = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (dest < 0) return fail(errorText(errno));
    struct stat fresh {};
    if (fstat(fd, &fresh) != 0) {
        code = errno;
        close(dest);
        return fail(errorText(code));
    }
    if (!reserveSpace(dest, old.st_size, fresh.st_size, &code)) {
        close(dest);
        return fail("cannot overwrite " + target + ": " + errorText(code));
    }
    std::string copy;
    if (!copyOldFile(target, old, backup, &copy, error)) {
        if (ftruncate(dest, old.st_size) != 0) {
            // The reserved zeros past the old end stay; the old bytes are whole.
        }
        close(dest);
        if (!backup.empty()) {
            replacement->backup_failed = true;
            return fail("cannot make backup " + backup + ": " + *error);
        }
        return fail("cannot copy the old file: " + *error);
    }
    ok = copyContents(fd, dest) && syncDescriptor(dest);
    code = errno;
    if (ok)
        if (BdfResult<BdfFileVersion> v = bdfFileVersionOf(dest)) replacement->written = v.value();
    if (close(dest) != 0 && ok) {
        ok = false;
        code = errno;
    }
    close(fd);
    unlink(tmp.c_str());
    if (!ok) {
        replacement->kept_copy = copy;
        *error = "cannot overwrite " + target + ": " + errorText(code) +
                 "; its previous version is kept in " + copy;
        return false;
    }
    if (backup.empty()) unlink(copy.c_str());
    return true;
}

}  // namespace

BdfStatus bdfReplaceFile(const std::string& path, const std::function<bool(std::FILE*)>& write,
                         BdfReplacement* replacement) {
    std::string error;
    if (!replaceFile(path, write, &error, replacement)) return bdfFailure(error);
    return {};
}

BdfStatus bdfCheckWritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    if (access(path.c_str(), W_OK) != 0) return bdfFailure(errorText(errno));
    return {};
}
