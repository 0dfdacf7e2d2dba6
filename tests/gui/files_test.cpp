// The editor from the outside, opening and saving: the Open dialog and its
// failures, the save question before opening, Save with and without
// backups, Save As onto new and existing files, SBIT metrics, the proposed
// names, and saves that fail.
#include "gui_app_support.h"

#include <zlib.h>

#include "bdf.h"
#include "load_bdf.h"

using namespace qa;

namespace {

using FilesTest = EditorTest;

// The font lies in a subdirectory of home, so the directory proposed by the second dialog can be
// told apart from home itself.
TEST_F(FilesTest, OpenReadsTheChosenFontAndTheNextOpenStartsInItsDirectory) {
    mkdir((home / "fonts").c_str(), 0755);
    std::string path = home / "fonts/b.bdf";
    writeFile(path, original);
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+o"});
    Window d = screen->waitFor("quorvin: Open BDF Font");
    ASSERT_NE(d, 0u) << screen->describe();
    enterPath(d, path);
    ASSERT_TRUE(screen->waitGone("quorvin: Open BDF Font")) << screen->describe();
    // A font opened into the editor changes the window's title, so the window is looked up again
    // under the new name before further keys are sent.
    w = screen->waitFor(editorTitle("b.bdf"));
    ASSERT_NE(w, 0u) << screen->describe();

    keys(w, {"ctrl+o"});
    d = screen->waitFor("quorvin: Open BDF Font");
    ASSERT_NE(d, 0u);
    // ctrl+slash selects the whole field, so selected() returns all of it: the directory with its
    // trailing slash and no file name left over from the first open.
    keys(d, {"ctrl+slash"});
    EXPECT_EQ(selected(), home / "fonts/");
}

// Each round opens the dialog afresh and must leave neither dialog behind, because the next round
// finds its windows by the same titles.
TEST_F(FilesTest, AFontThatCannotBeOpenedOrReadLeavesTheDialogAndTheEditorAsTheyWere) {
    std::string a = font("a.bdf");
    std::string garbage = home / "garbage.bdf";
    writeFile(garbage, "no font at all\n");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // The message labels the output of a failed assertion; the dialog itself is recognised by its
    // title.
    struct Case {
        std::string path;
        const char* message;
    };
    // The first two paths fail before any font data is read. The third opens normally and fails in
    // the parser, since its text holds no font.
    for (const Case& c : {Case{home / "missing.bdf", "Unable to open"},
                          Case{home.path(), "Unable to open"},  // a directory
                          Case{garbage, "Problem loading"}}) {
        keys(w, {"ctrl+o"});
        Window d = screen->waitFor("quorvin: Open BDF Font");
        ASSERT_NE(d, 0u);
        enterPath(d, c.path);
        Window e = screen->waitFor("quorvin: Error Dialog");
        ASSERT_NE(e, 0u) << c.message << " " << c.path << ": " << screen->describe();
        // find looks at the screen as it is now, without waiting: the Open dialog has to be there
        // while the error is still showing.
        EXPECT_NE(screen->find("quorvin: Open BDF Font"), 0u) << "dialog taken down";
        EXPECT_NE(screen->find(editorTitle("a.bdf")), 0u) << screen->describe();
        // The error is dismissed first, then Escape takes down the Open dialog, which the failure
        // left up.
        keys(e, {"Return"});
        ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
        keys(d, {"Escape"});
        ASSERT_TRUE(screen->waitGone("quorvin: Open BDF Font"));
    }
}

TEST_F(FilesTest, OpeningAModifiedFontAsksFirstAndBothAnswersGoOnToTheDialog) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    ASSERT_NE(w = modify(w, "a.bdf"), 0u);

    // No: nothing is saved, the dialog still comes.
    keys(w, {"ctrl+o"});
    Window question = screen->waitFor("quorvin: Question");
    ASSERT_NE(question, 0u) << screen->describe();
    // The question is already on the screen here, so a dialog that came without waiting for the
    // answer would show up in this check.
    EXPECT_EQ(screen->find("quorvin: Open BDF Font"), 0u) << "dialog before the answer";
    keys(question, {"Right", "Return"});  // No, the button after Yes
    Window d = screen->waitFor("quorvin: Open BDF Font");
    ASSERT_NE(d, 0u);
    // The file must still be the original here, also because the Yes branch below expects exactly
    // this content in the backup.
    EXPECT_EQ(readFile(a), original);
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Open BDF Font"));

