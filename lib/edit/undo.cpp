// The undo history of a font: recording steps, and swapping a step's held
// state with the font's for undo and redo.
#include "edit/undo.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

namespace {

// Picks the array that the `unencoded` flag names. Both arrays go through the same range code,
// where `encoding` is the sort key; for unencoded glyphs the code treats it as an index.
std::vector<BdfGlyph>& glyphArray(BdfFont* font, bool unencoded) {
    return unencoded ? font->unencoded : font->glyphs;
}
const std::vector<BdfGlyph>& glyphArray(const BdfFont* font, bool unencoded) {
    return unencoded ? font->unencoded : font->glyphs;
}

// Copies the font-wide state a step can restore. `swapFields` and `sameFields` name the same
// members, so a new field has to be added to each of them: left out of the comparison its change
// is not noticed, left out of the swap it is not restored.
BdfFontFields captureFields(const BdfFont* font) {
    BdfFontFields f;
    f.name = font->name;
    f.bbx = font->bbx;
    f.point_size = font->point_size;
    f.resolution_x = font->resolution_x;
    f.resolution_y = font->resolution_y;
    f.spacing = font->spacing;
    f.monowidth = font->monowidth;
    f.several_widths = font->several_widths;
    f.default_code = font->default_code;
    f.logical_ascent = font->logical_ascent;
    f.logical_descent = font->logical_descent;
    f.bpp = font->bpp;
    f.props = font->props;
    f.property_index = font->property_index;
    f.comments = font->comments;
    return f;
}

// Exchanges instead of copying, so the step ends up holding the values the font had a moment ago.
// The same step then serves the opposite direction.
void swapFields(BdfFont* font, BdfFontFields* f) {
    using std::swap;
    swap(font->name, f->name);
    swap(font->bbx, f->bbx);
    swap(font->point_size, f->point_size);
    swap(font->resolution_x, f->resolution_x);
    swap(font->resolution_y, f->resolution_y);
    swap(font->spacing, f->spacing);
    swap(font->monowidth, f->monowidth);
    swap(font->several_widths, f->several_widths);
    swap(font->default_code, f->default_code);
    swap(font->logical_ascent, f->logical_ascent);
    swap(font->logical_descent, f->logical_descent);
    swap(font->bpp, f->bpp);
    swap(font->props, f->props);
    swap(font->property_index, f->property_index);
    swap(font->comments, f->comments);
}

// Compares each value member whatever the format is, so a difference in a member the format does
// not use still counts as a change.
bool sameProperty(const BdfProperty& a, const BdfProperty& b) {
    return a.name == b.name && a.format == b.format && a.is_standard == b.is_standard &&
           a.value.atom == b.value.atom && a.value.int32 == b.value.int32 &&
           a.value.card32 == b.value.card32;
}

// The index follows from the properties and is not compared.
bool sameFields(const BdfFontFields& a, const BdfFontFields& b) {
    // Property lists are compared in order and by length, so reordering the same properties counts
    // as a change.
    return a.name == b.name && a.bbx == b.bbx && a.point_size == b.point_size &&
           a.resolution_x == b.resolution_x && a.resolution_y == b.resolution_y &&
           a.spacing == b.spacing && a.monowidth == b.monowidth &&
           a.several_widths == b.several_widths && a.default_code == b.default_code &&
           a.logical_ascent == b.logical_ascent && a.logical_descent == b.logical_descent &&
           a.bpp == b.bpp && a.comments == b.comments &&
           std::equal(a.props.begin(), a.props.end(), b.props.begin(), b.props.end(), sameProperty);
}

// Decides whether a noted range came out unchanged in `rangeEquals`. A glyph member missing here
// could change without its splice being kept.
bool sameGlyph(const BdfGlyph& a, const BdfGlyph& b) {
    return a.name == b.name && a.encoding == b.encoding && a.swidth == b.swidth &&
           a.dwidth == b.dwidth && a.bbx == b.bbx && a.bitmap == b.bitmap &&
           a.unicode == b.unicode && a.wide_code == b.wide_code &&
           a.alternate_code == b.alternate_code;
}

// Heap bytes of a string, with one more for the terminator: a capacity of 30 counts as 31, a
// capacity of 15 as 0.
size_t stringBytes(const std::string& s) {
    // Short strings live inside the object.
    return s.capacity() > 15 ? s.capacity() + 1 : 0;
}

size_t glyphHeapBytes(const BdfGlyph& g) {
    return g.name.heapBytes() + g.bitmap.capacity() + g.unicode.capacity();
}

// Counts by capacity, not size, because spare slots of the vector take memory too.
size_t glyphsBytes(const std::vector<BdfGlyph>& glyphs) {
    size_t n = glyphs.capacity() * sizeof(BdfGlyph);
    for (const BdfGlyph& g : glyphs) n += glyphHeapBytes(g);
    return n;
}

// An estimate for the history's byte limit, not an exact allocation count; the cost of a map node
// is approximated below.
size_t fieldsBytes(const BdfFontFields& f) {
    size_t n = sizeof(BdfFontFields) + stringBytes(f.name) + stringBytes(f.comments) +
               f.props.capacity() * sizeof(BdfProperty);
    for (const BdfProperty& p : f.props) n += stringBytes(p.name) + stringBytes(p.value.atom);
    // A node per entry: the key, the value and the links.
    for (const auto& entry : f.property_index)
        n += sizeof(entry) + 2 * sizeof(void*) + stringBytes(entry.first);
    return n;
}

// The glyphs of start..end of a sorted array, copied.
std::vector<BdfGlyph> copyRange(const std::vector<BdfGlyph>& glyphs, long start, long end) {
    // Finds the range by binary search, so codes without a glyph need no special case. For glyphs
    // at 3, 5 and 9, the range 4..8 gives lo 1 and hi 2, which is the glyph at 5. An end of start
    // - 1 gives an empty copy.
    size_t lo = bdfLowerBound(glyphs, start);
    size_t hi = std::max(lo, bdfLowerBound(glyphs, end + 1));
    return bdfCopyGlyphRun(glyphs.data() + lo, glyphs.data() + hi);
}

// Also false when the number of glyphs differs, since both ends of both ranges are given to the
// comparison.
bool rangeEquals(const std::vector<BdfGlyph>& glyphs, long start, long end,
                 const std::vector<BdfGlyph>& held) {
    size_t lo = bdfLowerBound(glyphs, start);
    size_t hi = std::max(lo, bdfLowerBound(glyphs, end + 1));
    return std::equal(glyphs.begin() + long(lo), glyphs.begin() + long(hi), held.begin(),
                      held.end(), sameGlyph);
}

// Where a splice's swap cuts the font's array, and the vectors it moves
// glyphs into, allocated before anything moves.
struct SplicePlan {
    // Indexes into the font's array, not pointers, so they stay valid when `reserve` moves the
    // storage: `lo`..`hi` is the range being replaced, and glyphs from `cut` on drop off the end.
    size_t lo = 0, hi = 0, cut = 0;
    // What is added to the encoding of the glyphs that stay above the range; negative when the
    // range shrinks.
    long shift = 0;
    std::vector<BdfGlyph> out, pushed_out;
};

// Does the allocating half of a splice's swap. It may throw, but until then it has changed at most
// the capacity of the font's array, not its glyphs.
SplicePlan planSplice(BdfFont* font, const BdfUndoSplice& s) {
    std::vector<BdfGlyph>& glyphs = glyphArray(font, s.unencoded);
    SplicePlan p;
    // `font_end` is where the range ends in the font now, `held_end` where it will end after the
    // swap. If an insertion made 10..12 into 10..15, undo gets 12 - 15 = -3 and redo, with the
    // ends exchanged, gets +3.
    p.shift = long(s.held_end) - long(s.font_end);
    p.lo = bdfLowerBound(glyphs, s.start);
    p.hi = std::max(p.lo, bdfLowerBound(glyphs, long(s.font_end) + 1));
    // A growing encoded range pushes the last glyphs past the last code.
    p.cut = glyphs.size();
    // With a shift of 2, glyphs at BDF_MAX_CODE - 1 and BDF_MAX_CODE would land past the last
    // code, so the cut is at the first glyph from there on. The `max` keeps the cut from reaching
    // into the range itself.
    if (!s.unencoded && p.shift > 0)
        p.cut = std::max(p.hi, bdfLowerBound(glyphs, BDF_MAX_CODE - p.shift + 1));
    p.out.reserve(p.hi - p.lo);
    p.pushed_out.reserve(glyphs.size() - p.cut);
    // Room for the range's replacement plus the tail, whether or not the tail is put back, so that
    // the inserts in `swapSplice` do not reallocate.
    glyphs.reserve(glyphs.size() - (p.hi - p.lo) + s.held.size() + s.tail.size());
    return p;
}

// Exchanges the font's glyphs of the splice's range with the held ones,
// moving the glyphs above the range by the difference of the two ends.
// Only moves glyphs: the plan holds all the memory it needs.
void swapSplice(BdfFont* font, BdfUndoSplice* s, SplicePlan* p) {
    std::vector<BdfGlyph>& glyphs = glyphArray(font, s->unencoded);
    const size_t lo = p->lo, hi = p->hi;
    // Fits in the capacity reserved by the plan. The slots left behind in the font's array hold
    // moved-from glyphs until they are overwritten or erased below.
    p->out.assign(std::make_move_iterator(glyphs.begin() + long(lo)),
                  std::make_move_iterator(glyphs.begin() + long(hi)));
    p->pushed_out.assign(std::make_move_iterator(glyphs.begin() + long(p->cut)),
                         std::make_move_iterator(glyphs.end()));
    // The pushed-out glyphs go before the renumbering, so no encoded glyph is given a code past
    // the last one. This has to come first while `hi` and `cut` still match the array's layout.
    glyphs.erase(glyphs.begin() + long(p->cut), glyphs.end());
    if (p->shift != 0)
        for (size_t i = hi; i < glyphs.size(); ++i)
            glyphs[i].encoding = int32_t(glyphs[i].encoding + p->shift);

    size_t old_count = hi - lo, new_count = s->held.size();
    // Slots that both sides have are overwritten in place, and only the difference is erased or
    // inserted. With 3 glyphs in the font and 5 held, three are moved over and two inserted at
    // `hi`.
    size_t common = std::min(old_count, new_count);
    std::move(s->held.begin(), s->held.begin() + long(common), glyphs.begin() + long(lo));
    if (new_count < old_count)
        glyphs.erase(glyphs.begin() + long(lo + new_count), glyphs.begin() + long(hi));
    else if (new_count > old_count)
        glyphs.insert(glyphs.begin() + long(hi),
                      std::make_move_iterator(s->held.begin() + long(common)),
                      std::make_move_iterator(s->held.end()));

    // The range shrinks, so the glyphs once pushed past the last code have room again. They belong
    // at the end because their codes are the highest, which keeps the array sorted.
    if (!s->unencoded && p->shift < 0) {
        glyphs.insert(glyphs.end(), std::make_move_iterator(s->tail.begin()),
                      std::make_move_iterator(s->tail.end()));
        s->tail.clear();
    }
    if (p->shift > 0) s->tail = std::move(p->pushed_out);
    // From here the splice describes the opposite direction: it holds what the font had, and its
    // two ends are exchanged to match.
    s->held = std::move(p->out);
    std::swap(s->font_end, s->held_end);
}

// Names are matched by position, not by code, so the array must have the order it had when the
// names were noted.
void swapNames(BdfFont* font, BdfUndoNames* n) {
    std::vector<BdfGlyph>& glyphs = glyphArray(font, n->unencoded);
    // Only a font changed behind the history's back has another count.
    if (glyphs.size() != n->held.size()) return;
    for (size_t i = 0; i < glyphs.size(); ++i) std::swap(glyphs[i].name, n->held[i]);
}

// Flipping is its own inverse, so one list of codes serves undo and redo alike.
void toggleMarks(BdfModifiedSet* set, const std::vector<uint32_t>& codes) {
    for (uint32_t code : codes)
        if (code < BDF_CODE_COUNT) set->flip(code);
}

// The codes whose mark differs between the two sets. A step keeps this list instead of two whole
// sets; the early return spares the scan over the codes when nothing differs.
std::vector<uint32_t> differingMarks(const BdfModifiedSet& a, const BdfModifiedSet& b) {
    std::vector<uint32_t> codes;
    BdfModifiedSet x = a ^ b;
    if (x.none()) return codes;
    for (uint32_t c = 0; c < BDF_CODE_COUNT; ++c)
        if (x.test(c)) codes.push_back(c);
    return codes;
}

// The size is cached in the step, so summing the history does not walk its glyphs. It must be
// refreshed after a swap, because the step then holds other data.
void updateStepBytes(BdfUndoStep* step) { step->bytes = bdfUndoStepBytes(*step); }

// Swaps every part of a step; `backward` for undo.  What needs memory is
// allocated first, so that a failure leaves the font and the step as they
// were.
void applyStep(BdfUndoHistory* h, BdfFont* font, BdfUndoStep* step, bool backward,
               std::vector<BdfUndoChange>* changes) {
    size_t n = step->splices.size();
    auto splice = [&](size_t k) -> BdfUndoSplice& {
        // Undo takes the splices in reverse order, redo in the order they were recorded.
        return step->splices[backward ? n - 1 - k : k];
    };
    std::vector<SplicePlan> plans;
    plans.reserve(n);
    // Planning them all before the first swap is sound because a step has at most one splice per
    // array, so no swap invalidates another's plan.
    for (size_t k = 0; k < n; ++k) plans.push_back(planSplice(font, splice(k)));
    if (changes) changes->reserve(changes->size() + n);
    // The fields the font gets are those the history keeps next.
    std::optional<BdfFontFields> next_fields;
    // Copied before the swap, since afterwards the step holds the font's former fields instead.
    // `endStep` compares the font with `h->fields`, so that copy must follow the font or the next
    // step would record this change again.
    if (step->fields) next_fields = *step->fields;

    for (size_t k = 0; k < n; ++k) {
        BdfUndoSplice& s = splice(k);
        size_t count_before = glyphArray(font, s.unencoded).size();
        swapSplice(font, &s, &plans[k]);
        if (!changes) continue;
        BdfUndoChange c;
        c.unencoded = s.unencoded;
        c.start = s.start;
        // Covers the longer of the two ranges, so codes that lost their glyph are reported as well
        // as those that gained one.
        c.end = std::max(s.font_end, s.held_end);
        // With 10 unencoded glyphs, taking out 3..4 reports 3..9, not 3..4: the later glyphs moved
        // up, and the old last indexes are now vacant.
        if (s.unencoded) {
            // The glyphs after the range took other indexes.
            long last = long(std::max(count_before, glyphArray(font, true).size())) - 1;
            c.end = int32_t(std::max<long>(c.end, last));
        }
        // An empty range, whose end is start - 1, is still reported as one code.
        c.end = std::max(c.end, c.start);
        changes->push_back(c);
    }
    for (BdfUndoNames& names : step->names) swapNames(font, &names);
    if (step->fields) {
        swapFields(font, &*step->fields);
        h->fields = std::move(*next_fields);
    }
    toggleMarks(&font->encoded_modified, step->toggled_encoded);
    toggleMarks(&font->unencoded_modified, step->toggled_unencoded);
    updateStepBytes(step);
}

// Expects `done` to be moved already. At the saved position the marks are cleared outright,
// whatever the toggling left in them.
void finishModifiedState(const BdfUndoHistory* h, BdfFont* font) {
    if (bdfUndoAtSavedState(h)) {
        font->encoded_modified.reset();
        font->unencoded_modified.reset();
        font->modified = 0;
    } else {
        font->modified = 1;
    }
}

void dropOldSteps(BdfUndoHistory* h) {
    size_t bytes = 0;
    for (const BdfUndoStep& step : h->steps) bytes += step.bytes;
    // The newest step stays even if it alone exceeds the byte limit, so the last change can still
    // be undone.
    while (h->steps.size() > 1 && (h->steps.size() > h->max_steps || bytes > h->max_bytes)) {
        bytes -= h->steps.front().bytes;
        h->steps.pop_front();
        if (h->done > 0) --h->done;
        // Positions count steps from the front, so dropping one lowers them: a saved position of 2
        // becomes 1. Position 0 lay before the dropped step and cannot be reached any more, so no
        // state counts as saved.
        if (h->saved) {
            if (*h->saved == 0)
                h->saved.reset();
            else
                --*h->saved;
        }
    }
}

bool emptyStep(const BdfUndoStep& step) {
    return step.splices.empty() && step.names.empty() && !step.fields &&
           step.toggled_encoded.empty() && step.toggled_unencoded.empty();
}

// Tells steps that may be joined. Fields are held as a whole, so the earlier step's copy is enough
// for both; glyphs, names and marks would need merging.
bool fieldsOnly(const BdfUndoStep& step) {
    return step.splices.empty() && step.names.empty() && step.toggled_encoded.empty() &&
           step.toggled_unencoded.empty();
}

}  // namespace

