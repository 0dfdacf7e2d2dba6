// The editor's error dialogs give the reader's or the system's reason on a
// line of their own, and a font imported only in part asks before its
// first Save, in the test process on Xvfb.
#include "gui_app_inprocess.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FontGrid/FontGrid.h"
#include "fonted/import.h"
#include "fonted/open.h"
#include "fonted/save.h"
#include "formats/console.h"
#include "ui/messages.h"
#include "ui/motif.h"

using namespace qa;

namespace {

// ASSERT_NE returns from this helper alone, so when the file can't be opened the test is marked
// failed but its caller still runs on, with nothing written.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A PSF2 font of `count` 8x8 glyphs, each row 0x81; `cut` bytes removed
// from its end.
std::vector<uint8_t> psf2(uint32_t count, size_t cut) {
    // The four magic bytes and the seven words below make 4 + 7 * 4 = 32 bytes, the header size
    // that the header itself states.
    std::vector<uint8_t> b = {0x72, 0xB5, 0x4A, 0x86};
    auto u32 = [&](uint32_t v) {
        // Low byte first: 256 goes out as 00 01 00 00.
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    u32(0);      // version
    u32(32);     // header size
    u32(0);      // flags: no table
    u32(count);  // glyphs
    u32(8);      // bytes per glyph
    u32(8);      // height
    u32(8);      // width
    for (uint32_t g = 0; g < count; ++g)
        for (int row = 0; row < 8; ++row) b.push_back(0x81);
    // The header keeps the full `count`, so a cut leaves it promising more than the file holds.
    // psf2(256, 100) is 32 + 2048 - 100 = 1980 bytes: 243 whole glyphs and half of the next. `cut`
    // must not exceed the size, or the unsigned subtraction wraps.
    b.resize(b.size() - cut);
    return b;
}

class ErrorReasonsTest : public testing::Test {
protected:
    void SetUp() override {
        session = AppSession::get();
        if (!session) GTEST_SKIP() << "no X server";
    }
    void TearDown() override {
        // TearDown runs even after SetUp has skipped, when `session` is still null. Otherwise it
        // closes a dialog that a failed test left up, so that its text can't be taken for a later
        // error.
        if (session) dismissError();
    }

    FontEditor* newEditor() {
        long n = CreateFontEditor(session->toplevel(), nullptr, true);
        EXPECT_GE(n, 0);
        ShowFontEditor(n);
        session->pump();
        return EditorAt(n);
    }

    // Reading also closes the dialog, so each error is returned once. An empty string means that
    // no error dialog is up, whether it was never created or is just unmanaged.
    static std::string dismissError() {
        Widget e = XtNameToWidget(appState.toplevel, "*pramel_error_dialog");
        if (!e || !XtIsManaged(e)) return "";
        std::string out = compoundText(e, XmNmessageString);
        XtUnmanageChild(e);
        return out;
    }

    AppSession* session = nullptr;
};

TEST_F(ErrorReasonsTest, AFailedSaveSaysWhy) {
    FontEditor* ed = newEditor();
    const std::string path = session->home() + "/no-such-directory/font.bdf";
    SetEditorPath(ed, path);
    XvorlFontGridSetModified(ed->font_grid, True);
    SaveFont(ed->id);
    session->pump();
    const std::string error = dismissError();
    // rfind from position 0 can match only at the start, which makes this a prefix test. The
    // newline in the prefix proves that the reason begins on the second line.
    EXPECT_EQ(error.rfind("Unable to save to '" + path + "'.\n", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

TEST_F(ErrorReasonsTest, AnImportThatFailsSaysWhy) {
    FontEditor* ed = newEditor();
    const std::string missing = session->home() + "/missing.psf";
    ed->import_format = &BDF_FORMAT_PSF;
    EXPECT_FALSE(ImportChosenFile(ed->id, missing));
    session->pump();
    std::string error = dismissError();
    EXPECT_EQ(error.rfind("Unable to open console font 'missing.psf'.\n", 0), 0u) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    // A PSF header that promises glyphs of no bytes: the reader's reason.
    std::vector<uint8_t> bad = psf2(1, 0);
    bad[24] = 0;  // bytes per glyph
    const std::string path = session->home() + "/bad.psf";
    writeBytes(path, bad);
    ed->import_format = &BDF_FORMAT_PSF;
    EXPECT_FALSE(ImportChosenFile(ed->id, path));
    session->pump();
    error = dismissError();
    EXPECT_NE(error.find("'bad.psf'"), std::string::npos) << error;
    const size_t line = error.find('\n');
    // This has to stop the test: with npos, `line + 1` below would wrap to 0 and any non-empty
    // message would pass.
    ASSERT_NE(line, std::string::npos) << "a reason on a line of its own: " << error;
    EXPECT_GT(error.size(), line + 1) << error;
}

TEST_F(ErrorReasonsTest, AFontImportedInPartAsksBeforeItsFirstSave) {
    FontEditor* ed = newEditor();
    const std::string path = session->home() + "/cut.psf";
    writeBytes(path, psf2(256, 100));
    ed->import_format = &BDF_FORMAT_PSF;
    ASSERT_TRUE(ImportChosenFile(ed->id, path));
    session->pump();
    // The import returns true and still raises an error dialog, which must be closed here before
    // the save is tried.
    EXPECT_NE(dismissError(), "") << "the partial read is reported";
    BdfFont* font = XvorlFontGridFont(ed->font_grid);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->partial);
    const std::string saved = EditorPath(ed);
    // With no file at the save path, stat alone tells later whether a save wrote one.
    unlink(saved.c_str());

    std::vector<std::string> asked;
    QuestionAnswerer answerer;
    bool yes = false;
    auto answer = [&](Widget q) {
        asked.push_back(compoundText(q, XmNmessageString));
        XmAnyCallbackStruct cb = {XmCR_OK, nullptr};
        // The callback list picks the button, with no pointer or key event; the reason in `cb` is
        // the same for both.
        if (yes)
            XtCallCallbacks(q, XmNokCallback, &cb);
        else
            XtCallCallbacks(q, XmNcancelCallback, &cb);
    };
    answerer.answerWith(answer);
    SaveFont(ed->id);
    session->pump();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("read only in part"), std::string::npos) << asked[0];
    struct stat st;
    EXPECT_NE(stat(saved.c_str(), &st), 0) << "Cancel writes nothing";

    // The lambda holds `yes` by reference, so this must change before the save that asks.
    yes = true;
    answerer.answerWith(answer);
    SaveFont(ed->id);
    // The wait is bounded, so a save that never writes fails the checks below instead of hanging.
    for (int i = 0; i < 200 && stat(saved.c_str(), &st) != 0; ++i) session->pump();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(stat(saved.c_str(), &st), 0) << "Save writes the part that was read";
    answerer.cancel();
}

}  // namespace