    // Yes: saved first (with its backup), then the dialog.
    keys(w, {"ctrl+o"});
    question = screen->waitFor("quorvin: Question");
    ASSERT_NE(question, 0u);
    keys(question, {"Return"});
    ASSERT_NE(screen->waitFor("quorvin: Open BDF Font"), 0u);
    // editorTitle without its second argument is the title of an unmodified font; its return shows
    // that the save has finished, so the files can be read.
    EXPECT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    EXPECT_EQ(readFile(a + ".BAK"), original);
    auto saved = loadBdfFile(a);
    ASSERT_TRUE(saved);
    // With glyph 0 cut, the first glyph left has encoding 1. This shows that the edited font was
    // written and not the old one again.
    EXPECT_EQ(saved->glyphs.front().encoding, 1) << "glyph 0 was cut";
}

// One backup is kept, and it moves along with the saves. After the first save it holds the
// original, after the second it holds the result of the first, and the original is no longer on
// disk.
TEST_F(FilesTest, SaveKeepsThePreviousVersionAsBackupEachTime) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);

    // Save on an unmodified font does nothing, not even a backup.
    keys(w, {"ctrl+s"});
    // This edit also serves as a barrier. Keys are handled in order, so once the modified title
    // shows, the ctrl+s before it has been dealt with and a missing backup is not a matter of
    // timing.
    ASSERT_NE(modify(w, "a.bdf"), 0u);
    EXPECT_FALSE(exists(a + ".BAK"));

    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    EXPECT_EQ(readFile(a + ".BAK"), original);
    // Kept in memory because the next save turns this version into the backup, where it is
    // compared byte for byte.
    std::string first = readFile(a);
    auto saved = loadBdfFile(a);
    ASSERT_TRUE(saved);
    // One glyph was cut, so the saved font has one fewer than the backup.
    EXPECT_EQ(saved->glyphs_used() + 1, loadBdfFile(a + ".BAK")->glyphs_used());
    BdfProperty* info = bdfGetFontProperty(saved.get(), "_QUORVIN_INFO");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->value.atom, "Edited with quorvin 1.0.");

    // Right moves off the cell that was emptied before, so that this cut takes another glyph and
    // marks the font as modified again.
    keys(w, {"Right", "ctrl+x"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf", true)), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u);
    EXPECT_EQ(readFile(a + ".BAK"), first);
    // With N glyphs in the original, the backup now has N-1 and the file N-2, so both sides come
    // to N. The second save lost exactly one more glyph.
    EXPECT_EQ(loadBdfFile(a)->glyphs_used() + 2, loadBdfFile(a + ".BAK")->glyphs_used() + 1);
    // The property is there once however often the font is saved.
    std::string text = readFile(a);
    // The first and the last occurrence are at the same position when there is no second one. That
    // the property gets written at all was checked after the first save.
    EXPECT_EQ(text.find("_QUORVIN_INFO"), text.rfind("_QUORVIN_INFO"));
}

// Each of the four keys has its own check below: no .BAK file, a .met file, lines ending in CR LF,
// and no COMMENT in the font.
TEST_F(FilesTest, ConfigurationKeysShapeWhatSaveWrites) {
    config("make_backups false\ngenerate_sbit_metrics true\neol dos\nkeep_comments false\n");
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // The cut is needed because Save does nothing on an unmodified font.
    keys(w, {"ctrl+x", "ctrl+s"});
    // The title alone proves nothing, since it reads the same before the cut as after the save.
    // The metrics file did not exist before, so waiting for both makes sure the save took place.
    ASSERT_TRUE(
        waitUntil([&] { return screen->find(editorTitle("a.bdf")) && exists(home / "a.met"); }));
    EXPECT_FALSE(exists(a + ".BAK"));
    std::string text = readFile(a);
    EXPECT_NE(text.find("STARTFONT 2.1\r\n"), std::string::npos);
    EXPECT_EQ(text.find("COMMENT"), std::string::npos);
    std::string met = readFile(home / "a.met");
    EXPECT_NE(met.find("; SBIT metrics file generated by \"quorvin 1.0\"."), std::string::npos)
        << met;
    // The metrics file follows the eol key as well, hence the CR LF here.
    EXPECT_NE(met.find("PPEM 12\r\n"), std::string::npos) << met;
    EXPECT_EQ(q.errors(), "");
}

TEST_F(FilesTest, SaveAsProposesTheNameAndWritesTheFontAndItsMetricsUnderTheNewName) {
    config("generate_sbit_metrics true\n");
    std::string a = font("a.bdf");
    mkdir((home / "x").c_str(), 0755);
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+w"});
    Window d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u) << screen->describe();
    // No select-all key is sent first: the dialog itself comes up with the stem selected, "a" out
    // of "a.bdf".
    EXPECT_EQ(selected(), "a");  // the stem of the proposed name
    enterPath(d, home / "x/font.bdf");
    ASSERT_NE(screen->waitFor(editorTitle("font.bdf")), 0u) << screen->describe();
    EXPECT_TRUE(screen->waitGone("quorvin: Save File"));
    // The 14 characters are "STARTFONT 2.1" and its line end. Without the eol key that is a single
    // newline; with CR LF the last character compared would be the CR.
    EXPECT_EQ(readFile(home / "x/font.bdf").substr(0, 14), "STARTFONT 2.1\n");
    EXPECT_TRUE(exists(home / "x/font.met"));
    EXPECT_FALSE(exists(home / "x/font.bdf.BAK")) << "a new file has no backup";
    // An unmodified font is written as it is, without the property.
    EXPECT_EQ(readFile(home / "x/font.bdf").find("_QUORVIN_INFO"), std::string::npos);
    // Save As writes to the new name and leaves the file the font came from alone.
    EXPECT_EQ(readFile(a), original);
}