void bdfResetUndoHistory(BdfUndoHistory* history, const BdfFont* font) {
    history->steps.clear();
    history->done = 0;
    // Abandons a step that is still open; a `bdfEndUndoStep` that follows for it finds depth 0 and
    // returns false.
    history->depth = 0;
    history->pending = BdfUndoStep();
    history->saved.reset();
    if (!font) {
        history->fields = BdfFontFields();
        return;
    }
    history->fields = captureFields(font);
    // Position 0 is the saved state only for an unmodified font. Otherwise none is, until
    // `bdfMarkUndoSaved` sets one.
    if (!font->modified) history->saved = 0;
}

void bdfBeginUndoStep(BdfUndoHistory* history, const BdfFont* font, int kind) {
    // Steps nest: an inner begin only raises the depth, and its notes go to the outermost step,
    // whose kind counts. The depth rises even without a font, so each begin needs its end.
    if (history->depth++ > 0 || !font) return;
    history->pending = BdfUndoStep();
    history->pending.kind = kind;
    history->encoded_before = font->encoded_modified;
    history->unencoded_before = font->unencoded_modified;
}

// Must be called inside a step and before the glyphs change, because it copies them from the font
// as they are. `shift` says how far the caller will move the encoded glyphs above the range up.
void bdfUndoNoteRange(BdfUndoHistory* history, const BdfFont* font, bool unencoded, long start,
                      long end, long shift) {
    if (history->depth == 0 || !font) return;
    const std::vector<BdfGlyph>& glyphs = glyphArray(font, unencoded);
    if (unencoded) {
        long count = long(glyphs.size());
        // A start equal to the count is allowed and stands for appending. With 5 glyphs, start 5
        // gives the empty range 5..4; if two are added, `endStep` finds the end at 4 + 2 = 6.
        start = std::clamp(start, 0L, count);
        end = std::min(end, count - 1);
        shift = 0;
    } else {
        if (start > BDF_MAX_CODE) return;
        start = std::max(start, 0L);
        end = std::min<long>(end, BDF_MAX_CODE);
        shift = std::clamp<long>(shift, 0, BDF_CODE_COUNT);
    }
    // An empty range is written as end = start - 1, the form that the lookups and the end
    // arithmetic rely on.
    end = std::max(end, start - 1);

    // One range per array and step: a second note widens the first (all
    // notes come before the change).
    for (BdfUndoSplice& s : history->pending.splices) {
        if (s.unencoded != unencoded) continue;
        start = std::min<long>(start, s.start);
        end = std::max<long>(end, s.held_end);
        shift = std::max<long>(shift, s.shift);
        s.start = int32_t(start);
        s.held_end = s.font_end = int32_t(end);
        s.shift = int32_t(shift);
        // Copied afresh for the wider range, which is right only while the font is still
        // unchanged. `count_before` stays valid for the same reason.
        s.held = copyRange(glyphs, start, end);
        s.tail = shift > 0
                     ? copyRange(glyphs, std::max(end + 1, BDF_MAX_CODE - shift + 1), BDF_MAX_CODE)
                     : std::vector<BdfGlyph>();
        return;
    }
    BdfUndoSplice s;
    s.unencoded = unencoded;
    s.start = int32_t(start);
    s.held_end = s.font_end = int32_t(end);
    s.shift = int32_t(shift);
    s.count_before = uint32_t(glyphs.size());
    s.held = copyRange(glyphs, start, end);
    // Keeps the glyphs that the shift will push past the last code: for a shift of 3, those in the
    // last three codes. Codes inside the range are left out, as `held` has them already.
    if (shift > 0)
        s.tail = copyRange(glyphs, std::max(end + 1, BDF_MAX_CODE - shift + 1), BDF_MAX_CODE);
    history->pending.splices.push_back(std::move(s));
}

