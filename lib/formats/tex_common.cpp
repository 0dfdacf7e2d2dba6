// The reader shared by TeX's PK and GF fonts.
#include "formats/tex_common.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/properties.h"
#include "formats/tex_fonts.h"

namespace bdf_tex {

// Holds what reading a PK and a GF file have in common, as steps on one TexFontReader that owns
// the font being built. Between characters, nextCommand consumes the specials and hands back the
// next real command. A character's box must pass fits before makeGlyph narrows it to 16 bits;
// store then files the glyph by its code, and characterDone reports progress or a cut raster.
// finish comes last: it sorts the glyphs, after which the indexes in encoded_index no longer hold,
// and derives the font's box, spacing and properties from them.
uint32_t readUnsigned(BdfByteReader& r, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | r.u8();
    return v;
}

// Progress is reported in 32 bits, so sizes and positions past 2 GiB stay at INT32_MAX instead of
// wrapping to negative.
int32_t clampInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// `options` is kept as a reference and has to outlive the reader. A default code of -1 means the
// font has none.
TexFontReader::TexFontReader(std::span<const uint8_t> bytes, const BdfOptions& options,
                             BdfCallback callback, void* client_data, bool gf)
    : r(bytes), options(options), callback(callback), client_data(client_data), gf(gf) {
    font = std::make_unique<BdfFont>();
    font->bpp = 1;
    font->spacing = BDF_SPACING_MONOWIDTH;
    font->default_code = -1;
    font->glyphs.reserve(128);
    file_size = clampInt32(static_cast<int64_t>(bytes.size()));
}

// Remembers the position so that finish can tell whether the end of the file has been reported
// already.
void TexFontReader::report(int32_t reason, int32_t current) {
    last_reported = current;
    bdfReport(callback, client_data, reason, current, file_size);
}

// The format must take exactly one long. Unlike damage, this leaves the font's partial mark alone.
void TexFontReader::message(const char* format, long value) {
    bdfAppendMessageF(font.get(), format, value);
}

void TexFontReader::damage(const char* format, long value) {
    bdfAppendMessageF(font.get(), format, value);
    font->partial = true;
}

void TexFontReader::damage(const char* text) {
    bdfAppendMessage(font.get(), text);
    font->partial = true;
}

// The comment is preceded by one length byte, so it has at most 255 bytes. It is read even when
// comments are not kept, because what follows it in the file is found only by passing over it.
void TexFontReader::readPreambleComment() {
    uint8_t k = r.u8();
    auto text = r.bytes(k);
    if (!r.ok()) {
        bdfAppendMessageF(font.get(), "The %s file ends inside its preamble.", formatName());
        font->partial = true;
        return;
    }
    if (options.keep_comments && !text.empty()) addComment(text);
}

void TexFontReader::addComment(std::span<const uint8_t> text) {
    std::string line(text.begin(), text.end());
    for (char& c : line)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    bdfAppendComment(font.get(), line.data(), line.size());
}

// The text is consumed before the options are looked at, so the reader stands after the special
// either way. A text such as "title The letter A" is not added as a comment: "The letter A"
// becomes `title`, which store gives to glyphs as their name.
bool TexFontReader::readTextSpecial(int length_bytes) {
    uint32_t length = readUnsigned(r, length_bytes);
    auto text = r.bytes(length);
    if (!r.ok()) return false;
    if (!options.keep_comments) return true;
    static const char kTitle[] = "title ";
    if (text.size() >= 6 && std::equal(kTitle, kTitle + 6, text.begin())) {
        title.assign(text.begin() + 6, text.end());
        for (char& c : title)
            if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    } else {
        addComment(text);
    }
    return true;
}

// The value is four bytes, kept as a comment that shows both the plain number and its scaled form.
bool TexFontReader::readValueSpecial() {
    int32_t value = r.s32be();
    if (!r.ok()) return false;
    if (options.keep_comments) {
        std::string text = std::to_string(static_cast<long>(value)) + " (" + bdfPrintScaled(value) +
                           " scaled)";
        bdfAppendComment(font.get(), text.data(), text.size());
    }
    return true;
}

int TexFontReader::nextCommand(const SpecialCommands& commands) {
    for (;;) {
        if (!r.has(1)) return -1;
        uint8_t c = r.u8();
        // Four commands in a row differ only in the size of their length field: xxx1 has 1 byte,
        // xxx1 + 2 has 3.
        if (c >= commands.xxx1 && c < commands.xxx1 + 4) {
            if (!readTextSpecial(c - commands.xxx1 + 1)) return -1;
        } else if (c == commands.yyy) {
            if (!readValueSpecial()) return -1;
        } else if (c != commands.no_op) {
            return c;
        }
    }
}

void TexFontReader::truncated() {
    bdfAppendMessageF(font.get(),
                      "The %s file ends early, after %ld whole characters; the glyphs read so "
                      "far are kept.",
                      formatName(), characters);
    font->partial = true;
}

// The order of the tests matters: width and height are bounded before they are multiplied, so the
// product cannot overflow. A box of 100 by 50 takes 13 bytes a row, 650 in all. The last line
// checks the ascent, which is height plus y offset.
bool TexFontReader::fits(const CharBox& box, long code) {
    bool ok = box.width >= 0 && box.height >= 0 && box.width <= 65535 && box.height <= 65535 &&
              ((box.width + 7) / 8) * box.height <= int64_t(BDF_MAX_BITMAP_SIZE) &&
              box.x_offset >= INT16_MIN && box.x_offset <= INT16_MAX &&
              // The descent (-y offset) must fit 16 bits as well.
              box.y_offset > INT16_MIN && box.y_offset <= INT16_MAX &&
              box.height + box.y_offset >= INT16_MIN && box.height + box.y_offset <= INT16_MAX;
    // Not damage: METAFONT writes such characters at high resolutions.
    if (!ok) message("Character %ld is too large for a glyph and is dropped.", code);
    return ok;
}

// Takes only a box that fits has accepted, as the casts would wrap silently. The bitmap starts all
// zero, at one bit per pixel.
BdfGlyph TexFontReader::makeGlyph(const CharBox& box) {
    BdfGlyph g;
    g.bbx.width = static_cast<uint16_t>(box.width);
    g.bbx.height = static_cast<uint16_t>(box.height);
    g.bbx.x_offset = static_cast<int16_t>(box.x_offset);
    g.bbx.y_offset = static_cast<int16_t>(box.y_offset);
    bdfUpdateBBXDerived(&g.bbx);
    g.bitmap.assign(bdfRowBytes(g.bbx.width, 1) * g.bbx.height, 0);
    return g;
}

// Codes outside 0..BDF_MAX_CODE go to the unencoded glyphs, numbered in order of arrival, or are
// dropped without a message when those are not kept.
void TexFontReader::store(BdfGlyph glyph, int64_t code) {
    glyph.name = title;
    if (code >= 0 && code <= BDF_MAX_CODE) {
        glyph.encoding = static_cast<int32_t>(code);
        auto it = encoded_index.find(glyph.encoding);
        if (it != encoded_index.end()) {
            message("Character %ld appears more than once; the last one is kept.", long(code));
            // Replacing in place keeps the index in encoded_index right.
            font->glyphs[it->second] = std::move(glyph);
        } else {
            encoded_index[glyph.encoding] = font->glyphs.size();
            font->glyphs.push_back(std::move(glyph));
        }
    } else if (options.keep_unencoded) {
        glyph.encoding = static_cast<int32_t>(font->unencoded.size());
        font->unencoded.push_back(std::move(glyph));
    }
}

// A cut raster is not counted, so truncated names only the whole characters before it.
bool TexFontReader::characterDone(bool complete, long code) {
    report(BDF_LOADING, position());
    if (complete) {
        ++characters;
        return true;
    }
    damage("The raster of character %ld is truncated.", code);
    truncated();
    return false;
}

// Must be called in file order, since startsCharacter searches the ranges by halves.
void TexFontReader::noteStart(int32_t code, size_t start, size_t boc) {
    character_starts[code].emplace_back(start, boc);
}

// Accepts any offset from the first special before the character up to its boc, both included.
// With ranges 100-104 and 300-310, offset 302 belongs to the second; 200 falls to the first, ends
// past 104 and is refused.
bool TexFontReader::startsCharacter(int32_t code, int64_t offset) const {
    auto found = character_starts.find(code);
    if (found == character_starts.end() || offset < 0) return false;
    // The ranges follow each other through the file: the one that could
    // hold the offset is the last that starts at or before it.
    const auto& ranges = found->second;
    auto after = std::upper_bound(
        ranges.begin(), ranges.end(), static_cast<size_t>(offset),
        [](size_t value, const std::pair<size_t, size_t>& range) { return value < range.first; });
    // `after` at the beginning means the offset lies before every range, and there is no previous
    // one to look at.
    return after != ranges.begin() && static_cast<size_t>(offset) <= std::prev(after)->second;
}

// Drops the 16 fraction bits: 10.5 pixels, 0x000A8000, give 10. Negative advances become 0, as the
// field is unsigned.
uint16_t TexFontReader::dwidthFromFixed(int32_t dx) {
    return static_cast<uint16_t>(std::clamp<int32_t>(dx >> 16, 0, 65535));
}

// Pixels per point in 16.16, times the 72.27 points of an inch, rounded to the nearest: 65536, one
// pixel per point, gives 72. The limits keep the cast to unsigned defined for negative and huge
// values.
uint32_t TexFontReader::resolution(int32_t pixels_per_point) {
    double v = std::trunc(pixels_per_point * 72.27 / 65536.0 + 0.5);
    return v <= 0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
}

void TexFontReader::finish() {
    BdfFont* f = font.get();
    // The design size has 20 fraction bits, which are dropped: 10485760 is 10 points.
    const int32_t point_size = design_size / (1 << 20);
    const uint32_t resolution_x = resolution(hppp);
    const uint32_t resolution_y = resolution(vppp);
    f->point_size = point_size;
    f->resolution_x = resolution_x;
    f->resolution_y = resolution_y;

    std::stable_sort(f->glyphs.begin(), f->glyphs.end(),
                     [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; });

    // Metrics over every glyph kept, encoded and unencoded.
    int32_t max_ascent = 0, max_descent = 0, min_x = 32767, max_right = 0;
    int64_t sum_widths = 0;
    size_t count = 0;
    bool same = true;
    const BdfGlyph* first = nullptr;
    auto track = [&](BdfGlyph& g) {
        // Only PK glyphs get their scalable width here; those of a GF font keep the one they came
        // with.
        if (!gf) g.swidth = bdfComputeSwidth(g.dwidth, point_size, resolution_x);
        max_ascent = std::max<int32_t>(max_ascent, g.bbx.ascent);
        max_descent = std::max<int32_t>(max_descent, g.bbx.descent);
        min_x = std::min<int32_t>(min_x, g.bbx.x_offset);
        max_right = std::max<int32_t>(max_right, g.bbx.x_offset + g.bbx.width);
        sum_widths += g.bbx.width;
        ++count;
        // Comparing each glyph with the first is enough to know that all are alike.
        if (!first)
            first = &g;
        else if (!(g.bbx == first->bbx) || g.dwidth != first->dwidth)
            same = false;
    };
    for (auto& g : f->glyphs) track(g);
    for (auto& g : f->unencoded) track(g);

    if (count == 0) {
        // Settled: a file without characters gives an empty,
        // proportional font with a zero box (no division by zero, and no
        // monowidth of 0 that glyphs added later would inherit).
        f->bbx = BdfBBX{};
        f->spacing = BDF_SPACING_PROPORTIONAL;
        f->monowidth = 0;
        bdfAppendMessageF(f, "The %s file holds no characters.", formatName());
    } else {
        // Glyphs reaching from -2 to 14 give a width of 16 and an x offset of -2.
        f->bbx.width = static_cast<uint16_t>(std::clamp(max_right - min_x, 0, 65535));
        f->bbx.height = static_cast<uint16_t>(std::clamp(max_ascent + max_descent, 0, 65535));
        f->bbx.x_offset = static_cast<int16_t>(min_x);
        f->bbx.y_offset = static_cast<int16_t>(-max_descent);
        bdfUpdateBBXDerived(&f->bbx);
        // Monowidth needs one box and one advance for all glyphs: the
        // advance becomes the font's monowidth, which written files use.
        f->spacing = same ? BDF_SPACING_MONOWIDTH : BDF_SPACING_PROPORTIONAL;
        f->monowidth = same ? first->dwidth : 0;
    }
    f->default_code = -1;
    f->logical_ascent = f->bbx.ascent;
    f->logical_descent = f->bbx.descent;

    // Held aside and put back after the properties are added, so that the font ends with the
    // values found from its glyphs whatever adding SPACING does to these fields.
    const int32_t spacing = f->spacing;
    const uint16_t monowidth = f->monowidth;
    // XLFD counts this in tenths of a point, so 10 points are written as 100.
    bdfAddFontPropertyInteger(f, "POINT_SIZE", point_size * 10);
    bdfAddFontPropertyInteger(f, "PIXEL_SIZE", bdfComputePixelSize(point_size, resolution_y));
    bdfAddFontPropertyCardinal(f, "RESOLUTION_X", resolution_x);
    bdfAddFontPropertyCardinal(f, "RESOLUTION_Y", resolution_y);
    bdfAddFontPropertyInteger(f, "FONT_ASCENT", f->bbx.ascent);
    bdfAddFontPropertyInteger(f, "FONT_DESCENT", f->bbx.descent);
    bdfAddFontPropertyInteger(
        f, "AVERAGE_WIDTH",
        count ? static_cast<int32_t>(sum_widths / static_cast<int64_t>(count)) * 10 : 0);
    bdfAddFontPropertyAtom(f, "SPACING", spacing == BDF_SPACING_MONOWIDTH ? "M" : "P");
    f->spacing = spacing;
    f->monowidth = monowidth;

    // Makes sure the callback hears of the end of the file, but not twice in a row.
    if (last_reported != file_size) report(BDF_LOADING, file_size);
    char text[48];
    // The text is 30 characters with either format name, so it fits the buffer and `n` is its true
    // length.
    int n = std::snprintf(text, sizeof text, "Font converted from %s to BDF.", formatName());
    bdfAppendComment(f, text, static_cast<size_t>(n));
    bdfAppendMessage(f, text, static_cast<size_t>(n));
}

}  // namespace bdf_tex
