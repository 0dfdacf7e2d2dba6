// The undo history: every kind of change recorded around the library's
// operations is undone to the exact font before it and redone to the exact
// font after it; the depth limit, the redo branch, the saved state and the
// joining of keystroke steps.
#include <gtest/gtest.h>

#include <functional>

#include "bdf.h"
#include "edit_fonts.h"
#include "real_fonts.h"

using namespace edit_test;

namespace {

// The codes are picked to reach the edges the cases below need: 0x41 to 0x43 are neighbours for
// range operations, and 0xFFF0 and 0xFFFE lie so near the last code, 0xFFFF, that a modest insert
// pushes them past it. The font is handed over unmodified, so a history reset on it takes this
// state as the saved one.
BdfFontPtr sampleFont() {
    auto font = makeFont();
    for (long c : {0x20L, 0x41L, 0x42L, 0x43L, 0x61L, 0x100L, 0xFFF0L, 0xFFFEL})
        font->glyphs.push_back(makeGlyph(c, {"#..#", ".##.", "#..#"}, 0, 0, 1));
    for (int i = 0; i < 4; ++i)
        font->unencoded.push_back(makeGlyph(i, {"##", "#."}, 0, 0, 1, "u" + std::to_string(i)));
    // Read as ENCODING -1 N: the alternate codes come back with their glyphs.
    font->unencoded[1].alternate_code = 0x41;
    // Code 300 has no encoded glyph here, while 0x41 above has one, so both kinds of alternate
    // code go through undo.
    font->unencoded[2].alternate_code = 300;
    font->name = "-Test-Sample-Medium-R-Normal--10-100-72-72-P-40-ISO10646-1";
    bdfAddFontPropertyInteger(font.get(), "FONT_ASCENT", 8);
    bdfAddFontPropertyInteger(font.get(), "FONT_DESCENT", 2);
    bdfAddFontPropertyAtom(font.get(), "FOUNDRY", "Test");
    // This has to come last: ModifiedFontAtResetHasNoSavedState shows that a font still marked at
    // the reset has no saved state to return to.
    bdfSetModified(font.get(), 0);
    return font;
}

// The span from start to end is given apart from the codes, so a list can have gaps: {0x10, 0x12}
// with the span 0x10 to 0x12 covers three codes but holds two glyphs.
BdfGlyphList listOf(std::initializer_list<long> codes, long start, long end) {
    BdfGlyphList list;
    list.start = int32_t(start);
    list.end = int32_t(end);
    for (long c : codes) list.glyphs.push_back(makeGlyph(c, {"######", "#....#"}, 1, 0, 1));
    // All glyphs here share one shape, so the first one's box serves for the list. An empty list
    // gets a default box, since it has no first glyph to read.
    list.bbx = list.glyphs.empty() ? BdfBBX() : list.glyphs[0].bbx;
    return list;
}

using Notes = std::function<void(BdfUndoHistory*, const BdfFont*)>;
using Change = std::function<void(BdfFont*)>;

// Records `change` as one step after `notes`; true when a step was made.
bool record(BdfUndoHistory* h, BdfFont* font, const Notes& notes, const Change& change,
            int kind = 0) {
    // The notes have to run between the begin and the change, because they must see the font as it
    // was before. The result is that of bdfEndUndoStep, which is false when nothing changed or
    // when an outer step is still open.
    bdfBeginUndoStep(h, font, kind);
    notes(h, font);
    change(font);
    return bdfEndUndoStep(h, font);
}

// An end one below the start notes an empty range, a place where glyphs arrive without replacing
// others. The shift is the number of codes by which an insert moves the glyphs behind it.
// Arguments are captured by value because the returned function runs after this call has ended.
Notes range(bool unencoded, long start, long end, long shift = 0) {
    return [=](BdfUndoHistory* h, const BdfFont* f) {
        bdfUndoNoteRange(h, f, unencoded, start, end, shift);
    };
}
// For one step that touches both areas, such as an insert that pushes encoded glyphs into the
// unencoded ones.
Notes both(Notes a, Notes b) {
    return [=](BdfUndoHistory* h, const BdfFont* f) {
        a(h, f);
        b(h, f);
    };
}
// Name, properties, comments, box and spacing need no note: the step finds changes to them by
// itself. Only glyph changes must be announced.
const Notes kFieldsOnly = [](BdfUndoHistory*, const BdfFont*) {};

// The notes must cover every glyph that the change touches, or the undone font would differ from
// the one before.
struct Case {
    const char* name;
    Notes notes;
    Change change;
};

}  // namespace

