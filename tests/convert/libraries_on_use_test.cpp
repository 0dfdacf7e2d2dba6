// quorvin-convert loads a compressor, FreeType, libpng, expat or the WOFF2
// encoder only for a file that needs it: the version and a plain conversion
// start with the C and C++ run-time libraries alone, a compressed file
// brings in its own compressor and no other, an OpenType file FreeType, a
// picture libpng.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"
#include "test_files.h"

namespace {

// Runs the converter as a separate program and checks which shared libraries a run brings in and
// what it reports when one cannot be loaded. The first test makes an xz input, then walks a table
// of command lines, looks up each kOnUse entry in the library list of that run and finally checks
// that output files exist. The second puts text files named after the libraries on the loader's
// path and expects an error naming the library and no output file. Entries are matched as
// substrings, so libpng, given without .so, also fits libpng16.so.
const char* const kOnUse[] = {"libz.so",        "libdeflate.so",  "liblzma.so", "libbz2.so",
                              "libzstd.so",     "libfreetype.so", "libpng",     "libbrotli",
                              "libwoff2enc.so", "libexpat.so"};

// One run of the converter. The names in loaded are compared with kOnUse as whole strings, so they
// must be spelt exactly as there; a name that is not in kOnUse would never be looked for.
struct Case {
    const char* what;
    // Made from the sample and the temporary directory.
    std::string arguments;
    // Empty means that no entry of kOnUse may appear. The first place counts: libfreetype.so there
    // makes the loop skip the names that are not wanted, so it has to stay in front.
    std::vector<std::string> loaded;  // of kOnUse; the rest must not be
};

TEST(LibrariesOnUse, OnlyTheLibrariesAFileNeedsAreLoaded) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("onuse");
    const std::string sample =
        shellQuote(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf");
    const std::string xz = shellQuote(dir.file("sample.bdf.xz"));
    // Made in a run of its own, so that the xz input case below has a file to read and its library
    // list shows only what reading needs.
    ASSERT_EQ(convert(sample + " " + xz).status, 0);
    // Every case writes to a name of its own, so the check for files after the loop can tell which
    // conversion failed to write.
    std::vector<Case> cases = {
        {"version", "--version", {}},
        {"plain conversion", sample + " " + shellQuote(dir.file("out.pcf")), {}},
        {"gzip output",
         sample + " " + shellQuote(dir.file("out.pcf.gz")),
         {"libz.so", "libdeflate.so"}},
        {"xz input", xz + " " + shellQuote(dir.file("from-xz.psf")), {"liblzma.so"}},
        {"bzip2 output", sample + " " + shellQuote(dir.file("out.bdf.bz2")), {"libbz2.so"}},
        {"zstd output", sample + " " + shellQuote(dir.file("out.hex.zst")), {"libzstd.so"}},
        // libpng needs zlib (libdeflate compresses palette pictures); the
        // WOFF2 encoder Brotli.
        {"PNG output",
         sample + " " + shellQuote(dir.file("out.png")),
         {"libpng", "libz.so", "libdeflate.so"}},
        {"WOFF2 output",
         sample + " " + shellQuote(dir.file("out.woff2")),
         {"libwoff2enc.so", "libbrotli"}},
        {"WOFF output", sample + " " + shellQuote(dir.file("out.woff")), {"libdeflate.so"}},
        {"BMFont XML input",
         shellQuote(std::string(QUORVIN_SOURCE_DIR) +
                    "/tests/data/fixtures/bmfont/sample-xml.fnt") +
             " " + shellQuote(dir.file("from-xml.bdf")),
         {"libexpat.so", "libpng", "libz.so"}},
    };
    const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The font belongs to the system, so its case joins the table only where it can be read; the
    // other cases run either way.
    if (access(kDejaVu, R_OK) == 0)
        cases.push_back({"OpenType input",
                         shellQuote(kDejaVu) + " " + shellQuote(dir.file("dejavu.bdf")),
                         {"libfreetype.so"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string libraries = convertLibraries(c.arguments);
        // Guards against an empty list: without it no library would be found and the cases that
        // expect none would pass without having tested anything. The C library is there in any
        // dynamically linked run.
        ASSERT_NE(libraries.find("libc.so"), std::string::npos) << "LD_DEBUG lists the libraries";
        for (const char* library : kOnUse) {
            bool wanted = false;
            for (const std::string& l : c.loaded) wanted = wanted || l == library;
            // FreeType brings its own (PNG, brotli, zlib); nothing else may.
            if (!wanted && !c.loaded.empty() && c.loaded[0] == "libfreetype.so") continue;
            // Checks both directions at once: a wanted library must be in the list and an unwanted
            // one must not. For gzip output, libz.so and libdeflate.so must be found and the other
            // eight entries must be absent.
            EXPECT_EQ(libraries.find(library) != std::string::npos, wanted) << library << " in\n"
                                                                            << libraries;
        }
    }
    // Each conversion wrote its file.
    for (const char* name : {"out.pcf", "out.pcf.gz", "from-xz.psf", "out.bdf.bz2", "out.hex.zst",
                             "out.png", "out.woff2", "out.woff", "from-xml.bdf"})
        EXPECT_EQ(access(dir.file(name).c_str(), F_OK), 0) << name;
}

// The dynamic loader takes a library from LD_LIBRARY_PATH before the
// system's: a file there that is no library stands for a missing one.
TEST(LibrariesOnUse, AMissingLibraryIsNamedByTheFileThatNeedsIt) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("missing");
    const std::string broken = dir.file("lib");
    ASSERT_EQ(runProgram("mkdir " + shellQuote(broken)).status, 0);
    // The file names have to be the exact sonames, because the loader searches the directory for
    // the name it is asked for; under another name the file would be passed over and the system's
    // library loaded.
    for (const char* soname : {QUORVIN_ZLIB_SONAME, QUORVIN_LIBDEFLATE_SONAME, QUORVIN_LZMA_SONAME,
                               QUORVIN_BZIP2_SONAME, QUORVIN_ZSTD_SONAME, QUORVIN_FREETYPE_SONAME,
                               QUORVIN_PNG_SONAME, QUORVIN_EXPAT_SONAME, QUORVIN_WOFF2ENC_SONAME})
        writeFile(broken + "/" + soname, "not a library\n");
    const std::string sample =
        shellQuote(std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf");
    const std::string xz = dir.file("sample.bdf.xz"), gz = dir.file("sample.bdf.gz");
    // Both compressed inputs are made with the normal library path, before the broken one is used;
    // under that one these two runs would themselves fail.
    ASSERT_EQ(convert(sample + " " + shellQuote(xz)).status, 0);
    ASSERT_EQ(convert(sample + " " + shellQuote(gz)).status, 0);
    // input is already quoted for the shell, while output is a bare name that the loop puts in the
    // temporary directory and quotes. message is the start of the expected text; the loop adds the
    // part about loading.
    struct Missing {
        std::string input, output, message;
    };
    // gzip has two rows with different libraries, libdeflate for writing and zlib for reading,
    // whereas xz needs the same one both ways.
    std::vector<Missing> cases = {
        {sample, "out.pcf.gz", std::string("gzip compression needs ") + QUORVIN_LIBDEFLATE_SONAME},
        {shellQuote(gz), "from-gz.pcf",
         std::string("gzip compression needs ") + QUORVIN_ZLIB_SONAME},
        {sample, "out.bdf.xz", std::string("xz compression needs ") + QUORVIN_LZMA_SONAME},
        {shellQuote(xz), "from-xz.pcf", std::string("xz compression needs ") + QUORVIN_LZMA_SONAME},
        {sample, "out.bdf.bz2", std::string("bzip2 compression needs ") + QUORVIN_BZIP2_SONAME},
        {sample, "out.bdf.zst", std::string("zstd compression needs ") + QUORVIN_ZSTD_SONAME},
        {sample, "out.png", std::string("PNG images needs ") + QUORVIN_PNG_SONAME},
        {sample, "out.woff2", std::string("WOFF2 output needs ") + QUORVIN_WOFF2ENC_SONAME},
        {shellQuote(std::string(QUORVIN_SOURCE_DIR) + "/tests/data/fixtures/bmfont/sample-xml.fnt"),
         "from-xml.bdf", std::string("BMFont's XML form needs ") + QUORVIN_EXPAT_SONAME},
    };
    const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (access(kDejaVu, R_OK) == 0)
        cases.push_back(
            {shellQuote(kDejaVu), "dejavu.bdf",
             std::string("OpenType and TrueType input needs ") + QUORVIN_FREETYPE_SONAME});
    // The assignment stands before the program's name, so it holds for that one run and leaves the
    // test process with its own libraries. This is why the runs below go through runProgram and
    // not convert.
    const std::string run = "LD_LIBRARY_PATH=" + shellQuote(broken) + " " +
                            shellQuote(converterPath()) + " ";
    for (const Missing& c : cases) {
        SCOPED_TRACE(c.output);
        RunResult r = runProgram(run + c.input + " " + shellQuote(dir.file(c.output)));
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(c.message + ", which cannot be loaded"), std::string::npos) << r.out;
        EXPECT_NE(access(dir.file(c.output).c_str(), F_OK), 0) << "nothing is written";
    }
    // Plain files need none of them.
    RunResult r = runProgram(run + sample + " " + shellQuote(dir.file("plain.pcf")));
    // The same broken directory with a BDF to PCF run: success shows that the failures above come
    // from the formats asked for and not from the changed path itself.
    EXPECT_EQ(r.status, 0) << r.out;
}

}  // namespace
