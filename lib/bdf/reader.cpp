// The BDF reader: turns a BDF 2.1 file (with the bits-per-pixel extension
// for gray fonts) into a BdfFont in one pass over its lines.  Three line
// handlers take turns (header, properties, glyphs); every repair is
// reported as a message line in the font.
//
// Lines are parsed where bdfReadLines left them; apart from a glyph's own
// bitmap and (long) name nothing is allocated per line or per glyph.
#include "bdf/reader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "bdf/mapping_comments.h"
#include "core/lines.h"
#include "core/memory.h"
#include "core/model.h"

#include <unordered_map>
#include "core/io.h"

namespace {

// Handler results.  Any negative result stops reading.
constexpr int kContinue = 0;
constexpr int kStop = -1;

// A hostile count never sizes an allocation: slots are reserved up to
// these numbers and grow as glyphs and properties really arrive.
constexpr uint32_t kMaxReservedGlyphs = BDF_CODE_COUNT;
constexpr uint32_t kMaxReservedProperties = 256;
// Logical slot step of the progress reports.
constexpr uint32_t kGlyphSlotStep = 64;

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Hex digit values; bit 4 marks a hex digit, so `& 0x0F` is the value and
// anything else reads as 0.
constexpr std::array<uint8_t, 256> makeHexTable() {
    std::array<uint8_t, 256> t{};
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(0x10 | (c - '0'));
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(0x10 | (c - 'A' + 10));
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(0x10 | (c - 'a' + 10));
    return t;
}
constexpr std::array<uint8_t, 256> kHex = makeHexTable();

inline uint8_t hexValue(char c) { return kHex[static_cast<unsigned char>(c)] & 0x0F; }
inline bool isHexDigit(char c) { return kHex[static_cast<unsigned char>(c)] != 0; }

// True when `line` begins with `keyword` (a word that begins with a
// keyword counts as that keyword).
template <size_t N>
inline bool startsWith(const char* line, long length, const char (&keyword)[N]) {
    return length >= static_cast<long>(N - 1) && std::memcmp(line, keyword, N - 1) == 0;
}

// The start of the field after the one `p` points into (the end of the
// text when there is none).
inline char* nextField(char* p) {
    while (*p && !isBlank(*p)) ++p;
    while (isBlank(*p)) ++p;
    return p;
}

// The first field after a keyword that the line was found to start with:
// the rest of the keyword's word is skipped, then the blanks.
template <size_t N>
inline char* afterKeyword(char* line, const char (&)[N]) {
    return nextField(line + (N - 1));
}

// The text from `p` on, with runs of blanks reduced to one blank and no
// blanks at either end.  Compacts the line in place.
std::string_view restFrom(char* p) {
    char* start = p;
    // Most names are one word: then the text is already in place.
    while (*p && !isBlank(*p)) ++p;
    if (*p == '\0') return std::string_view(start, static_cast<size_t>(p - start));
    char* out = p;
    while (*p) {
        if (isBlank(*p)) {
            while (isBlank(*p)) ++p;
            if (*p) *out++ = ' ';
        } else {
            *out++ = *p++;
        }
    }
    return std::string_view(start, static_cast<size_t>(out - start));
}

// The text of a COMMENT line: what follows the keyword and the one
// character after it.
inline std::string_view commentText(const char* line, long length) {
    constexpr long kSkip = 8;  // "COMMENT" and one separator
    if (length <= kSkip) return std::string_view();
    return std::string_view(line + kSkip, static_cast<size_t>(length - kSkip));
}

int32_t spacingFromLetter(char c, int32_t current) {
    switch (c) {
        case 'C':
        case 'c':
            return BDF_SPACING_CHARCELL;
        case 'M':
        case 'm':
            return BDF_SPACING_MONOWIDTH;
        case 'P':
        case 'p':
            return BDF_SPACING_PROPORTIONAL;
        default:
            return current;
    }
}

// Spacing field (field 11) of an XLFD name of exactly 15 fields.
int32_t spacingFromName(std::string_view name, int32_t current) {
    if (std::count(name.begin(), name.end(), '-') != 14) return current;
    size_t pos = 0;
    for (int dashes = 0; dashes < 11; ++dashes) pos = name.find('-', pos) + 1;
    return pos < name.size() ? spacingFromLetter(name[pos], current) : current;
}

// Numbers are read as the library parsers read them in base 10 (an
// optional "-", a "0x" prefix and, where the field allows it, "U+"), but
// without wrapping, so that a value too large for its field is noticed:
// magnitudes beyond 2^58 saturate.
constexpr std::array<uint8_t, 256> makeDigitTable() {
    std::array<uint8_t, 256> t{};
    for (auto& v : t) v = 99;
    for (int c = '0'; c <= '9'; ++c) t[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 10);
    for (int c = 'a'; c <= 'f'; ++c) t[c] = static_cast<uint8_t>(c - 'a' + 10);
    return t;
}
constexpr std::array<uint8_t, 256> kDigit = makeDigitTable();

enum class Prefix { kHexOnly, kHexOrUnicode };

constexpr int64_t kSaturation = int64_t(1) << 58;

// The prefixed (hexadecimal) forms, rare in fonts.
[[gnu::noinline]] int64_t parseHex(const char* p, const char** end) {
    int64_t value = 0;
    for (unsigned d; (d = kDigit[static_cast<unsigned char>(*p)]) < 16; ++p)
        if (value < kSaturation) value = value * 16 + d;
    if (end) *end = p;
    return value;
}

[[gnu::always_inline]] inline int64_t parseWide(const char* p, Prefix prefixes,
                                                const char** end = nullptr) {
    const bool negative = *p == '-';
    p += negative;
    int64_t value;
    if (static_cast<unsigned>(p[0] - '0') < 10 && p[1] != 'x' && p[1] != 'X') [[likely]] {
        value = 0;
        for (unsigned d; (d = static_cast<unsigned char>(*p) - unsigned('0')) < 10; ++p)
            if (value < kSaturation) value = value * 10 + d;
        if (end) *end = p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        value = parseHex(p + 2, end);
    } else if (prefixes == Prefix::kHexOrUnicode && (p[0] == 'U' || p[0] == 'u') &&
               (p[1] == '+' || p[1] == '-')) {
        value = parseHex(p + 2, end);
    } else {
        value = 0;  // no digits
        if (end) *end = p;
    }
    return negative ? -value : value;
}

inline int32_t clampToInt32(uint32_t value) {
    return value > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

struct ReadState {
    BdfFontPtr font;
    BdfOptions options;
    BdfCallback callback = nullptr;
    void* client_data = nullptr;
    BdfCallbackRecord record;

    // Where the read is.
    bool have_font_line = false;
    bool have_size = false;
    bool have_chars = false;
    bool complete = false;        // ENDFONT seen
    bool maybe_unsorted = false;  // an encoded glyph came after a higher code
    bool glyph_reported = false;

    // The glyph being read.
    bool have_startchar = false;
    bool have_encoding = false;
    bool have_swidth = false;
    bool have_dwidth = false;
    bool have_bbx = false;
    bool have_bitmap = false;
    bool skipping = false;  // lines up to ENDCHAR are ignored
    bool reported_columns = false;
    bool reported_rows = false;
    bool swidth_adjusted = false;

    uint32_t wide_codes = 0;  // unencoded glyphs that keep a code past 65535
    uint32_t announced = 0;   // the CHARS count
    uint32_t slots = 0;       // encoded slots as the progress reports count them
    uint32_t row = 0;
    uint32_t bytes_per_row = 0;
    uint32_t height = 0;            // rows of the current bitmap
    uint8_t* bitmap = nullptr;      // the current glyph's bitmap
    BdfGlyphArena arena;            // every bitmap of the font
    uint8_t last_byte_mask = 0xFF;  // the bits of a row's last byte inside the width
    std::string pending_name;
    long code = -1;  // the glyph's encoding (index when unencoded), for messages
    BdfGlyph* glyph = nullptr;
    bool glyph_unencoded = false;

    // SWIDTH by DWIDTH, computed once per width: point size and resolution
    // do not change once glyphs are read, and a font has few widths.
    static constexpr size_t kSwidthCacheSize = 64;
    std::array<int32_t, kSwidthCacheSize> swidth_key = makeEmptyKeys();
    std::array<uint16_t, kSwidthCacheSize> swidth_value{};
    static constexpr std::array<int32_t, kSwidthCacheSize> makeEmptyKeys() {
        std::array<int32_t, kSwidthCacheSize> keys{};
        for (auto& k : keys) k = -1;
        return keys;
    }

    // Extremes over the glyph boxes read.
    bool box_read = false;
    int min_x_offset = 32767;
    int max_right = 0;
    int max_ascent = 0;
    int max_descent = 0;

    BdfModifiedSet seen;  // encodings seen so far in this file
    BdfFieldList fields;

    // What the font holds so far (glyph records, bitmaps, names, comments,
    // properties); with the messages it is kept within BDF_MAX_INPUT_SIZE.
    size_t held = 0;
    bool over_limit = false;
    // Unknown keywords reported (each once) and lines skipped for them.
    std::vector<std::string> unknown_keywords;
    long unknown_lines = 0;

    void message(const char* text) { bdfAppendMessage(font.get(), text, std::strlen(text)); }
    void markModified() { font->modified = 1; }
    void report(int32_t reason) {
        if (!callback) return;
        record.reason = reason;
        callback(&record, client_data);
    }
    long glyphCode() const { return code; }
    // Adds `bytes` to what the font holds; false once that is over the limit.
    bool hold(size_t bytes) {
        held += bytes;
        return held + font->messages.size() <= BDF_MAX_INPUT_SIZE;
    }
    const char* glyphName() const { return pending_name.c_str(); }
};

int headerHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data);

// A number field limited to [min, max]: a value outside is set to the
// nearer limit and reported.
[[gnu::noinline]] int64_t reportOutOfRange(ReadState& st, const char* field, int64_t value,
                                           int64_t min, int64_t max, const char* keyword,
                                           long line_number) {
    const int64_t limited = value < min ? min : max;
    int shown = 0;
    while (field[shown] && !isBlank(field[shown]) && shown < 40) ++shown;
    bdfAppendMessageF(st.font.get(), "[line %ld] %s value %.*s out of range; set to %lld.",
                      line_number, keyword, shown, field, static_cast<long long>(limited));
    st.markModified();
    return limited;
}

inline int64_t readField(ReadState& st, const char* field, int64_t min, int64_t max,
                         Prefix prefixes, const char* keyword, long line_number) {
    int64_t value = parseWide(field, prefixes);
    if (value >= min && value <= max) [[likely]]
        return value;
    return reportOutOfRange(st, field, value, min, max, keyword, line_number);
}

// readField at `field`, which then moves on to the next field.
inline int64_t readNextField(ReadState& st, char*& field, int64_t min, int64_t max, Prefix prefixes,
                             const char* keyword, long line_number) {
    const char* end;
    int64_t value = parseWide(field, prefixes, &end);
    char* start = field;
    field = nextField(const_cast<char*>(end));
    if (value >= min && value <= max) [[likely]]
        return value;
    return reportOutOfRange(st, start, value, min, max, keyword, line_number);
}

inline uint16_t computeSwidth(ReadState& st, uint16_t dwidth) {
    const size_t slot = dwidth % ReadState::kSwidthCacheSize;
    if (st.swidth_key[slot] != dwidth) {
        st.swidth_value[slot] = bdfComputeSwidth(dwidth, st.font->point_size,
                                                 st.font->resolution_x);
        st.swidth_key[slot] = dwidth;
    }
    return st.swidth_value[slot];
}
int propertiesHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data);
int glyphHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data);

