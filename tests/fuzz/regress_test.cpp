// Inputs that once broke a parser, kept from fuzzing: every file of
// tests/data/regress/TARGET/ goes through the check of fuzz/TARGET.cpp,
// compiled into this program with its entry point renamed to
// TARGET_check.  The check feeds the bytes to the parser and verifies what
// comes out, as it did while fuzzing; here a failed check is a test
// failure instead of an abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"

// One target a line.
// clang-format off
#define QUORVIN_FUZZ_TARGETS(X) \
    X(bdf_load_fuzz)            \
    X(bdf_roundtrip_fuzz)       \
    X(console_load_fuzz)        \
    X(fnt_load_fuzz)            \
    X(pcf_load_fuzz)            \
    X(pkgf_load_fuzz)           \
    X(otf_load_fuzz)            \
    X(cliplist_decode_fuzz)     \
    X(cliplist_roundtrip_fuzz)  \
    X(clipboard_bitmap_fuzz)    \
    X(psf_mappings_fuzz)        \
    X(psf_roundtrip_fuzz)       \
    X(options_load_fuzz)        \
    X(format_table_fuzz)        \
    X(hex_load_fuzz)            \
    X(png_read_fuzz)            \
    X(bmfont_load_fuzz)         \
    X(woff_fuzz)                \
    X(font_diff_fuzz)
// clang-format on

#define DECLARE_CHECK(name) extern "C" int name##_check(const uint8_t* data, size_t size);
QUORVIN_FUZZ_TARGETS(DECLARE_CHECK)

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*check)(const uint8_t*, size_t);
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

#define TARGET_ENTRY(name) Target{#name, name##_check},
const Target kTargets[] = {QUORVIN_FUZZ_TARGETS(TARGET_ENTRY)};

const fs::path kRegressDir = fs::path(QUORVIN_SOURCE_DIR) / "tests" / "data" / "regress";

std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void reportFailedCheck(const char* condition, const char* file, int line) {
    ADD_FAILURE_AT(file, line) << "check failed: " << condition;
}

class RegressInputs : public testing::TestWithParam<Target> {};

TEST_P(RegressInputs, PassTheirTargetsChecks) {
    const Target& target = GetParam();
    const fs::path dir = kRegressDir / target.name;
    if (!fs::is_directory(dir)) GTEST_SKIP() << "no inputs kept for " << target.name;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty()) << dir;
    fuzz_check::failure_handler = reportFailedCheck;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = readFile(file);
        // The entry point's result means nothing to libFuzzer either.
        (void)target.check(bytes.data(), bytes.size());
    }
    fuzz_check::failure_handler = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, RegressInputs, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

// Every fuzz target has an entry above, and every kept input belongs to one.
TEST(RegressInputs, CoverEveryFuzzTarget) {
    std::set<std::string> known;
    for (const Target& t : kTargets) known.insert(t.name);
    std::set<std::string> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVIN_SOURCE_DIR) / "fuzz")) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 9 && name.ends_with("_fuzz.cpp"))
            sources.insert(entry.path().stem().string());
    }
    EXPECT_EQ(sources, known);
    ASSERT_TRUE(fs::is_directory(kRegressDir));
    for (const auto& entry : fs::directory_iterator(kRegressDir))
        EXPECT_TRUE(known.count(entry.path().filename().string()))
            << entry.path() << " names no fuzz target";
}

}  // namespace
