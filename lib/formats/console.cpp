// Console font files: recognition, raw VGA/EGA and codepage fonts, Sun
// vfont, and the size properties every console font gets.
#include "formats/console.h"

#include <algorithm>
#include <cstring>

#include "core/io.h"
#include "core/paths.h"
#include "core/properties.h"
#include "core/xlfd.h"
#include "formats/cpi.h"
#include "formats/file_signature.h"
#include "formats/psf.h"

namespace {

// Recognises console font files, turns them into BdfFont objects and writes PSF fonts and Unicode
// maps. bdfConsoleFontKind classifies the bytes, and both the probes and bdfLoadConsoleFont go
// through it, so a file is scored and read as the same kind. Raw dumps and codepage fonts share
// bdfLoadCellFont, Sun vfonts have a two-pass loader of their own, and PSF data goes to
// bdfLoadPsfFont. The size properties are added after a font is complete, since that step reads
// its final metrics and clears the modified flag. Cell fonts and vfonts cut short by the end of
// the file are still returned, marked partial and with a message. The BdfFormat records at the end
// bind these functions to the format table.
constexpr uint32_t kConsoleResolution = 72;
// A raw dump has no header to state its layout, so the glyph count is fixed and the cell height
// follows from the file size alone.
constexpr uint32_t kRawGlyphs = 256;
constexpr uint32_t kRawWidth = 8;
// The last header field read is the 4-byte pointer at offset 19, which ends at byte 23.
constexpr size_t kCpiFileHeaderSize = 23;

// Turns the reports of the fonts of a codepage file into one bar over all
// their glyphs.
struct CombinedProgress {
    // Never null when reportCombined runs: loadCodepage installs that function only if the caller
    // gave a callback.
    BdfCallback callback = nullptr;
    void* client_data = nullptr;
    int32_t total = 0;
    // Glyphs reported so far over all fonts, while last_current is the position inside the font
    // being loaded. Their difference from the next report is what gets added.
    int32_t running = 0;
    int32_t last_current = 0;
    // Set by the first report, so that only the first font's start report reaches the caller.
    bool counting = false;
};

// Each font reports from 0 up to its own glyph count. The first zero is passed on as the start of
// the whole bar; later zeros only reset last_current and are swallowed, otherwise the bar would
// restart with each font. With two fonts of 256 glyphs the second font's report of 1 adds 1 - 0 to
// 256 and goes out as 257 of 512.
void reportCombined(BdfCallbackRecord* record, void* data) {
    auto* combined = static_cast<CombinedProgress*>(data);
    if (record->current == 0 && combined->counting) {
        combined->last_current = 0;
        return;
    }
    combined->counting = true;
    combined->running += record->current - combined->last_current;
    combined->last_current = record->current;
    // A copy is changed, so the other fields reach the caller as they came and the sender's record
    // stays untouched.
    BdfCallbackRecord out = *record;
    out.current = combined->running;
    out.maximum = combined->total;
    combined->callback(&out, combined->client_data);
}

// Sun vfont fields are big-endian; the codepage fields read by le16 and le32 below are
// little-endian.
uint16_t be16(const BdfByteReader& in, size_t offset) {
    return uint16_t((in.at(offset) << 8) | in.at(offset + 1));
}

uint16_t le16(const BdfByteReader& in, size_t offset) {
    return uint16_t(in.at(offset) | (in.at(offset + 1) << 8));
}

uint32_t le32(const BdfByteReader& in, size_t offset) {
    return uint32_t(le16(in, offset)) | uint32_t(le16(in, offset + 2)) << 16;
}

}  // namespace

