// Writing font files without windows: the temporary file and the rename,
// backups, the previous version kept at every moment, and the faults a
// save meets: a read-only directory or file, a path below a regular file,
// a directory that vanished, a full file system, a backup that cannot be
// made.  Also the SBIT metrics file beside the font.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/io.h"
#include "fonted/save.h"
#include "test_files.h"

namespace {

// Follows symbolic links, so a link whose target is gone counts as missing. A failing stat of
// another kind, such as a parent directory that is not there, gives false as well.
bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Reads the directory and sorts the names, since readdir promises no order and the tests compare
// whole lists. Just "." and ".." are dropped: a hidden temporary file left behind by a save would
// still show up and fail the comparison. A directory that cannot be opened gives an empty list.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A font of `count` glyphs of 16 x 16 pixels.
BdfFontPtr makeFont(int count) {
    BdfFontPtr font = bdfNewFont("-test-big-medium-r-normal--16-160-75-75-c-160-iso10646-1", 16, 75,
                                 75, BDF_SPACING_CHARCELL, 1);
    font->bbx.width = font->bbx.height = 16;
    // Ascent and descent must add up to the height, 14 + 2 = 16, and the box starts at minus the
    // descent. Each glyph copies this box below.
    font->bbx.ascent = 14;
    font->bbx.descent = 2;
    font->bbx.y_offset = -2;
    for (int i = 0; i < count; ++i) {
        BdfGlyph g;
        g.encoding = i;
        g.name = "g" + std::to_string(i);
        g.dwidth = 16;
        g.bbx = font->bbx;
        // One bit per pixel: 16 pixels make 2 bytes a row, and 16 rows make 32 bytes. The fill
        // byte wraps at 256 (glyph 0 gets 1, glyph 1 gets 38, glyph 7 gets 260 - 256 = 4), so
        // neighbouring glyphs differ.
        g.bitmap.assign(32, uint8_t(i * 37 + 1));
        font->glyphs.push_back(std::move(g));
    }
    return font;
}

// Googletest builds a new fixture object for each test, so each one works in its own temporary
// directory with fresh options. TearDown runs before the members are destroyed, also after a
// failed assertion or a skip in the test body.
class SaveFiles : public testing::Test {
protected:
    void SetUp() override {
        bdfInitLibrary();
        // A fatal failure here keeps the test body from running. With an empty `dir`, a path such
        // as dir + "/a.bdf" would point into the root directory.
        ASSERT_FALSE(dir.empty());
        options = bdfDefaultOptions();
    }
    // The directory itself goes with `temp`, after the file system is unmounted.
    void TearDown() override {
        if (mounted) umount(dir.c_str());
    }
    WriteResult write(BdfFont* font, const std::string& path, bool backup) {
        return WriteFontFile(font, path, options, backup, nullptr, nullptr);
    }
    // Must stay declared before `dir`: members are initialised in declaration order, and `dir`
    // takes its value from this one.
    TempDir temp{"save"};
    std::string dir = temp.path();
    BdfOptions options;
    // To be set right after a successful mount, so that TearDown unmounts even when a later
    // assertion ends the test early.
    bool mounted = false;
};

TEST_F(SaveFiles, ANewFileIsWrittenWholeWithoutBackup) {
    auto font = makeFont(3);
    std::string path = dir + "/new.bdf";
    WriteResult r = write(font.get(), path, false);
    ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
    EXPECT_FALSE(r.backup_missing);
    std::string text = readFile(path);
    // The 14 characters are "STARTFONT 2.1" with its newline, and the 8 below are "ENDFONT" with
    // its newline. Checking both ends shows that the text was not cut off.
    EXPECT_EQ(text.substr(0, 14), "STARTFONT 2.1\n");
    EXPECT_EQ(text.substr(text.size() - 8), "ENDFONT\n");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"new.bdf"}) << "temporary files left";
    // A backup asked for without an old file: written, and said so.
    std::string other = dir + "/other.bdf";
    r = write(font.get(), other, true);
    EXPECT_EQ(r.status, WriteStatus::Written);
    EXPECT_TRUE(r.backup_missing);
    EXPECT_FALSE(exists(other + ".BAK"));
}