TEST(UndoHistory, EveryKindOfChangeUndoesAndRedoesExactly) {
    const Case cases[] = {
        {"replace two encoded codes", range(false, 0x41, 0x43),
         [](BdfFont* f) {
             // The list spans three codes, so at 0x41 it reaches 0x43, which is why the note
             // covers 0x41 to 0x43 and not just the two codes that have a glyph in the list.
             auto l = listOf({0x10, 0x12}, 0x10, 0x12);
             bdfReplaceGlyphs(f, 0x41, &l, false);
         }},
        {"delete an encoded range", range(false, 0x41, 0x61),
         [](BdfFont* f) { bdfDeleteGlyphs(f, 0x61, 0x41, false); }},
        {"delete unencoded glyphs (the rest renumbered)", range(true, 1, 2),
         [](BdfFont* f) { bdfDeleteGlyphs(f, 1, 2, true); }},
        {"insert pushing glyphs past the last code into the unencoded ones",
         both(range(false, 0x42, 0x41, 0x20), range(true, 4, 3)),
         [](BdfFont* f) {
             // The span 0 to 0x1F is 0x20 codes wide, which is the shift in the note. 0xFFF0 +
             // 0x20 = 0x10010 lies past 0xFFFF, so that glyph and 0xFFFE leave the encoded area,
             // while 0x100 merely moves to 0x120. The sample has four unencoded glyphs, 0 to 3, so
             // the noted range 4 to 3 is the empty place behind them.
             auto l = listOf({0, 5, 0x1F}, 0, 0x1F);
             bdfInsertGlyphs(f, 0x42, &l);
         }},
        {"overlay onto existing glyphs (a growing font box)", range(false, 0x41, 0x42),
         [](BdfFont* f) {
             auto l = listOf({0, 1}, 0, 1);
             l.glyphs[0].bbx.width = 20;
             // The bitmap must match the new width: 20 pixels at one bit take 3 bytes a row, so 6
             // bytes for the two rows.
             l.glyphs[0].bitmap.assign(size_t(bdfRowBytes(20, 1)) * 2, 0xFF);
             // listOf took the list's box from this glyph while it was still 6 pixels wide, so it
             // has to be set again.
             l.bbx = l.glyphs[0].bbx;
             bdfMergeGlyphs(f, 0x41, &l, false);
         }},
        {"append to the unencoded glyphs", range(true, 4, 3),
         [](BdfFont* f) {
             auto l = listOf({0, 1, 2}, 0, 2);
             // The start is the size when the change runs, 4 on the sample font, which agrees with
             // the empty range noted at 4.
             bdfReplaceGlyphs(f, long(f->unencoded.size()), &l, true);
         }},
        {"translate all encoded glyphs", range(false, 0, 65535),
         [](BdfFont* f) { bdfTranslateGlyphs(f, 3, -2, 0, 65535, nullptr, nullptr, false); }},
        {"rotate a range", range(false, 0x41, 0x61),
         [](BdfFont* f) { bdfRotateGlyphs(f, 90, 0x41, 0x61, nullptr, nullptr, false); }},
        {"shear the unencoded glyphs", range(true, 0, 3),
         [](BdfFont* f) { bdfShearGlyphs(f, 30, 0, 3, nullptr, nullptr, true); }},
        {"embolden", range(false, 0x20, 0x100),
         [](BdfFont* f) {
             bool resized = false;
             bdfEmboldenGlyphs(f, 0x20, 0x100, nullptr, nullptr, false, &resized);
         }},
        {"rename every glyph", [](BdfUndoHistory* h, const BdfFont* f) { bdfUndoNoteNames(h, f); },
         [](BdfFont* f) {
             // The caller marks the font (the names change no glyph mark).
             EXPECT_TRUE(bdfNameGlyphsByCode('+', f, nullptr, nullptr).ok());
             bdfSetModified(f, 1);
         }},
        {"font name", kFieldsOnly,
         [](BdfFont* f) {
             f->name = "renamed";
             bdfSetModified(f, 1);
         }},
        {"properties", kFieldsOnly,
         [](BdfFont* f) {
             // FOUNDRY comes from sampleFont, so undoing has to bring back a deleted property, not
             // just reset values.
             bdfDeleteFontProperty(f, "FOUNDRY");
             bdfAddFontPropertyAtom(f, "FAMILY_NAME", "Other");
             bdfAddFontPropertyInteger(f, "POINT_SIZE", 120);
         }},
        {"comments", kFieldsOnly,
         [](BdfFont* f) {
             std::string text = "one\ntwo";
             bdfReplaceComments(f, text.data(), text.size());
         }},
        {"font box and metrics", kFieldsOnly,
         [](BdfFont* f) {
             BdfMetrics m;
             m.font_spacing = BDF_SPACING_CHARCELL;
             // Starting from the font's own box leaves its offsets alone; only the width and
             // height are changed below.
             m.bbx = f->bbx;
             m.bbx.width = 12;
             m.bbx.height = 14;
             bdfSetFontBBX(f, &m);
             f->monowidth = 12;
             f->spacing = BDF_SPACING_CHARCELL;
             f->modified = 1;
         }},
        {"one glyph's mapping", range(false, 0x41, 0x41),
         [](BdfFont* f) {
             bdfReplaceMappings(f, 0x41, {0x41, 0x00, 0xFF, 0xFF}, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = sampleFont();
        BdfUndoHistory history;
        bdfResetUndoHistory(&history, font.get());
        // Full copies serve as the reference, so the comparison does not depend on what the
        // history itself stored.
        BdfFont before = *font;
        ASSERT_TRUE(record(&history, font.get(), c.notes, c.change));
        expectInvariants(*font, c.name);
        BdfFont after = *font;
        ASSERT_TRUE(bdfCanUndo(&history));
        ASSERT_FALSE(bdfCanRedo(&history));
        // The second round undoes a step that has already been undone and redone, so a step that
        // used up its data the first time would fail here.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
            expectSameFont(*font, before, std::string(c.name) + ": undone");
            // The font was unmodified at the reset, so undoing the only step leads back to the
            // saved state.
            EXPECT_TRUE(bdfUndoAtSavedState(&history));
            ASSERT_TRUE(bdfRedo(&history, font.get(), nullptr));
            expectSameFont(*font, after, std::string(c.name) + ": redone");
        }
        EXPECT_FALSE(bdfRedo(&history, font.get(), nullptr));
    }
}

TEST(UndoHistory, UnchangedResultMakesNoStep) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    // The glyphs are noted, but a rotation by 0 degrees leaves them as they are. Noting alone must
    // not make a step.
    EXPECT_FALSE(record(&history, font.get(), range(false, 0x41, 0x43), [](BdfFont* f) {
        bdfRotateGlyphs(f, 0, 0x41, 0x43, nullptr, nullptr, false);
    }));
    EXPECT_FALSE(record(&history, font.get(), kFieldsOnly, [](BdfFont*) {}));
    EXPECT_FALSE(bdfCanUndo(&history));
}

TEST(UndoHistory, StepsUndoInOrderAndRedoIsDroppedByANewChange) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    // states[i] is the font after i deletions, with states[0] the untouched one.
    std::vector<BdfFont> states{*font};
    for (long c : {0x41L, 0x42L, 0x43L}) {
        ASSERT_TRUE(record(&history, font.get(), range(false, c, c),
                           [c](BdfFont* f) { bdfDeleteGlyphs(f, c, c, false); }));
        states.push_back(*font);
    }
    // With i = 3 the first undo takes back the third deletion and must give states[2]; the last
    // one, with i = 1, gives states[0].
    for (int i = 3; i > 0; --i) {
        ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
        expectSameFont(*font, states[size_t(i - 1)], "undo to " + std::to_string(i - 1));
    }
    EXPECT_FALSE(bdfUndo(&history, font.get(), nullptr));
    ASSERT_TRUE(bdfRedo(&history, font.get(), nullptr));
    expectSameFont(*font, states[1], "redo 1");
    // A new change gives up the two steps that could be redone.
    ASSERT_TRUE(record(&history, font.get(), kFieldsOnly, [](BdfFont* f) {
        f->name = "new";
        f->modified = 1;
    }));
    EXPECT_FALSE(bdfCanRedo(&history));
    // The steps left are the deletion of 0x41, which was redone, and the new name.
    EXPECT_EQ(history.steps.size(), 2u);
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    expectSameFont(*font, states[1], "back before the name");
}