// Builds a character-cell font from glyphs stored back to back at layout.offset, numbering them
// from 0. The layout must have a nonzero width and height, because the glyph size is used as a
// divisor below. `what` names the font in the messages about missing data. Returns null only if
// the font cannot be created.
BdfFontPtr bdfLoadCellFont(std::span<const uint8_t> bytes, const CellFontLayout& layout,
                           const char* what, BdfCallback callback, void* client_data) {
    const uint32_t height = layout.height;
    // The row count is passed as the point size, which fits because at 72 dots per inch one point
    // is one pixel.
    BdfFontPtr font = bdfNewFont(nullptr, int32_t(height), kConsoleResolution, kConsoleResolution,
                                 BDF_SPACING_CHARCELL, 1);
    if (!font) return nullptr;
    // A quarter of the cell lies below the baseline: 16 rows give 4, 14 rows give 3 and then 2
    // after the correction, 8 rows give 2 and then 1.
    int32_t descent = int32_t(height / 4);
    // Only the 16-row fonts keep the default baseline; the others sit one
    // row lower in their cell (while there is a row below it).
    if (height != 16 && descent > 0) descent -= 1;
    font->bbx.width = uint16_t(layout.width);
    font->bbx.height = uint16_t(height);
    font->bbx.x_offset = 0;
    font->bbx.y_offset = int16_t(-descent);
    // Has to follow the four box fields and precede the copies of ascent and descent, which it
    // derives from them.
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = uint16_t(layout.width);
    font->logical_ascent = font->bbx.ascent;
    font->logical_descent = font->bbx.descent;
    const uint16_t swidth = bdfComputeSwidth(uint16_t(layout.width), int32_t(height),
                                             kConsoleResolution);

    // The number of glyphs the file really reaches, counting a last one that is cut off; it can be
    // lower than layout.declared. Every index below it must start within the bytes, or the
    // subtraction for `take` would wrap around.
    const uint32_t count = layout.present(bytes.size());
    const size_t glyph_size = layout.glyphSize();
    const uint32_t row_bytes = bdfRowBytes(layout.width, 1);
    // Keeps the used bits of a row's last byte: width 12 leaves 4 spare bits and gives 0xF0, width
    // 9 leaves 7 and gives 0x80. The outer % 8 turns the 8 spare bits computed for width 8 or 16
    // into 0, so the mask is 0xFF and the clearing loop is skipped.
    const uint8_t spare_mask = uint8_t(0xFF << ((8 - layout.width % 8) % 8));
    bdfReport(callback, client_data, BDF_LOAD_START, 0, int32_t(count));
    font->glyphs.resize(count);
    BdfGlyphArena arena;
    for (uint32_t i = 0; i < count; ++i) {
        BdfGlyph& glyph = font->glyphs[i];
        glyph.encoding = int32_t(i);
        glyph.dwidth = uint16_t(layout.width);
        glyph.swidth = swidth;
        glyph.bbx = font->bbx;
        uint8_t* bitmap = arena.place(&glyph.bitmap, glyph_size);
        const size_t start = layout.offset + size_t(i) * glyph_size;
        // Only the last glyph can be shorter than glyph_size. Its remaining bytes are not written
        // here, so the blank rows named in the message depend on place() handing out zeroed
        // memory.
        const size_t take = std::min(glyph_size, bytes.size() - start);
        if (take) std::memcpy(bitmap, bytes.data() + start, take);
        // The bits after a row's last pixel stay clear, as in every bitmap.
        if (spare_mask != 0xFF)
            for (uint32_t row = 0; row < height; ++row)
                glyph.bitmap[size_t(row) * row_bytes + row_bytes - 1] &= spare_mask;
        bdfReport(callback, client_data, BDF_LOADING, int32_t(i + 1), int32_t(count));
    }
    if (layout.end() > bytes.size()) {
        font->partial = true;
        // The test keeps the unsigned subtraction from wrapping when the glyph data would start
        // past the end of the file. In that case available is 0 and the second message reports 0
        // glyphs.
        const size_t available = layout.offset < bytes.size() ? bytes.size() - layout.offset : 0;
        // A remainder means that the last glyph loaded is incomplete. With 16-byte glyphs, 256
        // declared and 4010 bytes available, 250 glyphs are whole and 10 bytes remain: count is
        // 251, glyph 250 is the cut one and 5 more are missing.
        if (available % glyph_size != 0)
            bdfAppendMessageF(font.get(),
                              "%s: the file ends inside glyph %u of %u: its missing rows are "
                              "blank, and the %u glyphs after it are missing.",
                              what, count - 1, layout.declared, layout.declared - count);
        else
            bdfAppendMessageF(font.get(), "%s: the file ends after %u of %u glyphs.", what, count,
                              layout.declared);
    }
    return font;
}