int missingLine(ReadState& st, long line_number, const char* keyword) {
    bdfAppendMessageF(st.font.get(), "[line %ld] Missing \"%s\" line.", line_number, keyword);
    return kStop;
}

// Reading stops when the font would hold more than the input limit.
[[gnu::noinline]] int overLimit(ReadState& st, long line_number) {
    st.over_limit = true;
    bdfAppendMessageF(st.font.get(), "[line %ld] The font holds more than %zu MB: reading stopped.",
                      line_number, BDF_MAX_INPUT_SIZE >> 20);
    return kStop;
}

// A name, atom or comment of the file within the text limit; a longer one
// is cut, with a message.
[[gnu::noinline]] std::string_view cutText(ReadState& st, std::string_view text, long line_number) {
    const size_t keep = bdfFitTextLength(text);
    bdfAppendMessageF(st.font.get(), "[line %ld] Text of %zu bytes cut to %zu bytes.", line_number,
                      text.size(), keep);
    st.markModified();
    return text.substr(0, keep);
}

inline std::string_view fitText(ReadState& st, std::string_view text, long line_number) {
    if (text.size() <= BDF_MAX_TEXT_LENGTH) [[likely]]
        return text;
    return cutText(st, text, line_number);
}

// A line whose keyword this reader does not know (BDF 2.2's METRICSSET,
// VVECTOR, SWIDTH1, DWIDTH1, or anything else) is skipped, so that the rest
// of the font is read; each keyword is reported once.
[[gnu::noinline]] int skipUnknownLine(ReadState& st, const char* line, long length,
                                      long line_number) {
    constexpr size_t kShown = 40;
    constexpr size_t kReported = 32;
    std::string keyword;
    for (long i = 0; i < length && !isBlank(line[i]) && keyword.size() < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        keyword.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
    }
    ++st.unknown_lines;
    st.markModified();
    if (st.unknown_keywords.size() < kReported &&
        std::find(st.unknown_keywords.begin(), st.unknown_keywords.end(), keyword) ==
            st.unknown_keywords.end()) {
        bdfAppendMessageF(st.font.get(), "[line %ld] Unknown keyword \"%s\" skipped.", line_number,
                          keyword.c_str());
        st.unknown_keywords.push_back(std::move(keyword));
    }
    return kContinue;
}