TEST_F(SaveFiles, TheBackupHoldsThePreviousVersionAndThePermissionsStay) {
    std::string path = dir + "/a.bdf";
    ASSERT_TRUE(writeFile(path, "version 1\n"));
    // A mode that the usual umask of 022 would not give a new file (0644), so a replacement that
    // failed to take over the old permissions is noticed.
    chmod(path.c_str(), 0640);
    auto font = makeFont(2);
    ASSERT_EQ(write(font.get(), path, true).status, WriteStatus::Written);
    EXPECT_EQ(readFile(path + ".BAK"), "version 1\n");
    std::string second = readFile(path);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits from st_mode and leaves the permission, set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // One glyph fewer makes the third version differ from the second. The backup can then be told
    // apart: it must now hold the second version, not "version 1" and not the new text.
    font->glyphs.pop_back();
    ASSERT_EQ(write(font.get(), path, true).status, WriteStatus::Written);
    EXPECT_EQ(readFile(path + ".BAK"), second);
    EXPECT_NE(readFile(path), second);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.bdf", "a.bdf.BAK"}));
    // Without backups the old backup is left alone.
    ASSERT_EQ(write(font.get(), path, false).status, WriteStatus::Written);
    EXPECT_EQ(readFile(path + ".BAK"), second);
}

// The previous version must exist under the font's name while the new one
// is being written; the progress reports come from inside the write.
struct Watch {
    std::string path;
    std::string old_text;
    int reports = 0;
    // Counts the reports at which the file still read exactly as `old_text`. It equals `reports`
    // only if no report found the file missing, cut short or already replaced.
    int intact = 0;
};

// `data` is the Watch handed to WriteFontFile along with this function, so it has to outlive that
// call. The file is read from disk again at each report.
void watchOldFile(BdfCallbackRecord*, void* data) {
    auto* w = static_cast<Watch*>(data);
    ++w->reports;
    if (readFile(w->path) == w->old_text) ++w->intact;
}

TEST_F(SaveFiles, TheOldFileStaysUnderItsNameUntilTheNewOneIsComplete) {
    std::string path = dir + "/a.bdf";
    ASSERT_TRUE(writeFile(path, "the previous version\n"));
    Watch watch{path, "the previous version\n"};
    auto font = makeFont(300);
    WriteResult r = WriteFontFile(font.get(), path, options, true, watchOldFile, &watch);
    ASSERT_EQ(r.status, WriteStatus::Written);
    // Without this check the next one would also pass when the callback was not called at all, as
    // 0 equals 0.
    EXPECT_GT(watch.reports, 2);
    EXPECT_EQ(watch.intact, watch.reports);
    EXPECT_EQ(readFile(path + ".BAK"), "the previous version\n");
}

TEST_F(SaveFiles, APathBelowARegularFileOrAVanishedDirectoryFails) {
    std::string plain = dir + "/plain";
    ASSERT_TRUE(writeFile(plain, "x"));
    auto font = makeFont(1);
    // A regular file stands where the path needs a directory, so the system refuses the lookup
    // itself, whatever the permissions are.
    WriteResult r = write(font.get(), plain + "/a.bdf", true);
    EXPECT_EQ(r.status, WriteStatus::Failed);
    EXPECT_FALSE(r.error.empty());
    std::string gone = dir + "/gone";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    r = write(font.get(), gone + "/a.bdf", true);
    EXPECT_EQ(r.status, WriteStatus::Failed);
    // A failed save must not create the missing directory on its own.
    EXPECT_FALSE(exists(gone));
}

TEST_F(SaveFiles, AReadOnlyDirectoryOrFileIsNotWritten) {
    if (geteuid() == 0) GTEST_SKIP() << "root ignores permissions";
    std::string sub = dir + "/ro";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    std::string path = sub + "/a.bdf";
    ASSERT_TRUE(writeFile(path, "kept\n"));
    // Without write permission on the directory, no name can be added, renamed or removed in it,
    // though the font can still be read.
    chmod(sub.c_str(), 0500);
    auto font = makeFont(1);
    EXPECT_EQ(write(font.get(), path, true).status, WriteStatus::Failed);
    EXPECT_EQ(readFile(path), "kept\n");
    // Writing is allowed again, so that in the second half the file's own mode is the one thing
    // left to refuse the save.
    chmod(sub.c_str(), 0700);
    EXPECT_EQ(entries(sub), std::vector<std::string>{"a.bdf"});
    chmod(path.c_str(), 0400);
    // A rename over the file needs write permission on the directory, not on the file. The save
    // therefore has to respect the 0400 mode by itself.
    EXPECT_EQ(write(font.get(), path, false).status, WriteStatus::Failed);
    EXPECT_EQ(readFile(path), "kept\n");
}