namespace {

// ---------------------------------------------------------------------------
// Codepage files

// Where the code page's info header lies, and how many code pages the file
// names; absent when the bytes are no codepage file.
struct CodepageStart {
    bool found = false;
    size_t info_offset = 0;
    // Stays 1 for a .cp file, which carries no count of its own, so the message about further code
    // pages is not issued for it.
    uint16_t codepages = 1;
    uint16_t codepage = 0;
};

// True if all `length` bytes are ASCII from space to tilde. Space has to pass, since device names
// are padded with it.
bool printable(const BdfByteReader& in, size_t offset, size_t length) {
    for (size_t k = 0; k < length; ++k)
        if (in.at(offset + k) < 0x20 || in.at(offset + k) > 0x7E) return false;
    return true;
}

// A screen code page entry: a header size as DOS and DR-DOS write them,
// device type 1 (screen) and a printable device name ("EGA     ").
bool plausibleEntry(const BdfByteReader& in, size_t entry) {
    const uint16_t size = le16(in, entry);
    return in.size() >= entry + BDF_CP_ENTRY_HEADER_SIZE &&
           (size == 26 || size == 28 || size == 32) && le16(in, entry + 6) == 1 &&
           printable(in, entry + 8, 8);
}

// An info header of the plain font format (version 1; 0 in some kbd
// files) with 1..4 fonts, followed by a font header of a console-sized
// cell with glyphs.  DR-DOS's compressed format (version 2) keeps its
// glyphs elsewhere and is not read.
bool plausibleInfo(const BdfByteReader& in, size_t info) {
    // The info header is 6 bytes long, and the first font header follows it directly. Both must
    // lie within the file before their fields are judged.
    const size_t font = info + 6;
    if (in.size() < font + BDF_CP_FONT_HEADER_SIZE) return false;
    const uint16_t version = le16(in, info), fonts = le16(in, info + 2);
    const uint8_t height = in.at(font), width = in.at(font + 1);
    return version <= 1 && fonts >= 1 && fonts <= BDF_CP_MAX_FONTS && height >= 1 &&
           height <= BDF_RAW_MAX_HEIGHT && width >= 1 && width <= BDF_RAW_MAX_HEIGHT &&
           le16(in, font + 4) > 0;
}

// Finds the first code page in either container and checks its headers on the way. A returned
// start with found set guarantees a font count from 1 to BDF_CP_MAX_FONTS and a complete first
// font header with nonzero height, width and glyph count; loadCodepage builds on this.
CodepageStart findCodepage(const BdfByteReader& in) {
    CodepageStart start;
    // The size test has to come before memcmp, which reads the raw bytes without any bounds check
    // of its own.
    if (in.at(0) == 0xFF && in.size() >= kCpiFileHeaderSize &&
        std::memcmp(in.span().data() + 1, "FONT   ", 7) == 0) {
        // A whole CPI file: its file header points to the count of code
        // pages, which the first entry header follows.
        const uint32_t info_header = le32(in, 19);
        // Skips the 2-byte count of code pages that info_header points to.
        const size_t entry = size_t(info_header) + 2;
        // Once the CPI signature has matched, a bad pointer or header ends the search as not
        // found; the bytes are not tried as a .cp file.
        if (info_header >= in.size() || !plausibleEntry(in, entry)) return start;
        const uint32_t info = le32(in, entry + 24);
        if (info >= in.size() || !plausibleInfo(in, info)) return start;
        start.codepages = le16(in, info_header);
        start.codepage = le16(in, entry + 16);
        start.info_offset = info;
        start.found = start.codepages > 0;
        return start;
    }
    // kbd's .cp file: one entry header and its info header right after it.
    // The entry's pointer to the info header still holds its offset in the
    // CPI file the code page was taken from, so it is not followed.
    if (!plausibleEntry(in, 0) || !plausibleInfo(in, BDF_CP_ENTRY_HEADER_SIZE)) return start;
    start.codepage = le16(in, 16);
    start.info_offset = BDF_CP_ENTRY_HEADER_SIZE;
    start.found = true;
    return start;
}

// Loads all fonts of the first code page, usually the same characters at several heights. Font
// headers and glyph data alternate, so the layouts are collected first; that also gives the glyph
// total the progress bar needs before any font is loaded.
BdfResult<std::vector<BdfFontPtr>> loadCodepage(std::span<const uint8_t> bytes,
                                                BdfCallback callback, void* client_data) {
    const BdfByteReader in(bytes);
    const CodepageStart start = findCodepage(in);
    if (!start.found) return bdfFailure("not a codepage file");
    const uint16_t declared_fonts = le16(in, start.info_offset + 2);

    // Every font by its own header; a header the file does not reach, or
    // one that describes no cell, ends the list.
    std::vector<CellFontLayout> layouts;
    // Steps over the info header to the first font header.
    size_t at = start.info_offset + 6;
    while (layouts.size() < declared_fonts) {
        if (at + BDF_CP_FONT_HEADER_SIZE > bytes.size()) break;
        CellFontLayout layout;
        layout.height = in.at(at);
        layout.width = in.at(at + 1);
        layout.declared = le16(in, at + 4);
        layout.offset = at + BDF_CP_FONT_HEADER_SIZE;
        if (layout.height == 0 || layout.width == 0 || layout.declared == 0) break;
        layouts.push_back(layout);
        // The next header follows the declared glyph data, not the data present. If the glyphs are
        // cut off, this offset lies past the end of the file and the next pass stops at the size
        // test.
        at = layout.end();
    }
    const bool fonts_missing = layouts.size() < declared_fonts;

    CombinedProgress combined;
    combined.callback = callback;
    combined.client_data = client_data;
    // Sums the glyphs present rather than those declared, so that the bar also reaches its maximum
    // for a truncated file.
    for (const CellFontLayout& layout : layouts)
        combined.total += int32_t(layout.present(bytes.size()));

    std::vector<BdfFontPtr> fonts;
    // Loading in file order matters: reportCombined adds up the reports in sequence, and the font
    // numbers in the messages count from 1 in the same order.
    for (size_t k = 0; k < layouts.size(); ++k) {
        char what[64];
        std::snprintf(what, sizeof what, "CP font %zu (%u x %u)", k + 1, layouts[k].width,
                      layouts[k].height);
        BdfFontPtr font = bdfLoadCellFont(bytes, layouts[k], what,
                                          callback ? reportCombined : nullptr, &combined);
        if (!font) return bdfFailure("cannot create a font");
        fonts.push_back(std::move(font));
    }
    // The list cannot be empty, because findCodepage has already accepted the first font header by
    // the same conditions as the loop above. Messages about the end of the file go to the last
    // font, the one about unread code pages to the first.
    BdfFont* last = fonts.back().get();
    if (fonts_missing) {
        last->partial = true;
        bdfAppendMessageF(last,
                          "The codepage file names %u fonts; the file ends or its font header "
                          "is unusable after font %zu, so %zu fonts are missing.",
                          unsigned(declared_fonts), fonts.size(),
                          size_t(declared_fonts) - fonts.size());
    }
    if (start.codepages > 1)
        bdfAppendMessageF(fonts.front().get(),
                          "The codepage file holds %u code pages; only the first (code page %u) "
                          "is read.",
                          unsigned(start.codepages), unsigned(start.codepage));
    static constexpr char kConverted[] = "Fonts converted from CP to BDF.";
    // The length passed leaves out the terminating null character.
    bdfAppendComment(last, kConverted, sizeof kConverted - 1);
    bdfAppendMessage(last, kConverted);
    return fonts;
}

// ---------------------------------------------------------------------------
// Sun vfont

struct VfontEntry {
    uint16_t address;
    uint16_t byte_count;
    int8_t up, down, left, right;
    uint16_t width;
};

// Reads the 256 dispatch entries, measures them in a first pass to get the font's box and spacing,
// then builds the glyphs in a second. Both passes skip entries with byte_count 0, so the count
// reported at the start equals the number of glyphs added. average_width receives the mean box
// width, or 0 for a font without glyphs.
BdfFontPtr loadVfont(const BdfByteReader& in, BdfCallback callback, void* client_data,
                     int32_t* average_width) {
    const uint16_t max_height = be16(in, 6);
    BdfFontPtr font = bdfNewFont(nullptr, max_height, kConsoleResolution, kConsoleResolution,
                                 BDF_SPACING_PROPORTIONAL, 1);
    if (!font) return nullptr;

    // Entries the file does not hold whole are unknown, not empty.
    const size_t whole_entries = in.size() > 10 ? std::min<size_t>(256, (in.size() - 10) / 10) : 0;
    // Zeroed, so entries the file does not reach have byte_count 0 and are treated as absent by
    // both passes.
    VfontEntry entries[256] = {};
    for (size_t code = 0; code < whole_entries; ++code) {
        const size_t at = 10 + code * 10;
        entries[code] = {be16(in, at),          be16(in, at + 2),      int8_t(in.at(at + 4)),
                         int8_t(in.at(at + 5)), int8_t(in.at(at + 6)), int8_t(in.at(at + 7)),
                         be16(in, at + 8)};
    }
    if (whole_entries < 256) {
        font->partial = true;
        bdfAppendMessageF(font.get(),
                          "Sun vfont file ends inside its dispatch table: the entries of codes "
                          "%zu to 255 are missing.",
                          whole_entries);
    }

    // First pass: count, the largest extents, the box widths, and whether
    // every glyph shares the first one's box and escapement.
    int32_t count = 0, max_up = 0, max_down = 0, max_left = 0, max_right = 0;
    int64_t width_total = 0;
    bool monowidth = true;
    const VfontEntry* first = nullptr;
    for (const VfontEntry& e : entries) {
        if (e.byte_count == 0) continue;
        ++count;
        max_up = std::max<int32_t>(max_up, e.up);
        max_down = std::max<int32_t>(max_down, e.down);
        max_left = std::max<int32_t>(max_left, e.left);
        max_right = std::max<int32_t>(max_right, e.right);
        // A box of negative width counts as 0, so it cannot pull the average down.
        width_total += std::max(0, e.left + e.right);
        if (!first) {
            first = &e;
        } else if (e.up != first->up || e.down != first->down || e.left != first->left ||
                   e.right != first->right || e.width != first->width) {
            monowidth = false;
        }
    }
    font->bbx.width = uint16_t(max_left + max_right);
    font->bbx.height = uint16_t(max_up + max_down);
    font->bbx.x_offset = int16_t(-max_left);
    font->bbx.y_offset = int16_t(-max_down);
    bdfUpdateBBXDerived(&font->bbx);
    font->logical_ascent = font->bbx.ascent;
    font->logical_descent = font->bbx.descent;
    // The test of `first` keeps a font without glyphs proportional. A font with a single glyph
    // counts as monowidth.
    if (first && monowidth) {
        font->spacing = BDF_SPACING_MONOWIDTH;
        font->monowidth = first->width;
    }
    *average_width = count ? int32_t(width_total / count) : 0;

    bdfReport(callback, client_data, BDF_LOAD_START, 0, count);
    font->glyphs.reserve(size_t(count));
    BdfGlyphArena arena;
    int32_t done = 0;
    // Damaged glyphs are counted and only the first code is kept, so that a badly truncated file
    // gives one message of each sort instead of one for each glyph.
    long cut = 0, first_cut = -1, short_counts = 0, first_short = -1;
    for (size_t code = 0; code < 256; ++code) {
        const VfontEntry& e = entries[code];
        if (e.byte_count == 0) continue;
        BdfGlyph glyph;
        glyph.encoding = int32_t(code);
        glyph.dwidth = e.width;
        glyph.swidth = bdfComputeSwidth(e.width, font->point_size, kConsoleResolution);
        const int32_t width = e.left + e.right;
        const int32_t height = e.up + e.down;
        // A glyph with an empty or negative box keeps its code and escapement, as a space would,
        // but gets no box or bitmap.
        if (width > 0 && height > 0) {
            glyph.bbx.width = uint16_t(width);
            glyph.bbx.height = uint16_t(height);
            // The extents grow away from the origin while the offsets locate the box's lower left
            // corner, hence the signs: up 9 and down 2 give height 11 and y_offset -2.
            glyph.bbx.x_offset = int16_t(-e.left);
            glyph.bbx.y_offset = int16_t(-e.down);
            bdfUpdateBBXDerived(&glyph.bbx);
            const size_t size = size_t(bdfRowBytes(uint32_t(width), 1)) * size_t(height);
            const size_t start = BDF_VFONT_BITMAP_OFFSET + e.address;
            // Never reads more than the entry claims or the box needs. A box of 9 by 10 pixels
            // takes 2 bytes a row, 20 in all; a byte_count of 16 leaves the last 2 rows blank and
            // counts as short, while surplus bytes are ignored.
            const size_t take = std::min<size_t>(size, e.byte_count);
            // The increments sit behind the && and run only for affected glyphs. One glyph can be
            // counted both as cut and as short.
            if (start + take > in.size() && cut++ == 0) first_cut = long(code);
            if (take < size && short_counts++ == 0) first_short = long(code);
            uint8_t* bitmap = arena.place(&glyph.bitmap, size);
            for (size_t k = 0; k < take; ++k) bitmap[k] = in.at(start + k);
        } else {
            bdfAppendMessageF(font.get(),
                              "Sun vfont glyph %ld has an empty box (%d x %d); its bitmap is "
                              "dropped.",
                              long(code), int(width), int(height));
        }
        font->glyphs.push_back(std::move(glyph));
        bdfReport(callback, client_data, BDF_LOADING, ++done, count);
    }
    if (cut > 0) {
        font->partial = true;
        bdfAppendMessageF(font.get(),
                          "Sun vfont file ends before the bitmaps of %ld glyphs (the first is "
                          "glyph %ld); their missing bytes are blank.",
                          cut, first_cut);
    }
    if (short_counts > 0) {
        font->partial = true;
        bdfAppendMessageF(font.get(),
                          "Sun vfont dispatch gives %ld glyphs fewer bytes than their boxes need "
                          "(the first is glyph %ld); their missing rows are blank.",
                          short_counts, first_short);
    }
    static constexpr char kConverted[] = "Font converted from VF to BDF.";
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted);
    return font;
}

}  // namespace