// The BDF 2.2 keywords that begin with a BDF 2.1 keyword: they are not that
// keyword (DWIDTH1 is the vertical advance, not DWIDTH).
inline bool isWidth1(const char* line, long length) {
    return (startsWith(line, length, "SWIDTH1") || startsWith(line, length, "DWIDTH1")) &&
           (length == 7 || isBlank(line[7]));
}

// Before CHARS: a glyph line means the CHARS line is missing (reading
// stops); anything else is an unknown keyword.
int beforeChars(ReadState& st, const char* line, long length, long line_number) {
    if (!isWidth1(line, length) &&
        (startsWith(line, length, "STARTCHAR") || startsWith(line, length, "ENCODING") ||
         startsWith(line, length, "SWIDTH") || startsWith(line, length, "DWIDTH") ||
         startsWith(line, length, "BBX") || startsWith(line, length, "BITMAP") ||
         startsWith(line, length, "ENDCHAR") || startsWith(line, length, "ENDFONT")))
        return missingLine(st, line_number, "CHARS");
    return skipUnknownLine(st, line, length, line_number);
}

// ---------------------------------------------------------------------------
// Properties from text

void updateFieldsFromProperty(BdfFont* font, const BdfProperty& p) {
    auto numeric = [&p]() -> int32_t {
        return p.format == BDF_PROPERTY_CARDINAL ? static_cast<int32_t>(p.value.card32)
                                                 : p.value.int32;
    };
    const std::string& n = p.name;
    if (p.format != BDF_PROPERTY_ATOM) {
        if (n.starts_with("DEFAULT_CHAR"))
            font->default_code = numeric();
        else if (n.starts_with("FONT_ASCENT"))
            font->logical_ascent = numeric();
        else if (n.starts_with("FONT_DESCENT"))
            font->logical_descent = numeric();
    } else if (n.starts_with("SPACING") && !p.value.atom.empty()) {
        font->spacing = spacingFromLetter(p.value.atom[0], font->spacing);
    }
}

// Adds a property read from the file, or replaces the value of the one the
// font already has.  COMMENT properties may repeat and are not indexed.
void addPropertyFromFile(BdfFont* font, const BdfProperty* definition, BdfProperty&& value) {
    bool is_comment = definition->name == "COMMENT";
    if (!is_comment) {
        auto it = font->property_index.find(definition->name);
        if (it != font->property_index.end()) {
            font->props[it->second].value = std::move(value.value);
            return;
        }
    }
    value.name = definition->name;
    value.is_standard = definition->is_standard;
    font->props.push_back(std::move(value));
    const BdfProperty& added = font->props.back();
    if (!is_comment) font->property_index.emplace(added.name, font->props.size() - 1);
    updateFieldsFromProperty(font, added);
}

// A property line: NAME value.
int readPropertyLine(ReadState& st, char* line, long length, long line_number) {
    BdfFont* font = st.font.get();
    char* const line_end = line + length;
    BdfProperty p;

    if (startsWith(line, length, "COMMENT")) {
        // The text after "COMMENT" and the one character following it.
        const BdfProperty* definition = bdfGetProperty("COMMENT");
        if (!definition) return kContinue;
        std::string_view text = fitText(st, commentText(line, length), line_number);
        if (!st.hold(sizeof(BdfProperty) + text.size())) return overLimit(st, line_number);
        p.format = BDF_PROPERTY_ATOM;
        p.value.atom.assign(text);
        addPropertyFromFile(font, definition, std::move(p));
        return kContinue;
    }

    char* name = line;
    while (isBlank(*name)) ++name;
    char* name_end = name;
    while (*name_end && !isBlank(*name_end)) ++name_end;
    if (name_end == name) return kContinue;  // a line of blanks
    char* value = name_end;
    while (isBlank(*value)) ++value;
    *name_end = '\0';
    if (static_cast<size_t>(name_end - name) > BDF_MAX_TEXT_LENGTH) {
        bdfAppendMessageF(font, "[line %ld] Property name of %zu bytes too long: property removed.",
                          line_number, static_cast<size_t>(name_end - name));
        st.markModified();
        return kContinue;
    }
    if (!st.hold(sizeof(BdfProperty) + static_cast<size_t>(line_end - name)))
        return overLimit(st, line_number);

    const BdfProperty* definition = bdfGetProperty(name);
    if (!definition) definition = bdfCreateProperty(name, BDF_PROPERTY_ATOM);
    if (!definition) return kContinue;

    p.format = definition->format;
    if (p.format == BDF_PROPERTY_INTEGER) {
        p.value.int32 = static_cast<int32_t>(
            readField(st, value, INT32_MIN, INT32_MAX, Prefix::kHexOrUnicode, name, line_number));
    } else if (p.format == BDF_PROPERTY_CARDINAL) {
        p.value.card32 = static_cast<uint32_t>(
            readField(st, value, 0, UINT32_MAX, Prefix::kHexOrUnicode, name, line_number));
    } else {
        const char* begin = value < line_end ? value : line_end;
        const char* end = line_end;
        if (begin < end && *begin == '"') ++begin;
        while (end > begin && isBlank(end[-1])) --end;
        if (end > begin && end[-1] == '"') --end;
        p.value.atom.assign(
            fitText(st, std::string_view(begin, static_cast<size_t>(end - begin)), line_number));
    }
    addPropertyFromFile(font, definition, std::move(p));
    return kContinue;
}

// FONT_ASCENT or FONT_DESCENT for a font that lacks it.
void addMissingMetricProperty(ReadState& st, const char* name, int16_t value, const char* text) {
    BdfFont* font = st.font.get();
    if (font->property_index.count(name)) return;
    const BdfProperty* definition = bdfGetProperty(name);
    if (!definition) definition = bdfCreateProperty(name, BDF_PROPERTY_INTEGER);
    BdfProperty p;
    p.name = definition->name;
    p.format = BDF_PROPERTY_INTEGER;
    p.is_standard = definition->is_standard;
    p.value.int32 = value;
    font->props.push_back(std::move(p));
    font->property_index.emplace(name, font->props.size() - 1);
    bdfAppendMessageF(font, text, static_cast<short>(value));
    st.markModified();
}

