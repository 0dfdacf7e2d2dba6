// Pairing the glyphs of two fonts by place in one merge over both fonts'
// sorted places, comparing each pair, finding moves among what is left
// unpaired, and writing the result as text.
#include "edit/font_diff.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <string_view>
#include <unordered_map>

#include "bdf/writer.h"
#include "core/properties.h"
#include "core/psf_mappings.h"
#include "core/xlfd.h"
#include "edit/glyph_picture.h"

namespace {

// A glyph's place as one sortable number: codes (encoded, then past
// U+FFFF) first, the unencoded glyphs without a code after them by rank.
using PlaceKey = int64_t;
// One more than any code an int32_t can hold needs, so a ranked key can never meet a code's key:
// U+10FFFF has key 1114111, while the glyph of rank 3 has key 4294967299.
constexpr PlaceKey kRankedPlaces = int64_t(1) << 32;

// The glyph pointer borrows from the font given to placesOf, so that font must outlive the entry
// and its glyph vectors must not be changed meanwhile.
struct Entry {
    PlaceKey key;
    BdfGlyphPlace place;
    const BdfGlyph* glyph;
};

// Lists all glyphs in ascending key order, which the merge in bdfDiffFonts depends on. The two
// glyph vectors are appended one after the other, each part is sorted, and the parts are then
// merged.
std::vector<Entry> placesOf(const BdfFont& font) {
    std::vector<Entry> entries;
    entries.reserve(font.glyphs.size() + font.unencoded.size());
    for (const BdfGlyph& g : font.glyphs) {
        BdfGlyphPlace place;
        place.index = g.encoding;
        place.code = g.encoding;
        entries.push_back({g.encoding, place, &g});
    }
    // The boundary between the two parts: entries before it are encoded, those from it on are
    // unencoded.
    const size_t encoded = entries.size();
    // Counts only the unencoded glyphs without a code. Three unencoded glyphs of which the middle
    // one has a code get the indexes 0, 1, 2 but the ranks 0, -1, 1, so giving a glyph a code
    // shifts the ranks after it.
    int32_t rank = 0;
    for (size_t i = 0; i < font.unencoded.size(); ++i) {
        const BdfGlyph& g = font.unencoded[i];
        BdfGlyphPlace place;
        place.unencoded = true;
        place.index = int32_t(i);
        if (bdfIsWideCode(g.wide_code)) {
            place.code = g.wide_code;
        } else {
            place.rank = rank++;
        }
        entries.push_back(
            {place.code >= 0 ? PlaceKey(place.code) : kRankedPlaces + place.rank, place, &g});
    }
    // The encoded glyphs are kept sorted; the unencoded ones with codes
    // need not be.
    auto by_key = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    // The merge below needs both parts sorted. The check spares the usual, already sorted font a
    // sort.
    if (!std::is_sorted(entries.begin(), entries.begin() + long(encoded), by_key))
        std::stable_sort(entries.begin(), entries.begin() + long(encoded), by_key);
    // Puts the glyphs with codes first, by code, and the ranked ones after them in font order.
    // Being stable, it also keeps glyphs that share a code in font order.
    std::stable_sort(entries.begin() + long(encoded), entries.end(), by_key);
    // For equal keys the merge keeps the encoded glyph ahead of the unencoded one, so the order is
    // the same on each run and duplicates pair predictably.
    std::inplace_merge(entries.begin(), entries.begin() + long(encoded), entries.end(), by_key);
    return entries;
}

bool sameBox(const BdfBBX& a, const BdfBBX& b) {
    return a.width == b.width && a.height == b.height && a.x_offset == b.x_offset &&
           a.y_offset == b.y_offset;
}

// Compares what is drawn, not how it is stored: boxes may differ as long as every pixel outside
// the other glyph's box is blank. The work is bounded by the areas of the two boxes, however far
// apart they stand.
bool samePixels(const BdfGlyph& a, uint16_t a_bpp, const BdfGlyph& b, uint16_t b_bpp) {
    // Equal bytes mean equal pixels only under the same depth and box, so all three are tested.
    // Unequal bytes prove nothing yet and fall through to the loops.
    if (a_bpp == b_bpp && sameBox(a.bbx, b.bbx) && a.bitmap == b.bitmap) return true;
    // Pixel by pixel where the boxes or depths differ, or where bits past
    // a row's last pixel do: each of a's pixels against b, then b's pixels
    // outside a's box against blank (never the space between two boxes
    // far apart).
    const BdfCellBox fa = bdfGlyphFrame(a, a_bpp), fb = bdfGlyphFrame(b, b_bpp);
    // Covers a's whole box, including places outside b's box, where b counts as blank. Levels are
    // compared instead of raw values because the same raw value stands for different amounts of
    // ink at different depths.
    for (int32_t y = -fa.descent; y < fa.ascent; ++y)
        for (int32_t x = fa.left; x < fa.right; ++x)
            if (bdfPixelLevel(bdfGlyphPixelAt(a, a_bpp, x, y), a_bpp) !=
                bdfPixelLevel(bdfGlyphPixelAt(b, b_bpp, x, y), b_bpp))
                return false;
    for (int32_t y = -fb.descent; y < fb.ascent; ++y)
        for (int32_t x = fb.left; x < fb.right; ++x) {
            // Pixels of b inside a's box were compared by the first loop. With a covering columns
            // 0 to 8 and b columns 7 to 10 on the same rows, only b's columns 9 and 10 are tested
            // here.
            const bool in_a = x >= fa.left && x < fa.right && y >= -fa.descent && y < fa.ascent;
            if (!in_a && bdfGlyphPixelAt(b, b_bpp, x, y) != 0) return false;
        }
    return true;
}

// The glyph with the widths the font gives it (bdfWrittenWidths): a font
// whose glyphs share one advance gives it to every glyph.
BdfGlyph glyphAsWritten(const BdfFont& font, const BdfGlyph& glyph) {
    // A full copy, so the font's own glyph keeps its stored widths and the result can outlive the
    // font.
    BdfGlyph copy = glyph;
    bdfWrittenWidths(&font, glyph, &copy.dwidth, &copy.swidth);
    return copy;
}

// Returns the BDF_DIFF_ bits of all that differs, 0 for a pair that bdfDiffFonts leaves out of the
// result. The widths compared are the ones the font would write, so a stored width that the font's
// common advance overrides raises no difference.
uint32_t glyphChanges(const BdfFont& a_font, const BdfGlyph& a, const BdfFont& b_font,
                      const BdfGlyph& b) {
    const uint16_t a_bpp = a_font.bpp, b_bpp = b_font.bpp;
    uint32_t changes = 0;
    uint16_t a_dwidth, a_swidth, b_dwidth, b_swidth;
    bdfWrittenWidths(&a_font, a, &a_dwidth, &a_swidth);
    bdfWrittenWidths(&b_font, b, &b_dwidth, &b_swidth);
    if (a.name != b.name) changes |= BDF_DIFF_NAME;
    if (a_dwidth != b_dwidth) changes |= BDF_DIFF_ADVANCE;
    if (a_swidth != b_swidth) changes |= BDF_DIFF_SWIDTH;
    // Box and pixels are judged apart: a glyph cropped to its ink sets this bit but not
    // BDF_DIFF_PIXELS.
    if (!sameBox(a.bbx, b.bbx)) changes |= BDF_DIFF_BOX;
    if (a.unicode != b.unicode) changes |= BDF_DIFF_MAPPINGS;
    if (a.alternate_code != b.alternate_code) changes |= BDF_DIFF_ALTERNATE;
    if (!samePixels(a, a_bpp, b, b_bpp)) changes |= BDF_DIFF_PIXELS;
    return changes;
}

// A hash of what a move keeps: the name and the ink where it stands
// (levels scaled, so that depths do not matter).
uint64_t moveHash(const BdfGlyph& g, uint16_t bpp) {
    // The hash only selects candidates; findMoves compares name and pixels again, so a collision
    // costs time but makes no false move. The reverse must hold: glyphs that pass those two tests
    // have to hash alike, or their move is missed. Nothing that samePixels ignores, such as the
    // box or the depth, may therefore be mixed in.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (char c : g.name) mix(uint8_t(c));
    // The ink box is used, not the glyph's own box, so a padded glyph and its cropped twin hash
    // the same.
    const BdfCellBox ink = bdfGlyphInk(g, bpp);
    // A blank glyph hashes by its name alone, whatever its box.
    if (ink.empty()) return h;
    // Packs two signed values into one word. The casts through uint32_t keep a negative value in
    // its own half: left -1 and right 5 give FFFFFFFF00000005, whereas a sign-extended right edge
    // would overwrite the upper half.
    mix(uint64_t(uint32_t(ink.left)) << 32 | uint32_t(ink.right));
    mix(uint64_t(uint32_t(ink.ascent)) << 32 | uint32_t(ink.descent));
    for (int32_t y = -ink.descent; y < ink.ascent; ++y)
        for (int32_t x = ink.left; x < ink.right; ++x)
            mix(uint64_t(bdfPixelLevel(bdfGlyphPixelAt(g, bpp, x, y), bpp)));
    return h;
}

// Builds the record of an added or removed glyph. `changes` stays 0 and the other side keeps its
// defaults, so readers must go by the kind, or by hasOld and hasNew, before using a side.
BdfGlyphDiff sideOnly(BdfGlyphDiffKind kind, const BdfFont& font, const Entry& entry) {
    BdfGlyphDiff d;
    d.kind = kind;
    if (kind == BDF_GLYPH_REMOVED) {
        d.old_place = entry.place;
        d.old_glyph = glyphAsWritten(font, *entry.glyph);
    } else {
        d.new_place = entry.place;
        d.new_glyph = glyphAsWritten(font, *entry.glyph);
    }
    return d;
}

// Builds a record with both sides filled, for changed and moved glyphs. The glyphs are copied with
// their written widths, the same ones glyphChanges compared, so the text shows the numbers that
// made the difference.
BdfGlyphDiff pairOf(BdfGlyphDiffKind kind, uint32_t changes, const BdfFont& old_font,
                    const Entry& o, const BdfFont& new_font, const Entry& n) {
    BdfGlyphDiff d;
    d.kind = kind;
    d.changes = changes;
    d.old_place = o.place;
    d.new_place = n.place;
    d.old_glyph = glyphAsWritten(old_font, *o.glyph);
    d.new_glyph = glyphAsWritten(new_font, *n.glyph);
    return d;
}

// Turns removed and added glyphs of the same name and pixels into moves,
// pairing them in the order of their places.
void findMoves(const BdfFont& old_font, const BdfFont& new_font, std::vector<const Entry*>* removed,
               std::vector<const Entry*>* added,
               std::vector<std::pair<PlaceKey, BdfGlyphDiff>>* out) {
    // A move needs one glyph from each list, so without both there is nothing to hash.
    if (removed->empty() || added->empty()) return;
    const uint16_t old_bpp = old_font.bpp, new_bpp = new_font.bpp;
    // The removed glyphs of one hash in the order of their places; those
    // before `first` are all taken, so that many glyphs alike (blank ones)
    // pair in one pass.
    struct Bucket {
        // Indexes into *removed, which therefore must stay as it is until the loops below are
        // done.
        std::vector<size_t> removed;
        size_t first = 0;
    };
    std::unordered_map<uint64_t, Bucket> by_hash;
    for (size_t i = 0; i < removed->size(); ++i)
        by_hash[moveHash(*(*removed)[i]->glyph, old_bpp)].removed.push_back(i);
    // Marks each removed glyph that a move has taken, so that it is the source of one move at
    // most.
    std::vector<bool> used(removed->size(), false);
    std::vector<const Entry*> still_added;
    // Each added glyph takes the first free removed glyph that matches. If blank glyphs of one
    // name left 0x20 and 0xA0 and appeared at 0x100 and 0x200, the moves are 0x20 to 0x100 and
    // 0xA0 to 0x200.
    for (const Entry* a : *added) {
        auto it = by_hash.find(moveHash(*a->glyph, new_bpp));
        const Entry* from = nullptr;
        if (it != by_hash.end()) {
            Bucket& bucket = it->second;
            // Skips only the taken glyphs at the front. Where different glyphs share a hash, a
            // taken one can lie behind a free one, so the loop below still tests `used`.
            while (bucket.first < bucket.removed.size() && used[bucket.removed[bucket.first]])
                ++bucket.first;
            for (size_t k = bucket.first; k < bucket.removed.size(); ++k) {
                const size_t i = bucket.removed[k];
                const Entry* r = (*removed)[i];
                if (used[i] || r->glyph->name != a->glyph->name ||
                    !samePixels(*r->glyph, old_bpp, *a->glyph, new_bpp))
                    continue;
                used[i] = true;
                from = r;
                break;
            }
        }
        // An added glyph without a source stays added, in its order.
        if (!from) {
            still_added.push_back(a);
            continue;
        }
        // Filed under the old key, so the move is listed where the glyph used to be. Its change
        // bits can tell of the advance, box or mappings, but not of name or pixels, which were
        // just found equal.
        out->emplace_back(
            from->key,
            pairOf(BDF_GLYPH_MOVED, glyphChanges(old_font, *from->glyph, new_font, *a->glyph),
                   old_font, *from, new_font, *a));
    }
    // What remains replaces the callers' lists, so that bdfDiffFonts reports as removed or added
    // only what is not part of a move.
    std::vector<const Entry*> still_removed;
    for (size_t i = 0; i < removed->size(); ++i)
        if (!used[i]) still_removed.push_back((*removed)[i]);
    *removed = std::move(still_removed);
    *added = std::move(still_added);
}

// Merges the properties of both fonts by name, so the order in which a font lists them makes no
// difference and the result comes out sorted.
void compareProperties(const BdfFont& a, const BdfFont& b, std::vector<BdfValueDiff>* out) {
    // The keys and pointers borrow from the fonts. The maps' ordering is what lets the loop below
    // walk both in step.
    std::map<std::string_view, const BdfProperty*> old_props, new_props;
    // emplace keeps the first entry of a name, so later duplicates of a property are ignored.
    for (const BdfProperty& p : a.props) old_props.emplace(p.name, &p);
    for (const BdfProperty& p : b.props) new_props.emplace(p.name, &p);
    auto o = old_props.begin();
    auto n = new_props.begin();
    while (o != old_props.end() || n != new_props.end()) {
        BdfValueDiff d;
        // The smaller name is missing from the other font. With old A and C and new B and C, A is
        // removed, B is added, and C is compared.
        if (n == new_props.end() || (o != old_props.end() && o->first < n->first)) {
            d.what = std::string(o->first);
            d.has_old = true;
            d.old_value = bdfPropertyValueText(*o->second);
            ++o;
        } else if (o == old_props.end() || n->first < o->first) {
            d.what = std::string(n->first);
            d.has_new = true;
            d.new_value = bdfPropertyValueText(*n->second);
            ++n;
        } else {
            d.what = std::string(o->first);
            d.has_old = d.has_new = true;
            d.old_value = bdfPropertyValueText(*o->second);
            d.new_value = bdfPropertyValueText(*n->second);
            ++o;
            ++n;
            // Values are equal when their texts are, so the same number held as an integer and as
            // a cardinal is no difference, while an atom of the same digits is one because of its
            // quotes. Both iterators have already moved on, so skipping the rest is correct.
            if (d.old_value == d.new_value) continue;
        }
        out->push_back(std::move(d));
    }
}

// Needs the finished list from compareProperties, since a value whose property is already reported
// there is not told twice.
void compareMetrics(const BdfFont& a, const BdfFont& b, const std::vector<BdfValueDiff>& props,
                    std::vector<BdfValueDiff>* out) {
    // Compares the texts themselves, so a line never shows the same value on both sides.
    auto add = [out](const char* what, const std::string& old_value, const std::string& new_value) {
        if (old_value != new_value) out->push_back({what, true, true, old_value, new_value});
    };
    // The values that a property of the same meaning already shows.
    auto shown = [&props](std::string_view name) {
        // True only for a property that differs. If the property is equal or absent in both fonts
        // but the font's own field differs, the field is still reported.
        return std::any_of(props.begin(), props.end(),
                           [name](const BdfValueDiff& p) { return p.what == name; });
    };
    auto orNone = [](const std::string& text) { return text.empty() ? "(none)" : text; };
    // Any negative code means that the font has no default character.
    auto codeOrNone = [](int32_t code) { return code < 0 ? "(none)" : std::to_string(code); };
    add("font name", orNone(a.name), orNone(b.name));
    add("bounding box", bdfBoxText(a.bbx), bdfBoxText(b.bbx));
    add("point size", std::to_string(a.point_size), std::to_string(b.point_size));
    add("resolution", std::to_string(a.resolution_x) + " x " + std::to_string(a.resolution_y),
        std::to_string(b.resolution_x) + " x " + std::to_string(b.resolution_y));
    add("spacing", bdfSpacingLetter(a.spacing), bdfSpacingLetter(b.spacing));
    // A common advance counts only when neither font is proportional; a change to or from
    // proportional shows in the spacing line instead.
    if (a.spacing != BDF_SPACING_PROPORTIONAL && b.spacing != BDF_SPACING_PROPORTIONAL)
        add("advance", std::to_string(a.monowidth), std::to_string(b.monowidth));
    if (!shown("DEFAULT_CHAR"))
        add("default character", codeOrNone(a.default_code), codeOrNone(b.default_code));
    if (!shown("FONT_ASCENT"))
        add("font ascent", std::to_string(a.logical_ascent), std::to_string(b.logical_ascent));
    if (!shown("FONT_DESCENT"))
        add("font descent", std::to_string(a.logical_descent), std::to_string(b.logical_descent));
    add("bits per pixel", std::to_string(a.bpp), std::to_string(b.bpp));
}

}  // namespace