// Derives the XLFD size properties from the font's fields, so the box, ascent, descent and spacing
// must be final before the call. POINT_SIZE and AVERAGE_WIDTH are in tenths: a font of 16 points
// with cells 8 pixels wide gets 160 and 80. Callers pass average_width in whole pixels.
void bdfAddConsoleSizeProperties(BdfFont* font, int32_t average_width) {
    const int32_t point_size = font->point_size;
    bdfAddFontPropertyInteger(font, "POINT_SIZE", point_size * 10);
    bdfAddFontPropertyInteger(font, "PIXEL_SIZE",
                              bdfComputePixelSize(point_size, font->resolution_y));
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", font->resolution_x);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", font->resolution_y);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", font->logical_ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", font->logical_descent);
    bdfAddFontPropertyInteger(font, "AVERAGE_WIDTH", average_width * 10);
    const char* spacing = font->spacing == BDF_SPACING_CHARCELL    ? "C"
                          : font->spacing == BDF_SPACING_MONOWIDTH ? "M"
                                                                   : "P";
    bdfAddFontPropertyAtom(font, "SPACING", spacing);
    // A font just read is unmodified; the additions above set the flag.
    font->modified = 0;
}

// The order runs from strong evidence to weak: explicit signatures first, then the plausibility
// checks of codepage headers, and the size test last. Moving the raw test up would let it claim
// any other format whose length happens to be a multiple of 256.
BdfConsoleKind bdfConsoleFontKind(std::span<const uint8_t> bytes) {
    const size_t size = bytes.size();
    if (size >= 4 && std::memcmp(bytes.data(), "# co", 4) == 0) return BDF_CONSOLE_KIND_COMBINED;
    switch (bdfPsfVersion(bytes)) {
        case 1:
            return BDF_CONSOLE_KIND_PSF1;
        case 2:
            return BDF_CONSOLE_KIND_PSF2;
        default:
            break;
    }
    if (size >= 2 && bytes[0] == 0x01 && bytes[1] == 0x1E) return BDF_CONSOLE_KIND_VFONT;
    if (findCodepage(BdfByteReader(bytes)).found) return BDF_CONSOLE_KIND_CP;
    // A raw font has only its size to show, so files with a known signature of another type are
    // ruled out first. The height follows from the size: 4096 bytes make 256 glyphs of 16 rows,
    // one byte a row.
    if (size % kRawGlyphs == 0 && !bdfKnownFileSignature(bytes)) {
        const size_t height = size / kRawGlyphs;
        if (height >= BDF_RAW_MIN_HEIGHT && height <= BDF_RAW_MAX_HEIGHT)
            return BDF_CONSOLE_KIND_RAW;
    }
    return BDF_CONSOLE_KIND_NONE;
}