TEST_F(FilesTest, SaveAsOntoAnExistingFileAsksAndOnlyYesReplacesItKeepingABackup) {
    std::string a = font("a.bdf");
    std::string target = home / "t.bdf";
    writeFile(target, "old contents\n");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    ASSERT_NE(w = modify(w, "a.bdf"), 0u);
    keys(w, {"ctrl+w"});
    Window d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u);
    enterPath(d, target);
    Window question = screen->waitFor("quorvin: Question");
    ASSERT_NE(question, 0u) << screen->describe();
    // Escape counts as a refusal. The checks after it show that neither the target nor a backup
    // was touched.
    keys(question, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_EQ(readFile(target), "old contents\n");
    EXPECT_FALSE(exists(target + ".BAK"));
    EXPECT_NE(screen->find("quorvin: Save File"), 0u) << "the dialog stays for another name";
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();

    // The dialog still holds the path entered before, so Return alone submits it again and brings
    // the same question.
    keys(d, {"Return"});
    question = screen->waitFor("quorvin: Question");
    ASSERT_NE(question, 0u);
    keys(question, {"Return"});
    ASSERT_NE(screen->waitFor(editorTitle("t.bdf")), 0u) << screen->describe();
    // The backup is made of the file being replaced, not of the one the font was loaded from.
    EXPECT_EQ(readFile(target + ".BAK"), "old contents\n");
    auto saved = loadBdfFile(target);
    ASSERT_TRUE(saved);
    EXPECT_NE(bdfGetFontProperty(saved.get(), "_QUORVIN_INFO"), nullptr);
    EXPECT_EQ(readFile(a), original);
}

TEST_F(FilesTest, AnUnnamedFontIsSavedThroughTheDialogAndFilterProposesItsName) {
    mkdir((home / "fonts").c_str(), 0755);
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+w"});
    Window d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u);
    // The proposal drops the parentheses that the window title puts around the name.
    EXPECT_EQ(selected(), "unnamed0");
    // The filter field: back over the two lists.
    keys(d, {"shift+Tab", "shift+Tab", "shift+Tab", "ctrl+slash"});
    typeText(d, home / "fonts/*.bdf");
    keys(d, {"Return"});
    // Until now the selection belonged to the filter field, so this text appearing as the
    // selection means the dialog has applied the filter and selected its proposal anew.
    ASSERT_TRUE(waitUntil([&] { return screen->selectionText() == "unnamed0"; }, 30));
    // The proposal went into the selection field: saving now uses it.
    keys(d, {"Tab", "Tab", "Tab", "Return"});
    ASSERT_NE(screen->waitFor(editorTitle("unnamed0.bdf")), 0u) << screen->describe();
    EXPECT_TRUE(exists(home / "fonts/unnamed0.bdf"));
}

