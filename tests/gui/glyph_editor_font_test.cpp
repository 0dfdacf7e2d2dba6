// Glyph editors and their font, driven in the test process with real
// events (xdotool): File → Open under a modified glyph editor answered each
// way, also for an editor opened while the open dialog is up; the three
// answers to ink outside the cell of Debian's 9x15, each checked in the
// saved file, a cell widened to the left and a monowidth advance widened;
// and Save after a PSF import.
#include "gui_app_inprocess.h"
#include "gui_app_support.h"

#include <Xm/FileSB.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GlyphEdit/GlyphEditP.h"
#include "fonted/open.h"
#include "real_fonts.h"
#include "ui/messages.h"

using namespace qa;

namespace {

class GlyphEditorFontTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }
    void TearDown() override {
        if (!session) return;
        answerer.cancel();
        session->closeGlyphEditors();
        session->pump();
    }

    FontEditor* openFontFile(const std::string& path) {
        long n = CreateFontEditor(session->toplevel(), path.c_str(), true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // Handles events until `done` holds (or half a minute passed).
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                session->pump();
                return done();
            },
            30);
    }

    // A glyph editor on `code`: the cell selected, then Return typed.
    GlyphEditor* openGlyph(FontEditor* ed, long code) {
        XvorlFontGridGotoCode(ed->font_grid, code);
        session->pump();
        keys(XtWindow(ed->font_grid), {"Return"});
        GlyphEditor* ge = nullptr;
        pumpUntil([&] {
            for (auto& g : glyphEditors)
                if (g->font_editor == EditorId(ed->id) && XvorlGlyphEditEncoding(g->editor) == code)
                    ge = g.get();
            return ge && XtIsRealized(ge->editor) && poppedUp(ge->shell);
        });
        return ge;
    }

    // Sets grid pixel (x, y) with a click, `dx` columns right of the
    // origin and `dy` rows above the base line.
    void drawAt(GlyphEditor* ge, int dx, int dy) {
        const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
        auto gw = reinterpret_cast<XvorlGlyphEditWidget>(ge->editor);
        int m = geditMargin(gw), p = geditPitch(gw);
        int cx = g->base_x + dx, cy = g->base_y - 1 - dy;
        // xdotool's synchronous move waits for a motion: the pointer must
        // not be there already (an earlier case clicked the same cell).
        ASSERT_TRUE(xdotool({"mousemove", "1", "1"}));
        click(XtWindow(ge->editor), m + cx * p + p / 2, m + cy * p + p / 2);
        pumpUntil([&] { return XvorlGlyphEditModified(ge->editor); });
    }

    static Desktop* screen() { return Desktop::get(); }

    // The next question whose text starts with `expected`, answered with
    // keys on its window (Return the default first button, Right Return the
    // second, Escape Cancel); its text goes to `text`, a picture of the
    // screen to $QUORVIN_SHOTS/`shot`, and `then` runs after the keys.
    void answerWithKeys(const std::string& expected, std::vector<std::string> answer,
                        std::string* text = nullptr, const std::string& shot = "",
                        std::function<void()> then = nullptr) {
        answerer.answerWith([=, this](Widget q) {
            const std::string shown = compoundText(q, XmNmessageString);
            if (shown.rfind(expected, 0) != 0) {
                // Still the question answered before: looked at again.
                answerWithKeys(expected, answer, text, shot, then);
                return;
            }
            if (text) *text = shown;
            XSync(XtDisplay(q), False);
            const char* dir = std::getenv("QUORVIN_SHOTS");
            if (dir && !shot.empty()) {
                session->pump();  // the dialog drawn first
                std::string command = "import -window root " + std::string(dir) + "/" + shot;
                EXPECT_EQ(std::system(command.c_str()), 0);
            }
            keys(XtWindow(XtParent(q)), answer);
            if (then) then();
        });
    }

    static std::vector<std::string> lines(const std::string& text, const std::string& keyword) {
        std::vector<std::string> out;
        for (size_t pos = 0; (pos = text.find("\n" + keyword + " ", pos)) != std::string::npos;) {
            size_t end = text.find('\n', pos + 1);
            out.push_back(text.substr(pos + 1, end - pos - 1));
            pos = end;
        }
        return out;
    }

    static int glyphPixel(const BdfFont* font, long code, int dx, int dy) {
        const BdfGlyph* g = bdfFindGlyph(const_cast<BdfFont*>(font), code, false);
        if (!g || g->encoding != code) return -1;
        int col = dx - g->bbx.x_offset, row = g->bbx.height + g->bbx.y_offset - 1 - dy;
        if (col < 0 || row < 0 || col >= g->bbx.width || row >= g->bbx.height) return 0;
        return bdfGetPixel(g->bitmap.data(), bdfRowBytes(g->bbx.width, font->bpp), font->bpp,
                           uint32_t(col), uint32_t(row));
    }

    AppSession* session = nullptr;
    QuestionAnswerer answerer;
};

