// Replacing a file: through symbolic links, keeping owner, group, mode and
// hard links, gzip by name, the temporary file's name, and the directory
// synced after the rename so that a saved file survives a crash.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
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
// Switched on only around the call under test, so that the fsync and rename calls of a test's own
// setup stay out of `calls`.
bool listening = false;
std::vector<std::string> calls;
}  // namespace

// RTLD_NEXT finds the next definition of the symbol after this one, the C library's, and the
// static keeps it after the first call. The real fsync still runs, so the code under test gets a
// genuine result.
extern "C" int fsync(int fd) {
    static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (listening) {
        struct stat st;
        // fsync is handed only a descriptor, so fstat has to tell a directory from a file. If
        // fstat fails, `st` is never read and the call counts as a file.
        bool dir = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        calls.push_back(dir ? "fsync-dir" : "fsync-file");
    }
    return real(fd);
}

// The call is noted before it is made, so a rename that fails would be listed too. `calls`
// therefore holds the order of attempts.
extern "C" int rename(const char* from, const char* to) {
    static auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
    if (listening) calls.push_back("rename");
    return real(from, to);
}

namespace {

// Builds the callback that bdfReplaceFile uses to produce the new contents. The text is captured
// by copy because callers pass literals, whose temporary string is gone before the callback runs
// elsewhere. A short write returns false.
std::function<bool(std::FILE*)> writing(const std::string& text) {
    return
        [text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); };
}

// `ls -A` includes dot files but not "." and "..", and sorts the names, so tests can compare with
// a fixed list. A temporary file left behind shows up as one entry too many.
std::vector<std::string> entries(const std::string& dir) {
    std::istringstream listing(runProgram("ls -A " + shellQuote(dir), Stderr::Inherited).out);
    std::vector<std::string> names;
    for (std::string name; std::getline(listing, name);) names.push_back(name);
    return names;
}

// Follows symbolic links. The check is an EXPECT because ASSERT cannot be used in a function that
// returns a value; after a failure the caller gets a zeroed struct.
struct stat statOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// readlink adds no terminating zero, so the length it returns bounds the string. If the path is no
// longer a link the result is empty, and the caller's comparison fails.
std::string linkText(const std::string& path) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// Gives each test a directory of its own. `temp` has to be declared before `dir`, which is
// initialised from it. TearDown runs before the members are destroyed, so a mounted tmpfs is gone
// before `temp` is, and a test stopped by a failed ASSERT does not leave `listening` on.
class Replace : public testing::Test {
protected:
    void TearDown() override {
        listening = false;
        if (mounted) umount(dir.c_str());
    }
    TempDir temp{"replace"};
    std::string dir = temp.path();
    bool mounted = false;
};

TEST_F(Replace, ThroughSymbolicLinksTheTargetIsWrittenAndTheLinksStay) {
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    std::string target = dir + "/real/font.bdf";
    ASSERT_TRUE(writeFile(target, "old\n"));
    std::string link = dir + "/font.bdf", second = dir + "/again.bdf";
    ASSERT_EQ(symlink("real/font.bdf", link.c_str()), 0);  // relative
    ASSERT_EQ(symlink(link.c_str(), second.c_str()), 0);   // absolute, to a link
    BdfStatus status;
    // The assignment sits inside the assertion so that the message can print the error of this
    // very call.
    ASSERT_TRUE((status = bdfReplaceFile(second, writing("new\n"))).ok()) << status.error();
    EXPECT_EQ(readFile(target), "new\n");
    EXPECT_EQ(linkText(link), "real/font.bdf");
    EXPECT_EQ(linkText(second), link);
    // Both directories are listed, since a temporary file could be left beside the link or beside
    // the target.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"again.bdf", "font.bdf", "real"}));
    EXPECT_EQ(entries(dir + "/real"), std::vector<std::string>{"font.bdf"});

    // A link to nothing yet makes its target.
    std::string dangling = dir + "/later.bdf";
    // The relative text resolves against the link's own directory, not the working directory of
    // the test, so the file must appear in `real`.
    ASSERT_EQ(symlink("real/later.bdf", dangling.c_str()), 0);
    ASSERT_TRUE((status = bdfReplaceFile(dangling, writing("made\n"))).ok()) << status.error();
    EXPECT_EQ(readFile(dir + "/real/later.bdf"), "made\n");
    EXPECT_EQ(linkText(dangling), "real/later.bdf");

    // A loop of links is refused and left alone.
    std::string loop_a = dir + "/loop-a", loop_b = dir + "/loop-b";
    ASSERT_EQ(symlink("loop-b", loop_a.c_str()), 0);
    ASSERT_EQ(symlink("loop-a", loop_b.c_str()), 0);
    EXPECT_FALSE((status = bdfReplaceFile(loop_a, writing("x\n"))).ok());
    EXPECT_FALSE(status.error().empty());
    EXPECT_EQ(linkText(loop_a), "loop-b");
}