std::string bdfBoxText(const BdfBBX& box) {
    // Ample room: two numbers of up to 10 digits, two signed ones of up to 11 characters, the x
    // and the terminator make 44.
    char text[64];
    std::snprintf(text, sizeof text, "%ux%u%+d%+d", unsigned(box.width), unsigned(box.height),
                  int(box.x_offset), int(box.y_offset));
    return text;
}

// The quotes keep an atom apart from a number with the same digits: "12" against 12.
std::string bdfPropertyValueText(const BdfProperty& property) {
    const std::string text = bdfPropertyText(property);
    return property.format == BDF_PROPERTY_INTEGER || property.format == BDF_PROPERTY_CARDINAL
               ? text
               : "\"" + text + "\"";
}

// The pointers lead into `font`, not into the temporary entries, so they hold as long as the
// font's glyph vectors are unchanged.
std::vector<BdfPlacedGlyph> bdfGlyphsByPlace(const BdfFont& font) {
    std::vector<BdfPlacedGlyph> placed;
    for (const Entry& e : placesOf(font)) placed.push_back({e.place, e.glyph});
    return placed;
}

// The first CHARSET_REGISTRY that is an atom decides, and one of another format is passed over.
// `known` separates a font with another registry from one that names none, both of which return
// false.
bool bdfFontCodesAreUnicode(const BdfFont& font, bool* known) {
    if (known) *known = false;
    for (const BdfProperty& p : font.props)
        if (p.name == "CHARSET_REGISTRY" && p.format == BDF_PROPERTY_ATOM) {
            if (known) *known = true;
            std::string registry = p.value.atom;
            // Makes the comparison ignore case. The cast is needed because toupper is undefined
            // for negative char values.
            for (char& c : registry) c = char(std::toupper(static_cast<unsigned char>(c)));
            return registry == "ISO10646";
        }
    return false;
}