// A proportional 8 x 8 font whose glyph 65 is an open box.
std::string boxFont(const std::string& name) {
    return "STARTFONT 2.1\nFONT -test-" + name +
           "-medium-r-normal--8-80-75-75-p-80-iso10646-1\nSIZE 8 75 75\n"
           "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\n"
           "ENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 960 0\nDWIDTH 8 0\n"
           "BBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";
}

TEST_F(GlyphEditorFontTest, OpenUnderAModifiedGlyphEditorAsksAndFollowsEachAnswer) {
    struct Case {
        const char* name;
        std::vector<std::string> answer;  // to "Do you want to update?"
    };
    for (const Case& c :
         {Case{"yes", {"Return"}}, Case{"no", {"Right", "Return"}}, Case{"cancel", {"Escape"}}}) {
        SCOPED_TRACE(c.name);
        const std::string a = session->home() + "/open-" + c.name + "-a.bdf";
        const std::string b = session->home() + "/open-" + c.name + "-b.bdf";
        writeFile(a, boxFont("a"));
        writeFile(b, boxFont("b"));
        FontEditor* ed = openFontFile(a);
        ASSERT_NE(ed, nullptr);
        const EditorId id = ed->id;
        GlyphEditor* ge = openGlyph(ed, 65);
        ASSERT_NE(ge, nullptr);
        drawAt(ge, 3, 3);
        BdfFont* old_font = XvorlFontGridFont(ed->font_grid);

        std::string question, save_question;
        // Yes updates the font, which then is modified: the save question
        // follows, and Yes saves it.
        std::function<void()> then;
        if (c.answer[0] == "Return")
            then = [&] { answerWithKeys("\"open-yes-a.bdf\"", {"Return"}, &save_question); };
        answerWithKeys("The glyph has been modified.", c.answer, &question, "", then);
        keys(XtWindow(ed->shell), {"ctrl+o"});
        Widget dialog = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
        if (std::string(c.name) == "cancel") {
            ASSERT_TRUE(pumpUntil([&] { return !question.empty(); }));
            session->pump();
            EXPECT_EQ(question, "The glyph has been modified.\nDo you want to update?");
            EXPECT_TRUE(dialog == nullptr || !XtIsManaged(dialog)) << "no dialog after Cancel";
            ASSERT_EQ(EditorAt(id)->font_grid, ed->font_grid);
            EXPECT_EQ(XvorlFontGridFont(ed->font_grid), old_font);
            EXPECT_EQ(ge->font_editor, id) << "the glyph editor stays";
            EXPECT_TRUE(XtIsSensitive(ge->update));
            EXPECT_EQ(readFile(a), boxFont("a")) << "no file is touched";
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] {
            dialog = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
            return dialog && XtIsManaged(dialog) && screen()->viewable(XtWindow(XtParent(dialog)));
        })) << c.name;
        EXPECT_EQ(question, "The glyph has been modified.\nDo you want to update?");
        EXPECT_EQ(ge->font_editor, -1) << "closed before the font goes";
        if (c.answer[0] == "Return") {
            EXPECT_EQ(save_question, "\"open-yes-a.bdf\" has been modified.\nDo you want to save?");
        }
        keys(XtWindow(XtParent(dialog)), {"ctrl+slash"});
        typeText(XtWindow(XtParent(dialog)), b);
        keys(XtWindow(XtParent(dialog)), {"Return"});
        ASSERT_TRUE(pumpUntil([&] { return XvorlFontGridFont(ed->font_grid) != old_font; }));
        EXPECT_EQ(shellTitle(ed->shell), "quorvin - open-" + std::string(c.name) + "-b.bdf");

        // The old font's file: updated and saved on Yes, as it was on No.
        BdfFontPtr old_file = loadBdfFile(a);
        ASSERT_TRUE(old_file);
        EXPECT_EQ(glyphPixel(old_file.get(), 65, 3, 3), c.answer[0] == "Return" ? 1 : 0);
        // The new font's glyph and box are its own, also once saved.
        EXPECT_EQ(glyphPixel(XvorlFontGridFont(ed->font_grid), 65, 3, 3), 0);
        XvorlFontGridSetModified(ed->font_grid, True);
        BdfFontPtr saved = session->saveAndRead(ed);
        ASSERT_TRUE(saved);
        EXPECT_EQ(glyphPixel(saved.get(), 65, 3, 3), 0);
        EXPECT_NE(readFile(b).find("FONTBOUNDINGBOX 8 8 0 0"), std::string::npos);
        EXPECT_NE(saved->name.find("-test-b-"), std::string::npos);
    }
}

