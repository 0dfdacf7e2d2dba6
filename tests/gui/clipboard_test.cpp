// The editor from the outside: selecting cells with the mouse and the
// keyboard, and cut, copy, paste, overlay and insert through the
// FONTGRID_CLIPBOARD selection between two editors of one program and
// between two running programs.  Results are checked in the selection's
// contents and in the files the editors save.
#include "gui_app_support.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "bdf.h"
#include "edit/glyph_list_wire.h"
#include "freetype_pixels.h"
#include "load_bdf.h"
#include "real_fonts.h"

using namespace qa;

namespace {

// The set pixels of a glyph, relative to its origin: the same shape
// whatever box the writer cropped or padded it to.
std::vector<std::pair<int, int>> ink(const BdfGlyph& g) {
    std::vector<std::pair<int, int>> out;
    uint32_t row = bdfRowBytes(g.bbx.width, 1);
    for (int y = 0; y < g.bbx.height; ++y)
        for (int x = 0; x < g.bbx.width; ++x)
            if (bdfGetPixel(g.bitmap.data(), row, 1, uint32_t(x), uint32_t(y)))
                out.emplace_back(g.bbx.x_offset + x, g.bbx.ascent - 1 - y);
    std::sort(out.begin(), out.end());
    return out;
}

const BdfGlyph* glyphAt(const BdfFont& font, int32_t code) {
    for (const BdfGlyph& g : font.glyphs)
        if (g.encoding == code) return &g;
    return nullptr;
}

class ClipboardTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        sample = loadBdfFile(samplePath());
        ASSERT_TRUE(sample);
    }

    // Clicks the cell of `code` (page 0) in the editor window `w`.
    void clickCell(Window w, long code, const std::string& modifier = "") {
        clickGridCell(screen, w, sample->bbx.width, sample->bbx.height, code, modifier);
    }

    // Drags button 1 from the cell of `from` to the cell of `to`.
    void dragCells(Window w, long from, long to) {
        Window grid = screen->largestLeaf(w);
        ASSERT_NE(grid, 0u);
        int x, y;
        unsigned width, height;
        screen->geometry(grid, &x, &y, &width, &height);
        GridGeometry g(screen->dpy(), width, height, sample->bbx.width, sample->bbx.height);
        int x0, y0, x1, y1;
        g.centre(from, &x0, &y0);
        g.centre(to, &x1, &y1);
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "--window", id(grid), std::to_string(x0),
                             std::to_string(y0), "mousedown", "1"}));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "--window", id(grid),
                             std::to_string((x0 + x1) / 2), std::to_string(y1)}));
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "--window", id(grid), std::to_string(x1),
                             std::to_string(y1), "mouseup", "1"}));
    }

    // The glyph list the clipboard holds now.
    bool clipboard(BdfGlyphList* list) {
        // The owner keeps the list in a property of its own window.
        std::vector<uint8_t> bytes;
        Window owner = screen->selectionOwner("FONTGRID_CLIPBOARD");
        if (!owner || !screen->windowProperty(owner, "FONTGRID_CLIPBOARD", &bytes)) return false;
        BdfResult<BdfGlyphList> decoded = bdfDecodeGlyphList(bytes);
        if (!decoded) return false;
        *list = decoded.take();
        return true;
    }

    // Saves an editor's font through Save As to `path`.
    void saveAs(Window w, const std::string& path, const std::string& new_title) {
        keys(w, {"ctrl+w"});
        Window d = screen->waitFor("quorvin: Save File");
        ASSERT_NE(d, 0u) << screen->describe();
        keys(d, {"ctrl+slash"});
        typeText(d, path);
        keys(d, {"Return"});
        ASSERT_NE(screen->waitFor(new_title), 0u) << screen->describe();
    }

    void moveAway(Window w) { xdotool({"windowmove", "--sync", id(w), "720", "0"}); }

    BdfFontPtr sample;
};