TEST(UndoHistory, KeepsTheLimitDroppingTheOldest) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    EXPECT_GE(history.max_steps, 100u);
    std::vector<BdfFont> states{*font};
    // Twenty steps more than fit, so exactly the first twenty have to be dropped.
    size_t total = history.max_steps + 20;
    for (size_t i = 0; i < total; ++i) {
        ASSERT_TRUE(record(&history, font.get(), range(false, 0x41, 0x41), [i](BdfFont* f) {
            // The glyph goes left on even steps and right on odd ones, so it never drifts away.
            // Its position alone would repeat every two steps; the numbered name makes each state
            // distinct, so landing on the wrong one shows.
            bdfTranslateGlyphs(f, int16_t(i % 2 ? 1 : -1), 0, 0x41, 0x41, nullptr, nullptr, false);
            f->name = "step " + std::to_string(i);
        }));
        states.push_back(*font);
    }
    EXPECT_EQ(history.steps.size(), history.max_steps);
    size_t undone = 0;
    while (bdfUndo(&history, font.get(), nullptr)) ++undone;
    EXPECT_EQ(undone, history.max_steps);
    expectSameFont(
        *font,
        [&] {
            // states has one entry more than there were steps. With a limit of 100, for example,
            // total is 120 and 100 undos from states[120] end at states[20].
            BdfFont oldest = states[total - history.max_steps];
            oldest.modified = 1;  // the saved state was dropped with the oldest steps
            return oldest;
        }(),
        "oldest kept state");
    EXPECT_FALSE(bdfUndoAtSavedState(&history));
}

