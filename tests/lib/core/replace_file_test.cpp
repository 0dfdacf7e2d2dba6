// Replacing a file: through symbolic links, keeping owner, group, mode and
// hard links, gzip by name, the temporary file's name, and the directory
// synced after the rename so that a saved file survives a crash.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/io.h"
#include "run_program.h"
#include "test_files.h"

// What the replacement asks of the file system, in order, while a test
// listens: "fsync-dir", "fsync-file" and "rename".  Defined here, these
// take the place of the C library's for the code linked into this program.
namespace {
// Recording is off unless a test turns it on, so syncs and renames made outside that stretch stay
// out of the list. TearDown turns it off again even when an assertion ends a test early.
bool listening = false;
std::vector<std::string> calls;
}  // namespace

// The dynamic linker finds the program's own definition before the C library's. RTLD_NEXT then
// looks past this one to the real function, and the static keeps that pointer after the first
// call.
extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (listening) {
        struct stat st;
        // The descriptor alone tells a directory from a file, since no path is passed here. A
        // descriptor that fstat rejects is recorded as a file.
        bool dir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        calls.push_back(dir ? "fsync-dir" : "fsync-file");
    }
    return real(fd);
}

// How posix_fallocate behaves: as the C library's, as on a file system
// that cannot reserve, or as on one that claims to reserve and does not.
enum class Reservation { Real, Unsupported, Pretended };
namespace {
// TearDown does not reset this, so a test that changes it sets it back right after the
// replacement, before any assertion can return early.
Reservation reservation = Reservation::Real;
}  // namespace

extern "C" int posix_fallocate(int fd, off_t offset, off_t length) {
    static auto real =
        reinterpret_cast<int (*)(int, off_t, off_t)>(dlsym(RTLD_NEXT, "posix_fallocate"));
    // posix_fallocate returns the error number itself and does not report through errno, so the
    // fake does the same.
    if (reservation == Reservation::Unsupported) return EOPNOTSUPP;
    // Success with nothing reserved: the caller goes on to overwrite, and the lack of room shows
    // up only in a later write.
    if (reservation == Reservation::Pretended) return 0;
    return real(fd, offset, length);
}

extern "C" int rename(const char* from, const char* to) {
    static auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    // Recorded before the real call, so an attempt that fails is in the list too.
    if (listening) calls.push_back("rename");
    return real(from, to);
}

namespace {

// The lambda holds its own copy of the text, so a temporary string may be passed. A short write
// returns false, which tells the replacement that the contents could not be produced.
std::function<bool(std::FILE*)> writing(const std::string& text) {
    return
        [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
}

// ls -A leaves out "." and ".." but shows other hidden names, so a stray temporary file would
// appear whatever it is called. ls sorts its output, which is why the expected lists below are
// written in sorted order.
std::vector<std::string> entries(const std::string& dir) {
    std::istringstream listing(runProgram("ls -A " + shellQuote(dir), Stderr::Inherited).out);
    std::vector<std::string> names;
    for (std::string name; std::getline(listing, name);) names.push_back(name);
    return names;
}

// Follows symbolic links. A failure is recorded without ending the test, and the caller then gets
// a zeroed structure.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

std::string linkText(const std::string& path) {
    char buffer[PATH_MAX];
    // readlink puts no terminating zero after the text, so the string is built from the returned
    // length. A path that is not a link gives an empty string.
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

class Replace : public testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so a file system mounted on the directory
    // is gone by the time temp is cleaned up.
    void TearDown() override {
        listening = false;
        if (mounted) umount(dir.c_str());
    }
    TempDir temp{"replace"};
    // Must stay declared after temp: members are initialised in the order of declaration, and this
    // one reads temp.
    std::string dir = temp.path();
    bool mounted = false;
};

TEST_F(Replace, ThroughSymbolicLinksTheTargetIsWrittenAndTheLinksStay) {
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    std::string target = dir + "/real/font.bdf";
    ASSERT_TRUE(writeFile(target, "old\n"));
    std::string link = dir + "/font.bdf", second = dir + "/again.bdf";
    // A relative link text counts from the directory that holds the link, not from the working
    // directory, so this one means dir/real/font.bdf.
    ASSERT_EQ(symlink("real/font.bdf", link.c_str()), 0);  // relative
    ASSERT_EQ(symlink(link.c_str(), second.c_str()), 0);   // absolute, to a link
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(second, writing("new\n"))).ok()) << status.error();
    EXPECT_EQ(readFile(target), "new\n");
    EXPECT_EQ(linkText(link), "real/font.bdf");
    EXPECT_EQ(linkText(second), link);
    // The exact lists show two things at once: no temporary file is left beside the links or
    // beside the target, and no name was added on the way.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"again.bdf", "font.bdf", "real"}));
    EXPECT_EQ(entries(dir + "/real"), std::vector<std::string>{"font.bdf"});