TEST_F(ClipboardTest, CopyAndPasteBetweenTwoEditorsOfOneProgram) {
    std::string a = home / "a.bdf";
    writeFile(a, readFile(samplePath()));
    Program q({a}, home.path());
    Window w0 = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w0, 0u);
    keys(w0, {"ctrl+n"});
    Window w1 = screen->waitFor(editorTitle("(unnamed1)"));
    ASSERT_NE(w1, 0u) << screen->describe();
    moveAway(w1);

    // A range with the mouse: drag from 0x41 to 0x43.
    dragCells(w0, 0x41, 0x43);
    keys(w0, {"ctrl+c"});
    BdfGlyphList list;
    ASSERT_TRUE(waitUntil([&] { return clipboard(&list); }, 30)) << "no clipboard";
    EXPECT_EQ(list.start, 0x41);
    EXPECT_EQ(list.end, 0x43);
    ASSERT_EQ(list.glyphs_used(), 3u);
    EXPECT_EQ(ink(list.glyphs[0]), ink(*glyphAt(*sample, 0x41)));

    clickCell(w1, 0x10);
    keys(w1, {"ctrl+v"});
    ASSERT_NE(w1 = screen->waitFor(editorTitle("(unnamed1)", true)), 0u) << screen->describe();
    saveAs(w1, home / "pasted.bdf", editorTitle("pasted.bdf"));
    auto pasted = loadBdfFile(home / "pasted.bdf");
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->glyphs_used(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pasted->glyphs[i].encoding, 0x10 + i);
        EXPECT_EQ(ink(pasted->glyphs[i]), ink(*glyphAt(*sample, 0x41 + i)));
    }
    EXPECT_EQ(readFile(a), readFile(samplePath())) << "copy changed the source";
}

TEST_F(ClipboardTest, CutInOneProgramAndPasteInAnother) {
    std::string a = home / "a.bdf";
    writeFile(a, readFile(samplePath()));
    TempDir home_b;
    Program qa_({a}, home.path());
    Program qb({}, home_b.path());
    Window wa = screen->waitFor(editorTitle("a.bdf"));
    Window wb = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_TRUE(wa && wb) << screen->describe();
    moveAway(wb);

    // A range with the keyboard: to 0x61, then extend two cells right.
    clickCell(wa, 0x61);
    keys(wa, {"shift+Right", "shift+Right", "ctrl+x"});
    ASSERT_NE(wa = screen->waitFor(editorTitle("a.bdf", true)), 0u) << screen->describe();

    clickCell(wb, 0x20);
    keys(wb, {"ctrl+v"});
    ASSERT_NE(wb = screen->waitFor(editorTitle("(unnamed0)", true)), 0u) << screen->describe();
    saveAs(wb, home_b / "b.bdf", editorTitle("b.bdf"));
    keys(wa, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u);

    auto b = loadBdfFile(home_b / "b.bdf");
    ASSERT_TRUE(b);
    ASSERT_EQ(b->glyphs_used(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->glyphs[i].encoding, 0x20 + i);
        EXPECT_EQ(ink(b->glyphs[i]), ink(*glyphAt(*sample, 0x61 + i))) << i;
    }
    auto cut = loadBdfFile(a);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->glyphs_used() + 3, sample->glyphs_used());
    for (int code : {0x61, 0x62, 0x63}) EXPECT_EQ(glyphAt(*cut, code), nullptr) << code;
    EXPECT_NE(glyphAt(*cut, 0x64), nullptr);
}

TEST_F(ClipboardTest, OverlayAndInsertAccelerators) {
    std::string a = home / "a.bdf";
    writeFile(a, readFile(samplePath()));
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // Copy 0x41 ('A'), overlay it on 0x42 ('B'), insert it before 0x30.
    clickCell(w, 0x41);
    keys(w, {"ctrl+c"});
    BdfGlyphList list;
    ASSERT_TRUE(waitUntil([&] { return clipboard(&list); }, 30));
    clickCell(w, 0x42);
    keys(w, {"ctrl+shift+v"});
    ASSERT_NE(w = screen->waitFor(editorTitle("a.bdf", true)), 0u) << screen->describe();
    clickCell(w, 0x30);
    keys(w, {"ctrl+alt+v"});
    // Wait for the insertion to show in a saved file.
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    auto out = loadBdfFile(a);
    ASSERT_TRUE(out);
    const BdfGlyph* inserted = glyphAt(*out, 0x30);
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(ink(*inserted), ink(*glyphAt(*sample, 0x41))) << "insert";
    ASSERT_NE(glyphAt(*out, 0x31), nullptr);
    EXPECT_EQ(ink(*glyphAt(*out, 0x31)), ink(*glyphAt(*sample, 0x30))) << "shifted up";
    // The overlay at 0x42 (now 0x43): the OR of 'A' and 'B'.
    const BdfGlyph* both = glyphAt(*out, 0x43);
    ASSERT_NE(both, nullptr);
    auto expected = ink(*glyphAt(*sample, 0x41));
    auto b_ink = ink(*glyphAt(*sample, 0x42));
    expected.insert(expected.end(), b_ink.begin(), b_ink.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(ink(*both), expected);
}

}  // namespace

