// The library's areas include only downward: core at the bottom, the BDF
// files above it, the editing operations above those, and the foreign
// formats, the glyph editing model and the server grab on top, none of them
// seeing another.  The umbrella header bdf.h stands above every area.
//
// The editor's areas likewise: the library (and the widgets' shared Xt
// helpers) below everything, settings and configuration (core) next, beside
// the widget classes, which core does not see; the shared Motif helpers (ui)
// above both; the font editor, the glyph editor and the dialogs above ui, as
// peers that use each other's windows; and the start-up (start/, main.cpp)
// on top.  The rules are checked on the source
// tree, so that an upward include fails here rather than in a review.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Each area's height; an area may include the areas below it and itself.
using Layers = std::map<std::string, int>;

struct Layering {
    Layers areas;
    // Other source trees an area may include from, tried in order: an
    // include found in `tree` (and not in the checked tree) has `height`;
    // with `folder` set, only the includes from that folder of it.
    struct Outside {
        fs::path tree;
        int height;
        std::string folder = "";
    };
    std::vector<Outside> outside = {};
    // Headers the build generates, below every area.
    std::vector<std::string> generated = {};
    // Whether areas of one height may include each other.
    bool peers_see_each_other = false;
};

const Layering kLibraryLayers = {
    {{"core", 0}, {"bdf", 1}, {"edit", 2}, {"formats", 3}, {"glyph", 3}, {"x11", 3}}};

const fs::path kSource = QUORVIN_SOURCE_DIR;
const Layering kAppLayers = {
    {{"core", 1}, {"ui", 2}, {"fonted", 3}, {"glyphed", 3}, {"dialogs", 3}, {"start", 4}},
    // The widgets' shared Xt helpers are no widget class.
    {{kSource / "lib", 0}, {kSource / "widgets", 0, "common"}, {kSource / "widgets", 1}},
    {"quorvin_version.h"},
    true};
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

// The height of the outside tree or the generated header `included` names,
// when it is no file of the checked tree.
std::optional<int> outsideHeight(const fs::path& root, const Layering& layering,
                                 const fs::path& included) {
    if (fs::exists(root / included)) return std::nullopt;
    for (const Layering::Outside& other : layering.outside)
        if ((other.folder.empty() || areaOf(included) == other.folder) &&
            fs::exists(other.tree / included))
            return other.height;
    for (const std::string& name : layering.generated)
        if (included == name) return 0;
    return std::nullopt;
}

// "file:line: includes X" for every include of a file that stands at the
// including file's height or above it (another area of that height
// included, unless the layering lets peers meet), or outside the layers
// (another part of the project).
std::vector<std::string> upwardIncludes(const fs::path& root, const Layering& layering) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const fs::path relative = fs::relative(entry.path(), root);
        const std::string area = areaOf(relative);
        const int height = heightOf(layering.areas, area);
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
            const std::optional<int> outside = outsideHeight(root, layering, included);
            const int target_height = outside ? *outside
                                              : heightOf(layering.areas, areaOf(included));
            if (target_height >= 0 && target_height < height) continue;
            if (!outside && areaOf(included) == area) continue;
            if (!outside && layering.peers_see_each_other && target_height == height &&
                height != kUmbrella)
                continue;
            found.push_back(relative.string() + ":" + std::to_string(number) + ": includes " +
                            included.string());
        }
    }
    return found;
}

// Every area the layers name is a folder of `tree`, and every folder has a
// place in them.
void expectLayersCoverTheTree(const fs::path& tree, const Layers& layers) {
    ASSERT_TRUE(fs::is_directory(tree)) << tree;
    for (const auto& [area, height] : layers)
        EXPECT_TRUE(fs::is_directory(tree / area)) << "the layers name a missing area: " << area;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(layers.count(entry.path().filename().string()))
            << "an area without a place in the layers: " << entry.path();
    }
}

TEST(LibraryLayers, NoAreaIncludesOneAtOrAboveIt) {
    const fs::path lib = kSource / "lib";
    expectLayersCoverTheTree(lib, kLibraryLayers.areas);
    EXPECT_EQ(upwardIncludes(lib, kLibraryLayers), std::vector<std::string>{});
}

TEST(AppLayers, NoAreaIncludesOneAboveIt) {
    const fs::path app = kSource / "app";
    expectLayersCoverTheTree(app, kAppLayers.areas);
    std::vector<std::string> found = upwardIncludes(app, kAppLayers);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<std::string>{});
}

// Writes a file of a test tree below `root`, with its folders.
auto fileWriter(const fs::path& root) {
    return [root](const std::string& name, const std::string& text) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    };
}

TEST(LibraryLayers, TheCheckFindsEveryKindOfWrongInclude) {
    TempDir tree("layers");
    ASSERT_FALSE(tree.path().empty());
    const fs::path root = tree.path();
    const auto write = fileWriter(root);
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

TEST(AppLayers, TheCheckLetsPeersMeetAndFindsWhatCoreAndUiMustNotSee) {
    TempDir tree("app_layers");
    ASSERT_FALSE(tree.path().empty());
    const fs::path root = tree.path();
    const auto write = fileWriter(root);
    // The library's core and the app's core share the folder name.
    write("lib/core/io.h", "");
    write("widgets/Grid/Grid.h", "");
    write("widgets/common/Text.h", "");
    write("app/core/settings.h",
          "#include \"core/io.h\"\n#include \"quorvin_version.h\"\n"
          "#include \"common/Text.h\"\n");
    write("app/core/config.cpp", "#include \"core/settings.h\"\n#include \"Grid/Grid.h\"\n");
    write("app/core/preload.cpp", "#include \"fonted/editor.h\"\n");
    write("app/ui/place.cpp", "#include \"Grid/Grid.h\"\n#include \"core/io.h\"\n");
    write("app/ui/messages.cpp", "#include \"glyphed/view.h\"\n#include \"ui/place.h\"\n");
    write("app/fonted/editor.h", "#include \"glyphed/view.h\"\n#include \"ui/place.h\"\n");
    write("app/glyphed/view.h", "#include \"fonted/editor.h\"\n#include \"main.h\"\n");
    write("app/main.h", "#include \"fonted/editor.h\"\n#include \"Grid/Grid.h\"\n");
    Layering layering = kAppLayers;
    layering.outside = {{root / "lib", 0}, {root / "widgets", 0, "common"}, {root / "widgets", 1}};
    std::vector<std::string> found = upwardIncludes(root / "app", layering);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"core/config.cpp:2: includes Grid/Grid.h",
                                               "core/preload.cpp:1: includes fonted/editor.h",
                                               "glyphed/view.h:2: includes main.h",
                                               "ui/messages.cpp:1: includes glyphed/view.h"}));
}

}  // namespace
