// Opening what the user named for reading: a regular file opens, anything
// else (a directory, a FIFO nobody writes to, a device) is refused at once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/open_file.h"
#include "test_files.h"

TEST(OpenRegularFile, OnlyARegularFileOpensAndNothingWaits) {
    TempDir dir("openfile");
    ASSERT_FALSE(dir.path().empty());
    const std::string plain = dir.file("font.bdf"), fifo = dir.file("fifo");
    ASSERT_TRUE(writeFile(plain, "STARTFONT 2.1\n"));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    std::FILE* file = bdfOpenRegularFile(plain);
    ASSERT_NE(file, nullptr);
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 14u);  // blocking reads read it all
    EXPECT_STREQ(text, "STARTFONT 2.1\n");
    std::fclose(file);

    struct Case {
        std::string path;
        int error;
    };
    for (const Case& c : {Case{fifo, EINVAL}, Case{dir.path(), EINVAL}, Case{"/dev/null", EINVAL},
                          Case{dir.file("missing"), ENOENT}}) {
        errno = 0;
        EXPECT_EQ(bdfOpenRegularFile(c.path), nullptr) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}