TEST_F(GlyphEditorFontTest, AGlyphEditorOpenedWhileTheOpenDialogIsUpIsAskedAtTheReplacement) {
    const std::string a = session->home() + "/later-a.bdf";
    const std::string b = session->home() + "/later-b.bdf";
    writeFile(a, boxFont("a"));
    writeFile(b, boxFont("b"));
    FontEditor* ed = openFontFile(a);
    ASSERT_NE(ed, nullptr);
    BdfFont* old_font = XvorlFontGridFont(ed->font_grid);
    keys(XtWindow(ed->shell), {"ctrl+o"});
    Widget dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
        return dialog && XtIsManaged(dialog) && screen()->viewable(XtWindow(XtParent(dialog)));
    }));
    // The dialog waits without a grab: a glyph is edited meanwhile.
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    drawAt(ge, 3, 3);
    std::string question;
    answerWithKeys("The glyph has been modified.", {"Escape"}, &question);
    keys(XtWindow(XtParent(dialog)), {"ctrl+slash"});
    typeText(XtWindow(XtParent(dialog)), b);
    keys(XtWindow(XtParent(dialog)), {"Return"});
    ASSERT_TRUE(pumpUntil([&] { return !question.empty(); }));
    session->pump();
    // Cancel: nothing read replaces the font; the glyph and the dialog stay.
    EXPECT_EQ(XvorlFontGridFont(ed->font_grid), old_font);
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - later-a.bdf");
    EXPECT_EQ(ge->font_editor, EditorId(ed->id));
    EXPECT_TRUE(XtIsSensitive(ge->update));
    EXPECT_TRUE(XtIsManaged(dialog)) << "the dialog stays for another choice";
    XtUnmanageChild(dialog);
    session->pump();
}