void endProperties(ReadState& st, BdfLineHandler* self) {
    BdfFont* font = st.font.get();
    if (!font->property_index.count("FONT_ASCENT")) {
        addMissingMetricProperty(st, "FONT_ASCENT", font->bbx.ascent,
                                 "FONT_ASCENT property missing.  Added \"FONT_ASCENT %hd\".");
        font->logical_ascent = font->bbx.ascent;
    }
    if (!font->property_index.count("FONT_DESCENT")) {
        addMissingMetricProperty(st, "FONT_DESCENT", font->bbx.descent,
                                 "FONT_DESCENT property missing.  Added \"FONT_DESCENT %hd\".");
        font->logical_descent = font->bbx.descent;
    }
    self->function = glyphHandler;
}

// ---------------------------------------------------------------------------
// Header

void readSize(ReadState& st, char* line, long length, long line_number) {
    BdfFont* font = st.font.get();
    bdfSplitFields(" \t+", line, static_cast<size_t>(length), &st.fields);
    const auto& f = st.fields.field;
    size_t used = st.fields.used;
    auto number = [&](size_t i, int64_t max) -> int64_t {
        return i < used ? readField(st, f[i], 0, max, Prefix::kHexOrUnicode, "SIZE", line_number)
                        : 0;
    };
    font->point_size = static_cast<int32_t>(number(1, INT32_MAX));
    font->resolution_x = static_cast<uint32_t>(number(2, UINT32_MAX));
    font->resolution_y = static_cast<uint32_t>(number(3, UINT32_MAX));
    int64_t bpp = 1;
    if (used == 5 && f[4][0] != '\0') {
        bpp = parseWide(f[4], Prefix::kHexOnly);
        int64_t adjusted = bpp;
        if (adjusted < 1) adjusted = 1;  // 0 or negative: one bit per pixel
        if (adjusted > 1 && (adjusted & 1)) ++adjusted;
        if (adjusted > 4) adjusted = 4;
        if (adjusted != bpp)
            bdfAppendMessageF(font, "SIZE bits per pixel field adjusted to %hd.",
                              static_cast<short>(adjusted));
        bpp = adjusted;
    }
    font->bpp = static_cast<uint16_t>(bpp);
}

void readFontBoundingBox(ReadState& st, char* line, long length, long line_number) {
    BdfFont* font = st.font.get();
    bdfSplitFields(" \t+", line, static_cast<size_t>(length), &st.fields);
    const auto& f = st.fields.field;
    size_t used = st.fields.used;
    auto number = [&](size_t i, int64_t min, int64_t max) -> int64_t {
        return i < used
                   ? readField(st, f[i], min, max, Prefix::kHexOnly, "FONTBOUNDINGBOX", line_number)
                   : 0;
    };
    font->bbx.width = static_cast<uint16_t>(number(1, 0, UINT16_MAX));
    font->bbx.height = static_cast<uint16_t>(number(2, 0, UINT16_MAX));
    font->bbx.x_offset = static_cast<int16_t>(number(3, INT16_MIN, INT16_MAX));
    font->bbx.y_offset = static_cast<int16_t>(number(4, INT16_MIN, INT16_MAX));
    bdfUpdateBBXDerived(&font->bbx);
}

int headerHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data) {
    ReadState& st = *static_cast<ReadState*>(data);

    if (startsWith(line, length, "COMMENT")) {
        if (st.font && st.options.keep_comments) {
            std::string_view text = fitText(st, commentText(line, length), line_number);
            if (!st.hold(text.size() + 1)) return overLimit(st, line_number);
            bdfAppendComment(st.font.get(), text.data(), text.size());
        }
        return kContinue;
    }
    if (!st.font) {
        if (!startsWith(line, length, "STARTFONT")) return kStop;
        st.font = std::make_unique<BdfFont>();
        st.font->spacing = st.options.font_spacing;
        st.font->default_code = -1;
        st.font->bpp = 1;
        return kContinue;
    }
    BdfFont* font = st.font.get();

    if (startsWith(line, length, "STARTPROPERTIES")) {
        int64_t count = readField(st, afterKeyword(line, "STARTPROPERTIES"), 0, UINT32_MAX,
                                  Prefix::kHexOrUnicode, "STARTPROPERTIES", line_number);
        font->props.reserve(static_cast<size_t>(std::min<int64_t>(count, kMaxReservedProperties)));
        self->function = propertiesHandler;
        return kContinue;
    }
    if (startsWith(line, length, "FONTBOUNDINGBOX")) {
        if (!st.have_size) return missingLine(st, line_number, "SIZE");
        readFontBoundingBox(st, line, length, line_number);
        return kContinue;
    }
    if (startsWith(line, length, "FONT")) {
        std::string_view name = fitText(st, restFrom(afterKeyword(line, "FONT")), line_number);
        font->name.assign(name);
        font->spacing = spacingFromName(name, font->spacing);
        st.have_font_line = true;
        return kContinue;
    }
    if (startsWith(line, length, "SIZE")) {
        if (!st.have_font_line) return missingLine(st, line_number, "FONT");
        readSize(st, line, length, line_number);
        st.have_size = true;
        return kContinue;
    }
    if (startsWith(line, length, "STARTFONT")) return kContinue;  // repeated: nothing new
    // Glyph-section lines here mean the header is broken (a font without a
    // property block stops at its CHARS line); other lines are skipped.
    if (!isWidth1(line, length) &&
        (startsWith(line, length, "CHARS") || startsWith(line, length, "STARTCHAR") ||
         startsWith(line, length, "ENCODING") || startsWith(line, length, "BBX") ||
         startsWith(line, length, "BITMAP") || startsWith(line, length, "ENDCHAR") ||
         startsWith(line, length, "ENDFONT") || startsWith(line, length, "ENDPROPERTIES")))
        return kStop;
    return skipUnknownLine(st, line, length, line_number);
}

// ---------------------------------------------------------------------------
// Properties

int propertiesHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data) {
    ReadState& st = *static_cast<ReadState*>(data);
    // A line is taken by its first word, leading blanks and all, as it will
    // read once the property is written back at the start of a line; a
    // property named CHARS would end the block there, and one whose name
    // starts with '#' or ^Z would be an ignored line.
    while (length > 0 && isBlank(*line)) {
        ++line;
        --length;
    }
    if (length > 0 && (line[0] == '#' || line[0] == 0x1A)) return kContinue;
    if (startsWith(line, length, "ENDPROPERTIES")) {
        endProperties(st, self);
        return kContinue;
    }
    if (startsWith(line, length, "_XFREE86_GLYPH_RANGES")) return kContinue;
    if (startsWith(line, length, "CHARS") && (length == 5 || isBlank(line[5]) || line[5] == '\0')) {
        // The property block was not closed: end it here rather than take
        // every glyph line for a property.
        missingLine(st, line_number, "ENDPROPERTIES");
        st.markModified();
        endProperties(st, self);
        return glyphHandler(line, length, line_number, self, data);
    }
    return readPropertyLine(st, line, length, line_number);
}

