// quorvin-convert links no X library: the X server part of --server-font is
// a module loaded only when that option is used.  Without the module the
// option says what is missing; every file conversion works all the same.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "run_program.h"
#include "test_files.h"

namespace {

TEST(ServerFontModule, NoXLibraryIsLoadedForTheVersionOrAFileConversion) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("nox");
    const std::string out = dir.file("out.pcf");
    const std::string sample = std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf";
    for (const std::string& arguments :
         {std::string("--version"), shellQuote(sample) + " " + shellQuote(out)}) {
        SCOPED_TRACE(arguments);
        const std::string libraries = convertLibraries(arguments);
        EXPECT_NE(libraries.find("libc.so"), std::string::npos) << "LD_DEBUG lists the libraries";
        for (const char* x : {"libX11", "libXmu", "libXt", "libxcb", "libSM", "libICE"})
            EXPECT_EQ(libraries.find(x), std::string::npos) << x << " in\n" << libraries;
    }
    EXPECT_EQ(access(out.c_str(), F_OK), 0);
}

TEST(ServerFontModule, WithoutTheModuleServerFontsSayWhatTheyNeedAndFilesStillConvert) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    TempDir dir("nomodule");
    // A copy of the converter where no module lies beside it.
    const std::string copy = dir.file("quorvin-convert");
    ASSERT_EQ(runProgram("cp " + shellQuote(converterPath()) + " " + shellQuote(copy)).status, 0);
    RunResult run =
        runProgram(shellQuote(copy) + " --server-font fixed " + shellQuote(dir.file("fixed.bdf")));
    if (run.out.find("server fonts need") == std::string::npos && run.status == 0)
        GTEST_SKIP() << "a module is installed on this machine";
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("server fonts need the X libraries (libX11, libXmu)"), std::string::npos)
        << run.out;
    const std::string sample = std::string(QUORVIN_SOURCE_DIR) + "/samples/fixed-8x13.bdf";
    run = runProgram(shellQuote(copy) + " " + shellQuote(sample) + " " +
                     shellQuote(dir.file("out.hex")));
    EXPECT_EQ(run.status, 0) << run.out;
}

}  // namespace