TEST_F(GlyphEditorFontTest, InkRightOfNineByFifteensCellIsCutOrWidensTheCellOrWaits) {
    struct Case {
        const char* name;
        std::vector<std::string> answer;
        int width;  // of the cell saved; 0: nothing saved
    };
    for (const Case& c : {Case{"cut", {"Return"}, 9}, Case{"widen", {"Right", "Return"}, 10},
                          Case{"cancel", {"Escape"}, 0}}) {
        SCOPED_TRACE(c.name);
        TempDir dir(std::string("cell-") + c.name);
        std::string why;
        const std::string path = pcfToBdf("/usr/share/fonts/X11/misc/9x15.pcf.gz", dir.path(),
                                          &why);
        if (path.empty()) GTEST_SKIP() << why;
        const std::string original = readFile(path);
        FontEditor* ed = openFontFile(path);
        ASSERT_NE(ed, nullptr);
        ASSERT_EQ(XvorlFontGridFont(ed->font_grid)->spacing, BDF_SPACING_CHARCELL);
        GlyphEditor* ge = openGlyph(ed, 'A');
        ASSERT_NE(ge, nullptr);
        drawAt(ge, 9, 5);  // the first column right of the cell

        std::string question;
        answerWithKeys("The glyph's ink", c.answer, &question,
                       std::string("cell-question-") + c.name + ".png");
        // Update; for Cancel, Update and Next, which then stays on the glyph.
        keys(XtWindow(ge->shell), {c.width == 0 ? "ctrl+u" : "ctrl+s"});
        ASSERT_TRUE(pumpUntil([&] { return !question.empty(); }));
        session->pump();
        // (The blank line after the first one is not in the text read back.)
        EXPECT_EQ(
            question.rfind("The glyph's ink leaves the character cell of the font (9 x 15).", 0),
            0u)
            << question;
        EXPECT_NE(
            question.find("Widen the cell: every glyph of the font gets the cell of 10 x 15."),
            std::string::npos)
            << question;
        if (c.width == 0) {
            EXPECT_TRUE(XtIsSensitive(ge->update)) << "the editor keeps its changes";
            EXPECT_EQ(XvorlGlyphEditEncoding(ge->editor), 'A');
            EXPECT_FALSE(XvorlFontGridCanUndo(ed->font_grid)) << "nothing written";
            EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->monowidth, 9);
            EXPECT_EQ(glyphPixel(XvorlFontGridFont(ed->font_grid), 'A', 9, 5), 0);
            EXPECT_EQ(readFile(path), original);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return XvorlFontGridCanUndo(ed->font_grid); }));
        EXPECT_FALSE(XtIsSensitive(ge->update));
        BdfFontPtr saved = session->saveAndRead(ed);
        ASSERT_TRUE(saved);
        const std::string text = readFile(path);
        const auto boxes = lines(text, "BBX");
        ASSERT_EQ(boxes.size(), saved->glyphs.size() + saved->unencoded.size());
        const std::string cell = "BBX " + std::to_string(c.width) + " 15 0 -3";
        for (const std::string& line : boxes) ASSERT_EQ(line, cell);
        for (const std::string& line : lines(text, "DWIDTH"))
            ASSERT_EQ(line, "DWIDTH " + std::to_string(c.width) + " 0");
        EXPECT_NE(text.find("FONTBOUNDINGBOX " + std::to_string(c.width) + " 15 0 -3"),
                  std::string::npos);
        EXPECT_NE(text.find("-C-" + std::to_string(c.width * 10) + "-ISO10646-1\n"),
                  std::string::npos)
            << "the name's average width";
        EXPECT_NE(text.find("AVERAGE_WIDTH " + std::to_string(c.width * 10) + "\n"),
                  std::string::npos);
        EXPECT_EQ(glyphPixel(saved.get(), 'A', 9, 5), c.width == 10 ? 1 : 0);
        EXPECT_EQ(saved->spacing, BDF_SPACING_CHARCELL);
        EXPECT_FALSE(saved->several_widths);
        if (c.width == 10) {
            // The widening is one step: undone after the glyph, the font
            // has its 9 x 15 cell again.
            ASSERT_TRUE(XvorlFontGridUndo(ed->font_grid));
            EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->monowidth, 10);
            ASSERT_TRUE(XvorlFontGridUndo(ed->font_grid));
            EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->monowidth, 9);
            EXPECT_EQ(XvorlFontGridFont(ed->font_grid)->bbx.width, 9);
            EXPECT_EQ(glyphPixel(XvorlFontGridFont(ed->font_grid), 'B', 9, 5), 0);
        }
    }
}