// ---------------------------------------------------------------------------
// Glyphs

void endGlyph(ReadState& st) {
    st.record.current = clampToInt32(st.font->glyphs_used());
    st.record.maximum = clampToInt32(st.slots);
    st.glyph_reported = true;
    st.report(BDF_LOADING);
    st.have_startchar = st.have_encoding = st.have_swidth = st.have_dwidth = false;
    st.have_bbx = st.have_bitmap = st.skipping = false;
    st.glyph = nullptr;
    st.bitmap = nullptr;
    st.code = -1;
    st.pending_name.clear();
}

// A glyph that is still open when the next one (or the font's end) comes.
void endUnfinishedGlyph(ReadState& st, long line_number) {
    bdfAppendMessageF(st.font.get(), "[line %ld] Glyph %ld (%s) has no ENDCHAR line; ended here.",
                      line_number, st.glyphCode(), st.glyphName());
    st.markModified();
    endGlyph(st);
}

// Drops the glyph being read (it is the last of its array) and ignores its
// remaining lines.
void refuseGlyph(ReadState& st) {
    BdfFont* font = st.font.get();
    if (st.glyph_unencoded) {
        if (st.glyph->wide_code >= 0) --st.wide_codes;
        font->unencoded.pop_back();
    } else {
        st.seen.reset(static_cast<size_t>(st.glyph->encoding));
        font->glyphs.pop_back();
    }
    st.glyph = nullptr;
    st.skipping = true;
    st.markModified();
}

// The second number of `ENCODING -1 N`: N, a code in another encoding than
// the font's (BDF 2.1), which other programs (bdftopcf) use for the glyph;
// -1 when the line has none.  A second field that is no such code is
// dropped with a message.
int32_t readAlternateCode(ReadState& st, const char* field) {
    if (*field == '\0') return -1;
    const char* end;
    const int64_t value = parseWide(field, Prefix::kHexOrUnicode, &end);
    if (end != field && (*end == '\0' || isBlank(*end)) && value >= 0 && value <= INT32_MAX)
        return static_cast<int32_t>(value);
    int shown = 0;
    while (field[shown] && !isBlank(field[shown]) && shown < 40) ++shown;
    bdfAppendMessageF(st.font.get(), "Alternate encoding %.*s (%s) out of range dropped.", shown,
                      field, st.pending_name.c_str());
    st.markModified();
    return -1;
}

int readEncoding(ReadState& st, char* line, long line_number) {
    BdfFont* font = st.font.get();
    const char* field = afterKeyword(line, "ENCODING");
    const char* parsed_to;
    int64_t wide = parseWide(field, Prefix::kHexOrUnicode, &parsed_to);
    char* after_code = const_cast<char*>(parsed_to);
    long code = static_cast<long>(wide);
    // Codes of Unicode's upper planes do not fit the grid: the glyph is
    // kept unencoded and remembers its code for the next save.
    const bool keeps_wide_code = bdfIsWideCode(wide);
    if (keeps_wide_code) {
        code = -1;
    } else if (wide >= 0 && wide <= BDF_MAX_CODE && st.seen.test(static_cast<size_t>(wide))) {
        bdfAppendMessageF(font, "Duplicate encoding %ld (%s) changed to unencoded.", code,
                          st.pending_name.c_str());
        st.markModified();
        code = -1;
    } else if (wide < -1 || wide > BDF_MAX_CODE) {
        int shown = 0;
        while (field[shown] && !isBlank(field[shown]) && shown < 40) ++shown;
        bdfAppendMessageF(font, "Encoding %.*s (%s) out of range changed to unencoded.", shown,
                          field, st.pending_name.c_str());
        st.markModified();
        code = -1;
    }
    st.have_encoding = true;
    st.reported_columns = st.reported_rows = false;

    if (code < 0) {
        if (!st.options.keep_unencoded) {
            st.code = -1;
            st.skipping = true;
            return kContinue;
        }
        if (!st.hold(sizeof(BdfGlyph) + st.pending_name.size())) return overLimit(st, line_number);
        BdfGlyph& g = font->unencoded.emplace_back();
        g.encoding = static_cast<int32_t>(font->unencoded.size() - 1);
        g.name.assign(st.pending_name);
        if (keeps_wide_code) {
            g.wide_code = static_cast<int32_t>(wide);
            ++st.wide_codes;
        }
        // Only a glyph that the file leaves unencoded has an alternate code.
        if (wide == -1) g.alternate_code = readAlternateCode(st, nextField(after_code));
        st.glyph = &g;
        st.glyph_unencoded = true;
        st.code = g.encoding;
        return kContinue;
    }
    if (!st.hold(sizeof(BdfGlyph) + st.pending_name.size())) return overLimit(st, line_number);
    st.seen.set(static_cast<size_t>(code));
    if (!font->glyphs.empty() && font->glyphs.back().encoding > code) st.maybe_unsorted = true;
    BdfGlyph& g = font->glyphs.emplace_back();
    g.encoding = static_cast<int32_t>(code);
    g.name.assign(st.pending_name);
    if (font->glyphs.size() > st.slots) st.slots += kGlyphSlotStep;
    st.glyph = &g;
    st.glyph_unencoded = false;
    st.code = code;
    return kContinue;
}

