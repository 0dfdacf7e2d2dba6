// Reading GNU Unifont's HEX and hexdraw files, and their descriptors (the
// writers are in bdf/hex_sbit).
#include "formats/hex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bdf/hex_sbit.h"
#include "bdf/reader.h"
#include "core/io.h"

namespace {

// Glyphs are 8, 16, 24 or 32 pixels wide: at most 4 bytes a row.
constexpr uint32_t kMaxRowBytes = 4;
// This is 4 bytes by 16 rows, 64 bytes. It sizes CellRead::bits, and at two digits a byte it also
// gives the 128-digit limit in parseHexLine().
constexpr size_t kMaxCellBytes = kMaxRowBytes * BDF_HEX_ROWS;
// Codes are 4 to 6 hex digits.
constexpr size_t kMinCodeDigits = 4;
constexpr size_t kMaxCodeDigits = 6;
// A file of bad lines names this many of them, then counts the rest.
constexpr long kNamedBadLines = 20;

// The font-wide part of every font read: the header hex2bdf writes, read
// by the BDF reader, so that a HEX file and hex2bdf's BDF of it give the
// same font.
constexpr std::string_view kUnifontHeader =
    "STARTFONT 2.1\n"
    "FONT -gnu-Unifont-Medium-R-Normal-Sans-16-160-75-75-c-80-iso10646-1\n"
    "SIZE 16 75 75\n"
    "FONTBOUNDINGBOX 16 16 0 -2\n"
    "STARTPROPERTIES 24\n"
    "COPYRIGHT \"\"\n"
    "FONT_VERSION \"1.0\"\n"
    "FONT_TYPE \"Bitmap\"\n"
    "FOUNDRY \"GNU\"\n"
    "FAMILY_NAME \"Unifont\"\n"
    "WEIGHT_NAME \"Medium\"\n"
    "SLANT \"R\"\n"
    "SETWIDTH_NAME \"Normal\"\n"
    "ADD_STYLE_NAME \"Sans Serif\"\n"
    "PIXEL_SIZE 16\n"
    "POINT_SIZE 160\n"
    "RESOLUTION_X 75\n"
    "RESOLUTION_Y 75\n"
    "SPACING \"C\"\n"
    "AVERAGE_WIDTH 80\n"
    "CHARSET_REGISTRY \"ISO10646\"\n"
    "CHARSET_ENCODING \"1\"\n"
    "UNDERLINE_POSITION -2\n"
    "UNDERLINE_THICKNESS 1\n"
    "CAP_HEIGHT 10\n"
    "X_HEIGHT 8\n"
    "FONT_ASCENT 14\n"
    "FONT_DESCENT 2\n"
    "DEFAULT_CHAR 65533\n"
    "ENDPROPERTIES\n"
    "CHARS 0\n"
    "ENDFONT\n";

// Takes either case. The -1 for any other character is what the parsers test before they use the
// value as a nibble.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and carriage returns from both ends. The result is a view into the caller's text,
// so it lives only as long as the input bytes do.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The lines of the input, without their line ends.
class LineCursor {
public:
    // Holds a view of `bytes`, not a copy, so the bytes must outlive the cursor. The probes pass a
    // limit to look at the first BDF_PROBE_PREFIX bytes only; the loaders walk everything.
    explicit LineCursor(std::span<const uint8_t> bytes, size_t limit = SIZE_MAX)
        : text_(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), limit)) {}
    bool next(std::string_view* line) {
        // The test is >= because after a last line without a line end pos_ stands one past the
        // size.
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        // The end of the text stands in for the missing line end. pos_ then becomes size + 1,
        // while a text that ends in '\n' leaves pos_ equal to the size; lastWasCut() tells the two
        // cases apart by this.
        if (end == std::string_view::npos) end = text_.size();
        *line = text_.substr(pos_, end - pos_);
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        pos_ = end + 1;
        // Blank lines are counted as well, so the number in a message is the line's place in the
        // file, counted from 1.
        ++number_;
        return true;
    }
    long number() const { return number_; }
    // The line just handed out ran to the end of the text without a line end.
    bool lastWasCut() const { return pos_ > text_.size(); }

private:
    std::string_view text_;
    size_t pos_ = 0;
    long number_ = 0;
};