    // A link to nothing yet makes its target.
    std::string dangling = dir + "/later.bdf";
    ASSERT_EQ(symlink("real/later.bdf", dangling.c_str()), 0);
    ASSERT_TRUE((status = bdfReplaceFile(dangling, writing("made\n"))).ok()) << status.error();
    EXPECT_EQ(readFile(dir + "/real/later.bdf"), "made\n");
    EXPECT_EQ(linkText(dangling), "real/later.bdf");

    // A loop of links is refused and left alone.
    std::string loop_a = dir + "/loop-a", loop_b = dir + "/loop-b";
    ASSERT_EQ(symlink("loop-b", loop_a.c_str()), 0);
    ASSERT_EQ(symlink("loop-a", loop_b.c_str()), 0);
    // loop-a leads to loop-b and back again, so following the links has no end; the call has to
    // give up with an error.
    EXPECT_FALSE((status = bdfReplaceFile(loop_a, writing("x\n"))).ok());
    EXPECT_FALSE(status.error().empty());
    EXPECT_EQ(linkText(loop_a), "loop-b");
}

TEST_F(Replace, AFileThatIsNotRegularIsNotReplaced) {
    std::string fifo = dir + "/fifo";
    // Opening a FIFO for writing normally waits for a reader, and there is none here, so a
    // replacement that simply opened the path would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string link = dir + "/to-fifo";
    ASSERT_EQ(symlink("fifo", link.c_str()), 0);
    BdfStatus status;
    for (const std::string& path : {fifo, link}) {
        EXPECT_FALSE((status = bdfReplaceFile(path, writing("x\n"))).ok()) << path;
        EXPECT_FALSE(status.error().empty());
    }
    struct stat st;
    // lstat looks at the name itself without following links, so a regular file or link put in its
    // place would be noticed.
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"fifo", "to-fifo"}));
}

TEST_F(Replace, OwnerGroupAndModeOfTheOldFileAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::string path = dir + "/font.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    // Owner and group get different numbers so that a mix-up of the two would show. The ids need
    // no accounts behind them.
    ASSERT_EQ(chown(path.c_str(), 12345, 12346), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(path, writing("new\n"))).ok()) << status.error();
    struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12346u);
    // The mask drops the file type and keeps the permission, set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(path), "new\n");
}

// A rename would give this name a new inode and leave the other name with the old text. The
// unchanged inode and the new text under both names show that the bytes were written into the
// existing file.
TEST_F(Replace, AFileWithSeveralHardLinksIsOverwrittenInPlace) {
    std::string path = dir + "/font.bdf", other = dir + "/other-name.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    ino_t inode = statOf(path).st_ino;
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(path, writing("the new version\n"))).ok())
        << status.error();
    EXPECT_EQ(statOf(path).st_ino, inode);
    EXPECT_EQ(readFile(other), "the new version\n");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"font.bdf", "other-name.bdf"}))
        << "the temporary copy stays after success";

    // With a backup the copy of the old file is the backup: a file of its
    // own, not one more name of the overwritten one.
    BdfReplacement replacement;
    replacement.backup_suffix = ".BAK";
    ASSERT_TRUE((status = bdfReplaceFile(path, writing("third\n"), &replacement)).ok())
        << status.error();
    EXPECT_EQ(replacement.backup_path, path + ".BAK");
    EXPECT_EQ(readFile(other), "third\n");
    EXPECT_EQ(readFile(path + ".BAK"), "the new version\n");
    EXPECT_NE(statOf(path + ".BAK").st_ino, inode);
    // A backup made with link() would raise the count to 3 and would then change along with the
    // file it is meant to preserve.
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    BdfResult<BdfFileVersion> now = bdfFileVersionAt(path);
    ASSERT_TRUE(now.ok()) << now.error();
    // The version handed back must describe the file now at the path, so that a later comparison
    // with the disk finds no difference.
    EXPECT_EQ(replacement.written, now.value());
    EXPECT_EQ(entries(dir),
              (std::vector<std::string>{"font.bdf", "font.bdf.BAK", "other-name.bdf"}));
}