TEST_F(FilesTest, AFailedSaveIsReportedAndTheFontStaysModified) {
    mkdir((home / "d").c_str(), 0755);
    std::string a = home / "d/a.bdf";
    writeFile(a, original);
    std::string blocker = home / "plain";
    writeFile(blocker, "a regular file\n");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    ASSERT_NE(w = modify(w, "a.bdf"), 0u);

    // Save As to a path below a regular file.
    keys(w, {"ctrl+w"});
    Window d = screen->waitFor("quorvin: Save File");
    ASSERT_NE(d, 0u);
    // A path below a regular file cannot be created by any user, root included, whereas a
    // read-only directory would not stop root.
    enterPath(d, blocker + "/font.bdf");
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();
    keys(e, {"Return"});
    keys(d, {"Escape"});
    ASSERT_TRUE(screen->waitGone("quorvin: Save File"));

    // Save after the font's directory vanished.
    ASSERT_EQ(unlink(a.c_str()), 0);
    ASSERT_EQ(rmdir((home / "d").c_str()), 0);
    keys(w, {"ctrl+s"});
    e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();
    // A save that fails must not recreate the missing directory on the way.
    EXPECT_FALSE(exists(home / "d"));
}

// With the file gone there is nothing to keep as a backup. The error dialog is a warning here: the
// save still goes through, without the question asked for a file that another program changed.
TEST_F(FilesTest, SavingAFontWhoseFileWasDeletedWarnsAboutTheBackupAndWritesIt) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    ASSERT_NE(w = modify(w, "a.bdf"), 0u);
    ASSERT_EQ(unlink(a.c_str()), 0);
    keys(w, {"ctrl+s"});
    EXPECT_NE(screen->waitFor("quorvin: Error Dialog"), 0u) << screen->describe();
    EXPECT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    EXPECT_TRUE(loadBdfFile(a));
    EXPECT_FALSE(exists(a + ".BAK"));
}

// The test saves twice before the foreign change. The second save would bring up the question if
// the editor compared the file with its state at loading instead of its own last save.
TEST_F(FilesTest, SaveAsksBeforeOverwritingAFileAnotherProgramChanged) {
    std::string a = font("a.bdf");
    Program q({a}, home.path());
    Questions questions{screen};
    Window w = screen->waitFor(editorTitle("a.bdf"));
    ASSERT_NE(w, 0u);
    // The editor's own saves do not count as changes.
    ASSERT_NE(w = modify(w, "a.bdf"), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(w = screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    keys(w, {"Right", "ctrl+x"});
    ASSERT_NE(w = screen->waitFor(editorTitle("a.bdf", true)), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(w = screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    EXPECT_EQ(screen->find("quorvin: Question"), 0u);

    keys(w, {"Right", "ctrl+x"});
    ASSERT_NE(w = screen->waitFor(editorTitle("a.bdf", true)), 0u);
    // The added line makes this text differ from both the original and the editor's last save, so
    // the comparisons below can tell whose version is where.
    const std::string theirs = "COMMENT saved by another program\n" + original;
    writeFile(a, theirs);
    // No: nothing written, the font stays modified.
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(false));
    ASSERT_TRUE(screen->waitGone("quorvin: Question"));
    EXPECT_EQ(readFile(a), theirs);
    EXPECT_NE(screen->find(editorTitle("a.bdf", true)), 0u) << screen->describe();
    // Yes: saved, their version kept as the backup.
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(true));
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf")), 0u) << screen->describe();
    // The backup holds the other program's text, not the editor's previous save, so confirming the
    // question does not destroy their work.
    EXPECT_EQ(readFile(a + ".BAK"), theirs);
    EXPECT_NE(readFile(a), theirs);
    EXPECT_TRUE(loadBdfFile(a));
}

TEST_F(FilesTest, AGzipFontSavedThroughALinkIsWrittenCompressedToTheLinksTarget) {
    mkdir((home / "fonts").c_str(), 0755);
    std::string target = home / "fonts/a.bdf.gz";
    gzFile gz = gzopen(target.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    // gzwrite returns the number of uncompressed bytes it took, which is why the result is
    // compared with the size of the plain text.
    ASSERT_EQ(gzwrite(gz, original.data(), unsigned(original.size())), int(original.size()));
    // gzclose flushes the remaining data and writes the trailer, so the file can be read back for
    // comparison only after it.
    ASSERT_EQ(gzclose(gz), Z_OK);
    const std::string before = readFile(target);
    std::string link = home / "a.bdf.gz";
    // A relative link target is resolved from the directory of the link, here home, and so leads
    // to fonts/a.bdf.gz.
    ASSERT_EQ(symlink("fonts/a.bdf.gz", link.c_str()), 0);
    Program q({link}, home.path());
    Window w = screen->waitFor(editorTitle("a.bdf.gz"));
    ASSERT_NE(w, 0u) << screen->describe();
    ASSERT_NE(w = modify(w, "a.bdf.gz"), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("a.bdf.gz")), 0u) << screen->describe();
    struct stat st;
    // lstat looks at the link itself, while stat would follow it and report the regular file. A
    // save that renamed a new file over the link's path would fail this check.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // A plain comparison inside EXPECT_TRUE keeps the compressed bytes out of the failure message.
    EXPECT_TRUE(readFile(target + ".BAK") == before) << "the backup is not the old file";
    EXPECT_FALSE(exists(link + ".BAK"));
    std::string saved = readFile(target);
    ASSERT_GE(saved.size(), 2u);
    // These two bytes begin every gzip stream, so the font was compressed again and not written as
    // plain text.
    EXPECT_EQ(saved.substr(0, 2), "\x1f\x8b");
    auto font = loadBdfFile(target);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->glyphs_used() + 1, loadBdfText(original)->glyphs_used());
}

}  // namespace