void readBBX(ReadState& st, char* line, long line_number) {
    BdfFont* font = st.font.get();
    BdfGlyph& g = *st.glyph;
    // Width and height may not be negative; too large ones refuse the
    // glyph below.
    constexpr int64_t kNoLimit = INT64_MAX;
    char* f = afterKeyword(line, "BBX");
    const Prefix hex = Prefix::kHexOnly;
    int64_t width = readNextField(st, f, 0, kNoLimit, hex, "BBX", line_number);
    int64_t height = readNextField(st, f, 0, kNoLimit, hex, "BBX", line_number);
    g.bbx.x_offset =
        static_cast<int16_t>(readNextField(st, f, INT16_MIN, INT16_MAX, hex, "BBX", line_number));
    g.bbx.y_offset =
        static_cast<int16_t>(readNextField(st, f, INT16_MIN, INT16_MAX, hex, "BBX", line_number));

    const bool fits = width <= UINT16_MAX && height <= UINT16_MAX &&
                      uint64_t(height) * bdfRowBytes(static_cast<uint32_t>(width), font->bpp) <=
                          BDF_MAX_BITMAP_SIZE;
    if (!fits) {
        bdfAppendMessageF(font,
                          "Glyph %ld (%s) too large (BBX width %lu, height %lu): a bitmap holds "
                          "at most 65535 bytes.  Glyph removed.",
                          st.glyphCode(), st.glyphName(), static_cast<unsigned long>(width),
                          static_cast<unsigned long>(height));
        refuseGlyph(st);
        return;
    }
    // Ascent (height + y offset) and descent (-y offset) are 16-bit fields
    // as well; a box beyond them would wrap around.
    if (height + g.bbx.y_offset > INT16_MAX || g.bbx.y_offset == INT16_MIN) {
        bdfAppendMessageF(font,
                          "Glyph %ld (%s) box out of range (BBX height %lu, y offset %d): ascent "
                          "and descent must lie within -32767..32767.  Glyph removed.",
                          st.glyphCode(), st.glyphName(), static_cast<unsigned long>(height),
                          int(g.bbx.y_offset));
        refuseGlyph(st);
        return;
    }
    g.bbx.width = static_cast<uint16_t>(width);
    g.bbx.height = static_cast<uint16_t>(height);
    bdfUpdateBBXDerived(&g.bbx);
    st.box_read = true;
    st.min_x_offset = std::min<int>(st.min_x_offset, g.bbx.x_offset);
    st.max_right = std::max<int>(st.max_right, int(g.bbx.width) + g.bbx.x_offset);
    st.max_ascent = std::max<int>(st.max_ascent, g.bbx.ascent);
    st.max_descent = std::max<int>(st.max_descent, g.bbx.descent);

    if (!st.have_dwidth) {
        bdfAppendMessageF(font, "DWIDTH field missing at line %ld.  Set to glyph width.",
                          line_number);
        g.dwidth = g.bbx.width;
    }
    // SWIDTH is the scalable width of the font's design: real fonts' values
    // differ from what the advance and the point size give (Courier's 600
    // at 8 points and 100 dpi, where the advance says 540), so only a
    // missing width (0) is corrected.
    if (st.options.correct_metrics && g.swidth == 0 && g.dwidth != 0) {
        uint16_t swidth = computeSwidth(st, g.dwidth);
        if (swidth != 0) {
            g.swidth = swidth;
            bdfMarkGlyphModified(font, g.encoding, st.glyph_unencoded);
            st.swidth_adjusted = true;
        }
    }
    st.have_bbx = true;
}

int startBitmap(ReadState& st, long line_number) {
    BdfGlyph& g = *st.glyph;
    st.bytes_per_row = bdfRowBytes(g.bbx.width, st.font->bpp);
    st.height = g.bbx.height;
    if (!st.hold(size_t(st.bytes_per_row) * st.height)) return overLimit(st, line_number);
    st.bitmap = st.arena.place(&g.bitmap, size_t(st.bytes_per_row) * st.height);
    uint32_t used_bits = (uint32_t(g.bbx.width) * st.font->bpp) % 8;
    st.last_byte_mask = used_bits ? static_cast<uint8_t>(0xFF << (8 - used_bits)) : 0xFF;
    st.row = 0;
    st.have_bitmap = true;
    return kContinue;
}

[[gnu::noinline]] void reportExtraRows(ReadState& st) {
    if (st.reported_rows) return;
    bdfAppendMessageF(st.font.get(), "Glyph %ld extra rows removed.", st.glyphCode());
    st.reported_rows = true;
    st.markModified();
}

[[gnu::noinline]] void reportExtraColumns(ReadState& st) {
    if (st.reported_columns) return;
    bdfAppendMessageF(st.font.get(), "Glyph %ld extra columns removed.", st.glyphCode());
    st.reported_columns = true;
    st.markModified();
}

inline uint8_t hexPair(const char* p) {
    return static_cast<uint8_t>((hexValue(p[0]) << 4) | hexValue(p[1]));
}

// A row of another length than 2 x bytes-per-row digits: missing digits
// leave 0 bits, digits past the row are reported.
[[gnu::noinline]] void readUnevenRow(ReadState& st, uint8_t* out, const char* line, size_t length) {
    const size_t bpr = st.bytes_per_row;
    const size_t wanted = 2 * bpr;
    const size_t digits = std::min(length, wanted);
    for (size_t i = 0; i + 2 <= digits; i += 2) out[i / 2] = hexPair(line + i);
    if (digits & 1) out[digits / 2] = static_cast<uint8_t>(hexValue(line[digits - 1]) << 4);
    if (bpr && digits + 1 >= wanted) out[bpr - 1] &= st.last_byte_mask;
    if (length > wanted && isHexDigit(line[wanted])) reportExtraColumns(st);
}

[[gnu::noinline]] void readLongRow(uint8_t* out, const char* line, size_t bpr, uint8_t mask) {
    const size_t last = bpr - 1;
    for (size_t i = 0; i < last; ++i) out[i] = hexPair(line + 2 * i);
    out[last] = hexPair(line + 2 * last) & mask;
}

// One row of hex digits: a character that is not a hex digit reads as 0,
// and the bits past the glyph's width stay 0.
inline void readBitmapRow(ReadState& st, const char* line, long length) {
    if (st.row >= st.height) {
        reportExtraRows(st);
        return;
    }
    const size_t bpr = st.bytes_per_row;
    uint8_t* out = st.bitmap + st.row * bpr;
    ++st.row;
    if (static_cast<size_t>(length) != 2 * bpr || bpr == 0) {
        readUnevenRow(st, out, line, static_cast<size_t>(length));
        return;
    }
    // Rows of up to 32 pixels, nearly all rows, without a loop; the rest
    // out of line, which keeps this path light.
    const uint8_t mask = st.last_byte_mask;
    switch (bpr) {
        case 1:
            out[0] = hexPair(line) & mask;
            break;
        case 2:
            out[0] = hexPair(line);
            out[1] = hexPair(line + 2) & mask;
            break;
        case 3:
            out[0] = hexPair(line);
            out[1] = hexPair(line + 2);
            out[2] = hexPair(line + 4) & mask;
            break;
        case 4:
            out[0] = hexPair(line);
            out[1] = hexPair(line + 2);
            out[2] = hexPair(line + 4);
            out[3] = hexPair(line + 6) & mask;
            break;
        default:
            readLongRow(out, line, bpr, mask);
    }
}

// Sorts the encoded glyphs by code; fonts written in code order, the
// common case, cost nothing.
void sortGlyphs(ReadState& st) {
    if (!st.maybe_unsorted) return;
    st.maybe_unsorted = false;
    BdfFont* font = st.font.get();
    auto by_code = [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; };
    if (!std::is_sorted(font->glyphs.begin(), font->glyphs.end(), by_code))
        std::sort(font->glyphs.begin(), font->glyphs.end(), by_code);
}

