// Building the common sfnt tables in memory with the byte writer.
#include "formats/sfnt_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "core/byte_writer.h"
#include "core/psf_mappings.h"
#include "formats/sfnt_tasks.h"

namespace {

// Builds the bytes of the cmap, name, head, hhea, hmtx, OS/2 and post tables from a font and its
// glyph layout, then joins finished tables into a whole sfnt, in memory or on a stream. Style and
// extents are worked out first, because several table builders take them as input. Layout
// distances stay in pixels until they are written, where the layout's scale turns them into font
// units. The file checksum comes last: head is built with a zero adjustment, and directoryOf fills
// it in on a copy once the table sums are known. Both output functions then walk the same piece
// order through eachPiece.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// usWeightClass of an XLFD weight name.  XLFD's "Medium" is the normal
// weight of X fonts; it is kept as medium (500) as font matchers read it.
int weightClassOf(const std::string& weight_name) {
    const std::string w = lower(weight_name);
    // Dropping spaces and hyphens lets "Semi-Bold", "semi bold" and "SemiBold" all match the one
    // key "semibold".
    std::string squeezed;
    for (char c : w)
        if (c != ' ' && c != '-') squeezed += c;
    static const std::pair<const char*, int> weights[] = {
        {"thin", 100},      {"hairline", 100},  {"extralight", 200}, {"ultralight", 200},
        {"light", 300},     {"book", 400},      {"regular", 400},    {"normal", 400},
        {"medium", 500},    {"demibold", 600},  {"semibold", 600},   {"demi", 600},
        {"extrabold", 800}, {"ultrabold", 800}, {"bold", 700},       {"black", 900},
        {"heavy", 900},
    };
    // The whole squeezed name must match, so "bold" cannot catch "extrabold" and the order of the
    // list has no effect. A missing or unlisted name falls through to 400.
    for (const auto& [name, value] : weights)
        if (squeezed == name) return value;
    return 400;
}

// Searches for parts of the name, so the order of the tests matters: "semicondensed" contains
// "condensed" and must be tried first to give 4 rather than 3. The same holds for the compounds of
// "expanded". A name with none of these words, or an empty one, gets 5, the normal width.
int widthClassOf(const std::string& setwidth_name) {
    const std::string s = lower(setwidth_name);
    if (s.find("ultracondensed") != std::string::npos) return 1;
    if (s.find("extracondensed") != std::string::npos) return 2;
    if (s.find("semicondensed") != std::string::npos) return 4;
    if (s.find("condensed") != std::string::npos || s.find("narrow") != std::string::npos) return 3;
    if (s.find("semiexpanded") != std::string::npos) return 6;
    if (s.find("extraexpanded") != std::string::npos) return 8;
    if (s.find("ultraexpanded") != std::string::npos) return 9;
    if (s.find("expanded") != std::string::npos || s.find("wide") != std::string::npos) return 7;
    return 5;
}

// A property text as UTF-16BE: UTF-8 when it is well formed, else Latin-1.
std::vector<uint8_t> utf16Of(const std::string& text) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()),
                                         text.size());
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < bytes.size();) {
        uint32_t code = 0;
        const size_t length = bdfPsfDecodeCharacter(bytes, i, &code);
        // One undecodable byte, a value beyond Unicode or a surrogate code rejects UTF-8 for the
        // whole text, not just for that character.
        if (length == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            // This replaces the codes decoded so far, so a text is read wholly one way or the
            // other. Each byte becomes the code of the same value, as Latin-1 defines it.
            codes.assign(bytes.begin(), bytes.end());
            break;
        }
        codes.push_back(code);
        i += length;
    }
    std::vector<uint8_t> out;
    auto unit = [&out](uint32_t u) {
        out.push_back(uint8_t(u >> 8));
        out.push_back(uint8_t(u));
    };
    for (uint32_t code : codes) {
        // Codes beyond the BMP become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
        // upper bits give 0xD83D and whose lower ten bits give 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 | (code >> 10));
            unit(0xDC00 | (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

// A PostScript name: printable ASCII without the characters PostScript
// reserves, at most 63 of them.
std::string postScriptNameOf(const std::string& text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Spaces fall below 33 and vanish too, so "Old Face-Bold" becomes "OldFace-Bold".
        if (u < 33 || u > 126 || std::strchr("[](){}<>/%", c)) continue;
        out += c;
        if (out.size() == 63) break;
    }
    return out.empty() ? std::string("Unnamed") : out;
}

// Runs of consecutive codes, whose glyph indices are consecutive too (the
// glyphs are in code order): start code, end code, first glyph index.
struct CodeRun {
    // Both ends are inclusive. Glyph 0 appears only in the closing segment that cmapFormat4 adds,
    // as codeRuns starts at glyph 1.
    uint32_t start, end, glyph;
};

// Codes 32, 33, 34 and 65 on glyphs 1 to 4 give the runs {32, 34, 1} and {65, 65, 4}. Glyph 0 is
// the missing-glyph shape and has no code to map.
std::vector<CodeRun> codeRuns(const BdfSfntLayout& L, uint32_t max_code) {
    std::vector<CodeRun> runs;
    for (uint32_t g = 1; g < L.glyphs.size(); ++g) {
        const uint32_t code = L.glyphs[g].code;
        // Stopping here instead of skipping relies on the glyphs being sorted by code.
        if (code > max_code) break;
        if (!runs.empty() && runs.back().end + 1 == code)
            runs.back().end = code;
        else
            runs.push_back({code, code, g});
    }
    return runs;
}

// Format 4 of the codes up to U+FFFF; empty when it would pass its 64 KB.
std::vector<uint8_t> cmapFormat4(const BdfSfntLayout& L) {
    std::vector<CodeRun> runs = codeRuns(L, 0xFFFF);
    // Format 4 must end with a segment that reaches 0xFFFF. One mapping to glyph 0 is added unless
    // the font's own last run already ends there.
    if (runs.empty() || runs.back().end != 0xFFFF) runs.push_back({0xFFFF, 0xFFFF, 0});
    const size_t segments = runs.size();
    // 14 bytes of header, 2 of padding between the end and start codes, and four 16-bit values per
    // segment. The length field has 16 bits, so 8189 segments (65528 bytes) still fit and 8190 do
    // not.
    const size_t length = 16 + 8 * segments;
    if (length > 0xFFFF) return {};
    int selector = 0;
    while ((size_t(2) << selector) <= segments) ++selector;
    // Twice the largest power of two not above the segment count, for binary searches. Five
    // segments give selector 2, search range 8 and a remaining shift of 10 - 8 = 2.
    const uint32_t search_range = 2u << selector;
    BdfByteWriter w;
    w.u16(4);
    w.u16(uint32_t(length));
    w.u16(0);
    w.u16(uint32_t(segments * 2));
    w.u16(search_range);
    w.u16(uint32_t(selector));
    w.u16(uint32_t(segments * 2 - search_range));
    for (const CodeRun& r : runs) w.u16(r.end);
    w.u16(0);
    for (const CodeRun& r : runs) w.u16(r.start);
    // The delta is added to a code modulo 65536 to get its glyph. For a run starting at code 65 on
    // glyph 4 it is 0xFFC3, and 65 + 0xFFC3 wraps to 4. The closing segment's delta of 1 wraps
    // 0xFFFF to glyph 0.
    for (const CodeRun& r : runs) w.u16(r.glyph == 0 ? 1 : (r.glyph - r.start) & 0xFFFF);
    // Zero range offsets tell readers to use the delta alone, so no glyph index array follows and
    // the length counts none.
    for (size_t i = 0; i < segments; ++i) w.u16(0);
    return w.take();
}

// Takes codes of the BMP as well as those above it, since a reader that picks this subtable looks
// at no other. Each group is 12 bytes after a 16-byte header.
std::vector<uint8_t> cmapFormat12(const BdfSfntLayout& L) {
    const std::vector<CodeRun> runs = codeRuns(L, BDF_MAX_WIDE_CODE);
    BdfByteWriter w;
    w.u16(12);
    w.u16(0);
    w.u32(uint32_t(16 + 12 * runs.size()));
    w.u32(0);
    w.u32(uint32_t(runs.size()));
    for (const CodeRun& r : runs) {
        w.u32(r.start);
        w.u32(r.end);
        w.u32(r.glyph);
    }
    return w.take();
}

// XLFD: 1/64 degree from the three o'clock position; post: degrees from
// the vertical, counter-clockwise, as 16.16.
int64_t postItalicAngle(int64_t xlfd_angle) { return (xlfd_angle - 90 * 64) * 65536 / 64; }

// The sum of the table's big-endian 32-bit words, the last one padded with
// zeros.
// The sum of the big-endian words of `size` bytes, the last word padded
// with zeros.
uint32_t checksum(const uint8_t* b, size_t size) {
    const size_t whole = size / 4 * 4;
    uint32_t sum = 0;
    for (size_t i = 0; i < whole; i += 4)
        sum += (uint32_t(b[i]) << 24) | (uint32_t(b[i + 1]) << 16) | (uint32_t(b[i + 2]) << 8) |
               b[i + 3];
    uint32_t last = 0;
    // Gathers the 1 to 3 leftover bytes at the high end of a word: a lone 0x80 counts as
    // 0x80000000. Sums wrap modulo 2^32, as sfnt checksums do.
    for (size_t i = whole; i < whole + 4; ++i) last = (last << 8) | (i < size ? b[i] : 0);
    return sum + (whole < size ? last : 0);
}

uint32_t checksum(const std::vector<uint8_t>& table) {
    return checksum(table.data(), table.size());
}

}  // namespace

BdfSfntStyle bdfSfntStyleOf(const BdfFont& font) {
    BdfSfntStyle style;
    style.weight_class = weightClassOf(bdfSfntAtom(font, "WEIGHT_NAME"));
    style.width_class = widthClassOf(bdfSfntAtom(font, "SETWIDTH_NAME"));
    const std::string slant = lower(bdfSfntAtom(font, "SLANT"));
    // The reverse slants "ri" and "ro" count as italic too. Oblique fonts are also marked italic,
    // so code that reads only that flag still sees a slanted font.
    style.italic = slant == "i" || slant == "o" || slant == "ri" || slant == "ro";
    style.oblique = slant == "o" || slant == "ro";
    // A weight of 600 does not set the bold flag, although bdfSfntName still puts such a weight in
    // the style name.
    style.bold = style.weight_class >= 700;
    return style;
}

// Results are in pixels; the table builders apply the scale. Glyphs without a matching box are
// left out altogether.
BdfSfntExtents bdfSfntExtentsOf(const BdfSfntLayout& L, std::span<const BdfSfntBox> boxes) {
    BdfSfntExtents e;
    bool any_ink = false;
    int64_t advance_sum = 0, advance_count = 0;
    for (size_t g = 0; g < L.glyphs.size() && g < boxes.size(); ++g) {
        const int advance = L.glyphs[g].advance;
        const BdfSfntBox& box = boxes[g];
        e.max_advance = std::max(e.max_advance, advance);
        // Glyphs of zero advance, such as combining marks, would pull the average down, so they
        // are not counted.
        if (advance > 0) {
            advance_sum += advance;
            ++advance_count;
        }
        // Blank glyphs such as the space have counted for the advances above, but they have no ink
        // from which to measure side bearings.
        if (box.empty()) continue;
        e.all = bdfSfntUnite(e.all, box);
        // The first inked glyph sets the starting values. Otherwise the initial values would take
        // part in the minimum and could hide that all bearings are larger.
        if (!any_ink) {
            e.min_lsb = box.left;
            e.min_rsb = advance - box.right();
            e.max_extent = box.right();
            any_ink = true;
        }
        e.min_lsb = std::min(e.min_lsb, box.left);
        e.min_rsb = std::min(e.min_rsb, advance - box.right());
        e.max_extent = std::max(e.max_extent, box.right());
    }
    // Adding half the count rounds to nearest: advances 7 and 8 give (15 + 1) / 2 = 8. A font with
    // no positive advance gets 0.
    e.average = advance_count ? int((advance_sum + advance_count / 2) / advance_count) : 0;
    return e;
}

BdfResult<std::vector<uint8_t>> bdfSfntCmap(const BdfSfntLayout& L) {
    const std::vector<uint8_t> bmp = cmapFormat4(L);
    std::vector<uint8_t> full;
    // Format 12 is written when there are wide codes or when format 4 did not fit. A symbol map
    // has only format 4, so there an overlong format 4 makes the function fail.
    if (L.kind != BdfCharsetKind::Symbol && (L.has_wide || bmp.empty())) full = cmapFormat12(L);
    if (bmp.empty() && full.empty())
        return bdfFailure("the codes are too scattered for a symbol character map");
    // Encoding records by platform and encoding; the records of one
    // format share its subtable.
    struct Record {
        uint16_t platform, encoding;
        bool full;
    };
    std::vector<Record> records;
    if (L.kind == BdfCharsetKind::Symbol) {
        records.push_back({3, 0, false});
    } else {
        // The records must be sorted by platform, then encoding, so the order of these four lines
        // is part of the format.
        if (!bmp.empty()) records.push_back({0, 3, false});
        if (!full.empty()) records.push_back({0, 4, true});
        if (!bmp.empty()) records.push_back({3, 1, false});
        if (!full.empty()) records.push_back({3, 10, true});
    }
    BdfByteWriter w;
    w.u16(0);
    w.u16(uint32_t(records.size()));
    const uint32_t bmp_offset = uint32_t(4 + 8 * records.size());
    // The format 12 subtable follows format 4 directly. With four records they start at 36 and at
    // 36 plus the size of format 4; when format 4 is empty, both offsets are equal and only the
    // full one is used.
    const uint32_t full_offset = bmp_offset + uint32_t(bmp.size());
    for (const Record& r : records) {
        w.u16(r.platform);
        w.u16(r.encoding);
        w.u32(r.full ? full_offset : bmp_offset);
    }
    w.append(bmp);
    w.append(full);
    return w.take();
}

std::vector<uint8_t> bdfSfntName(const BdfFont& font, const BdfSfntStyle& s,
                                 const BdfSfntNameTexts& texts) {
    std::string family = bdfSfntAtom(font, "FAMILY_NAME");
    if (family.empty()) family = "Unnamed";
    std::string weight = bdfSfntAtom(font, "WEIGHT_NAME");
    std::string style;
    // Weights from 400 to 599 add nothing to the style, so a "Medium" upright font is called
    // "Regular".
    if (s.weight_class >= 600 || s.weight_class < 400) {
        style = weight.empty() ? std::string(s.weight_class >= 600 ? "Bold" : "Light") : weight;
    }
    if (s.italic)
        style += style.empty() ? (s.oblique ? "Oblique" : "Italic")
                               : (s.oblique ? " Oblique" : " Italic");
    if (style.empty()) style = "Regular";
    std::string full = bdfSfntAtom(font, "FULL_NAME");
    // The regular style is left out of the full name: "Foo" stays "Foo", while its bold is "Foo
    // Bold".
    if (full.empty()) full = style == "Regular" ? family : family + " " + style;
    const std::string unique = font.name.empty() ? family + "-" + style : font.name;

    // Keyed by name ID because name records must be written in rising ID order, whatever the order
    // in which they are filled in here.
    std::map<int, std::string> names;
    const std::string copyright = bdfSfntAtom(font, "COPYRIGHT");
    if (!copyright.empty()) names[0] = copyright;
    if (texts.notice) {
        const std::string notice = bdfSfntAtom(font, "NOTICE");
        if (!notice.empty()) names[copyright.empty() ? 0 : 10] = notice;
    }
    names[1] = family;
    names[2] = style;
    names[3] = unique;
    names[4] = full;
    names[5] = texts.version;
    names[6] = postScriptNameOf(family + "-" + style);
    const std::string foundry = bdfSfntAtom(font, "FOUNDRY");
    if (!foundry.empty()) names[8] = foundry;

    BdfByteWriter records;
    std::vector<uint8_t> strings;
    for (const auto& [id, text] : names) {
        std::vector<uint8_t> u = utf16Of(text);
        // The length field has 16 bits, and the cut is to an even size so that no UTF-16 unit is
        // split.
        if (u.size() > 0xFFFF) u.resize(0xFFFE);
        records.u16(3);
        records.u16(1);
        records.u16(0x409);
        records.u16(uint32_t(id));
        records.u16(uint32_t(u.size()));
        records.u16(uint32_t(strings.size()));
        strings.insert(strings.end(), u.begin(), u.end());
        if (strings.size() > 0xFFFF) break;  // later offsets could not reach
    }
    // Counted from the 12-byte records really written, as the loop may have stopped before the end
    // of the map.
    const uint32_t count = uint32_t(records.size() / 12);
    BdfByteWriter w;
    w.u16(0);
    w.u16(count);
    w.u16(6 + 12 * count);
    w.append(records.bytes());
    w.append(strings);
    return w.take();
}

// SOURCE_DATE_EPOCH replaces the clock so that repeated builds can give identical bytes. An empty
// value, one with trailing characters or a negative one is ignored.
int64_t bdfSfntTime() {
    int64_t unix_time = static_cast<int64_t>(std::time(nullptr));
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        char* end = nullptr;
        const long long value = std::strtoll(epoch, &end, 10);
        if (end != epoch && *end == '\0' && value >= 0) unix_time = value;
    }
    // Font dates count seconds from the start of 1904, Unix time from 1970; the constant is the
    // distance between the two.
    return unix_time + 2082844800LL;
}