// Each branch loads its kind and adds the size properties as the last step on a font. Kinds other
// than codepage files give exactly one font. The options are accepted but not used.
BdfResult<std::vector<BdfFontPtr>> bdfLoadConsoleFont(std::span<const uint8_t> bytes,
                                                      const BdfOptions* options,
                                                      BdfCallback callback, void* client_data) {
    (void)options;
    std::vector<BdfFontPtr> fonts;
    switch (bdfConsoleFontKind(bytes)) {
        case BDF_CONSOLE_KIND_NONE:
            // Names the actual type if the signature is known, which tells the user more than the
            // general message.
            if (const char* kind = bdfKnownFileSignature(bytes))
                return bdfFailure(std::string("not a console font: the file is ") + kind);
            return bdfFailure("not a recognised console font format");
        case BDF_CONSOLE_KIND_COMBINED:
            return bdfFailure("a combined-font description file");
        case BDF_CONSOLE_KIND_PSF1:
        case BDF_CONSOLE_KIND_PSF2: {
            int32_t cell_width = 0;
            BdfResult<BdfFontPtr> psf = bdfLoadPsfFont(bytes, callback, client_data, &cell_width);
            if (!psf) return bdfFailure(psf.error());
            // Runs before take(), which moves the font out of the result.
            bdfAddConsoleSizeProperties(psf->get(), cell_width);
            fonts.push_back(psf.take());
            return fonts;
        }
        case BDF_CONSOLE_KIND_VFONT: {
            int32_t average_width = 0;
            BdfFontPtr font = loadVfont(BdfByteReader(bytes), callback, client_data,
                                        &average_width);
            if (!font) return bdfFailure("cannot create a font");
            bdfAddConsoleSizeProperties(font.get(), average_width);
            fonts.push_back(std::move(font));
            return fonts;
        }
        case BDF_CONSOLE_KIND_CP: {
            BdfResult<std::vector<BdfFontPtr>> cp = loadCodepage(bytes, callback, client_data);
            if (!cp) return cp;
            fonts = cp.take();
            // Every glyph of a codepage font has the full cell, so the cell width is also the
            // average width.
            for (const BdfFontPtr& font : fonts)
                bdfAddConsoleSizeProperties(font.get(), font->bbx.width);
            return fonts;
        }
        case BDF_CONSOLE_KIND_RAW: {
            // Only the height is set. Width, glyph count and offset keep the defaults of
            // CellFontLayout, which have to agree with kRawWidth and kRawGlyphs as used in the
            // rest of this branch.
            CellFontLayout layout;
            layout.height = uint32_t(bytes.size() / kRawGlyphs);
            BdfFontPtr font = bdfLoadCellFont(bytes, layout, "raw font", callback, client_data);
            if (!font) return bdfFailure("cannot create a font");
            // Nothing but the size says that this is a font.
            bdfAppendMessageF(font.get(),
                              "Read as a raw VGA/EGA font because its size is %u glyphs of %u "
                              "rows.",
                              kRawGlyphs, layout.height);
            static constexpr char kConverted[] = "Font converted from VGA/EGA to BDF.";
            bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
            bdfAppendMessage(font.get(), kConverted);
            bdfAddConsoleSizeProperties(font.get(), kRawWidth);
            fonts.push_back(std::move(font));
            return fonts;
        }
    }
    // Reached only for a kind without a case above, as each case returns.
    return bdfFailure("not a recognised console font format");
}

