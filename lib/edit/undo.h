// The undo history of one font.  A step keeps only what one change altered:
// the glyphs of the code ranges it touched (in the encoded and unencoded
// arrays), the font-wide fields it changed, and the glyph modified marks it
// set or cleared.  A step holds the "other" state of what it changed: while
// it is done, the glyphs and fields from before it; once undone, those from
// after it.  Undo and redo swap that state with the font's, so both only
// move glyphs, and no step ever holds a whole font.
//
// Recording: bdfBeginUndoStep, then bdfUndoNoteRange / bdfUndoNoteNames for
// every range the change is about to touch (before touching it), then the
// change, then bdfEndUndoStep.  Begin and end nest: only the outermost pair
// makes a step.  Font-wide fields need no note: the history keeps them as
// the last step left them and compares at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/model.h"

// Everything of a font that is not a glyph, a modified mark or a message.
struct BdfFontFields {
    std::string name;
    BdfBBX bbx;
    int32_t point_size = 0;
    uint32_t resolution_x = 0;
    uint32_t resolution_y = 0;
    int32_t spacing = BDF_SPACING_PROPORTIONAL;
    uint16_t monowidth = 0;
    bool several_widths = false;
    int32_t default_code = -1;
    int32_t logical_ascent = 0;
    int32_t logical_descent = 0;
    uint16_t bpp = 1;
    std::vector<BdfProperty> props;
    std::unordered_map<std::string, size_t> property_index;
    std::string comments;
};

// One range of one glyph array.  The font holds the range's glyphs in
// start..font_end; `held` are the glyphs of the other state, which belong in
// start..held_end.  Glyphs above the range move by held_end - font_end when
// the states are swapped; encoded glyphs that a growing range pushes past
// the last code are kept in `tail` until the range shrinks again.
struct BdfUndoSplice {
    bool unencoded = false;
    int32_t start = 0;
    int32_t font_end = 0;
    int32_t held_end = 0;
    std::vector<BdfGlyph> held;
    std::vector<BdfGlyph> tail;
    // Set by the recorder only: the glyph count of the array before the
    // change, and the shift of an encoded range announced with the note.
    uint32_t count_before = 0;
    int32_t shift = 0;
};

// Names of every glyph of one array (renaming touches them all; the
// bitmaps stay).
struct BdfUndoNames {
    bool unencoded = false;
    std::vector<BdfGlyphName> held;
};

struct BdfUndoStep {
    // Non-zero: a later step of the same kind that changes only font-wide
    // fields joins this one (the keystrokes of one name change).
    int kind = 0;
    std::vector<BdfUndoSplice> splices;
    std::vector<BdfUndoNames> names;
    std::optional<BdfFontFields> fields;  // the other state's fields
    // Codes whose modified mark differs between the two states.
    std::vector<uint32_t> toggled_encoded;
    std::vector<uint32_t> toggled_unencoded;
    size_t bytes = 0;  // bdfUndoStepBytes, kept up to date
};

// What an undo or redo changed, for redrawing and reporting.
struct BdfUndoChange {
    bool unencoded = false;
    int32_t start = 0;
    int32_t end = 0;  // the larger end of the two states
};

constexpr size_t BDF_UNDO_DEFAULT_STEPS = 100;
constexpr size_t BDF_UNDO_DEFAULT_BYTES = size_t(256) << 20;

struct BdfUndoHistory {
    std::deque<BdfUndoStep> steps;
    size_t done = 0;  // steps[0, done) are done; the others can be redone
    // Beyond these the oldest steps are dropped (the newest is always kept).
    size_t max_steps = BDF_UNDO_DEFAULT_STEPS;
    size_t max_bytes = BDF_UNDO_DEFAULT_BYTES;
    // The number of done steps at which the font equals its file; none when
    // that state is no longer in the history.
    std::optional<size_t> saved;
    BdfFontFields fields;  // the font's fields as the last step left them

    // Recording.
    int depth = 0;
    BdfUndoStep pending;
    BdfModifiedSet encoded_before;
    BdfModifiedSet unencoded_before;
};

// Forgets every step; the font's present state is the saved one when the
// font is not modified.
void bdfResetUndoHistory(BdfUndoHistory* history, const BdfFont* font);

void bdfBeginUndoStep(BdfUndoHistory* history, const BdfFont* font, int kind = 0);
// The glyphs of start..end of the chosen array are about to change.  In the
// encoded array the glyphs above `end` then move by `shift` (an insert); in
// the unencoded array, where codes are indexes, the shift follows from the
// change of the glyph count.
void bdfUndoNoteRange(BdfUndoHistory* history, const BdfFont* font, bool unencoded, long start,
                      long end, long shift = 0);
// The names of the glyphs are about to change.
void bdfUndoNoteNames(BdfUndoHistory* history, const BdfFont* font);
// Ends the outermost step; true when it changed the font and was recorded.
bool bdfEndUndoStep(BdfUndoHistory* history, const BdfFont* font);

bool bdfCanUndo(const BdfUndoHistory* history);
bool bdfCanRedo(const BdfUndoHistory* history);
// Take back the last done step or make the first undone one again; false
// when there is none or a step is being recorded.  `changes` (when given)
// receives the glyph ranges that changed.  The font is modified unless the
// history arrives at the saved state, where every modified mark is cleared.
bool bdfUndo(BdfUndoHistory* history, BdfFont* font, std::vector<BdfUndoChange>* changes);
bool bdfRedo(BdfUndoHistory* history, BdfFont* font, std::vector<BdfUndoChange>* changes);

// The font's present state is saved (written to its file).
void bdfMarkUndoSaved(BdfUndoHistory* history);
bool bdfUndoAtSavedState(const BdfUndoHistory* history);

// Heap bytes the history's steps hold (glyphs, names, fields, marks).
size_t bdfUndoHistoryBytes(const BdfUndoHistory* history);
size_t bdfUndoStepBytes(const BdfUndoStep& step);
