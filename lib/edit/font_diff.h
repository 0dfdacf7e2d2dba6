// Comparing two fonts glyph by glyph: which glyphs changed, were added,
// removed or moved to another code, what changed about each (pixels,
// advance, box, name, ...), then the properties and the font-wide metrics
// that differ; and the comparison as text, the two bitmaps of a glyph side
// by side as pictures (edit/glyph_picture.h).
//
// Glyphs are paired by their place: the code of an encoded glyph or the
// code past U+FFFF that an unencoded glyph keeps, else the glyph's rank
// among the unencoded glyphs without such a code.  Pixels are compared
// where they stand relative to the origin, so a glyph cropped to its ink
// has the same pixels as the same glyph padded to the font's cell (its box
// differs); the levels of fonts of different depths are compared scaled to
// full ink.  A glyph that left its place while a glyph of the same name and
// pixels appeared at another is a move.  Comments and the reader's messages
// are not compared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/model.h"

enum BdfGlyphDiffKind : int32_t {
    BDF_GLYPH_CHANGED,
    BDF_GLYPH_ADDED,
    BDF_GLYPH_REMOVED,
    BDF_GLYPH_MOVED,
};

// What differs between the two sides of a glyph (bits of
// BdfGlyphDiff::changes).
enum : uint32_t {
    BDF_DIFF_PIXELS = 1u << 0,
    BDF_DIFF_ADVANCE = 1u << 1,  // DWIDTH
    BDF_DIFF_SWIDTH = 1u << 2,
    BDF_DIFF_BOX = 1u << 3,
    BDF_DIFF_NAME = 1u << 4,
    BDF_DIFF_MAPPINGS = 1u << 5,   // the PSF Unicode mappings
    BDF_DIFF_ALTERNATE = 1u << 6,  // the code in another encoding (ENCODING -1 N)
};

// Where a glyph stands in its font.
struct BdfGlyphPlace {
    bool unencoded = false;
    // The encoded glyph's code, or the index of the unencoded one in
    // BdfFont::unencoded (what the font grid selects).
    int32_t index = -1;
    // The code it is shown by: the encoded glyph's code or the unencoded
    // one's code past U+FFFF; -1 for an unencoded glyph without one.
    int32_t code = -1;
    // The rank among the unencoded glyphs without a code (from 0), -1 for
    // the others.
    int32_t rank = -1;
};

struct BdfGlyphDiff {
    BdfGlyphDiffKind kind = BDF_GLYPH_CHANGED;
    uint32_t changes = 0;
    // The glyph in the old and in the new font; an added glyph has no old
    // side, a removed one no new side (place index -1, empty glyph).
    BdfGlyphPlace old_place, new_place;
    BdfGlyph old_glyph, new_glyph;

    bool hasOld() const { return kind != BDF_GLYPH_ADDED; }
    bool hasNew() const { return kind != BDF_GLYPH_REMOVED; }
};

// A property or font-wide value that differs: `old_value` and `new_value`
// as text (an atom quoted), a side that lacks it empty with its `has_` false.
struct BdfValueDiff {
    std::string what;
    bool has_old = false, has_new = false;
    std::string old_value, new_value;
};

struct BdfFontDiff {
    // In the order of their places: the encoded codes and the codes past
    // U+FFFF, then the unencoded glyphs without a code; a move at its old
    // place.
    std::vector<BdfGlyphDiff> glyphs;
    std::vector<BdfValueDiff> properties;  // by name
    std::vector<BdfValueDiff> metrics;     // "bounding box", "point size", ...
    // Codes are Unicode (CHARSET_REGISTRY ISO10646): shown as U+XXXX, else
    // as 0xXXXX.
    bool unicode = false;
    uint16_t old_bpp = 1, new_bpp = 1;

    bool same() const { return glyphs.empty() && properties.empty() && metrics.empty(); }
};

BdfFontDiff bdfDiffFonts(const BdfFont& old_font, const BdfFont& new_font);

// The font's glyphs in the order of their places, as the comparison
// lists them.
struct BdfPlacedGlyph {
    BdfGlyphPlace place;
    const BdfGlyph* glyph = nullptr;
};
std::vector<BdfPlacedGlyph> bdfGlyphsByPlace(const BdfFont& font);

// Whether the font's codes are Unicode: its CHARSET_REGISTRY is ISO10646.
// `known` (when given) tells whether the font names a registry at all.
bool bdfFontCodesAreUnicode(const BdfFont& font, bool* known = nullptr);

// A place as the comparison and the text dump name it: "U+0041" for
// Unicode codes, else "0x0041" (codes past U+FFFF with their digits);
// "unencoded 3" for a glyph without a code (its rank); with the
// alternate code when it has one, "(alternate 0041)".
std::string bdfGlyphPlaceText(bool unicode, const BdfGlyphPlace& place, const BdfGlyph& glyph);

// A glyph or font box as the comparison shows it: "9x15+0-3" (width x
// height, then the offsets of its lower left corner from the origin).
std::string bdfBoxText(const BdfBBX& box);
// A property's value as text: an atom in double quotes as BDF writes it,
// a number in decimal.
std::string bdfPropertyValueText(const BdfProperty& property);

// A glyph's PSF Unicode mappings on one line, "U+00C5; U+0041 U+030A" (a
// sequence's codes separated by spaces), "(none)" without any.
std::string bdfMappingsText(const std::vector<uint8_t>& mapping);

// One line for a glyph's difference: "U+0041 A: pixels, advance 9 -> 10",
// "U+0100 Amacron: added", "U+0041 A: moved to U+0061".
std::string bdfGlyphDiffSummary(const BdfFontDiff& diff, const BdfGlyphDiff& glyph);

// The lines of a property or a metric: "property FONT_ASCENT: 12 -> 13",
// "property FOO: added 3", "bounding box: 9x15+0-3 -> 9x16+0-3".
std::string bdfValueDiffSummary(const BdfValueDiff& value, bool property);

// A glyph's block: its summary line, then, when pixels differ or the glyph
// was added or removed, the pictures over the rows and columns of both
// boxes (and the baseline row), the old one left, the new one right, the
// baseline row marked "_" after each picture and a row that differs "*"
// at its end.  Every line ends in a newline.
std::string bdfGlyphDiffText(const BdfFontDiff& diff, const BdfGlyphDiff& glyph);

// The counts of each kind: "glyphs: 3 changed, 1 added, 0 removed, 2
// moved; properties: 1; font values: 0".
std::string bdfFontDiffCounts(const BdfFontDiff& diff);

// The whole comparison: a block per glyph, a blank line between blocks,
// then the property and metric lines and the counts; empty when the fonts
// are the same.
std::string bdfFontDiffText(const BdfFontDiff& diff);
