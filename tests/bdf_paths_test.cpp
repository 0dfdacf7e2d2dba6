/*
 * Splits sample paths at the index bdfExtensionStart returns and compares the part before it with
 * the stem expected for each.
 */
#include <gtest/gtest.h>

#include <string>

#include "bdf_paths.h"

TEST(ExtensionStart, LastDotOfTheLastComponent) {
    struct Case {
        const char* path;
        const char* stem;
    };
    for (const Case& c :
         {Case{"font.bdf", "font"}, Case{"a.b.bdf", "a.b"}, Case{"x/font.BDF", "x/font"},
          Case{"dir.v2/font", "dir.v2/font"}, Case{"font", "font"}, Case{"", ""}, Case{"a.", "a"},
          Case{"dir/.quorvinrc", "dir/"}, Case{".", ""}, Case{"a.b/", "a.b/"},
          Case{"/f.bdf.gz", "/f.bdf"}}) {
        const std::string path = c.path;
        const size_t start = bdfExtensionStart(path);
        // A start past the end would make substr throw, so the bound is asserted first.
        ASSERT_LE(start, path.size()) << path;
        EXPECT_EQ(path.substr(0, start), c.stem) << path;
    }
}