// "CODE:" at the start of `line`: the code (4 to 6 hex digits) and what
// follows the colon; an empty reason on success.
std::string parseCode(std::string_view line, int64_t* code, std::string_view* rest) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return "no colon after a code";
    // The colon's index is the number of digits before it: "0041:" gives 4. Six digits make at
    // most FFFFFF, so the sum below cannot overflow.
    if (colon < kMinCodeDigits || colon > kMaxCodeDigits)
        return "a code of " + std::to_string(colon) + " digits (4 to 6 are read)";
    int64_t value = 0;
    for (size_t i = 0; i < colon; ++i) {
        const int digit = hexValue(line[i]);
        if (digit < 0) return "a code that is not hexadecimal";
        value = value * 16 + digit;
    }
    // Six digits can still spell a value that is too large, such as 110000. FontBuilder::add()
    // uses the code as an index into seen_ and relies on this limit. `code` and `rest` are set
    // only after every check has passed.
    if (value > BDF_MAX_WIDE_CODE) return "a code past U+10FFFF";
    *code = value;
    *rest = line.substr(colon + 1);
    return {};
}

// One glyph as read: its code, width and rows (row_bytes each).
struct CellRead {
    int64_t code = 0;
    // In pixels, a multiple of 8, so width / 8 is the exact number of bytes in a row.
    uint32_t width = 0;
    // Rows are packed with no gap for the actual width: an 8-pixel glyph uses the first 16 bytes,
    // a 32-pixel one all 64. The zero fill matters to addDrawRow(), which only sets bits.
    uint8_t bits[kMaxCellBytes] = {};
};