TEST(UndoHistory, ByteLimitDropsOldStepsButKeepsTheNewest) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    // Any step is larger than one byte, so the limit is exceeded even by a single step; the newest
    // is kept all the same.
    history.max_bytes = 1;
    for (long c : {0x41L, 0x42L})
        ASSERT_TRUE(record(&history, font.get(), range(false, c, c),
                           [c](BdfFont* f) { bdfDeleteGlyphs(f, c, c, false); }));
    EXPECT_EQ(history.steps.size(), 1u);
    EXPECT_GT(bdfUndoHistoryBytes(&history), 0u);
    EXPECT_TRUE(bdfUndo(&history, font.get(), nullptr));
    // The deletion of 0x41 was dropped when that of 0x42 was recorded, so it can no longer be
    // undone.
    EXPECT_FALSE(bdfCanUndo(&history));
}

TEST(UndoHistory, SavedStateFollowsUndoAndRedo) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    auto del = [&](long c) {
        return record(&history, font.get(), range(false, c, c),
                      [c](BdfFont* f) { bdfDeleteGlyphs(f, c, c, false); });
    };
    ASSERT_TRUE(del(0x41));
    ASSERT_TRUE(del(0x42));
    EXPECT_EQ(font->modified, 1);
    // Saving after the two steps: the marks are cleared there.
    bdfSetModified(font.get(), 0);
    // This call gets only the history, not the font, so the font's own marks have to be cleared
    // separately, as above.
    bdfMarkUndoSaved(&history);
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    // The font now differs from the saved state by glyph 0x42 alone. The deletion of 0x41 is part
    // of what was saved, so that code carries no mark.
    EXPECT_EQ(font->modified, 1);
    EXPECT_TRUE(bdfGlyphModified(font.get(), 0x42, false));
    EXPECT_FALSE(bdfGlyphModified(font.get(), 0x41, false));
    ASSERT_TRUE(bdfRedo(&history, font.get(), nullptr));
    EXPECT_EQ(font->modified, 0);
    EXPECT_TRUE(font->encoded_modified.none());
    // Undoing to the state as read: not the saved one any more.
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    // This state was unmodified at the reset, but the save has moved the reference two steps
    // further on.
    EXPECT_EQ(font->modified, 1);
    // A change after undoing below the saved state loses it for good.
    ASSERT_TRUE(del(0x43));
    // The file now holds a state that is gone: every state left is modified.
    while (bdfUndo(&history, font.get(), nullptr)) EXPECT_EQ(font->modified, 1);
    // The loop checks only after an undo that succeeded; this covers the state in which it
    // stopped.
    EXPECT_EQ(font->modified, 1);
}

TEST(UndoHistory, ModifiedFontAtResetHasNoSavedState) {
    auto font = sampleFont();
    font->modified = 1;  // read with corrections
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    ASSERT_TRUE(record(&history, font.get(), range(false, 0x41, 0x41),
                       [](BdfFont* f) { bdfDeleteGlyphs(f, 0x41, 0x41, false); }));
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    // The glyph is back, but the font was already modified before the first step, so undoing
    // everything must not make it look saved.
    EXPECT_EQ(font->modified, 1);
}

