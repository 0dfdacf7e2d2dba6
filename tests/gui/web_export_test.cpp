// The editor from the outside, exporting web fonts: each Export item by its
// mnemonic, its dialog and proposed name, and a file that holds what the
// converter writes of the same font (FreeType reads WOFF and WOFF2; the
// page starts as a page and embeds a WOFF2).
#include "gui_app_support.h"

#include <map>

#include "freetype_pixels.h"
#include "run_program.h"

using namespace qa;

namespace {

class WebExportTest : public EditorTest {};

TEST_F(WebExportTest, EachWebItemWritesWhatTheConverterWrites) {
    if (converterPath().empty()) GTEST_SKIP() << "QUORVIN_CONVERT not set";
    const struct {
        const char* mnemonic;
        const char* title;
        const char* extension;
        bool font;  // FreeType reads it
    } items[] = {
        {"2", "quorvin: Export WOFF2 Web Font", ".woff2", true},
        {"1", "quorvin: Export WOFF Web Font", ".woff", true},
        {"m", "quorvin: Export HTML Specimen Page", ".html", false},
    };
    const std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    for (const auto& item : items) {
        SCOPED_TRACE(item.title);
        menuMnemonics(screen, w, {"f", "x"}, {item.mnemonic});
        Window d = screen->waitFor(item.title);
        ASSERT_NE(d, 0u) << screen->describe();
        std::string stem;
        EXPECT_TRUE(waitUntil([&] { return (stem = screen->selectionText()) == "a"; }, 30)) << stem;
        keys(d, {"Return"});
        ASSERT_TRUE(screen->waitGone(item.title)) << screen->describe();
        const std::string exported = home / ("a" + std::string(item.extension));
        ASSERT_TRUE(waitUntil([&] { return exists(exported); }));
        const std::string converted = home / ("conv" + std::string(item.extension));
        ASSERT_EQ(convert(shellQuote(a) + " " + shellQuote(converted)).status, 0);
        if (item.font) {
            std::map<unsigned long, FtGlyph> mine, theirs;
            ASSERT_EQ(freetypeGlyphs(exported, &mine), "");
            ASSERT_EQ(freetypeGlyphs(converted, &theirs), "");
            EXPECT_GT(mine.size(), 0u);
            EXPECT_EQ(mine, theirs);
        } else {
            const std::string page = readFile(exported);
            EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
            EXPECT_NE(page.find("url(data:font/woff2;base64,d09GMg"), std::string::npos);
        }
    }
    // The exports leave the editor's file and name alone.
    EXPECT_EQ(readFile(a), original);
    EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << screen->describe();
}

}  // namespace