// "CODE:DIGITS" with 32, 64, 96 or 128 digits.
std::string parseHexLine(std::string_view line, CellRead* cell) {
    std::string_view digits;
    std::string reason = parseCode(line, &cell->code, &digits);
    if (!reason.empty()) return reason;
    // Blanks around the digits are allowed, but the line itself is not trimmed before parseCode(),
    // so a blank before the code counts as one of its characters and fails as not hexadecimal.
    digits = trimmed(digits);
    const size_t n = digits.size();
    // Zero needs its own test because it is also a multiple of 32. Past this check n is even, so
    // digits[i + 1] exists, and n / 2 bytes fit in `bits`.
    if (n == 0 || n % (2 * BDF_HEX_ROWS) != 0 || n > 2 * kMaxCellBytes)
        return std::to_string(n) + " digits after the code (32, 64, 96 or 128 are read)";
    for (size_t i = 0; i < n; i += 2) {
        const int high = hexValue(digits[i]), low = hexValue(digits[i + 1]);
        // The cell may be half filled by now, so a caller must drop it whenever a reason comes
        // back.
        if (high < 0 || low < 0) return "a character that is not a hex digit";
        cell->bits[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
    // Each 32 digits are one byte in each of the 16 rows: 64 digits give 64 / 32 * 8 = 16 pixels.
    cell->width = static_cast<uint32_t>(n / (2 * BDF_HEX_ROWS)) * 8;
    return {};
}

// Whether `row` is a hexdraw row ('-' and '#'), of 8 to 32 pixels in steps of 8.
bool isDrawRow(std::string_view row) {
    // The upper limit keeps a row within the 4 bytes that CellRead has for it.
    if (row.empty() || row.size() % 8 != 0 || row.size() > kMaxRowBytes * 8) return false;
    return std::all_of(row.begin(), row.end(), [](char c) { return c == '-' || c == '#'; });
}

// Puts the hexdraw row `row` as row `y` of `cell` (its width set by the first row).
std::string addDrawRow(std::string_view row, uint32_t y, CellRead* cell) {
    // `y` must be below BDF_HEX_ROWS, or the write below would leave `bits`; readDrawGlyphs()
    // checks its row count before it calls here.
    if (!isDrawRow(row)) return "a row that is not 8, 16, 24 or 32 of '-' and '#'";
    if (y == 0) cell->width = static_cast<uint32_t>(row.size());
    if (row.size() != cell->width)
        return "a row of " + std::to_string(row.size()) + " pixels in a glyph " +
               std::to_string(cell->width) + " wide";
    const uint32_t row_bytes = cell->width / 8;
    // The leftmost pixel is the highest bit. In a glyph 16 wide, a '#' at x = 10 of row 3 goes to
    // byte 3 * 2 + 1 = 7 with mask 0x80 >> 2 = 0x20.
    for (size_t x = 0; x < row.size(); ++x)
        if (row[x] == '#')
            cell->bits[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return {};
}

// The font the glyphs go into, with what the partial-read rules need.
class FontBuilder {
public:
    FontBuilder(const char* format, const BdfFormatOptions& options)
        : format_(format), keep_unencoded_(options.font.keep_unencoded != 0) {
        // The header is parsed from memory with the caller's font options but without the progress
        // callback, so the caller hears only of its own file.
        BdfMemorySource header(std::span<const uint8_t>(
            reinterpret_cast<const uint8_t*>(kUnifontHeader.data()), kUnifontHeader.size()));
        BdfResult<BdfFontPtr> font = bdfLoadFont(header, &options.font, nullptr, nullptr);
        if (font) font_ = font.take();
        if (font_) {
            // Anything the BDF reader said about the built-in header does not concern the user's
            // file, so messages and the partial mark start afresh.
            font_->messages.clear();
            font_->partial = false;
        }
    }
    // Must be checked before any other method is called: badLine(), add() and finish() all use
    // font_ without testing it for null.
    bool ready() const { return font_ != nullptr; }

    // Counts every bad line but writes a message for the first 20 only. With 25 bad lines the font
    // carries 20 messages, and finish() adds one giving the total of 25.
    void badLine(long line_number, const std::string& reason) {
        ++bad_lines_;
        if (bad_lines_ <= kNamedBadLines)
            bdfAppendMessageF(font_.get(), "[line %ld] %s line not read: %s.", line_number, format_,
                              reason.c_str());
    }

    // Takes a cell that passed the parsers: its code is within seen_ and its width is a multiple
    // of 8 up to 32.
    void add(const CellRead& cell, long line_number) {
        const bool wide = bdfIsWideCode(cell.code);
        // The first glyph of a code wins. A repeat is handled as a bad line, so it also makes the
        // font partial, and it leaves the order and width records untouched.
        if (seen_[static_cast<size_t>(cell.code)]) {
            char text[64];
            std::snprintf(text, sizeof text, "code %04llX repeats an earlier glyph's",
                          static_cast<unsigned long long>(cell.code));
            badLine(line_number, text);
            return;
        }
        // Counts glyphs whose code is below the highest one so far, not the breaks in the order:
        // codes 41, 50, 42, 43 count as two.
        if (cell.code < highest_) ++unsorted_;
        highest_ = std::max(highest_, cell.code);
        seen_[static_cast<size_t>(cell.code)] = true;
        // Counted before the wide codes are dropped, so a file of nothing but wide codes still
        // loads, with no glyphs, when unencoded glyphs are not kept. A dropped glyph has no part
        // in widest_ or wide_codes_.
        ++glyph_count_;
        if (wide && !keep_unencoded_) return;
        BdfGlyph& glyph = wide ? font_->unencoded.emplace_back() : font_->glyphs.emplace_back();
        if (wide) {
            // An unencoded glyph's `encoding` is its index in the unencoded list; its real code is
            // kept in wide_code. Whatever reorders that list must number it again, as finish()
            // does.
            glyph.encoding = static_cast<int32_t>(font_->unencoded.size() - 1);
            glyph.wide_code = static_cast<int32_t>(cell.code);
            ++wide_codes_;
        } else {
            glyph.encoding = static_cast<int32_t>(cell.code);
        }
        char name[16];
        // At least four digits, zero padded: code 41 is named "U+0041". Six digits, the longest,
        // take 9 bytes with the terminator.
        std::snprintf(name, sizeof name, "U+%04llX", static_cast<unsigned long long>(cell.code));
        glyph.name = name;
        glyph.dwidth = static_cast<uint16_t>(cell.width);
        // Unifont's 16 pixels are 1000 units: 500 for a half-width glyph.
        glyph.swidth = static_cast<uint16_t>(cell.width * 1000 / BDF_HEX_ROWS);
        glyph.bbx.width = static_cast<uint16_t>(cell.width);
        glyph.bbx.height = BDF_HEX_ROWS;
        // The box is the full cell, blank rows and columns included. The negative y offset puts
        // its lowest rows below the baseline.
        glyph.bbx.x_offset = 0;
        glyph.bbx.y_offset = -BDF_HEX_DESCENT;
        // Comes after the size and offsets are set, since it works out the other box values from
        // them.
        bdfUpdateBBXDerived(&glyph.bbx);
        // A glyph 16 wide copies 2 * 16 = 32 bytes. The cell's rows are already packed for its
        // width, so one copy moves them all.
        const size_t size = cell.width / 8 * BDF_HEX_ROWS;
        if (size) std::memcpy(arena_.place(&glyph.bitmap, size), cell.bits, size);
        widest_ = std::max(widest_, cell.width);
    }

    // Ends the build and gives the font away, so it can be called only once and nothing may be
    // added afterwards.
    BdfResult<BdfLoadedFonts> finish(const std::string& file_name) {
        BdfFont* font = font_.get();
        // A file with bad lines alone fails here, and the messages collected for them go with the
        // font.
        if (glyph_count_ == 0)
            return bdfFailure(file_name.empty()
                                  ? std::string("no ") + format_ + " glyph line"
                                  : "'" + file_name + "' holds no " + format_ + " glyph line");
        if (bad_lines_ > kNamedBadLines)
            bdfAppendMessageF(font, "%ld %s lines not read in all.", bad_lines_, format_);
        if (bad_lines_) font->partial = true;
        if (unsorted_) {
            bdfAppendMessageF(font, "%ld %s lines out of code order; the glyphs are sorted.",
                              unsorted_, format_);
            // Glyphs were appended in file order. add() has refused repeated codes, so no two
            // compare equal.
            std::stable_sort(
                font->glyphs.begin(), font->glyphs.end(),
                [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; });
            std::stable_sort(
                font->unencoded.begin(), font->unencoded.end(),
                [](const BdfGlyph& a, const BdfGlyph& b) { return a.wide_code < b.wide_code; });
            // The sort moved the glyphs, so their index encodings are given out again from 0.
            for (size_t i = 0; i < font->unencoded.size(); ++i)
                font->unencoded[i].encoding = static_cast<int32_t>(i);
        }
        if (wide_codes_)
            bdfAppendMessageF(font,
                              "Encodings above 65535: %zu glyphs kept unencoded with their codes.",
                              wide_codes_);
        // The box holds the widest glyph (hex2bdf's is 16 for any file).
        font->bbx.width = static_cast<uint16_t>(std::max<uint32_t>(widest_, 16));
        bdfSettleMonowidth(font);
        BdfLoadedFonts loaded;
        loaded.fonts.push_back(BdfLoadedFont{std::move(font_), std::string()});
        return loaded;
    }

private:
    const char* format_;
    bool keep_unencoded_;
    BdfFontPtr font_;
    // One bit for each code from 0 to the highest allowed, about 136 KB, which makes the test for
    // repeats a plain lookup in whatever order the codes come.
    std::vector<bool> seen_ = std::vector<bool>(size_t(BDF_MAX_WIDE_CODE) + 1);
    size_t wide_codes_ = 0;
    // Starts below every valid code, so the first glyph never counts as out of order.
    int64_t highest_ = -1;
    long bad_lines_ = 0;
    long unsorted_ = 0;
    long glyph_count_ = 0;
    uint32_t widest_ = 0;
    BdfGlyphArena arena_;  // every bitmap of the font
};

// Sizes are reported in units of 1024 bytes, so that large files fit the callback's 32-bit
// numbers: 5,000,000 bytes become 4882. Anything still too large is held at INT32_MAX.
void reportProgress(BdfCallback callback, void* client_data, size_t done, size_t total) {
    const auto scale = [](size_t v) {
        return static_cast<int32_t>(std::min<size_t>(v >> 10, INT32_MAX));
    };
    bdfReport(callback, client_data, BDF_LOADING, scale(done), scale(total));
}

}  // namespace

// Tries up to four glyph lines, skipping blank ones. One line that does not parse rules the format
// out, though bdfLoadHex() would only note it and read on.
int bdfProbeHex(std::span<const uint8_t> bytes) {
    LineCursor lines(bytes, BDF_PROBE_PREFIX);
    std::string_view line;
    int matched = 0;
    while (matched < 4 && lines.next(&line)) {
        if (trimmed(line).empty()) continue;
        CellRead cell;
        if (!parseHexLine(line, &cell).empty()) {
            // A line cut by the prefix says nothing either way.
            if (lines.lastWasCut() && bytes.size() > BDF_PROBE_PREFIX) break;
            return 0;
        }
        ++matched;
    }
    // Text with no glyph line at all, such as an empty file, is not claimed.
    return matched ? 60 : 0;
}

// Reads line by line and goes on past bad lines; the load fails only if the font cannot be set up
// or no glyph line is found.
BdfResult<BdfLoadedFonts> bdfLoadHex(std::span<const uint8_t> bytes,
                                     const BdfFormatOptions& options, BdfCallback callback,
                                     void* client_data) {
    FontBuilder builder("HEX", options);
    if (!builder.ready()) return bdfFailure("cannot create a font");
    bdfReport(callback, client_data, BDF_LOAD_START, 0, 0);
    LineCursor lines(bytes);
    std::string_view line;
    size_t done = 0;
    while (lines.next(&line)) {
        // The added 1 stands for the line end that the cursor removed. A carriage return is not
        // counted, and the report after the loop brings the total to the full size.
        done += line.size() + 1;
        if (trimmed(line).empty()) continue;
        CellRead cell;
        const std::string reason = parseHexLine(line, &cell);
        if (reason.empty())
            builder.add(cell, lines.number());
        else
            builder.badLine(lines.number(), reason);
        // Reports at every 4096th line, unless that line is blank and was skipped above.
        if ((lines.number() & 4095) == 0) reportProgress(callback, client_data, done, bytes.size());
    }
    reportProgress(callback, client_data, bytes.size(), bytes.size());
    return builder.finish(options.file_name);
}

namespace {

// Reads hexdraw glyphs: a code line ("CODE:", its first row after it or on
// the next line), then the other rows, each line of rows indented or not.
// `on_glyph` hears of each whole glyph, `on_bad` of each glyph that is not.
template <typename OnGlyph, typename OnBad>
void readDrawGlyphs(LineCursor& lines, OnGlyph on_glyph, OnBad on_bad) {
    // Both callbacks return whether to go on; false ends the reading at once. The probe uses this
    // to stop at the first verdict, while the loader always returns true.
    std::string_view line;
    bool in_glyph = false;
    long start_line = 0;
    uint32_t rows = 0;
    // Set once something wrong in the current glyph has been reported. Its remaining rows are then
    // skipped in silence, so one broken glyph gives one message.
    bool bad = false;
    CellRead cell;
    // Ends the current glyph, if there is one, and hands it on. The row count is known only here,
    // at a blank line, the next code line or the end of the text. A glyph already reported as bad
    // is dropped without a second message.
    auto close = [&] {
        if (!in_glyph) return true;
        in_glyph = false;
        if (bad) return true;
        if (rows != BDF_HEX_ROWS)
            return on_bad(start_line, "a glyph of " + std::to_string(rows) + " rows (16 are read)");
        return on_glyph(cell, start_line);
    };
    while (lines.next(&line)) {
        std::string_view text = trimmed(line);
        // A blank line ends a glyph, so one in the middle of a glyph leaves it short, and the rows
        // after it are outside any glyph.
        if (text.empty()) {
            if (!close()) return;
            continue;
        }
        // Rows hold only '-' and '#', so a colon anywhere marks a code line. The previous glyph is
        // closed first, before start_line, rows and cell are reset.
        if (text.find(':') != std::string_view::npos) {
            if (!close()) return;
            in_glyph = true;
            start_line = lines.number();
            rows = 0;
            // Clears the bits of the previous glyph, since addDrawRow() only sets bits.
            cell = CellRead();
            std::string_view rest;
            std::string reason = parseCode(text, &cell.code, &rest);
            bad = !reason.empty();
            if (bad) {
                if (!on_bad(start_line, reason)) return;
                continue;
            }
            // The rest of the code line, if not empty, is the first row and goes on to the row
            // handling below.
            text = trimmed(rest);
            if (text.empty()) continue;
        } else if (!in_glyph) {
            // Reported once. Entering a glyph already marked bad makes the following stray rows
            // pass quietly until a blank line or a code line.
            if (!on_bad(lines.number(), "a row outside a glyph")) return;
            in_glyph = true;
            bad = true;
            continue;
        }
        if (bad) continue;
        // Stops a 17th row before addDrawRow() could write past the cell. The message names the
        // glyph's first line, whereas a malformed row is reported at its own line.
        if (rows >= BDF_HEX_ROWS) {
            bad = true;
            if (!on_bad(start_line, "a glyph of more than 16 rows")) return;
            continue;
        }
        const std::string reason = addDrawRow(text, rows, &cell);
        if (!reason.empty()) {
            bad = true;
            if (!on_bad(lines.number(), reason)) return;
            continue;
        }
        ++rows;
    }
    // The last glyph has no following line to close it. The result does not matter, as nothing is
    // left to read.
    close();
}

}  // namespace

// The first thing found decides: one whole glyph of 16 rows claims the file, any error refuses it.
// A file that starts with a stray row or text is therefore not claimed.
int bdfProbeHexdraw(std::span<const uint8_t> bytes) {
    LineCursor lines(bytes, BDF_PROBE_PREFIX);
    bool whole = false;
    readDrawGlyphs(
        lines,
        [&](const CellRead&, long) {
            whole = true;
            return false;
        },
        [](long, const std::string&) { return false; });
    return whole ? 60 : 0;
}

// Shares FontBuilder with the HEX loader, so repeats, wide codes, sorting and the partial mark
// work alike; only the word in the messages differs.
BdfResult<BdfLoadedFonts> bdfLoadHexdraw(std::span<const uint8_t> bytes,
                                         const BdfFormatOptions& options, BdfCallback callback,
                                         void* client_data) {
    FontBuilder builder("hexdraw", options);
    if (!builder.ready()) return bdfFailure("cannot create a font");
    bdfReport(callback, client_data, BDF_LOAD_START, 0, 0);
    LineCursor lines(bytes);
    long glyphs = 0;
    readDrawGlyphs(
        lines,
        [&](const CellRead& cell, long line_number) {
            builder.add(cell, line_number);
            if ((++glyphs & 1023) == 0)
                reportProgress(callback, client_data, size_t(glyphs), size_t(glyphs));
            return true;
        },
        [&](long line_number, const std::string& reason) {
            // Returning true goes on to the next glyph; the builder keeps the count and marks the
            // font partial at the end.
            builder.badLine(line_number, reason);
            return true;
        });
    reportProgress(callback, client_data, bytes.size(), bytes.size());
    return builder.finish(options.file_name);
}

namespace {

// Fits the exporter to the BdfFormatSave shape. Only the font options are passed on, and the
// unnamed last parameter means that no notes about lost data are given.
BdfStatus saveHex(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                  BdfCallback callback, void* client_data, std::vector<std::string>*) {
    return bdfExportHex(file, &font, &options.font, callback, client_data);
}

BdfStatus saveHexdraw(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                      BdfCallback callback, void* client_data, std::vector<std::string>*) {
    return bdfExportHexdraw(file, &font, &options.font, callback, client_data);
}

}  // namespace

// Members not named here stay null. There is no load_stream, so a HEX file is held whole for
// loading, and no failure_noun, so the loader's reasons are shown as they stand.
const BdfFormat BDF_FORMAT_HEX = {
    .name = "HEX",
    .description = "GNU Unifont HEX font (glyphs 8, 16, 24 or 32 pixels wide, 16 rows)",
    .save_extensions = {".hex"},
    .save_description = "HEX font: the encoded glyphs in 16-row cells of the font's width",
    .probe = bdfProbeHex,
    .load = bdfLoadHex,
    .save = saveHex,
    .import_entry = {.label = "HEX Font",
                     .mnemonic = 'H',
                     .rank = 5,
                     .dialog_title = "Import HEX Font",
                     .pattern = "*.[Hh][Ee][Xx]"},
    .export_entry = {.label = "HEX",
                     .mnemonic = 'G',
                     .rank = 2,
                     .dialog_title = "Export HEX Font",
                     .pattern = "*.[Hh][Ee][Xx]",
                     .extension = ".hex"},
};

// The import entry has no extension because only an export proposes a file name.
const BdfFormat BDF_FORMAT_HEXDRAW = {
    .name = "hexdraw",
    .description = "GNU Unifont hexdraw font (rows of '-' and '#' under each code)",
    .save_extensions = {".draw"},
    .save_description = "hexdraw font: the HEX glyphs drawn in '-' and '#'",
    .probe = bdfProbeHexdraw,
    .load = bdfLoadHexdraw,
    .save = saveHexdraw,
    .import_entry = {.label = "Hexdraw Font",
                     .mnemonic = 'D',
                     .rank = 6,
                     .dialog_title = "Import Hexdraw Font",
                     .pattern = "*.[Dd][Rr][Aa][Ww]"},
    .export_entry = {.label = "Hexdraw",
                     .mnemonic = 'D',
                     .rank = 5,
                     .dialog_title = "Export Hexdraw Font",
                     .pattern = "*.[Dd][Rr][Aa][Ww]",
                     .extension = ".draw"},
};