TEST_F(Replace, AFileWhoseOwnerCannotBeGivenToTheNewFileIsOverwrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "acting as two other users needs root";
    // A group-writable file of user 12346 in a directory anyone may write,
    // saved by user 12345 of the file's group.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    std::string path = dir + "/shared.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(chown(path.c_str(), 12346, 12345), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    // And a file of that user that only its owner may write.
    std::string theirs = dir + "/theirs.bdf";
    ASSERT_TRUE(writeFile(theirs, "theirs\n"));
    ASSERT_EQ(chown(theirs.c_str(), 12346, 12346), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
    ino_t inode = statOf(path).st_ino;
    // Root cannot be taken back after setuid, so the switch happens in a child, while the parent
    // stays root for the checks and the cleanup.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, setgid to another group is
        // refused.
        if (setgid(12345) != 0 || setuid(12345) != 0) _exit(3);
        BdfStatus status;
        BdfReplacement replacement;
        replacement.backup_suffix = ".BAK";
        bool ok = (status = bdfReplaceFile(path, writing("new\n"), &replacement)).ok();
        if (!ok) std::fprintf(stderr, "%s\n", status.error().c_str());
        bool refused = !(status = bdfReplaceFile(theirs, writing("new\n"))).ok() &&
                       !status.error().empty();
        // Assertions in the child would not reach the parent, so the results travel as bits: 1 if
        // the shared file was not saved, 2 if the other file was not refused. _exit skips
        // destructors, which would otherwise run on the child's copy of the fixture and its
        // directory.
        _exit((ok ? 0 : 1) | (refused ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The directory is open to everyone, so a rename over this file would have worked. The refusal
    // has to come from the permissions of the file itself.
    EXPECT_EQ(readFile(theirs), "theirs\n");
    EXPECT_EQ(entries(dir),
              (std::vector<std::string>{"shared.bdf", "shared.bdf.BAK", "theirs.bdf"}));
    struct stat st = statOf(path);
    // The same inode with the same owner: user 12345 cannot give a new file to 12346, so keeping
    // the owner means writing into the old file.
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, 12346u);
    EXPECT_EQ(st.st_gid, 12345u);
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(readFile(path + ".BAK"), "old\n");
    EXPECT_EQ(statOf(path + ".BAK").st_mode & 07777, 0664u);
}

// Writes `text`, and then lets no file grow past `limit` bytes until the
// replacement is over (SIGXFSZ ignored): the temporary file is complete,
// the overwrite in place meets a file system without room.
class FileSizeLimit {
public:
    // Covers tests that leave early. After an explicit lift() this does nothing.
    ~FileSizeLimit() { lift(); }
    std::function<bool(std::FILE*)> writingThenLimiting(const std::string& text, rlim_t limit) {
        // The lambda keeps a pointer to this object, so the object must outlive the replacement
        // that calls it.
        return [this, text, limit](std::FILE* f) {
            // The flush has to come before the limit. Bytes still in the stdio buffer would
            // otherwise be written under it, and the temporary file would fail instead of the
            // overwrite.
            if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0)
                return false;
            getrlimit(RLIMIT_FSIZE, &old_limit_);
            // By default SIGXFSZ kills the process. When it is ignored, a write past the limit
            // fails with EFBIG, an error the replacement can report.
            old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit small = old_limit_;
            // Only the soft limit goes down. The hard limit stays as it was, so lift() can raise
            // the soft one again without privileges.
            small.rlim_cur = limit;
            active_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
            return active_;
        };
    }
    void lift() {
        // Without this check a call before any limit was set would install the zeroed old_limit_
        // and forbid writing to files altogether.
        if (!active_) return;
        setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
        active_ = false;
    }

private:
    struct rlimit old_limit_ {};
    void (*old_handler_)(int) = SIG_DFL;
    bool active_ = false;
};

// The temporary file gets its full 30000 bytes before the limit of 16384 applies. The old file has
// 4 bytes and would have to grow to 30000, so the growth fails while its text is still untouched.
TEST_F(Replace, AnOverwriteInPlaceWithoutRoomFailsBeforeTheFileChanges) {
    // A file system that reserves (posix_fallocate) and one that cannot,
    // where zeros are written past the old end instead.
    for (Reservation how : {Reservation::Real, Reservation::Unsupported}) {
        SCOPED_TRACE(how == Reservation::Real ? "reserved" : "written as zeros");
        std::string path = dir + "/font.bdf", other = dir + "/other.bdf";
        ASSERT_TRUE(writeFile(path, "old\n"));
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        reservation = how;
        FileSizeLimit limit;
        BdfReplacement replacement;
        replacement.backup_suffix = ".BAK";
        BdfStatus status = bdfReplaceFile(
            path, limit.writingThenLimiting(std::string(30000, 'x'), 16384), &replacement);
        // The limit holds for the whole process, so it is lifted before the checks below print or
        // write anything.
        limit.lift();
        reservation = Reservation::Real;
        EXPECT_FALSE(status.ok());
        EXPECT_NE(status.error().find(std::strerror(EFBIG)), std::string::npos) << status.error();
        EXPECT_EQ(status.error().find("kept in"), std::string::npos) << "nothing to keep";
        EXPECT_TRUE(replacement.kept_copy.empty());
        EXPECT_EQ(readFile(path), "old\n");
        // When zeros are written past the old end, the file has already grown by the time the
        // limit is met. It must be cut back to the 4 bytes of "old\n".
        EXPECT_EQ(statOf(path).st_size, 4);
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"font.bdf", "other.bdf"}))
            << "no backup, copy or temporary file made";
        // Both names go, so the second round starts with a new file and exactly two links again.
        unlink(path.c_str());
        unlink(other.c_str());
    }
}