// The fields before the adjustment take 2 + 2 + 4 bytes, which puts it at offset 8, where
// directoryOf writes it. Changing those fields or their order would break that.
std::vector<uint8_t> bdfSfntHead(const BdfSfntLayout& L, const BdfSfntExtents& e,
                                 const BdfSfntStyle& style, uint32_t revision, bool long_offsets) {
    const int S = L.scale;
    BdfByteWriter w;
    const int64_t now = bdfSfntTime();
    w.u16(1);
    w.u16(0);
    w.u32(revision);
    w.u32(0);  // checkSumAdjustment, set once the file is whole
    w.u32(0x5F0F3CF5);
    w.u16(0x0001 | 0x0008);  // baseline at y = 0, integer sizes
    w.u16(L.pixel_size * S);
    w.i64(now);
    w.i64(now);
    w.i16(e.all.left * S);
    w.i16(e.all.bottom * S);
    w.i16(e.all.right() * S);
    w.i16(e.all.top() * S);
    w.u16((style.bold ? 1 : 0) | (style.italic ? 2 : 0));
    w.u16(L.pixel_size);  // lowestRecPPEM
    w.i16(2);
    w.i16(long_offsets ? 1 : 0);
    w.i16(0);
    return w.take();
}

void bdfSfntHorizontal(const BdfSfntLayout& L, std::span<const BdfSfntBox> boxes,
                       const BdfSfntExtents& e, std::vector<uint8_t>* hhea,
                       std::vector<uint8_t>* hmtx) {
    const int S = L.scale;
    const uint32_t num_glyphs = uint32_t(L.glyphs.size());
    // Trailing glyphs of the last advance share it in hmtx.
    uint32_t h_metrics = num_glyphs;
    // Advances 8, 6, 6, 6 leave two full metrics: the last one kept, 6, also serves the glyphs
    // after it. A font of one width keeps a single metric.
    while (h_metrics > 1 && L.glyphs[h_metrics - 1].advance == L.glyphs[h_metrics - 2].advance)
        --h_metrics;
    {
        BdfByteWriter w;
        w.u16(1);
        w.u16(0);
        w.i16(L.ascent * S);
        // The layout counts descent as positive below the baseline; the table wants it negative.
        w.i16(-L.descent * S);
        w.i16(0);
        w.u16(e.max_advance * S);
        w.i16(e.min_lsb * S);
        w.i16(e.min_rsb * S);
        w.i16(e.max_extent * S);
        w.i16(1);  // caret: upright
        w.i16(0);
        w.i16(0);
        w.zeros(8);
        w.i16(0);
        w.u16(h_metrics);
        *hhea = w.take();
    }
    BdfByteWriter w;
    for (uint32_t g = 0; g < num_glyphs; ++g) {
        const BdfSfntBox box = g < boxes.size() ? boxes[g] : BdfSfntBox{};
        // Past the full metrics only the left bearing is stored, so this test must use the same
        // count that hhea holds or readers will misread the table.
        if (g < h_metrics) w.u16(L.glyphs[g].advance * S);
        w.i16(box.empty() ? 0 : box.left * S);
    }
    *hmtx = w.take();
}