TEST_F(GlyphEditorFontTest, InkLeftOfTheOriginWidensTheCellAndMovesEveryGlyphRight) {
    TempDir dir("cell-left");
    std::string why;
    const std::string path = pcfToBdf("/usr/share/fonts/X11/misc/9x15.pcf.gz", dir.path(), &why);
    if (path.empty()) GTEST_SKIP() << why;
    FontEditor* ed = openFontFile(path);
    ASSERT_NE(ed, nullptr);
    BdfFontPtr before = loadBdfFile(path);
    ASSERT_TRUE(before);
    // A second editor with a change inside the cell, not yet updated.
    GlyphEditor* b = openGlyph(ed, 'B');
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(glyphPixel(before.get(), 'B', 7, 9), 0);
    drawAt(b, 7, 9);
    GlyphEditor* ge = openGlyph(ed, 'A');
    ASSERT_NE(ge, nullptr);
    drawAt(ge, -1, 0);  // just left of the origin, on the base line
    std::string question;
    answerWithKeys("The glyph's ink", {"Right", "Return"}, &question);
    keys(XtWindow(ge->shell), {"ctrl+s"});
    ASSERT_TRUE(pumpUntil([&] { return XvorlFontGridCanUndo(ed->font_grid); }));
    EXPECT_NE(question.find("the cell of 10 x 15"), std::string::npos) << question;
    // B's editor follows the move: its Update puts the pixel where the
    // widening moved B's other ink.
    EXPECT_TRUE(XtIsSensitive(b->update));
    keys(XtWindow(b->shell), {"ctrl+s"});
    ASSERT_TRUE(pumpUntil([&] { return !XtIsSensitive(b->update); }));
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    const std::string text = readFile(path);
    for (const std::string& line : lines(text, "BBX")) ASSERT_EQ(line, "BBX 10 15 0 -3");
    for (const std::string& line : lines(text, "DWIDTH")) ASSERT_EQ(line, "DWIDTH 10 0");
    // The new pixel is the cell's first column; every glyph's ink moved
    // one column right with it.
    EXPECT_EQ(glyphPixel(saved.get(), 'A', 0, 0), 1);
    EXPECT_EQ(glyphPixel(saved.get(), 'B', 8, 9), 1);
    for (long code : {long('A'), long('B'), long('W')})
        for (int y = -3; y < 12; ++y)
            for (int x = 0; x < 9; ++x)
                if (code != 'B' || x != 7 || y != 9) {
                    ASSERT_EQ(glyphPixel(saved.get(), code, x + 1, y),
                              glyphPixel(before.get(), code, x, y))
                        << char(code) << " " << x << "," << y;
                }
}