TEST_F(Replace, AnOverwriteInPlaceOnAFullFileSystemFailsBeforeTheFileChanges) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("quorvin-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    // Set only once the mount has succeeded, since TearDown unmounts on the strength of it.
    mounted = true;
    // Room for the new version once, not for it a second time in place.
    std::string path = dir + "/font.bdf", other = dir + "/other.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    // The file system holds 65536 bytes. The temporary file takes 40000 of them, and growing the
    // old file to the same size would need about 80000 in all, so the second step runs out of
    // room.
    BdfStatus status = bdfReplaceFile(path, writing(std::string(40000, 'x')));
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().find(std::strerror(ENOSPC)), std::string::npos) << status.error();
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(readFile(other), "old\n");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"font.bdf", "other.bdf"}));
}

// With the reservation faked, the overwrite begins and breaks off at byte 16384, after the old
// text has been written over. The copy is then the one place that still holds the old version, so
// it must survive and be named in the error.
TEST_F(Replace, AnOverwriteInPlaceThatFailsAfterAllLeavesTheCopyAndSaysWhereItIs) {
    // A file system that says it reserved but did not.
    std::string path = dir + "/font.bdf", other = dir + "/other.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    reservation = Reservation::Pretended;
    FileSizeLimit limit;
    BdfReplacement replacement;
    BdfStatus status = bdfReplaceFile(
        path, limit.writingThenLimiting(std::string(30000, 'x'), 16384), &replacement);
    limit.lift();
    reservation = Reservation::Real;
    ASSERT_FALSE(status.ok());
    std::smatch where;
    // The matches point into the error text held by status, so status must stay unchanged while
    // where[1] is read below.
    ASSERT_TRUE(
        std::regex_search(status.error(), where, std::regex("in (/\\S*font\\.bdf\\.old-\\w{6})")))
        << status.error();
    EXPECT_EQ(where[1], replacement.kept_copy);
    EXPECT_EQ(readFile(where[1]), "old\n");
}

