/*
 * Checks where a path's extension starts, with and without a trailing .gz. The functions return an
 * offset, and the tests compare the stem before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/paths.h"

TEST(ExtensionStart, LastDotOfTheLastComponent) {
    struct Case {
        const char* path;
        const char* stem;
    };
    // Without a dot in the last component the offset is the path's length: "dir.v2/font" stays
    // whole. A leading dot counts, so "dir/.quorvinrc" leaves "dir/".
    for (const Case& c :
         {Case{"font.bdf", "font"}, Case{"a.b.bdf", "a.b"}, Case{"x/font.BDF", "x/font"},
          Case{"dir.v2/font", "dir.v2/font"}, Case{"font", "font"}, Case{"", ""}, Case{"a.", "a"},
          Case{"dir/.quorvinrc", "dir/"}, Case{".", ""}, Case{"a.b/", "a.b/"},
          Case{"/f.bdf.gz", "/f.bdf"}}) {
        const std::string path = c.path;
        const size_t start = bdfExtensionStart(path);
        ASSERT_LE(start, path.size()) << path;
        EXPECT_EQ(path.substr(0, start), c.stem) << path;
    }
}

TEST(ExtensionStart, ACompressedNameKeepsTheFormatBeforeGz) {
    struct Case {
        const char* path;
        const char* stem;
    };
    // "font.gz" has no format before .gz, so only .gz goes.
    for (const Case& c : {Case{"font.bdf.gz", "font"}, Case{"x/f.psf.GZ", "x/f"},
                          Case{"font.gz", "font"}, Case{"dir.v2/font.gz", "dir.v2/font"},
                          Case{"font.bdf", "font"}, Case{"a.b.bdf.gz", "a.b"}}) {
        const std::string path = c.path;
        EXPECT_EQ(path.substr(0, bdfFormatExtensionStart(path)), c.stem) << path;
    }
    EXPECT_TRUE(bdfIsGzipName("a.Gz"));
    EXPECT_FALSE(bdfIsGzipName("gz"));
    EXPECT_FALSE(bdfIsGzipName("a.tgz."));
}