// The layout must hold at least one glyph, as the last one is read without a check. The first and
// last codes are the lowest and highest because the glyphs are in code order.
std::vector<uint8_t> bdfSfntOs2(const BdfSfntLayout& L, const BdfSfntExtents& e,
                                const BdfSfntStyle& style) {
    const int S = L.scale;
    const int units_per_em = L.pixel_size * S;
    const int x_height = int(L.numbers.x_height);
    const int cap_height = int(L.numbers.cap_height);
    const int thickness = int(L.numbers.underline_thickness);
    const uint32_t first_code = L.glyphs.size() > 1 ? L.glyphs[1].code : 0;
    const uint32_t last_code = L.glyphs.back().code;
    BdfByteWriter w;
    w.u16(4);
    w.i16(e.average * S);
    w.u16(style.weight_class);
    w.u16(style.width_class);
    w.u16(0);  // installable embedding
    const int sub = units_per_em * 2 / 3;
    w.i16(sub);
    w.i16(sub);
    w.i16(0);
    w.i16(units_per_em / 7);
    w.i16(sub);
    w.i16(sub);
    w.i16(0);
    w.i16(units_per_em * 12 / 25);
    w.i16(thickness * S);
    // The position is the top edge of the stroke, so half the thickness is added to centre it.
    // With x-height 7, thickness 1 and scale 64 it is 3 * 64 + 32 = 224, and the stroke spans 160
    // to 224. Without an x-height, a third of the ascent serves as the middle.
    w.i16((x_height > 0 ? x_height / 2 : L.ascent / 3) * S + thickness * S / 2);
    w.i16(0);
    // PANOSE: Latin text, monospaced when the font has one width.
    const uint8_t panose[10] = {
        uint8_t(L.fixed_pitch ? 2 : 0), 0, 0, uint8_t(L.fixed_pitch ? 9 : 0), 0, 0, 0, 0, 0, 0};
    for (uint8_t p : panose) w.u8(p);
    w.zeros(16);  // Unicode ranges: the character map tells
    w.tag("    ");
    // The regular bit (0x0040) excludes italic and bold, so it is set only when both are off.
    w.u16((style.italic ? 0x0001 : 0) | (style.bold ? 0x0020 : 0) |
          (!style.italic && !style.bold ? 0x0040 : 0) | (style.oblique ? 0x0200 : 0));
    w.u16(std::min<uint32_t>(first_code, 0xFFFF));
    w.u16(std::min<uint32_t>(last_code, 0xFFFF));
    w.i16(L.ascent * S);
    w.i16(-L.descent * S);
    w.i16(0);
    // Some systems clip glyphs to these two values, so they grow to cover ink that passes the
    // nominal ascent or descent. They are unsigned, hence the floor of 0.
    w.u16(std::max(0, std::max(L.ascent, e.all.top())) * S);
    w.u16(std::max(0, std::max(L.descent, -e.all.bottom)) * S);
    w.u32(0);
    w.u32(0);
    w.i16(x_height * S);
    w.i16(cap_height * S);
    w.u16(0);
    w.u16(0x20);
    w.u16(1);
    return w.take();
}