TEST_F(Replace, ACompressedNameIsWrittenCompressedAsItsToolReadsIt) {
    // Large enough for several blocks of output, small enough to stay fast.
    std::string text = "STARTFONT 2.1\n";
    // The changing numbers keep the lines from being identical, yet the text still packs to less
    // than half, as checked below. The largest product, 19999 * 7919 = 158372081, fits an int.
    for (int i = 0; i < 20000; ++i) text += "COMMENT line " + std::to_string(i * 7919) + "\n";
    text += "ENDFONT\n";
    struct Case {
        const char* name;
        const char* magic;
        const char* tool;  // reads it back
    };
    // The upper-case XZ shows that the case of the ending does not matter. Its magic is split into
    // two literals because the escape \xfd would otherwise take the following 7 as one more hex
    // digit.
    for (const Case& c : {Case{"font.bdf.gz", "\x1f\x8b", "gzip -dc"},
                          Case{"font.bdf.XZ",
                               "\xfd"
                               "7zXZ",
                               "xz -dc"},
                          Case{"font.pcf.bz2", "BZh9", "bzip2 -dc"},
                          Case{"font.otb.zst", "\x28\xb5\x2f\xfd", "zstd -dcq"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        BdfStatus status;
        ASSERT_TRUE((status = bdfReplaceFile(path, writing(text))).ok()) << status.error();
        std::string packed = readFile(path);
        EXPECT_EQ(packed.substr(0, std::strlen(c.magic)), c.magic);
        EXPECT_LT(packed.size(), text.size() / 2);
        // The outside tool checks the format independently. The library's own reader further down
        // could share a mistake with its writer.
        RunResult unpacked = runProgram(std::string(c.tool) + " " + shellQuote(path),
                                        Stderr::Captured);
        EXPECT_EQ(unpacked.status, 0) << unpacked.err;
        // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
        EXPECT_TRUE(unpacked.out == text) << "what the tool reads back differs";
        BdfResult<std::vector<uint8_t>> read = bdfReadWholeFile(path);
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_TRUE(std::string(read->begin(), read->end()) == text);
    }
    // Other names stay plain.
    BdfStatus status;
    // The ending must be the last one and must match whole: .gz in the middle, .tgz and .zstd do
    // not count.
    for (const char* name : {"font.gz.bdf", "font.tgz", "font.zstd"}) {
        ASSERT_TRUE((status = bdfReplaceFile(dir + "/" + name, writing(text))).ok())
            << status.error();
        EXPECT_TRUE(readFile(dir + "/" + name) == text) << name;
    }
}

// The names are crossed on purpose: a plain link leads to a .gz file and an .xz link to a plain
// one. Going by the link's name would get both wrong.
TEST_F(Replace, ThroughASymbolicLinkTheTargetsNameDecidesCompression) {
    const std::string text = "STARTFONT 2.1\nENDFONT\n";
    ASSERT_TRUE(writeFile(dir + "/real.bdf.gz", "old"));
    ASSERT_EQ(symlink("real.bdf.gz", (dir + "/plain.bdf").c_str()), 0);
    ASSERT_TRUE(writeFile(dir + "/real.bdf", "old"));
    ASSERT_EQ(symlink("real.bdf", (dir + "/looks.bdf.xz").c_str()), 0);
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/plain.bdf", writing(text))).ok())
        << status.error();
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/looks.bdf.xz", writing(text))).ok())
        << status.error();
    EXPECT_EQ(readFile(dir + "/real.bdf.gz").substr(0, 2), "\x1f\x8b");
    RunResult unpacked = runProgram("gzip -dc " + shellQuote(dir + "/real.bdf.gz"),
                                    Stderr::Captured);
    EXPECT_EQ(unpacked.out, text) << unpacked.err;
    EXPECT_EQ(readFile(dir + "/real.bdf"), text);
    EXPECT_EQ(linkText(dir + "/plain.bdf"), "real.bdf.gz");
}

TEST_F(Replace, ABackupNameThatWouldPassTheNameLimitIsShortenedAndTheSaveGoesOn) {
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 40);
    // Names of the limit and a few bytes below it, two of them alike up to
    // their last bytes, and one whose cut falls inside a UTF-8 character.
    const std::string stem(static_cast<size_t>(limit) - 20, 'n');
    std::vector<std::string> names = {
        stem + "aaaaaaaaaaaaaaaa.bdf", stem + "aaaaaaaaaaaaaaab.bdf",
        stem + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
        stem.substr(0, stem.size() - 8) + "abcdefghijk.bdf"};
    std::vector<std::string> backups;
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_TRUE(writeFile(dir + "/" + name, "old " + name + "\n"));
        BdfReplacement replacement;
        replacement.backup_suffix = ".BAK";
        BdfStatus status;
        ASSERT_TRUE(
            (status = bdfReplaceFile(dir + "/" + name, writing("new\n"), &replacement)).ok())
            << status.error();
        EXPECT_EQ(readFile(dir + "/" + name), "new\n");
        const std::string backup = replacement.backup_path;
        const std::string base = backup.substr(dir.size() + 1);
        EXPECT_EQ(backup.substr(0, dir.size() + 1), dir + "/");
        EXPECT_LE(base.size(), static_cast<size_t>(limit));
        // The 4 is the length of ".BAK". With a limit of 255, a name of 255 bytes would need 259
        // and is shortened, while one of 242 needs 246 and keeps its plain backup name.
        EXPECT_EQ(replacement.backup_shortened, name.size() + 4 > static_cast<size_t>(limit));
        if (replacement.backup_shortened) {
            // The eight hex digits keep apart names that are alike up to the cut, such as the
            // first two in the list.
            EXPECT_TRUE(std::regex_match(base, std::regex("n+.*~[0-9a-f]{8}\\.BAK"))) << base;
            EXPECT_EQ(name.substr(0, 20), base.substr(0, 20));
        } else {
            EXPECT_EQ(base, name + ".BAK");
        }
        EXPECT_EQ(readFile(backup), "old " + name + "\n");
        // The same name the next time, holding the version before.
        BdfReplacement again;
        again.backup_suffix = ".BAK";
        ASSERT_TRUE(bdfReplaceFile(dir + "/" + name, writing("newer\n"), &again).ok());
        // The shortened name has to be the same on each save. If it changed, every save would
        // leave one more backup behind.
        EXPECT_EQ(again.backup_path, backup);
        EXPECT_EQ(readFile(backup), "new\n");
        backups.push_back(backup);
    }
    // unique only notices equal neighbours, so the list is sorted first.
    std::sort(backups.begin(), backups.end());
    EXPECT_EQ(std::unique(backups.begin(), backups.end()), backups.end())
        << "two files, one backup";
    EXPECT_EQ(entries(dir).size(), 2 * names.size());
}