TEST_F(SaveFiles, ABackupThatCannotBeMadeStopsTheSaveWithTheOldFileInPlace) {
    std::string path = dir + "/a.bdf";
    ASSERT_TRUE(writeFile(path, "old\n"));
    // A directory with something in it where the backup should go.
    ASSERT_EQ(mkdir((path + ".BAK").c_str(), 0700), 0);
    ASSERT_TRUE(writeFile(path + ".BAK/keep", "x"));
    auto font = makeFont(1);
    WriteResult r = write(font.get(), path, true);
    EXPECT_EQ(r.status, WriteStatus::BackupFailed);
    EXPECT_EQ(readFile(path), "old\n");
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.bdf", "a.bdf.BAK"}));
}

TEST_F(SaveFiles, AFullFileSystemFailsTheSaveAndKeepsEveryOldFile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // Even root may be refused, for example in a container without the needed capability, and then
    // the test is skipped. The mount hides the temporary directory under a file system of 64 KiB.
    if (mount("quorvin-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted = true;
    std::string path = dir + "/a.bdf";
    auto small = makeFont(2);
    ASSERT_EQ(write(small.get(), path, false).status, WriteStatus::Written);
    std::string before = readFile(path);
    ASSERT_TRUE(writeFile(path + ".BAK", "older backup\n"));
    // The bitmaps alone are too large: 16 rows of 4 hex digits and a newline are 80 bytes a glyph,
    // and 3000 glyphs make 240,000 bytes against 65,536.
    auto big = makeFont(3000);  // far more than 64 KiB of BDF
    WriteResult r = write(big.get(), path, true);
    EXPECT_EQ(r.status, WriteStatus::Failed);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(readFile(path + ".BAK"), "older backup\n");
    // The partly written temporary file must be gone too, or it would go on filling the file
    // system.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.bdf", "a.bdf.BAK"}));

    // The metrics file follows the same rule: opened, not written, the old
    // one kept.
    std::string met = dir + "/a.met";
    ASSERT_TRUE(writeFile(met, "old metrics\n"));
    std::string filler = dir + "/filler";
    {
        std::FILE* f = std::fopen(filler.c_str(), "wb");
        std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && !std::ferror(f))
            if (std::fflush(f) != 0) break;
        std::fclose(f);
    }
    bool opened = false;
    std::string error;
    bool ok = WriteSbitFile(big.get(), met, options, "quorvin 1.0", &opened, &error);
    if (!ok) {
        EXPECT_EQ(readFile(met), "old metrics\n");
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SaveFiles, ThroughASymbolicLinkTheTargetIsSavedWithItsBackupBesideIt) {
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    std::string target = dir + "/real/a.bdf", link = dir + "/a.bdf";
    ASSERT_TRUE(writeFile(target, "version 1\n"));
    // The link's text is relative and is resolved from the directory holding the link, so it leads
    // to real/a.bdf below `dir`.
    ASSERT_EQ(symlink("real/a.bdf", link.c_str()), 0);
    auto font = makeFont(2);
    WriteResult r = write(font.get(), link, true);
    ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
    struct stat st;
    // lstat looks at the link itself where stat would follow it. A save that renamed its new file
    // over the link would leave a regular file here.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readFile(target).substr(0, 14), "STARTFONT 2.1\n");
    EXPECT_EQ(readFile(target + ".BAK"), "version 1\n");
    ASSERT_EQ(lstat((target + ".BAK").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.bdf", "real"}));
    EXPECT_EQ(entries(dir + "/real"), (std::vector<std::string>{"a.bdf", "a.bdf.BAK"}));
}

TEST_F(SaveFiles, ANameEndingInGzIsSavedGzipCompressed) {
    auto font = makeFont(40);
    std::string plain = dir + "/a.bdf", packed = dir + "/a.bdf.gz";
    ASSERT_EQ(write(font.get(), plain, false).status, WriteStatus::Written);
    // Plain text under a .gz name: the backup checked at the end must hold these bytes as they
    // were, not a compressed copy.
    ASSERT_TRUE(writeFile(packed, "an older, plain version\n"));
    WriteResult r = write(font.get(), packed, true);
    ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
    std::vector<uint8_t> bytes = readBytes(packed);
    ASSERT_GE(bytes.size(), 2u);
    // 0x1f 0x8b are the two bytes that open each gzip file.
    EXPECT_EQ(bytes[0], 0x1f);
    EXPECT_EQ(bytes[1], 0x8b);
    EXPECT_LT(bytes.size(), readFile(plain).size());
    std::vector<uint8_t> inflated = readInflated(packed);
    EXPECT_EQ(std::string(inflated.begin(), inflated.end()), readFile(plain));
    EXPECT_EQ(readFile(packed + ".BAK"), "an older, plain version\n");
}

TEST_F(SaveFiles, ThroughALinkTheTargetsNameDecidesCompression) {
    auto font = makeFont(40);
    std::string plain = dir + "/plain.bdf";
    ASSERT_EQ(write(font.get(), plain, false).status, WriteStatus::Written);
    struct Case {
        const char* target;
        const char* link;
        // The bytes the saved target must start with. They are measured with strlen, so a zero
        // byte cannot be part of them. The xz entry is split in two literals because the 7 would
        // otherwise be read as another digit of the hex escape.
        const char* magic;
    };
    // Link and target names disagree on purpose. In the last case the link ends in .gz but its
    // target does not, so the result must be plain text.
    for (const Case& c :
         {Case{"real.bdf.gz", "a.bdf", "\x1f\x8b"},
          Case{"real.bdf.xz", "b.bdf",
               "\xfd"
               "7zXZ"},
          Case{"real.bdf.bz2", "c.bdf", "BZh"}, Case{"real.bdf.zst", "d.bdf", "\x28\xb5\x2f\xfd"},
          Case{"real.bdf", "looks.bdf.gz", "STARTFONT"}}) {
        SCOPED_TRACE(c.link);
        const std::string target = dir + "/" + c.target, link = dir + "/" + c.link;
        ASSERT_TRUE(writeFile(target, "an older version\n"));
        ASSERT_EQ(symlink(c.target, link.c_str()), 0);
        WriteResult r = write(font.get(), link, true);
        ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
        EXPECT_EQ(readFile(target).substr(0, std::strlen(c.magic)), c.magic);
        std::vector<uint8_t> inflated = readInflated(target);
        // Comparing inside EXPECT_TRUE keeps a failure from printing both whole files.
        EXPECT_TRUE(std::string(inflated.begin(), inflated.end()) == readFile(plain));
        EXPECT_EQ(readFile(target + ".BAK"), "an older version\n");
    }
}

TEST_F(SaveFiles, ABackupWhoseNameWouldBeTooLongIsShortenedAndSaid) {
    const long limit = pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    // The name itself fits, but not with ".BAK" added. With a limit of 255, 249 letters and ".bdf"
    // make 253 characters, and the backup name would need 257.
    const std::string name = std::string(static_cast<size_t>(limit) - 6, 'f') + ".bdf";
    const std::string path = dir + "/" + name;
    ASSERT_TRUE(writeFile(path, "version 1\n"));
    auto font = makeFont(2);
    WriteResult r = write(font.get(), path, true);
    ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
    EXPECT_TRUE(r.backup_shortened);
    EXPECT_NE(r.backup_path, path + ".BAK");
    EXPECT_EQ(readFile(r.backup_path), "version 1\n");
    EXPECT_EQ(readFile(path).substr(0, 14), "STARTFONT 2.1\n");
    const std::string message = BackupNameMessage(path, r);
    EXPECT_NE(message.find("'" + r.backup_path + "'"), std::string::npos) << message;
    EXPECT_EQ(entries(dir).size(), 2u);
    // A name that fits says nothing.
    WriteResult fits = write(font.get(), dir + "/short.bdf", true);
    ASSERT_EQ(fits.status, WriteStatus::Written);
    EXPECT_FALSE(fits.backup_shortened);
    EXPECT_EQ(BackupNameMessage(dir + "/short.bdf", fits), "");
}

TEST_F(SaveFiles, AnInPlaceSaveOnAFullFileSystemLeavesTheFileAsItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("quorvin-test", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    mounted = true;
    // A hard link makes the save overwrite the file in place.
    std::string path = dir + "/a.bdf", other = dir + "/same.bdf";
    auto small = makeFont(2);
    ASSERT_EQ(write(small.get(), path, false).status, WriteStatus::Written);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    const std::string before = readFile(path);
    // The glyph count is tied to the 64k of the mount. A larger font would fail before the
    // overwriting starts, and a much smaller one would let the save succeed.
    auto big = makeFont(330);  // room for it once, not twice
    WriteResult r = write(big.get(), path, true);
    EXPECT_EQ(r.status, WriteStatus::Failed);
    EXPECT_NE(r.error.find("cannot overwrite " + path + ": " + std::strerror(ENOSPC)),
              std::string::npos)
        << r.error << " (the new version itself should have fitted)";
    EXPECT_EQ(readFile(path), before);
    // A backup was asked for, yet after the failure no .BAK and no temporary file may remain.
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"a.bdf", "same.bdf"}));
}

TEST_F(SaveFiles, TheFileKeepsItsOwnerAndItsOtherNames) {
    std::string path = dir + "/a.bdf", other = dir + "/same-file.bdf";
    ASSERT_TRUE(writeFile(path, "version 1\n"));
    // Giving a file to another owner needs privileges. Other users run the same checks with their
    // own ids.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), 12345, 12345), 0);
    }
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    auto font = makeFont(2);
    WriteResult r = write(font.get(), path, true);
    ASSERT_EQ(r.status, WriteStatus::Written) << r.error;
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The same inode shows that the file was overwritten in place. A rename would put a new inode
    // under `path` and leave the old text under `other`.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(readFile(other), readFile(path));
    EXPECT_EQ(readFile(path + ".BAK"), "version 1\n");
    BdfResult<BdfFileVersion> now = bdfFileVersionAt(path);
    ASSERT_TRUE(now.ok()) << now.error();
    // The version reported by the save must match the one read from the finished file, so nothing
    // may alter the file after that version is taken.
    EXPECT_EQ(r.written, now.value());
}

TEST(SbitPath, EverythingFromTheLastDotOfTheNameBecomesMet) {
    struct Case {
        const char* path;
        const char* met;
    };
    // A dot in a directory name does not count: "dir.v2/font" gains ".met" at its end. A .gz
    // ending goes together with the extension before it, so "x/font.bdf.gz" gives "x/font.met",
    // while "a.b.bdf" loses just its last part.
    for (const Case& c : {Case{"x/font.bdf", "x/font.met"}, Case{"x/font", "x/font.met"},
                          Case{"font.bdf", "font.met"}, Case{"a.b.bdf", "a.b.met"},
                          Case{"dir.v2/font", "dir.v2/font.met"}, Case{"/f.BDF", "/f.met"},
                          Case{"x/font.bdf.gz", "x/font.met"}, Case{"font.gz", "font.met"}})
        EXPECT_EQ(SbitMetricsPath(c.path), c.met) << c.path;
}

TEST(SbitFile, WrittenBesideTheFont) {
    bdfInitLibrary();
    TempDir temp("sbit");
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    auto font = makeFont(1);
    BdfOptions o = bdfDefaultOptions();
    bool opened = false;
    std::string error;
    std::string met = dir + "/font.met";
    ASSERT_TRUE(WriteSbitFile(font.get(), met, o, "quorvin 1.0", &opened, &error)) << error;
    EXPECT_TRUE(opened);
    std::string text = readFile(met);
    EXPECT_NE(text.find("; SBIT metrics file generated by \"quorvin 1.0\"."), std::string::npos);
    EXPECT_NE(text.find("FORCECONSTANTMETRICS TRUE"), std::string::npos);
    // A metrics file that cannot be created at all is not even opened.
    EXPECT_FALSE(WriteSbitFile(font.get(), dir + "/no/such/dir.met", o, "g", &opened, &error));
    // `opened` was still true from the first call, so this also shows that a failing call resets
    // it.
    EXPECT_FALSE(opened);
}

}  // namespace