// Walks both sorted lists once, setting aside the glyphs found on one side only. Moves are then
// drawn from these, the rest is reported as removed or added, and everything is sorted by place.
BdfFontDiff bdfDiffFonts(const BdfFont& old_font, const BdfFont& new_font) {
    BdfFontDiff diff;
    diff.old_bpp = old_font.bpp;
    diff.new_bpp = new_font.bpp;
    bool known = false;
    diff.unicode = bdfFontCodesAreUnicode(old_font, &known);
    // The new font is asked only when the old one names no registry; if neither does, codes are
    // shown as plain hexadecimal.
    if (!known) diff.unicode = bdfFontCodesAreUnicode(new_font);

    // `removed` and `added` point into these vectors, so they must not be changed before the last
    // use of those lists.
    const std::vector<Entry> olds = placesOf(old_font), news = placesOf(new_font);
    std::vector<std::pair<PlaceKey, BdfGlyphDiff>> found;
    std::vector<const Entry*> removed, added;
    size_t i = 0, j = 0;
    while (i < olds.size() || j < news.size()) {
        // The smaller key has no partner in the other font. With old places 65 and 67 and new
        // places 65 and 66, 65 is paired, 66 is added and 67 is removed.
        if (j == news.size() || (i < olds.size() && olds[i].key < news[j].key)) {
            removed.push_back(&olds[i++]);
        } else if (i == olds.size() || news[j].key < olds[i].key) {
            added.push_back(&news[j++]);
        } else {
            // Equal keys pair one to one. If the old font has two glyphs at a code and the new
            // font one, the first is paired and the second counts as removed.
            const Entry& o = olds[i++];
            const Entry& n = news[j++];
            const uint32_t changes = glyphChanges(old_font, *o.glyph, new_font, *n.glyph);
            if (changes)
                found.emplace_back(o.key,
                                   pairOf(BDF_GLYPH_CHANGED, changes, old_font, o, new_font, n));
        }
    }
    // Must run before the two loops below, which report whatever is still in the lists.
    findMoves(old_font, new_font, &removed, &added, &found);
    for (const Entry* r : removed)
        found.emplace_back(r->key, sideOnly(BDF_GLYPH_REMOVED, old_font, *r));
    for (const Entry* a : added)
        found.emplace_back(a->key, sideOnly(BDF_GLYPH_ADDED, new_font, *a));
    // Puts changes, moves, removals and additions, gathered separately, into one order by place. A
    // glyph moved from 0x41 to 0x61 is sorted at 0x41. Stability keeps entries of one key in the
    // order they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    diff.glyphs.reserve(found.size());
    for (auto& [key, d] : found) diff.glyphs.push_back(std::move(d));

    // The properties come first because compareMetrics reads the finished list.
    compareProperties(old_font, new_font, &diff.properties);
    compareMetrics(old_font, new_font, diff.properties, &diff.metrics);
    return diff;
}