int readChars(ReadState& st, char* line, long line_number) {
    BdfFont* font = st.font.get();
    st.announced = static_cast<uint32_t>(readField(st, afterKeyword(line, "CHARS"), 0, UINT32_MAX,
                                                   Prefix::kHexOrUnicode, "CHARS", line_number));
    st.slots = st.announced == 0 ? kGlyphSlotStep : st.announced;
    font->glyphs.reserve(std::min(st.slots, kMaxReservedGlyphs));
    // Filled in order: a count larger than the glyphs costs at most one
    // huge page more than they need.
    bdfAdviseHugePages(font->glyphs.data(), font->glyphs.capacity() * sizeof(BdfGlyph));
    st.have_chars = true;
    st.record.current = 0;
    st.record.maximum = clampToInt32(st.announced);
    st.report(BDF_LOAD_START);
    return kContinue;
}

[[gnu::noinline]] int glyphKeywordLine(ReadState& st, char* line, long length, long line_number,
                                       BdfLineHandler* self);

int glyphHandler(char* line, long length, long line_number, BdfLineHandler* self, void* data) {
    ReadState& st = *static_cast<ReadState*>(data);
    // Bitmap rows are most lines of a font: a row that cannot be a keyword
    // of a glyph's body goes straight to the bitmap.
    if (st.have_bitmap) {
        const char first = line[0];
        if (first != 'C' && first != 'E' && first != 'S') {
            readBitmapRow(st, line, length);
            return kContinue;
        }
    }
    return glyphKeywordLine(st, line, length, line_number, self);
}

int glyphKeywordLine(ReadState& st, char* line, long length, long line_number,
                     BdfLineHandler* self) {
    (void)self;
    const char first = line[0];
    switch (first) {
        case 'C':
            if (startsWith(line, length, "COMMENT")) {
                std::string_view text = commentText(line, length);
                // Inside a glyph, a mapping comment belongs to the glyph
                // (dropped with a glyph that is not kept), whatever -nc says.
                if (st.have_encoding) {
                    BdfGlyphBytes ignored;
                    if (bdfReadMappingComment(text, st.glyph ? &st.glyph->unicode : &ignored))
                        return st.hold(text.size() + 1) ? kContinue : overLimit(st, line_number);
                }
                // Dropped with the header's comments when comments are off.
                if (!st.options.keep_comments) return kContinue;
                text = fitText(st, text, line_number);
                if (!st.hold(text.size() + 1)) return overLimit(st, line_number);
                bdfAppendComment(st.font.get(), text.data(), text.size());
                return kContinue;
            }
            if (!st.have_chars) {
                if (startsWith(line, length, "CHARS")) return readChars(st, line, line_number);
                return beforeChars(st, line, length, line_number);
            }
            break;
        case 'E':
            if (!st.have_chars) return beforeChars(st, line, length, line_number);
            if (startsWith(line, length, "ENDFONT")) {
                if (st.have_encoding) endUnfinishedGlyph(st, line_number);
                sortGlyphs(st);
                st.complete = true;
                return kContinue;
            }
            if (startsWith(line, length, "ENDCHAR")) {
                endGlyph(st);
                return kContinue;
            }
            if (st.skipping) return kContinue;
            if (startsWith(line, length, "ENCODING")) {
                if (st.have_encoding) endUnfinishedGlyph(st, line_number);
                if (!st.have_startchar) return missingLine(st, line_number, "STARTCHAR");
                return readEncoding(st, line, line_number);
            }
            break;
        case 'S':
            if (!st.have_chars) return beforeChars(st, line, length, line_number);
            if (startsWith(line, length, "STARTCHAR")) {
                if (st.have_encoding) endUnfinishedGlyph(st, line_number);
                st.pending_name.assign(
                    fitText(st, restFrom(afterKeyword(line, "STARTCHAR")), line_number));
                st.have_startchar = true;
                return kContinue;
            }
            if (st.skipping) return kContinue;
            // After BITMAP a SWIDTH line is a (bad) row like any other.
            if (!st.have_bitmap && startsWith(line, length, "SWIDTH") && !isWidth1(line, length)) {
                if (!st.have_encoding) return missingLine(st, line_number, "ENCODING");
                st.glyph->swidth =
                    static_cast<uint16_t>(readField(st, afterKeyword(line, "SWIDTH"), 0, UINT16_MAX,
                                                    Prefix::kHexOrUnicode, "SWIDTH", line_number));
                st.have_swidth = true;
                return kContinue;
            }
            break;
        default:
            if (!st.have_chars) return beforeChars(st, line, length, line_number);
            if (st.skipping) return kContinue;
            if (first == 'D' && startsWith(line, length, "DWIDTH") && !isWidth1(line, length)) {
                if (!st.have_encoding) return missingLine(st, line_number, "ENCODING");
                BdfGlyph& g = *st.glyph;
                g.dwidth =
                    static_cast<uint16_t>(readField(st, afterKeyword(line, "DWIDTH"), 0, UINT16_MAX,
                                                    Prefix::kHexOrUnicode, "DWIDTH", line_number));
                if (!st.have_swidth) {
                    bdfAppendMessageF(st.font.get(),
                                      "SWIDTH field missing at line %ld.  Set automatically.",
                                      line_number);
                    g.swidth = computeSwidth(st, g.dwidth);
                }
                st.have_dwidth = true;
                return kContinue;
            }
            if (first == 'B') {
                if (startsWith(line, length, "BBX")) {
                    if (!st.have_encoding) return missingLine(st, line_number, "ENCODING");
                    readBBX(st, line, line_number);
                    return kContinue;
                }
                if (startsWith(line, length, "BITMAP")) {
                    if (!st.have_bbx) return missingLine(st, line_number, "BBX");
                    return startBitmap(st, line_number);
                }
            }
            break;
    }
    if (st.skipping) return kContinue;
    if (st.have_bitmap) {
        readBitmapRow(st, line, length);
        return kContinue;
    }
    return skipUnknownLine(st, line, length, line_number);
}

// ---------------------------------------------------------------------------
// After the last line

void correctFontBox(ReadState& st) {
    BdfFont* font = st.font.get();
    const int min_x = st.min_x_offset, max_right = st.max_right;
    const int max_ascent = st.max_ascent, max_descent = st.max_descent;

    BdfBBX& box = font->bbx;
    int width = max_right - min_x;
    if (box.width != width) {
        bdfAppendMessageF(font, "Font width != actual width.  Old: %hd New: %hd.",
                          static_cast<short>(box.width), static_cast<short>(width));
        box.width = static_cast<uint16_t>(width);
        st.markModified();
    }
    if (box.x_offset != min_x) {
        bdfAppendMessageF(font, "Font left bearing != actual left bearing.  Old: %hd New: %hd.",
                          static_cast<short>(box.x_offset), static_cast<short>(min_x));
        box.x_offset = static_cast<int16_t>(min_x);
        st.markModified();
    }
    if (box.ascent != max_ascent) {
        bdfAppendMessageF(font, "Font ascent != actual ascent.  Old: %hd New: %hd.",
                          static_cast<short>(box.ascent), static_cast<short>(max_ascent));
        box.ascent = static_cast<int16_t>(max_ascent);
        st.markModified();
    }
    if (box.descent != max_descent) {
        bdfAppendMessageF(font, "Font descent != actual descent.  Old: %hd New: %hd.",
                          static_cast<short>(box.descent), static_cast<short>(max_descent));
        box.descent = static_cast<int16_t>(max_descent);
        box.y_offset = static_cast<int16_t>(-max_descent);
        st.markModified();
    }
    int height = max_ascent + max_descent;
    if (box.height != height) {
        bdfAppendMessageF(font, "Font height != actual height. Old: %hd New: %hd.",
                          static_cast<short>(box.height), static_cast<short>(height));
    }
    box.height = static_cast<uint16_t>(height);
    if (st.swidth_adjusted) st.message("Glyph scalable width (SWIDTH) adjustments made.");
}