void bdfUndoNoteNames(BdfUndoHistory* history, const BdfFont* font) {
    if (history->depth == 0 || !font) return;
    for (bool unencoded : {false, true}) {
        bool noted = std::any_of(history->pending.names.begin(), history->pending.names.end(),
                                 [&](const BdfUndoNames& n) { return n.unencoded == unencoded; });
        // The first note wins, since it has the names from before the change; a later one could
        // pick up names already altered.
        if (noted) continue;
        BdfUndoNames names;
        names.unencoded = unencoded;
        for (const BdfGlyph& g : glyphArray(font, unencoded)) names.held.push_back(g.name);
        history->pending.names.push_back(std::move(names));
    }
}

namespace {

// Turns the notes into a finished step by comparing them with the font as it is now. Returns
// whether something changed, which includes a change joined to the step before.
bool endStep(BdfUndoHistory* history, const BdfFont* font) {
    BdfUndoStep step = std::move(history->pending);
    history->pending = BdfUndoStep();

    // Where each range ends now, and the ranges that came out unchanged.
    std::vector<BdfUndoSplice> splices;
    for (BdfUndoSplice& s : step.splices) {
        const std::vector<BdfGlyph>& glyphs = glyphArray(font, s.unencoded);
        long end = s.held_end;
        // Index ranges have no announced shift, so the whole change in count is put down to the
        // noted range. Encoded ranges end where the caller's shift says.
        if (s.unencoded)
            end += long(glyphs.size()) - long(s.count_before);
        else
            end += s.shift;
        s.font_end = int32_t(std::max<long>(end, long(s.start) - 1));
        if (s.font_end == s.held_end && s.tail.empty() &&
            rangeEquals(glyphs, s.start, s.font_end, s.held))
            continue;
        splices.push_back(std::move(s));
    }
    step.splices = std::move(splices);

    std::vector<BdfUndoNames> names;
    for (BdfUndoNames& n : step.names) {
        const std::vector<BdfGlyph>& glyphs = glyphArray(font, n.unencoded);
        bool same = glyphs.size() == n.held.size() &&
                    std::equal(
                        glyphs.begin(), glyphs.end(), n.held.begin(),
                        [](const BdfGlyph& g, const BdfGlyphName& name) { return g.name == name; });
        if (!same) names.push_back(std::move(n));
    }
    step.names = std::move(names);

    BdfFontFields now = captureFields(font);
    // Field changes need no note: the font is compared with the fields kept since the last step.
    // The old ones move into the step and the new ones become the base for the next.
    if (!sameFields(now, history->fields)) {
        step.fields = std::move(history->fields);
        history->fields = std::move(now);
    }
    step.toggled_encoded = differingMarks(history->encoded_before, font->encoded_modified);
    step.toggled_unencoded = differingMarks(history->unencoded_before, font->unencoded_modified);
    // Returns before redo steps are dropped, so a step that changed nothing does not cost the user
    // their redo.
    if (emptyStep(step)) return false;

    // Steps that can be redone are given up for the new one.
    if (history->done < history->steps.size()) {
        history->steps.erase(history->steps.begin() + long(history->done), history->steps.end());
        // A saved position beyond `done` lay among the steps just erased and can no longer be
        // reached.
        if (history->saved && *history->saved > history->done) history->saved.reset();
    }

    // Keystrokes of one kind join the step before when nothing else came
    // between: its held fields already are the state before them all.
    if (step.kind != 0 && fieldsOnly(step) && history->done > 0 && !bdfUndoAtSavedState(history)) {
        BdfUndoStep& previous = history->steps[history->done - 1];
        if (previous.kind == step.kind && fieldsOnly(previous)) return true;
    }

    updateStepBytes(&step);
    history->steps.push_back(std::move(step));
    ++history->done;
    dropOldSteps(history);
    return true;
}

}  // namespace