// A glyph that keeps a code past U+FFFF (the sample's "A" moved to U+10341)
// is copied in the unencoded view of one program, pasted into another and
// saved there with its code.
TEST_F(ClipboardTest, AGlyphKeepingACodePastFfffTravelsBetweenPrograms) {
    std::string text = readFile(samplePath());
    size_t at = text.find("ENCODING 65\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "ENCODING 66369\n");
    std::string a = home / "wide.bdf";
    writeFile(a, text);
    TempDir home_b;
    Program qa_({a}, home.path());
    Program qb({}, home_b.path());
    Window wa = screen->waitFor(editorTitle("wide.bdf"));
    Window wb = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_TRUE(wa && wb) << screen->describe();
    moveAway(wb);

    keys(wa, {"ctrl+e"});  // the unencoded view
    clickCell(wa, 0);
    keys(wa, {"ctrl+c"});
    BdfGlyphList list;
    ASSERT_TRUE(waitUntil([&] { return clipboard(&list) && list.glyphs_used() == 1; }, 30))
        << "no clipboard";
    EXPECT_EQ(list.glyphs[0].wide_code, 0x10341);

    keys(wb, {"ctrl+e"});
    keys(wb, {"ctrl+v"});
    ASSERT_NE(wb = screen->waitFor(editorTitle("(unnamed0)", true)), 0u) << screen->describe();
    saveAs(wb, home_b / "b.bdf", editorTitle("b.bdf"));
    auto b = loadBdfFile(home_b / "b.bdf");
    ASSERT_TRUE(b);
    ASSERT_EQ(b->unencoded_used(), 1u);
    EXPECT_EQ(b->unencoded[0].wide_code, 0x10341);
    EXPECT_EQ(ink(b->unencoded[0]), ink(*glyphAt(*sample, 0x41)));
    EXPECT_NE(readFile(home_b / "b.bdf").find("ENCODING 66369\n"), std::string::npos);
}

// The editor's Save of the gray fixtures, whose glyphs past U+FFFF it keeps
// unencoded: FreeType finds every code of the previous version (the
// backup) in the saved file, with the same pixels.
TEST_F(ClipboardTest, SaveKeepsEveryCodeForFreeType) {
    for (const std::string& fixture : grayFixtures()) {
        if (!std::filesystem::exists(fixture)) continue;
        SCOPED_TRACE(fixture);
        const std::string name = std::filesystem::path(fixture).filename().string();
        const std::string path = home / name;
        // One glyph without a SWIDTH (0), which the reader gives one: the
        // font opens modified.
        std::string text = readFile(fixture);
        const size_t swidth = text.find("\nSWIDTH ");
        ASSERT_NE(swidth, std::string::npos);
        text.replace(swidth, text.find(' ', swidth + 8) - swidth, "\nSWIDTH 0");
        writeFile(path, text);
        Program q({path}, home.path());
        Window w = screen->waitFor(editorTitle(name, true));
        ASSERT_NE(w, 0u) << screen->describe();
        keys(w, {"ctrl+s"});
        ASSERT_NE(screen->waitFor(editorTitle(name)), 0u) << screen->describe();
        std::map<unsigned long, FtGlyph> before, after;
        ASSERT_EQ(freetypeGlyphs(path + ".BAK", &before), "");
        ASSERT_EQ(freetypeGlyphs(path, &after), "");
        size_t wide = 0;
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [code, glyph] : before) {
            auto it = after.find(code);
            ASSERT_NE(it, after.end()) << "code " << code << " lost";
            EXPECT_EQ(it->second.ink, glyph.ink) << "code " << code;
            wide += code > 0xFFFF;
        }
        EXPECT_GT(wide, 50u);
    }
}