// Makes a distinct suffix for each font from its height, adding a counter when the height has
// occurred before: heights 16, 14, 16 and 8 give "-16", "-14", "-16-2" and "-08". A null entry
// gives "-00" and is not counted as an earlier font.
std::vector<std::string> bdfCodepageFontSuffixes(const std::vector<BdfFontPtr>& fonts) {
    std::vector<std::string> suffixes;
    for (size_t i = 0; i < fonts.size(); ++i) {
        const unsigned height = fonts[i] ? fonts[i]->bbx.height : 0;
        size_t same = 1;
        for (size_t j = 0; j < i; ++j) same += fonts[j] && fonts[j]->bbx.height == height;
        char suffix[32];
        if (same == 1)
            std::snprintf(suffix, sizeof suffix, "-%02u", height);
        else
            std::snprintf(suffix, sizeof suffix, "-%02u-%zu", height, same);
        suffixes.push_back(suffix);
    }
    return suffixes;
}

namespace {

// Scores how well the bytes fit the wanted kind, 0 meaning no match. The values follow the
// strength of the evidence, from 100 for a PSF signature down to 5 for a raw dump known only by
// its size. PSF1 and PSF2 share one format record, so a probe for PSF1 also accepts PSF2.
int consoleScore(BdfConsoleKind want, std::span<const uint8_t> bytes) {
    const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
    if (kind != want && !(want == BDF_CONSOLE_KIND_PSF1 && kind == BDF_CONSOLE_KIND_PSF2)) return 0;
    switch (kind) {
        case BDF_CONSOLE_KIND_PSF1:
        case BDF_CONSOLE_KIND_PSF2:
            return 100;
        case BDF_CONSOLE_KIND_COMBINED:
            return 60;
        case BDF_CONSOLE_KIND_VFONT:
            return 50;
        case BDF_CONSOLE_KIND_CP:
            return 20;
        case BDF_CONSOLE_KIND_RAW:
            return 5;
        default:
            return 0;
    }
}

// A format's probe receives nothing but the bytes, so the wanted kind is bound at compile time and
// each record gets its own function.
template <BdfConsoleKind kind>
int probeConsole(std::span<const uint8_t> bytes) {
    return consoleScore(kind, bytes);
}

// Adapts bdfLoadConsoleFont to the format table and names the fonts after the file, or "-" if
// there is no file name. Codepage fonts lose the extension and gain their suffix, even when there
// is just one, so "x.cp" with a 16-row font becomes "x-16".
BdfResult<BdfLoadedFonts> loadConsoleFormat(std::span<const uint8_t> bytes,
                                            const BdfFormatOptions& options, BdfCallback callback,
                                            void* client_data) {
    const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
    const std::string name = options.file_name.empty() ? "-" : options.file_name;
    BdfResult<std::vector<BdfFontPtr>> result = bdfLoadConsoleFont(bytes, &options.font, callback,
                                                                   client_data);
    if (!result) return bdfFailure(result.error());
    std::vector<BdfFontPtr> fonts = result.take();
    // Computed before the loop below moves the fonts out of the vector, because the heights are
    // read from them.
    const std::vector<std::string> suffixes =
        kind == BDF_CONSOLE_KIND_CP ? bdfCodepageFontSuffixes(fonts) : std::vector<std::string>();
    BdfLoadedFonts loaded;
    for (size_t i = 0; i < fonts.size(); ++i) {
        BdfLoadedFont entry;
        entry.font = std::move(fonts[i]);
        if (i < suffixes.size()) {
            entry.suffix = suffixes[i];
            entry.font->name = name.substr(0, bdfExtensionStart(name)) + entry.suffix;
        } else {
            entry.font->name = name;
        }
        loaded.fonts.push_back(std::move(entry));
    }
    return loaded;
}

// A combined-font description names fonts in other files: recognised, not
// read.
BdfResult<BdfLoadedFonts> loadCombined(std::span<const uint8_t>, const BdfFormatOptions&,
                                       BdfCallback, void*) {
    return bdfFailure("Combined PSF fonts not yet supported.  Edit them individually.");
}

// A PSF export of the options' range, else the whole font.
BdfStatus savePsfAs(std::FILE* file, BdfFont& font, const BdfFormatOptions& options, int32_t mode,
                    std::vector<std::string>* notes) {
    // Stays 0 to 0 for a font without glyphs. Otherwise the first and last glyph span the whole
    // font, which relies on the glyphs being sorted by encoding, as do the searches below.
    long first = 0, last = 0;
    if (options.psf.has_range) {
        first = options.psf.first;
        last = options.psf.last;
    } else if (!font.glyphs.empty()) {
        first = font.glyphs.front().encoding;
        last = font.glyphs.back().encoding;
    }
    // The mode is set in a copy, so the caller's options keep their own psf_flags.
    BdfOptions font_options = options.font;
    font_options.psf_flags = mode;
    BdfStatus written = bdfExportPsfFont(file, &font, &font_options, first, last);
    if (!written) return bdfFailure("Unable to export as PSF: " + written.error() + ".");
    // Counts the glyphs that exist in the range, both ends included, hence the + 1. min and max
    // allow for a range given in reverse.
    const size_t lo = bdfLowerBound(font.glyphs, std::min(first, last));
    const size_t hi = bdfLowerBound(font.glyphs, std::max(first, last) + 1);
    // Codes 0 to 599, all present, give 600 and the note "the first 512 of 600". The number in the
    // text is written out and has to be kept in step with BDF_PSF_MAX_EXPORT. The note is added
    // only after a successful export and only if the caller collects notes.
    if (notes && hi - lo > BDF_PSF_MAX_EXPORT)
        notes->push_back("PSF holds at most 512 glyphs; the first 512 of " +
                         std::to_string(hi - lo) + " were written.");
    return {};
}

BdfStatus savePsf(std::FILE* file, BdfFont& font, const BdfFormatOptions& options, BdfCallback,
                  void*, std::vector<std::string>* notes) {
    int32_t mode = options.font.psf_flags;
    // Any value other than the two partial modes is taken as a request for both the font and its
    // Unicode table.
    if (mode != BDF_PSF_FONT && mode != BDF_PSF_UNIMAP) mode = BDF_PSF_ALL;
    return savePsfAs(file, font, options, mode, notes);
}

// Forces the map-only mode whatever psf_flags holds, since this format has no room for bitmaps.
BdfStatus saveUnicodeMap(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                         BdfCallback, void*, std::vector<std::string>* notes) {
    return savePsfAs(file, font, options, BDF_PSF_UNIMAP, notes);
}

}  // namespace