bool bdfEndUndoStep(BdfUndoHistory* history, const BdfFont* font) {
    // Inner ends only lower the depth; the outermost one records the step.
    if (history->depth == 0 || --history->depth > 0 || !font) return false;
    try {
        return endStep(history, font);
    } catch (const std::bad_alloc&) {
        // Without memory for the step the change cannot be taken back, and
        // the steps before it no longer fit the font: all are given up.
        history->pending = BdfUndoStep();
        history->steps.clear();
        history->done = 0;
        history->saved.reset();
        try {
            history->fields = captureFields(font);
        } catch (const std::bad_alloc&) {
            // The next step then also holds what this one changed.
        }
        return false;
    }
}

// Refused while a step is open, because its notes describe the font as it was and a swap would
// make them stale.
bool bdfCanUndo(const BdfUndoHistory* history) { return history->depth == 0 && history->done > 0; }

bool bdfCanRedo(const BdfUndoHistory* history) {
    return history->depth == 0 && history->done < history->steps.size();
}

bool bdfUndo(BdfUndoHistory* history, BdfFont* font, std::vector<BdfUndoChange>* changes) {
    if (!font || !bdfCanUndo(history)) return false;
    // `done` moves only after the step is applied, so if planning runs out of memory and throws,
    // the position still matches the font.
    applyStep(history, font, &history->steps[history->done - 1], true, changes);
    --history->done;
    finishModifiedState(history, font);
    return true;
}