TEST_F(Replace, TheTemporaryFileIsNamedAfterTheFileAndFitsTheNameLimit) {
    std::vector<std::string> during;
    // Runs while the temporary file is open, the one moment when its name can be seen. font.bdf
    // does not exist yet, so the listing holds that single name.
    auto watch = [&](std::FILE* f) {
        during = entries(dir);
        return std::fputs("x\n", f) >= 0;
    };
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/font.bdf", watch)).ok()) << status.error();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(std::regex_match(during[0], std::regex("font\\.bdf\\.tmp-\\w{6}"))) << during[0];

    // A name as long as the file system allows still saves.
    long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    // With a limit of 255 this makes 251 + 4 = 255 bytes. Adding ".tmp-" and six characters would
    // give 266, so the temporary name has to be cut.
    std::string longest(static_cast<size_t>(limit) - 4, 'n');
    longest += ".bdf";
    ASSERT_TRUE(writeFile(dir + "/" + longest, "old\n"));
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/" + longest, writing("new\n"))).ok())
        << status.error();
    EXPECT_EQ(readFile(dir + "/" + longest), "new\n");
    EXPECT_EQ(entries(dir).size(), 2u);
}

// Syncing the file before the rename keeps the new name from pointing at data that is not yet on
// disk. Syncing the directory afterwards makes the rename itself last through a crash.
TEST_F(Replace, TheDirectoryIsSyncedAfterTheRename) {
    std::string path = dir + "/font.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    calls.clear();
    listening = true;
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(path, writing("new\n"))).ok()) << status.error();
    listening = false;
    auto rename_at = std::find(calls.begin(), calls.end(), "rename");
    ASSERT_NE(rename_at, calls.end());
    // find returns the end of its range when nothing matches, so a result equal to rename_at means
    // that no file was synced before the rename.
    EXPECT_NE(std::find(calls.begin(), rename_at, "fsync-file"), rename_at) << "file synced first";
    EXPECT_NE(std::find(rename_at, calls.end(), "fsync-dir"), calls.end());
}

}  // namespace