std::vector<uint8_t> bdfSfntPost(const BdfSfntLayout& L,
                                 const std::vector<std::string>* glyph_names) {
    const int S = L.scale;
    // An upright font has 90 * 64 = 5760 and gives 0. A lean of 10 degrees to the right, 5120,
    // gives -655360, which is -10.0 in 16.16.
    const int64_t italic_angle = postItalicAngle(L.numbers.italic_angle);
    const int underline = int(L.numbers.underline_position);
    const int thickness = int(L.numbers.underline_thickness);
    BdfByteWriter w;
    // Version 2 carries glyph names; version 3 says there are none and ends after the 32-byte
    // header.
    w.u32(glyph_names ? 0x00020000 : 0x00030000);
    w.u32(uint32_t(int32_t(italic_angle)));
    w.i16(-underline * S);
    w.i16(thickness * S);
    w.u32(L.fixed_pitch ? 1 : 0);
    w.zeros(16);
    if (!glyph_names) return w.take();
    // Glyph 0 takes the standard name .notdef (index 0); the others
    // follow as names of their own, indices from 258 on.
    w.u16(uint32_t(glyph_names->size()));
    uint32_t next = 258;
    // Indices below 258 belong to the standard Macintosh glyph names, so index 258 is the first
    // string stored below. Both loops must go through the glyphs in the same order.
    for (size_t g = 0; g < glyph_names->size(); ++g) w.u16(g == 0 ? 0 : next++);
    for (size_t g = 1; g < glyph_names->size(); ++g) {
        const std::string& name = (*glyph_names)[g];
        // Names are stored with a one-byte length, so longer ones are cut to 255 bytes; the length
        // and the text must use the same limit.
        w.u8(uint32_t(std::min<size_t>(name.size(), 255)));
        w.text(name, std::min<size_t>(name.size(), 255));
    }
    return w.take();
}