bool bdfRedo(BdfUndoHistory* history, BdfFont* font, std::vector<BdfUndoChange>* changes) {
    if (!font || !bdfCanRedo(history)) return false;
    // The step at `done` is the first one undone. Its last swap left it holding the state after
    // the change, so the same code runs forward.
    applyStep(history, font, &history->steps[history->done], false, changes);
    ++history->done;
    finishModifiedState(history, font);
    return true;
}

// Stores a position, not a copy of the font, so undoing or redoing back to it makes the font
// unmodified again.
void bdfMarkUndoSaved(BdfUndoHistory* history) { history->saved = history->done; }

bool bdfUndoAtSavedState(const BdfUndoHistory* history) {
    return history->saved && *history->saved == history->done;
}

// Estimates a step's memory from capacities, including the spare room that planning reserved.
// `dropOldSteps` weighs the sum against `max_bytes`.
size_t bdfUndoStepBytes(const BdfUndoStep& step) {
    size_t n = sizeof(BdfUndoStep);
    n += step.splices.capacity() * sizeof(BdfUndoSplice);
    for (const BdfUndoSplice& s : step.splices) n += glyphsBytes(s.held) + glyphsBytes(s.tail);
    n += step.names.capacity() * sizeof(BdfUndoNames);
    for (const BdfUndoNames& names : step.names) {
        n += names.held.capacity() * sizeof(BdfGlyphName);
        for (const BdfGlyphName& name : names.held) n += name.heapBytes();
    }
    if (step.fields) n += fieldsBytes(*step.fields);
    n += (step.toggled_encoded.capacity() + step.toggled_unencoded.capacity()) * sizeof(uint32_t);
    return n;
}

// Sums the cached sizes of the recorded steps; a step still open is not counted.
size_t bdfUndoHistoryBytes(const BdfUndoHistory* history) {
    size_t n = 0;
    for (const BdfUndoStep& step : history->steps) n += step.bytes;
    return n;
}
