/*
 * Checks how paths split into directory, file name, extension and compression suffix. Tables of
 * literal paths run through the path functions, and each row holds the text expected back. The
 * extension functions return offsets into the path, so the tests cut the path there with substr
 * and compare the stem that is left. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/paths.h"

TEST(PathParts, BaseNameDirectoryAndJoin) {
    struct Case {
        const char* path;
        const char* base;
        const char* directory;
    };
    for (const Case& c :
         {Case{"dir/font.bdf", "font.bdf", "dir"}, Case{"font.bdf", "font.bdf", "."},
          Case{"/font.bdf", "font.bdf", "/"}, Case{"/a/b/c", "c", "/a/b"}, Case{"dir/", "", "dir"},
          Case{"", "", "."}, Case{"a.b/c.d", "c.d", "a.b"}, Case{"./f", "f", "."}}) {
        EXPECT_EQ(bdfBaseName(c.path), c.base) << c.path;
        EXPECT_EQ(bdfDirectoryName(c.path), c.directory) << c.path;
    }
    // Joining the parts gives back the file, without a doubled '/'.
    for (const char* path : {"dir/font.bdf", "/font.bdf", "/a/b/c"})
        EXPECT_EQ(bdfJoinPath(bdfDirectoryName(path), bdfBaseName(path)), path);
    // A directory that already ends in '/' gets no second one, and an empty directory adds none,
    // so "f" does not turn into "/f".
    EXPECT_EQ(bdfJoinPath("dir/", "f"), "dir/f");
    EXPECT_EQ(bdfJoinPath("", "f"), "f");
}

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
        // substr clamps a count past the end, so without this check an offset such as npos would
        // pass for "font", where the whole name is the stem.
        ASSERT_LE(start, path.size()) << path;
        EXPECT_EQ(path.substr(0, start), c.stem) << path;
    }
}

TEST(ExtensionStart, ACompressedNameKeepsTheFormatBeforeTheCompression) {
    struct Case {
        const char* path;
        const char* stem;
    };
    // "font.bdf.gz" is cut at 4, before both extensions, but "font.bdf.zip" is cut at 8, because
    // ".zip" does not count as a compression here.
    for (const Case& c :
         {Case{"font.bdf.gz", "font"}, Case{"x/f.psf.GZ", "x/f"}, Case{"font.gz", "font"},
          Case{"dir.v2/font.gz", "dir.v2/font"}, Case{"font.bdf", "font"},
          Case{"a.b.bdf.gz", "a.b"}, Case{"font.bdf.xz", "font"}, Case{"f.pcf.BZ2", "f"},
          Case{"f.otb.zst", "f"}, Case{"dir.v2/font.zst", "dir.v2/font"},
          Case{"font.bdf.zip", "font.bdf"}}) {
        const std::string path = c.path;
        EXPECT_EQ(path.substr(0, bdfFormatExtensionStart(path)), c.stem) << path;
    }
}

TEST(CompressionOfName, TheLastExtensionInAnyCase) {
    struct Case {
        const char* path;
        BdfCompression compression;
        const char* uncompressed;  // the name without the compression's extension
    };
    // The Plain rows need the whole name back: "gz" has no dot, "a.gz." ends in an empty
    // extension, and in "a.gz/font" the dot belongs to the directory.
    for (const Case& c :
         {Case{"a.Gz", BdfCompression::Gzip, "a"}, Case{"f.bdf.xz", BdfCompression::Xz, "f.bdf"},
          Case{"f.pcf.bz2", BdfCompression::Bzip2, "f.pcf"},
          Case{"x/f.bdf.ZST", BdfCompression::Zstd, "x/f.bdf"},
          Case{"gz", BdfCompression::Plain, "gz"}, Case{"a.tgz", BdfCompression::Plain, "a.tgz"},
          Case{"a.gz.", BdfCompression::Plain, "a.gz."},
          Case{"a.gz/font", BdfCompression::Plain, "a.gz/font"},
          Case{"a.bz", BdfCompression::Plain, "a.bz"},
          Case{"a.zstd", BdfCompression::Plain, "a.zstd"}}) {
        const std::string path = c.path;
        EXPECT_EQ(bdfCompressionOfName(path), c.compression) << path;
        EXPECT_EQ(path.substr(0, bdfCompressionExtensionStart(path)), c.uncompressed) << path;
    }
}