namespace {

// The table directory, and the head table with its checkSumAdjustment
// set.  A checksum adds up the 32-bit words of zero-padded data, so the
// whole file's is that of the directory and the tables together, and a
// table's that of its pieces.
struct Directory {
    std::vector<uint8_t> bytes;
    // A copy, so the caller's tables stay unchanged; eachPiece writes it in place of the original.
    std::vector<uint8_t> head;  // empty when there is no head table
};

size_t sizeOf(const std::vector<std::vector<uint8_t>>& pieces) {
    size_t size = 0;
    for (const std::vector<uint8_t>& piece : pieces) size += piece.size();
    return size;
}

// Bytes of a piece summed by one task: whole words, so that the sums of a
// piece's chunks add up to its own.
constexpr size_t kChecksumChunk = size_t(1) << 18;

// Chunks per worker below which more workers cost more than they save.
constexpr size_t kChecksumChunksPerWorker = 8;

// The checksum of each table, its pieces (of large fonts) summed in chunks
// on several threads.
std::vector<uint32_t> tableChecksums(const BdfSfntTables& tables) {
    // A stretch of one piece, pointing into the caller's tables, which must therefore stay
    // unchanged until the sums are done. The table number says which total it belongs to.
    struct Chunk {
        const uint8_t* bytes;
        size_t size;
        size_t table;
        uint32_t sum = 0;
    };
    std::vector<Chunk> chunks;
    size_t t = 0;
    for (const auto& entry : tables.pieces) {
        // Each piece is padded on its own when summed, so the pieces of a table, except the last,
        // must have sizes that are multiples of four for the total to be the table's checksum.
        for (const std::vector<uint8_t>& piece : entry.second)
            for (size_t at = 0; at < piece.size(); at += kChecksumChunk)
                chunks.push_back(
                    {piece.data() + at, std::min(kChecksumChunk, piece.size() - at), t});
        ++t;
    }
    // Each task writes only the sums of its own chunks, so no lock is needed. The totals per table
    // are added up afterwards on the calling thread.
    if (!bdfSfntForRanges(chunks.size(), kChecksumChunksPerWorker, 4,
                          [&chunks](size_t first, size_t last) {
                              for (size_t i = first; i < last; ++i)
                                  chunks[i].sum = checksum(chunks[i].bytes, chunks[i].size);
                          }))
        throw std::bad_alloc();
    std::vector<uint32_t> sums(tables.pieces.size(), 0);
    for (const Chunk& chunk : chunks) sums[chunk.table] += chunk.sum;
    return sums;
}

Directory directoryOf(const BdfSfntTables& tables) {
    const uint32_t count = uint32_t(tables.pieces.size());
    int selector = 0;
    while ((2u << selector) <= count) ++selector;
    // Ten tables give selector 3, search range 128 and a remaining shift of 160 - 128 = 32.
    const uint32_t search_range = 16u << selector;
    BdfByteWriter w;
    w.u32(0x00010000);
    w.u16(count);
    w.u16(search_range);
    w.u16(uint32_t(selector));
    w.u16(count * 16 - search_range);
    // Tables start right after the 12-byte header and the 16-byte entries, which is already a
    // multiple of four.
    uint32_t offset = 12 + 16 * count;
    uint32_t sum = 0;
    Directory d;
    const std::vector<uint32_t> table_sums = tableChecksums(tables);
    size_t t = 0;
    for (const auto& [tag, pieces] : tables.pieces) {
        // Relies on tableChecksums numbering the tables in this same iteration order.
        const uint32_t table_sum = table_sums[t++];
        const size_t size = sizeOf(pieces);
        sum += table_sum;
        w.tag(tag);
        w.u32(table_sum);
        w.u32(offset);
        // The entry holds the true size, while the next offset is rounded up to four: a 54-byte
        // head is listed as 54 and takes up 56. eachPiece writes the matching padding.
        w.u32(uint32_t(size));
        // Only a head in one piece that reaches past its adjustment field, bytes 8 to 11, can be
        // patched; any other is written as it stands.
        if (tag == "head" && pieces.size() == 1 && size >= 12) d.head = pieces.front();
        offset += uint32_t((size + 3) & ~size_t(3));
    }
    d.bytes = w.take();
    sum += checksum(d.bytes);
    if (!d.head.empty()) {
        // The sum was taken with the adjustment at zero, so storing this difference brings the
        // whole file to 0xB1B0AFBA modulo 2^32. The head entry in the directory keeps the sum from
        // before the change, as the format asks.
        const uint32_t adjustment = 0xB1B0AFBAu - sum;
        for (int k = 0; k < 4; ++k) d.head[8 + k] = uint8_t(adjustment >> (24 - 8 * k));
    }
    return d;
}

// Calls `write` with the file's pieces in order, padding included (empty
// pieces left out).
template <class Write>
void eachPiece(const BdfSfntTables& tables, const Directory& d, Write write_piece) {
    static const std::vector<uint8_t> padding[4] = {{}, {0}, {0, 0}, {0, 0, 0}};
    auto write = [&write_piece](const std::vector<uint8_t>& piece) {
        if (!piece.empty()) write_piece(piece);
    };
    write(d.bytes);
    for (const auto& [tag, pieces] : tables.pieces) {
        if (tag == "head" && !d.head.empty()) {
            write(d.head);
        } else {
            for (const std::vector<uint8_t>& piece : pieces) write(piece);
        }
        // Sizes already divisible by four give index 0, the empty padding, which is left out. The
        // patched head has its original's size, so the original serves for this too.
        write(padding[(4 - sizeOf(pieces) % 4) % 4]);
    }
}

}  // namespace

