// quorvin-convert loads a compressor or FreeType only for a file that needs
// it: the version and a plain conversion start with the C and C++ run-time
// libraries alone, a compressed file brings in its own compressor and no
// other, and an OpenType file FreeType.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "test_files.h"

namespace {

const char* const kOnUse[] = {"libz.so",    "libdeflate.so",  "liblzma.so", "libbz2.so",
                              "libzstd.so", "libfreetype.so", "libpng",     "libbrotli"};

struct Case {
    const char* what;
    // Made from the sample and the temporary directory.
    std::string arguments;
    std::vector<std::string> loaded;  // of kOnUse; the rest must not be
};

TEST(LibrariesOnUse, OnlyTheLibrariesAFileNeedsAreLoaded) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("onuse");
    const std::string sample =
        shellQuote(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf");
    const std::string xz = shellQuote(dir.file("sample.bdf.xz"));
    ASSERT_EQ(convert(sample + " " + xz).status, 0);
    std::vector<Case> cases = {
        {"version", "--version", {}},
        {"plain conversion", sample + " " + shellQuote(dir.file("out.pcf")), {}},
        {"gzip output",
         sample + " " + shellQuote(dir.file("out.pcf.gz")),
         {"libz.so", "libdeflate.so"}},
        {"xz input", xz + " " + shellQuote(dir.file("from-xz.psf")), {"liblzma.so"}},
        {"bzip2 output", sample + " " + shellQuote(dir.file("out.bdf.bz2")), {"libbz2.so"}},
        {"zstd output", sample + " " + shellQuote(dir.file("out.hex.zst")), {"libzstd.so"}},
    };
    const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (access(kDejaVu, R_OK) == 0)
        cases.push_back({"OpenType input",
                         shellQuote(kDejaVu) + " " + shellQuote(dir.file("dejavu.bdf")),
                         {"libfreetype.so"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string libraries = convertLibraries(c.arguments);
        ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "LD_DEBUG lists the libraries";
        for (const char* library : kOnUse) {
            bool wanted = false;
            for (const std::string& l : c.loaded) wanted = wanted || l == library;
            // FreeType brings its own (PNG, brotli, zlib); nothing else may.
            if (!wanted && !c.loaded.empty() && c.loaded[0] == "libfreetype.so") continue;
            EXPECT_EQ(libraries.find(library) != std::string::npos, wanted) << library << " in\n"
                                                                            << libraries;
        }
    }
    // Each conversion wrote its file.
    for (const char* name : {"out.pcf", "out.pcf.gz", "from-xz.psf", "out.bdf.bz2", "out.hex.zst"})
        EXPECT_EQ(access(dir.file(name).c_str(), F_OK), 0) << name;
}

}  // namespace