namespace {

TEST_F(FilesTest, ATruncatedFontOpensWithAnErrorPointingToItsMessages) {
    std::string cut = home / "cut.bdf";
    writeFile(cut, original.substr(0, original.size() / 2));
    Program q({}, home.path());
    Window w = screen->waitFor(editorTitle("(unnamed0)"));
    ASSERT_NE(w, 0u);
    keys(w, {"ctrl+o"});
    Window d = screen->waitFor("quorvin: Open BDF Font");
    ASSERT_NE(d, 0u);
    enterPath(d, cut);
    EXPECT_NE(screen->waitFor("quorvin: Error Dialog"), 0u) << screen->describe();
    // Nobody has edited the font, yet it carries the modified title: what is in memory is no
    // longer what the file holds.
    w = screen->waitFor(editorTitle("cut.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();
    keys(w, {"ctrl+a"});
    Window m = screen->waitFor("quorvin - Corrections: cut.bdf");
    ASSERT_NE(m, 0u) << screen->describe();
    keys(m, {"ctrl+slash"});
    EXPECT_NE(selected().find("corrupted or missing fields"), std::string::npos);
}

TEST_F(FilesTest, AFontReadInPartFromTheCommandLineIsReportedAndItsFirstSaveAsks) {
    std::string cut = home / "cut.bdf";
    const std::string half = original.substr(0, original.size() / 2);
    writeFile(cut, half);
    Program q({cut}, home.path());
    // Reported as File → Open reports it: the error and the messages.
    Window e = screen->waitFor("quorvin: Error Dialog");
    ASSERT_NE(e, 0u) << screen->describe();
    // The messages window comes up by itself here; no ctrl+a is sent.
    Window m = screen->waitFor("quorvin - Corrections: cut.bdf");
    ASSERT_NE(m, 0u) << screen->describe();
    keys(e, {"Return"});
    ASSERT_TRUE(screen->waitGone("quorvin: Error Dialog"));
    Window w = screen->waitFor(editorTitle("cut.bdf", true));
    ASSERT_NE(w, 0u) << screen->describe();

    // The first save over the file asks; Cancel keeps the file as it is.
    Questions questions(screen);
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(false));
    EXPECT_NE(screen->waitFor(editorTitle("cut.bdf", true)), 0u) << screen->describe();
    EXPECT_EQ(readFile(cut), half);
    EXPECT_FALSE(exists(cut + ".BAK"));

    // Save replaces it with the part that was read.
    keys(w, {"ctrl+s"});
    ASSERT_TRUE(questions.answer(true));
    ASSERT_NE(screen->waitFor(editorTitle("cut.bdf")), 0u) << screen->describe();
    EXPECT_EQ(readFile(cut + ".BAK"), half);
    auto saved = loadBdfFile(cut);
    ASSERT_TRUE(saved);
    // The file read back is complete in itself: the save wrote a whole, if shorter, font and not
    // another truncated one.
    EXPECT_FALSE(saved->partial);

    // Once confirmed, saves go on without asking.
    ASSERT_NE(w = modify(w, "cut.bdf"), 0u);
    keys(w, {"ctrl+s"});
    ASSERT_NE(screen->waitFor(editorTitle("cut.bdf")), 0u) << screen->describe();
    // The save is already finished at this point. The wait must run its full time without a
    // question that is actually viewable; a window that merely exists under that title does not
    // count.
    EXPECT_FALSE(waitUntil(
        [&] {
            return screen->find("quorvin: Question") &&
                   screen->viewable(screen->find("quorvin: Question"));
        },
        0.5));
}

}  // namespace