// The advances of a font's glyphs, gathered in one pass over them.
struct Advances {
    uint16_t common = 0;  // the DWIDTH most glyphs have (the larger one on a tie)
    uint16_t narrowest = 0, widest = 0;
    bool any = false;
};

Advances gatherAdvances(const BdfFont& font) {
    Advances a;
    // Advances below 256 are counted in an array, the rare others in a map.
    std::array<uint32_t, 256> small{};
    std::unordered_map<uint16_t, uint32_t> large;
    uint32_t best_count = 0;
    for (const auto* area : {&font.glyphs, &font.unencoded})
        for (const auto& g : *area) {
            const uint16_t w = g.dwidth;
            const uint32_t n = w < small.size() ? ++small[w] : ++large[w];
            if (n > best_count || (n == best_count && w > a.common)) {
                a.common = w;
                best_count = n;
            }
            a.narrowest = a.any ? std::min(a.narrowest, w) : w;
            a.widest = a.any ? std::max(a.widest, w) : w;
            a.any = true;
        }
    return a;
}

void finishFont(ReadState& st, int result, long line_count, const BdfSource& source) {
    BdfFont* font = st.font.get();
    // Also a font that stopped early keeps its glyphs in code order.
    sortGlyphs(st);

    bdfSettleMonowidth(font);

    unsigned long kept = static_cast<unsigned long>(font->glyphs.size()) + font->unencoded.size();
    if (kept != st.announced) {
        bdfAppendMessageF(font, "Incorrect glyph count: %ld indicated but %ld found.",
                          static_cast<long>(st.announced), static_cast<long>(kept));
        st.markModified();
    }
    if (st.swidth_adjusted) st.markModified();
    if (st.wide_codes)
        bdfAppendMessageF(font,
                          "Encodings above 65535: %lu glyphs kept unencoded with their codes.",
                          static_cast<unsigned long>(st.wide_codes));
    // Only boxes that were read count: a glyph without a BBX line says
    // nothing about the font box.
    if (st.options.correct_metrics && kept > 0 && st.box_read) correctFontBox(st);

    if (!source.error().empty())
        bdfAppendMessageF(font, "[line %ld] Read error: %s.", line_count, source.error().c_str());

    if (static_cast<size_t>(st.unknown_lines) > st.unknown_keywords.size())
        bdfAppendMessageF(font, "%ld lines with unknown keywords skipped in all.",
                          st.unknown_lines);

    const bool stopped = result < 0;
    // What follows the point where reading stopped is not in the font.
    font->partial = stopped || !st.complete;
    if ((!stopped && !st.complete) || (stopped && !st.callback)) {
        bdfAppendMessageF(font,
                          st.have_chars ? "[line %ld] Font glyphs corrupted or missing fields."
                                        : "[line %ld] Font header corrupted or missing fields.",
                          line_count);
    }
    if (stopped || !st.complete) {
        st.record.error_line = static_cast<int32_t>(std::min<long>(line_count, INT32_MAX));
        st.report(BDF_ERROR);
    } else if (st.callback) {
        st.record.current = st.record.maximum;
        st.report(st.glyph_reported ? BDF_LOADING : BDF_LOAD_START);
    }
}

}  // namespace

int32_t bdfSpacingFromName(std::string_view name, int32_t fallback) {
    return spacingFromName(name, fallback);
}

// A monowidth or character-cell font's advance is the one most glyphs
// share: the font box is wider than the advance when glyphs stick out of
// their cells (Courier), so the box width would give glyphs added later a
// wrong advance; a font without glyphs falls back to the box width.  Glyphs
// that differ in DWIDTH keep their own advance (saving must not change
// them); the font says so once.
void bdfSettleMonowidth(BdfFont* font) {
    if (font->spacing == BDF_SPACING_PROPORTIONAL) return;
    const Advances a = gatherAdvances(*font);
    font->monowidth = a.any ? a.common : font->bbx.width;
    font->several_widths = a.any && a.narrowest != a.widest;
    if (!font->several_widths) return;
    bdfAppendMessageF(font,
                      "The glyphs of this %s font have several widths (%u to %u); "
                      "each keeps its own.",
                      font->spacing == BDF_SPACING_CHARCELL ? "character-cell" : "monowidth",
                      static_cast<unsigned>(a.narrowest), static_cast<unsigned>(a.widest));
}

BdfResult<BdfFontPtr> bdfLoadFont(BdfSource& source, const BdfOptions* options,
                                  BdfCallback callback, void* client_data) {
    ReadState st;
    if (options)
        st.options = *options;
    else
        bdfDefaultOptions(&st.options);
    st.callback = callback;
    st.client_data = client_data;

    BdfLineHandler handler{headerHandler};
    handler.overlong = [](long line_number, void* data) {
        ReadState& st = *static_cast<ReadState*>(data);
        if (!st.font) return;  // before STARTFONT, as any other line
        bdfAppendMessageF(st.font.get(), "[line %ld] Line longer than %zu MB skipped.", line_number,
                          BDF_MAX_LINE_LENGTH >> 20);
        st.markModified();
    };
    // A decompression bomb or an endless input ends at the input limit.
    BdfLimitedSource limited(source);
    long line_count = 0;
    int result = bdfReadLines(limited, handler, &st, &line_count);
    if (!st.font) {
        if (result < 0) {
            st.record.error_line = static_cast<int32_t>(std::min<long>(line_count, INT32_MAX));
            st.report(BDF_ERROR);
        }
        if (!limited.error().empty()) return bdfFailure(limited.error());
        return bdfFailure("no STARTFONT line: not a BDF font");
    }
    finishFont(st, result, line_count, limited);
    return std::move(st.font);
}

BdfResult<BdfFontPtr> bdfLoadFont(std::FILE* file, const BdfOptions* options, BdfCallback callback,
                                  void* client_data) {
    if (!file) return bdfFailure("no file to read");
    BdfFileSource raw(file);
    BdfDecompressSource source(raw);
    return bdfLoadFont(source, options, callback, client_data);
}