// ---------------------------------------------------------------------------
// Text

namespace {

std::string nameText(const std::string& name) { return name.empty() ? "(none)" : name; }

// Written without a prefix, since the encoding it belongs to is not known to be Unicode. Eight
// hexadecimal digits at most fit the buffer.
std::string alternateText(int32_t code) {
    if (code < 0) return "(none)";
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(code));
    return text;
}

// Four digits are the minimum, not the limit: 0x41 becomes U+0041 and 0x1F600 becomes U+1F600.
// `code` must not be negative.
std::string codeText(bool unicode, int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, unicode ? "U+%04X" : "0x%04X", unsigned(code));
    return text;
}

// The items after a glyph's title.
std::vector<std::string> changeItems(const BdfFontDiff& diff, const BdfGlyphDiff& d) {
    std::vector<std::string> items;
    // An added or removed glyph has one empty side, so it gets a single word and no list of
    // differences. A moved glyph names its new place and then goes on to whatever else changed.
    switch (d.kind) {
        case BDF_GLYPH_ADDED:
            return {"added"};
        case BDF_GLYPH_REMOVED:
            return {"removed"};
        case BDF_GLYPH_MOVED:
            items.push_back("moved to " +
                            bdfGlyphPlaceText(diff.unicode, d.new_place, d.new_glyph));
            break;
        case BDF_GLYPH_CHANGED:
            break;
    }
    const BdfGlyph& a = d.old_glyph;
    const BdfGlyph& b = d.new_glyph;
    if (d.changes & BDF_DIFF_PIXELS) items.push_back("pixels");
    if (d.changes & BDF_DIFF_ADVANCE)
        items.push_back("advance " + std::to_string(a.dwidth) + " -> " + std::to_string(b.dwidth));
    if (d.changes & BDF_DIFF_SWIDTH)
        items.push_back("scalable width " + std::to_string(a.swidth) + " -> " +
                        std::to_string(b.swidth));
    if (d.changes & BDF_DIFF_BOX)
        items.push_back("box " + bdfBoxText(a.bbx) + " -> " + bdfBoxText(b.bbx));
    if (d.changes & BDF_DIFF_NAME)
        items.push_back("name " + nameText(a.name) + " -> " + nameText(b.name));
    if (d.changes & BDF_DIFF_MAPPINGS)
        items.push_back("mappings " + bdfMappingsText(a.unicode) + " -> " +
                        bdfMappingsText(b.unicode));
    if (d.changes & BDF_DIFF_ALTERNATE)
        items.push_back("alternate code " + alternateText(a.alternate_code) + " -> " +
                        alternateText(b.alternate_code));
    return items;
}