TEST_F(GlyphEditorFontTest, InkPastAMonowidthFontsAdvanceWidensTheCommonAdvance) {
    std::string text = boxFont("mono");
    text.replace(text.find("-p-80-"), 6, "-m-80-");
    text.replace(text.find("FONT_DESCENT 0\n"), 15, "FONT_DESCENT 0\nSPACING \"M\"\n");
    text.replace(text.find("STARTPROPERTIES 2"), 17, "STARTPROPERTIES 3");
    // A tall bar makes the font taller than wide, so that the editor has
    // room right of the advance.
    text.replace(text.find("FONTBOUNDINGBOX 8 8 0 0"), 23, "FONTBOUNDINGBOX 8 12 0 -2");
    text.replace(text.find("CHARS 1"), 7, "CHARS 2");
    std::string bar =
        "STARTCHAR bar\nENCODING 66\nSWIDTH 960 0\nDWIDTH 8 0\nBBX 1 12 0 -2\nBITMAP\n";
    for (int i = 0; i < 12; ++i) bar += "80\n";
    text.replace(text.find("ENDFONT"), 7, bar + "ENDCHAR\nENDFONT");
    const std::string path = session->home() + "/mono.bdf";
    writeFile(path, text);
    FontEditor* ed = openFontFile(path);
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(XvorlFontGridFont(ed->font_grid)->spacing, BDF_SPACING_MONOWIDTH);
    GlyphEditor* ge = openGlyph(ed, 65);
    ASSERT_NE(ge, nullptr);
    const BdfGlyphGrid* g = XvorlGlyphEditGetGrid(ge->editor);
    ASSERT_GT(g->grid_width - g->base_x, 9) << "room right of the advance";
    drawAt(ge, 9, 4);
    std::string question;
    answerWithKeys("The glyph's ink", {"Right", "Return"}, &question);
    keys(XtWindow(ge->shell), {"ctrl+s"});
    ASSERT_TRUE(pumpUntil([&] { return XvorlFontGridCanUndo(ed->font_grid); }));
    EXPECT_NE(question.find("past the common advance of the font (8)"), std::string::npos)
        << question;
    EXPECT_NE(question.find("advances by 10"), std::string::npos) << question;
    BdfFontPtr saved = session->saveAndRead(ed);
    ASSERT_TRUE(saved);
    const std::string written = readFile(path);
    for (const std::string& line : lines(written, "DWIDTH")) EXPECT_EQ(line, "DWIDTH 10 0");
    EXPECT_NE(written.find("-m-100-iso10646-1\n"), std::string::npos);
    EXPECT_EQ(saved->monowidth, 10);
    EXPECT_EQ(glyphPixel(saved.get(), 65, 9, 4), 1);
}

TEST_F(GlyphEditorFontTest, APsfImportIsModifiedAndSaveWritesBdfBesideIt) {
    const std::string source = "/usr/share/consolefonts/Lat15-Terminus16.psf.gz";
    if (!exists(source)) GTEST_SKIP() << source;
    TempDir dir("psf-import");
    const std::string input = dir.file("t.psf.gz");
    writeFile(input, readFile(source));
    const std::string a = session->home() + "/import-target.bdf";
    writeFile(a, boxFont("target"));
    FontEditor* ed = openFontFile(a);
    ASSERT_NE(ed, nullptr);
    BdfFont* old_font = XvorlFontGridFont(ed->font_grid);
    ASSERT_FALSE(XtIsSensitive(ed->save_item));
    keys(XtWindow(ed->shell), {"ctrl+l"});  // File → Import → Console Font
    Widget dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = XtNameToWidget(session->toplevel(), "*quorvin_open_file_sel_box");
        return dialog && XtIsManaged(dialog) && screen()->viewable(XtWindow(XtParent(dialog)));
    }));
    keys(XtWindow(XtParent(dialog)), {"ctrl+slash"});
    typeText(XtWindow(XtParent(dialog)), input);
    keys(XtWindow(XtParent(dialog)), {"Return"});
    ASSERT_TRUE(pumpUntil([&] { return XvorlFontGridFont(ed->font_grid) != old_font; }));
    EXPECT_TRUE(XtIsSensitive(ed->save_item)) << "Save is enabled";
    EXPECT_EQ(shellTitle(ed->shell), "quorvin - t.bdf [modified]");
    // Save (Ctrl+S) writes BDF beside the imported file.
    keys(XtWindow(ed->shell), {"ctrl+s"});
    ASSERT_TRUE(pumpUntil([&] { return !XvorlFontGridModified(ed->font_grid); }));
    BdfFontPtr saved = loadBdfFile(dir.file("t.bdf"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->glyphs.size(), XvorlFontGridFont(ed->font_grid)->glyphs.size());
    EXPECT_FALSE(XtIsSensitive(ed->save_item));
}

}  // namespace