TEST_F(Replace, AFileThatIsNotRegularIsNotReplaced) {
    std::string fifo = dir + "/fifo";
    // Opening a pipe for writing blocks while nobody reads it, so a replacement that opened the
    // path before checking its type would hang here instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string link = dir + "/to-fifo";
    ASSERT_EQ(symlink("fifo", link.c_str()), 0);
    BdfStatus status;
    // Through the link it is the type of the target that counts, so both paths must be refused.
    for (const std::string& path : {fifo, link}) {
        EXPECT_FALSE((status = bdfReplaceFile(path, writing("x\n"))).ok()) << path;
        EXPECT_FALSE(status.error().empty());
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"fifo", "to-fifo"}));
}

TEST_F(Replace, OwnerGroupAndModeOfTheOldFileAreKept) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::string path = dir + "/font.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    // Numeric ids need no account on the machine. They differ from root's, so a new file that
    // merely took the ids of the process would be noticed.
    ASSERT_EQ(chown(path.c_str(), 12345, 12346), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(path, writing("new\n"))).ok()) << status.error();
    struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 12346u);
    // The mask drops the file type bits: 0100640 & 07777 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(path), "new\n");
}

TEST_F(Replace, AFileWithSeveralHardLinksIsOverwrittenInPlace) {
    std::string path = dir + "/font.bdf", other = dir + "/other-name.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    // A rename would give `path` a new inode and leave `other` with the old text. The same inode
    // afterwards shows that the bytes were written into the shared file.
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
    // The two names from the start. A backup made as a hard link would raise the count to 3.
    EXPECT_EQ(statOf(path).st_nlink, 2u);
    BdfFileVersion now;
    ASSERT_TRUE(bdfFileVersionAt(path, &now));
    EXPECT_EQ(replacement.written, now);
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
    // Group 12345 may write the file, but an unprivileged process cannot give a new file to user
    // 12346. Renaming a new file into place would thus change the owner, which leaves overwriting
    // as the way to keep it.
    ASSERT_EQ(chown(path.c_str(), 12346, 12345), 0);
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    // And a file of that user that only its owner may write.
    std::string theirs = dir + "/theirs.bdf";
    ASSERT_TRUE(writeFile(theirs, "theirs\n"));
    ASSERT_EQ(chown(theirs.c_str(), 12346, 12346), 0);
    ASSERT_EQ(chmod(theirs.c_str(), 0644), 0);
    ino_t inode = statOf(path).st_ino;
    // Giving up root cannot be undone, so a child does it while the parent stays root for the
    // checks. Assertions in the child would not reach the parent's result, hence the exit status.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is no longer 0, the process may not change its
        // group.
        if (setgid(12345) != 0 || setuid(12345) != 0) _exit(3);
        BdfStatus status;
        BdfReplacement replacement;
        replacement.backup_suffix = ".BAK";
        bool ok = (status = bdfReplaceFile(path, writing("new\n"), &replacement)).ok();
        if (!ok) std::fprintf(stderr, "%s\n", status.error().c_str());
        bool refused = !(status = bdfReplaceFile(theirs, writing("new\n"))).ok() &&
                       !status.error().empty();
        // Bit 0 reports a failed save, bit 1 a file that should have been refused, so 0 means both
        // went well. `_exit` skips exit handlers and destructors, which keeps the child from
        // tearing down the parent's fixture.
        _exit((ok ? 0 : 1) | (refused ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(theirs), "theirs\n");
    EXPECT_EQ(entries(dir),
              (std::vector<std::string>{"shared.bdf", "shared.bdf.BAK", "theirs.bdf"}));
    struct stat st = statOf(path);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(st.st_uid, 12346u);
    EXPECT_EQ(st.st_gid, 12345u);
    EXPECT_EQ(readFile(path), "new\n");
    EXPECT_EQ(readFile(path + ".BAK"), "old\n");
    EXPECT_EQ(statOf(path + ".BAK").st_mode & 07777, 0664u);
}

TEST_F(Replace, AnOverwriteInPlaceThatFailsLeavesTheCopyAndSaysWhereItIs) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("quorvin-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    // Set only after the mount succeeded, as TearDown unmounts by it. The files are made after
    // this point because the mount hides whatever the directory held before.
    mounted = true;
    // Room for the new version and a copy of the small old one, but not
    // for the new version a second time in place.
    std::string path = dir + "/font.bdf", other = dir + "/other.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    // With 4 KiB pages the 64 KiB hold 16. The old file takes 1, its copy 1 and the new version 8,
    // which makes 10; growing the old file from 1 page to 8 needs 7 more, 17 in all.
    const std::string big(30000, 'x');
    BdfStatus status;
    bool ok = (status = bdfReplaceFile(path, writing(big))).ok();
    if (ok) GTEST_SKIP() << "the file system found room after all";
    std::smatch where;
    // The message must name the full path of the copy, and the next line reads the file at exactly
    // that path.
    ASSERT_TRUE(
        std::regex_search(status.error(), where, std::regex("in (/\\S*font\\.bdf\\.old-\\w{6})")))
        << status.error();
    EXPECT_EQ(readFile(where[1]), "old\n");
}

TEST_F(Replace, ANameEndingInGzIsWrittenCompressed) {
    std::string text = "STARTFONT 2.1\nthe text of a font\nENDFONT\n";
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/font.bdf.gz", writing(text))).ok())
        << status.error();
    std::string packed = readFile(dir + "/font.bdf.gz");
    ASSERT_GE(packed.size(), 2u);
    // Every gzip stream starts with these two bytes. The separate gzip program then unpacks the
    // file, so the check does not rest on the library's own reader.
    EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
    RunResult unpacked = runProgram("gzip -dc " + shellQuote(dir + "/font.bdf.gz"),
                                    Stderr::Captured);
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    EXPECT_EQ(unpacked.out, text);
    // Other names stay plain.
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/font.gz.bdf", writing(text))).ok())
        << status.error();
    EXPECT_EQ(readFile(dir + "/font.gz.bdf"), text);
}

TEST_F(Replace, TheTemporaryFileIsNamedAfterTheFileAndFitsTheNameLimit) {
    std::vector<std::string> during;
    // Runs while the replacement is being written, the one moment when the temporary file can be
    // seen in the directory.
    auto watch = [&](std::FILE* f) {
        during = entries(dir);
        return std::fputs("x\n", f) >= 0;
    };
    BdfStatus status;
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/font.bdf", watch)).ok()) << status.error();
    // No font.bdf exists yet, so the temporary file is the sole entry.
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(std::regex_match(during[0], std::regex("font\\.bdf\\.tmp-\\w{6}"))) << during[0];

    // A name as long as the file system allows still saves.
    long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    // pathconf returns -1 when there is no fixed limit, and this stops the test before the cast to
    // size_t. With a limit of 255 the name is 251 letters plus ".bdf"; a further ".tmp-" and six
    // characters would make 266, so the temporary name has to be shortened.
    ASSERT_GT(limit, 20);
    std::string longest(static_cast<size_t>(limit) - 4, 'n');
    longest += ".bdf";
    ASSERT_TRUE(writeFile(dir + "/" + longest, "old\n"));
    ASSERT_TRUE((status = bdfReplaceFile(dir + "/" + longest, writing("new\n"))).ok())
        << status.error();
    EXPECT_EQ(readFile(dir + "/" + longest), "new\n");
    EXPECT_EQ(entries(dir).size(), 2u);
}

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
    // Searches only the calls before the rename; `rename_at` as the result means nothing was
    // found. If the name moved first, a crash could leave it pointing at contents that never
    // reached the disk.
    EXPECT_NE(std::find(calls.begin(), rename_at, "fsync-file"), rename_at) << "file synced first";
    // Starts at the rename, so a directory synced earlier does not count: only a later sync makes
    // the new entry itself durable.
    EXPECT_NE(std::find(rename_at, calls.end(), "fsync-dir"), calls.end());
}

}  // namespace