// The only record here with an import entry; its dialog accepts any file name. The trailing * of
// the export pattern lets it match .psfu as well as .psf.
const BdfFormat BDF_FORMAT_PSF = {
    .name = "PSF",
    .description = "PSF console font (PSF1, PSF2)",
    .save_extensions = {".psf", ".psfu"},
    .save_description = "PSF2 console font (Unicode table as --psf-mode says)",
    .probe = probeConsole<BDF_CONSOLE_KIND_PSF1>,
    .load = loadConsoleFormat,
    .save = savePsf,
    .check = bdfCheckPsfExport,
    .failure_noun = "console font",
    .import_entry = {.label = "Console Font",
                     .mnemonic = 'C',
                     .accelerator = "Ctrl<Key>l",
                     .accelerator_text = "Ctrl+L",
                     .rank = 2,
                     .dialog_title = "Import Console Font",
                     .pattern = "*",
                     .also_reads = &BDF_FORMAT_CPI},
    .export_entry = {.label = "PSF",
                     .mnemonic = 'P',
                     .accelerator = "Ctrl<Key>f",
                     .accelerator_text = "Ctrl+F",
                     .rank = 1,
                     .dialog_title = "Export PSF Font",
                     .pattern = "*.[Pp][Ss][Ff]*",
                     .extension = ".psfu"},
};