std::vector<uint8_t> bdfSfntFile(const BdfSfntTables& tables) {
    const Directory d = directoryOf(tables);
    size_t size = 0;
    // A first pass only adds up sizes, so the second can fill the buffer without reallocating.
    eachPiece(tables, d, [&size](const std::vector<uint8_t>& piece) { size += piece.size(); });
    std::vector<uint8_t> bytes;
    bytes.reserve(size);
    eachPiece(tables, d, [&bytes](const std::vector<uint8_t>& piece) {
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    });
    return bytes;
}

// The stream stays open and belongs to the caller. On failure, part of the file may already be
// written.
BdfStatus bdfSfntWriteFile(std::FILE* file, const BdfSfntTables& tables) {
    const Directory d = directoryOf(tables);
    // Cleared so that an error code left by some earlier call is not taken for one from this
    // write.
    errno = 0;
    bool ok = true;
    eachPiece(tables, d, [&](const std::vector<uint8_t>& piece) {
        // After the first short write, the test on ok skips the remaining pieces.
        ok = ok && std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    });
    // Flushing brings out errors that buffering would otherwise delay until the stream is closed,
    // such as a full disk.
    if (!ok || std::fflush(file) != 0 || std::ferror(file)) return bdfWriteFailure();
    return BdfStatus();
}
