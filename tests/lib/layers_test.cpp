// The library's areas include only downward: core at the bottom, the BDF
// files above it, the editing operations above those, and the foreign
// formats, the glyph editing model and the server grab on top, none of them
// seeing another.  The umbrella header bdf.h stands above every area.  The
// rule is checked on the source tree, so that an upward include fails here
// rather than in a review.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Each area's height; an area may include the areas below it and itself.
using Layers = std::map<std::string, int>;

const Layers kLibraryLayers = {{"core", 0},    {"bdf", 1},   {"edit", 2},
                               {"formats", 3}, {"glyph", 3}, {"x11", 3}};
// The files directly in the tree's root (bdf.h) stand above every area.
constexpr int kUmbrella = 100;

// The area of `path` (relative to the root): its first folder, or "" for a
// file in the root itself.
std::string areaOf(const fs::path& path) {
    return std::distance(path.begin(), path.end()) > 1 ? path.begin()->string() : "";
}

int heightOf(const Layers& layers, const std::string& area) {
    if (area.empty()) return kUmbrella;
    auto it = layers.find(area);
    return it == layers.end() ? -1 : it->second;
}

// "file:line: includes X" for every include of a file that stands at the
// including file's height or above it (another area of that height
// included), or outside the layers (another part of the project).
std::vector<std::string> upwardIncludes(const fs::path& root, const Layers& layers) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string area = areaOf(relative);
        const int height = heightOf(layers, area);
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (!std::regex_search(line, match, kInclude)) continue;
            const fs::path included = match[1].str();
            // A name without a folder is a neighbour in the same folder, or
            // the umbrella header when the file is in the root.
            if (std::distance(included.begin(), included.end()) == 1 &&
                fs::exists(entry.path().parent_path() / included))
                continue;
            const std::string target = areaOf(included);
            if (target == area) continue;
            const int target_height = heightOf(layers, target);
            if (target_height >= 0 && target_height < height) continue;
            found.push_back(relative.string() + ":" + std::to_string(number) + ": includes " +
                            included.string());
        }
    }
    return found;
}

TEST(LibraryLayers, NoAreaIncludesOneAtOrAboveIt) {
    const fs::path lib = fs::path(QUORVIN_SOURCE_DIR) / "lib";
    ASSERT_TRUE(fs::is_directory(lib)) << lib;
    for (const auto& [area, height] : kLibraryLayers)
        EXPECT_TRUE(fs::is_directory(lib / area)) << "the layers name a missing area: " << area;
    for (const fs::directory_entry& entry : fs::directory_iterator(lib)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(kLibraryLayers.count(entry.path().filename().string()))
            << "an area without a place in the layers: " << entry.path();
    }
    EXPECT_EQ(upwardIncludes(lib, kLibraryLayers), std::vector<std::string>{});
}

TEST(LibraryLayers, TheCheckFindsEveryKindOfWrongInclude) {
    TempDir tree("layers");
    ASSERT_FALSE(tree.path().empty());
    const fs::path root = tree.path();
    auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
    write("all.h", "#include \"core/low.h\"\n#include \"formats/top.h\"\n");
    write("core/low.h", "#pragma once\n#include <vector>\n#include \"core/other.h\"\n");
    write("core/other.h", "#include \"low.h\"\n");
    write("core/up.cpp", "#include \"core/low.h\"\n  #  include \"bdf/mid.h\"\n");
    write("bdf/mid.h", "#include \"core/low.h\"\n#include \"all.h\"\n");
    write("edit/peer.cpp", "#include \"bdf/mid.h\"\n");
    write("formats/top.h", "#include \"edit/peer.h\"\n#include \"glyph/side.h\"\n");
    write("glyph/side.cpp", "#include \"FontGrid/FontGrid.h\"\n#include \"core/low.h\"\n");
    std::vector<std::string> found = upwardIncludes(root, kLibraryLayers);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"bdf/mid.h:2: includes all.h",
                                               "core/up.cpp:2: includes bdf/mid.h",
                                               "formats/top.h:2: includes glyph/side.h",
                                               "glyph/side.cpp:1: includes FontGrid/FontGrid.h"}));
}

}  // namespace
