// The app-defaults file the package installs (packaging/Quorvin.ad) against
// the program: it lists every resource the program reads, commented out,
// so that a new resource cannot be left out of it, and sets only the
// fallback resources, as the program sets them without the file, so that
// the program runs the same with and without it.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "core/command_line.h"

namespace {

struct AppDefaults {
    std::set<std::string> listed;  // "!Quorvin*NAME: value" lines
    std::set<std::string> set;     // uncommented "RESOURCE: value" lines
};

AppDefaults readAppDefaults() {
    AppDefaults out;
    std::ifstream in(std::string(QUORVIN_SOURCE_DIR) + "/packaging/Quorvin.ad");
    EXPECT_TRUE(in.good());
    std::string line;
    const std::string prefix = "!Quorvin*";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) == 0) {
            const size_t colon = line.find(':');
            EXPECT_NE(colon, std::string::npos) << line;
            out.listed.insert(line.substr(prefix.size(), colon - prefix.size()));
        } else if (!line.empty() && line[0] != '!') {
            out.set.insert(line);
        }
    }
    return out;
}

TEST(AppDefaults, ListEveryResourceOfTheProgramAndNoOther) {
    std::set<std::string> resources;
    for (const XtResource& r : QuorvinResources()) resources.insert(r.resource_name);
    EXPECT_EQ(readAppDefaults().listed, resources);
}

TEST(AppDefaults, SetNothingButTheFallbackResources) {
    std::set<std::string> fallback;
    for (String* r = quorvinFallbackResources; *r; ++r) fallback.insert(*r);
    EXPECT_FALSE(fallback.empty());
    EXPECT_EQ(readAppDefaults().set, fallback);
}

}  // namespace