void trimRight(std::string* line) {
    while (!line->empty() && line->back() == ' ') line->pop_back();
}

// Draws both sides over one common frame, so that a row and a column mean the same place relative
// to the origin in both pictures.
void appendPictures(std::string* out, const BdfFontDiff& diff, const BdfGlyphDiff& d) {
    BdfCellBox frame;
    if (d.hasOld()) frame = bdfUniteCellBoxes(frame, bdfGlyphFrame(d.old_glyph, diff.old_bpp));
    if (d.hasNew()) frame = bdfUniteCellBoxes(frame, bdfGlyphFrame(d.new_glyph, diff.new_bpp));
    // Tested before the baseline row is forced in, since after that the height is never zero.
    if (frame.empty()) {
        *out += "  (no pixels)\n";
        return;
    }
    // The rows of the baseline are always shown, for the marker.
    frame.ascent = std::max(frame.ascent, 1);
    // Together with the ascent of at least 1, this keeps row 0 in the frame. Ink on rows 8 to 11
    // only (ascent 12, descent -8) is thus drawn from row 11 down to row 0.
    frame.descent = std::max(frame.descent, 0);
    // Checked after the baseline is included, because that can make the frame higher.
    if (frame.width() > BDF_MAX_PICTURE_SIDE || frame.height() > BDF_MAX_PICTURE_SIDE) {
        *out += "  (pictures of " + std::to_string(frame.width()) + " by " +
                std::to_string(frame.height()) + " pixels, too large to show)\n";
        return;
    }
    const size_t width = size_t(frame.width());
    std::string line;
    // Text runs downward while y grows upward, so the top row comes first. Row 0 is the one that
    // gets the baseline mark.
    for (int32_t y = frame.ascent - 1; y >= -frame.descent; --y) {
        const char* mark = y == 0 ? " _ " : "   ";
        line = "  ";
        // A side without a glyph stays blank, without a baseline mark.
        if (d.hasOld()) {
            bdfAppendPictureRow(&line, d.old_glyph, diff.old_bpp, y, frame.left, frame.right);
            line += mark;
        } else {
            // As wide as the missing picture and its three-character mark, so the new glyph stands
            // in the right-hand column.
            line.append(width + 3, ' ');
        }
        if (d.hasNew()) {
            bdfAppendPictureRow(&line, d.new_glyph, diff.new_bpp, y, frame.left, frame.right);
            line += mark;
        }
        // Compares by level, as samePixels does, so a row is starred only where the drawn ink
        // differs and not for a mere change of depth.
        bool differs = false;
        if (d.hasOld() && d.hasNew())
            for (int32_t x = frame.left; x < frame.right && !differs; ++x)
                differs =
                    bdfPixelLevel(bdfGlyphPixelAt(d.old_glyph, diff.old_bpp, x, y), diff.old_bpp) !=
                    bdfPixelLevel(bdfGlyphPixelAt(d.new_glyph, diff.new_bpp, x, y), diff.new_bpp);
        // Appended before trimming, so the blanks in front of the star stay and the stars line up,
        // while rows without one lose their trailing blanks.
        if (differs) line += "*";
        trimRight(&line);
        *out += line;
        *out += '\n';
    }
}

}  // namespace