TEST(UndoHistory, StepsOfOneKindJoinUntilSomethingElseComes) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    std::string original = font->name;
    // Steps joined here carry a kind other than 0. Steps of the default kind 0 stay apart even in
    // a row, as the deletions in the tests above show.
    constexpr int kTyping = 1;
    for (const char* text : {"a", "ab", "abc"})
        ASSERT_TRUE(record(
            &history, font.get(), kFieldsOnly,
            [text](BdfFont* f) {
                f->name = text;
                f->modified = 1;
            },
            kTyping));
    EXPECT_EQ(history.steps.size(), 1u);
    ASSERT_TRUE(record(&history, font.get(), range(false, 0x41, 0x41),
                       [](BdfFont* f) { bdfDeleteGlyphs(f, 0x41, 0x41, false); }));
    ASSERT_TRUE(record(
        &history, font.get(), kFieldsOnly, [](BdfFont* f) { f->name = "abcd"; }, kTyping));
    // The deletion ended the run of typing, so "abcd" opens a step of its own: typing, deletion,
    // typing.
    EXPECT_EQ(history.steps.size(), 3u);
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    EXPECT_EQ(font->name, "abc");
    // This undo restores the deleted glyph; the next one takes back the joined step and goes from
    // "abc" straight to the original name, without stopping at "ab" or "a".
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    EXPECT_EQ(font->name, original);
}

TEST(UndoHistory, NestedStepsMakeOneAndNoUndoWhileRecording) {
    auto font = sampleFont();
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    BdfFont before = *font;
    bdfBeginUndoStep(&history, font.get());
    bdfAddFontPropertyAtom(font.get(), "_ORIGINAL_FONT_NAME", font->name);
    bdfBeginUndoStep(&history, font.get());
    font->name = "inner";
    // The name did change, but the outer step is still open, so the inner end makes no step and
    // leaves the change to the outer one.
    EXPECT_FALSE(bdfEndUndoStep(&history, font.get()));
    EXPECT_FALSE(bdfCanUndo(&history));
    // Undo is refused while a step is open, even though the font has already been changed.
    EXPECT_FALSE(bdfUndo(&history, font.get(), nullptr));
    EXPECT_TRUE(bdfEndUndoStep(&history, font.get()));
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    expectSameFont(*font, before, "both parts undone");
}

// A real font: a 200-glyph insert in the middle, a rotation of everything
// and a naming, undone one by one back to the font as read.
TEST(UndoHistory, RealFontSeriesUndoesToTheFontAsRead) {
    std::string why;
    auto font = loadPcfFont("/usr/share/fonts/X11/misc/6x13.pcf.gz", &why);
    if (!font) GTEST_SKIP() << why;
    // Marks left from loading would leave the history without a saved state, and the last check
    // below would fail.
    bdfSetModified(font.get(), 0);
    BdfUndoHistory history;
    bdfResetUndoHistory(&history, font.get());
    BdfFont read = *font;
    BdfGlyphList list;
    // Both ends are included, so 0x41 to 0x41 + 199 = 0x108 spans 200 codes, the shift given in
    // the note. A glyph at 0xFF38 or above would move past 0xFFFF, hence the second note at the
    // end of the unencoded glyphs.
    bdfCopyGlyphs(font.get(), 0x41, 0x41 + 199, &list, false);
    ASSERT_TRUE(
        record(&history, font.get(),
               both(range(false, 0x400, 0x3FF, 200),
                    range(true, long(font->unencoded.size()), long(font->unencoded.size()) - 1)),
               [&](BdfFont* f) { bdfInsertGlyphs(f, 0x400, &list); }));
    BdfFont inserted = *font;
    ASSERT_TRUE(record(&history, font.get(), range(false, 0, 65535), [](BdfFont* f) {
        bdfRotateGlyphs(f, 45, 0, 65535, nullptr, nullptr, false);
    }));
    ASSERT_TRUE(record(
        &history, font.get(), [](BdfUndoHistory* h, const BdfFont* f) { bdfUndoNoteNames(h, f); },
        [](BdfFont* f) { EXPECT_TRUE(bdfNameGlyphsByCode('u', f, nullptr, nullptr).ok()); }));
    // These two take back the naming and the rotation, in that order, which leaves the insert
    // alone in place.
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    expectSameFont(*font, inserted, "after the insert");
    ASSERT_TRUE(bdfUndo(&history, font.get(), nullptr));
    expectSameFont(*font, read, "as read");
    EXPECT_EQ(font->modified, 0);
}