const BdfFormat BDF_FORMAT_COMBINED = {
    .name = "combined console",
    .description = "combined console font description",
    .probe = probeConsole<BDF_CONSOLE_KIND_COMBINED>,
    .load = loadCombined,
};

const BdfFormat BDF_FORMAT_VFONT = {
    .name = "vfont",
    .description = "Sun vfont console font",
    .probe = probeConsole<BDF_CONSOLE_KIND_VFONT>,
    .load = loadConsoleFormat,
    .failure_noun = "console font",
};

const BdfFormat BDF_FORMAT_CP = {
    .name = "CP",
    .description = "CP codepage file (one to four fonts)",
    .probe = probeConsole<BDF_CONSOLE_KIND_CP>,
    .load = loadConsoleFormat,
    .failure_noun = "console font",
};

const BdfFormat BDF_FORMAT_RAW = {
    .name = "raw console",
    .description = "raw VGA/EGA font dump",
    .probe = probeConsole<BDF_CONSOLE_KIND_RAW>,
    .load = loadConsoleFormat,
    .failure_noun = "console font",
};

// Has neither a probe nor a loader, so a map can be written but is not recognised as input. It
// shares the export check with PSF because both go through savePsfAs.
const BdfFormat BDF_FORMAT_UNICODE_MAP = {
    .name = "Unicode map",
    .description = "plain-text Unicode map of a console font",
    .save_extensions = {".uni"},
    .save_description = "plain-text Unicode map of a console font",
    .save = saveUnicodeMap,
    .check = bdfCheckPsfExport,
    // The PSF export dialog's map-only mode.
    .export_entry = {.pattern = "*.[Uu][Nn][Ii]", .extension = ".uni"},
};