// Only the alternate code is taken from `glyph`; the rest comes from `place`, whose rank is used
// when it has no code.
std::string bdfGlyphPlaceText(bool unicode, const BdfGlyphPlace& place, const BdfGlyph& glyph) {
    std::string text = place.code >= 0 ? codeText(unicode, place.code)
                                       : "unencoded " + std::to_string(place.rank);
    if (glyph.alternate_code >= 0)
        text += " (alternate " + alternateText(glyph.alternate_code) + ")";
    return text;
}

std::string bdfMappingsText(const std::vector<uint8_t>& mapping) {
    if (mapping.empty()) return "(none)";
    std::string text;
    for (const std::string& m : bdfPsfMappingsToStrings(mapping))
        text += (text.empty() ? "" : "; ") + m;
    return text;
}

// Titled by the old side wherever there is one, so a renamed or moved glyph appears under its old
// name and place and the items tell what it became.
std::string bdfGlyphDiffSummary(const BdfFontDiff& diff, const BdfGlyphDiff& d) {
    const BdfGlyphPlace& place = d.hasOld() ? d.old_place : d.new_place;
    const BdfGlyph& glyph = d.hasOld() ? d.old_glyph : d.new_glyph;
    std::string text = bdfGlyphPlaceText(diff.unicode, place, glyph);
    if (!glyph.name.empty()) text += " " + glyph.name;
    text += ":";
    const std::vector<std::string> items = changeItems(diff, d);
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : " ") + items[i];
    return text;
}

std::string bdfValueDiffSummary(const BdfValueDiff& value, bool property) {
    std::string text = (property ? "property " : "") + value.what + ": ";
    // A side that is missing is told by the flags, not by an empty text, as a value can itself be
    // empty.
    if (!value.has_old) return text + "added " + value.new_value;
    if (!value.has_new) return text + "removed (was " + value.old_value + ")";
    return text + value.old_value + " -> " + value.new_value;
}

// Added and removed glyphs are tested by kind because they carry no change bits. A moved glyph has
// equal pixels, so it gets no pictures.
std::string bdfGlyphDiffText(const BdfFontDiff& diff, const BdfGlyphDiff& glyph) {
    std::string text = bdfGlyphDiffSummary(diff, glyph) + "\n";
    if (glyph.kind == BDF_GLYPH_ADDED || glyph.kind == BDF_GLYPH_REMOVED ||
        (glyph.changes & BDF_DIFF_PIXELS))
        appendPictures(&text, diff, glyph);
    return text;
}

std::string bdfFontDiffCounts(const BdfFontDiff& diff) {
    // Indexed by BdfGlyphDiffKind, whose values run from 0 to 3; a new kind needs a larger array
    // here.
    size_t counts[4] = {};
    for (const BdfGlyphDiff& g : diff.glyphs) ++counts[g.kind];
    return "glyphs: " + std::to_string(counts[BDF_GLYPH_CHANGED]) + " changed, " +
           std::to_string(counts[BDF_GLYPH_ADDED]) + " added, " +
           std::to_string(counts[BDF_GLYPH_REMOVED]) + " removed, " +
           std::to_string(counts[BDF_GLYPH_MOVED]) +
           " moved; properties: " + std::to_string(diff.properties.size()) +
           "; font values: " + std::to_string(diff.metrics.size());
}

std::string bdfFontDiffText(const BdfFontDiff& diff) {
    if (diff.same()) return {};
    std::string text;
    for (const BdfGlyphDiff& g : diff.glyphs) {
        // Each block already ends in a newline, so one more makes the blank line between blocks.
        if (!text.empty()) text += '\n';
        text += bdfGlyphDiffText(diff, g);
    }
    // Separates the value lines from the glyph blocks, and only when both are present.
    if (!text.empty() && !(diff.properties.empty() && diff.metrics.empty())) text += '\n';
    for (const BdfValueDiff& p : diff.properties) text += bdfValueDiffSummary(p, true) + "\n";
    for (const BdfValueDiff& m : diff.metrics) text += bdfValueDiffSummary(m, false) + "\n";
    return text + "\n" + bdfFontDiffCounts(diff) + "\n";
}
