// The font model's shared operations: property definitions, options,
// modified tracking, glyph lookup, message and comment buffers, number
// parsing and the bitmap pixel helpers.
#include "core/model.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace {

// Seed row for the definition table: DefinitionTable::init copies each one into a BdfProperty
// marked standard. The names are string literals, so the array can be built at compile time.
struct StandardDefinition {
    const char* name;
    int32_t format;
};

// The 83 standard property definitions, in their fixed order.
constexpr StandardDefinition kStandard[] = {
    {"ADD_STYLE_NAME", BDF_PROPERTY_ATOM},
    {"AVERAGE_WIDTH", BDF_PROPERTY_INTEGER},
    {"AVG_CAPITAL_WIDTH", BDF_PROPERTY_INTEGER},
    {"AVG_LOWERCASE_WIDTH", BDF_PROPERTY_INTEGER},
    {"CAP_HEIGHT", BDF_PROPERTY_INTEGER},
    {"CHARSET_COLLECTIONS", BDF_PROPERTY_ATOM},
    {"CHARSET_ENCODING", BDF_PROPERTY_ATOM},
    {"CHARSET_REGISTRY", BDF_PROPERTY_ATOM},
    {"COMMENT", BDF_PROPERTY_ATOM},
    {"COPYRIGHT", BDF_PROPERTY_ATOM},
    {"DEFAULT_CHAR", BDF_PROPERTY_CARDINAL},
    {"DESTINATION", BDF_PROPERTY_CARDINAL},
    {"DEVICE_FONT_NAME", BDF_PROPERTY_ATOM},
    {"END_SPACE", BDF_PROPERTY_INTEGER},
    {"FACE_NAME", BDF_PROPERTY_ATOM},
    {"FAMILY_NAME", BDF_PROPERTY_ATOM},
    {"FIGURE_WIDTH", BDF_PROPERTY_INTEGER},
    {"FONT", BDF_PROPERTY_ATOM},
    {"FONTNAME_REGISTRY", BDF_PROPERTY_ATOM},
    {"FONT_ASCENT", BDF_PROPERTY_INTEGER},
    {"FONT_DESCENT", BDF_PROPERTY_INTEGER},
    {"FOUNDRY", BDF_PROPERTY_ATOM},
    {"FULL_NAME", BDF_PROPERTY_ATOM},
    {"ITALIC_ANGLE", BDF_PROPERTY_INTEGER},
    {"MAX_SPACE", BDF_PROPERTY_INTEGER},
    {"MIN_SPACE", BDF_PROPERTY_INTEGER},
    {"NORM_SPACE", BDF_PROPERTY_INTEGER},
    {"NOTICE", BDF_PROPERTY_ATOM},
    {"PIXEL_SIZE", BDF_PROPERTY_INTEGER},
    {"POINT_SIZE", BDF_PROPERTY_INTEGER},
    {"QUAD_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_ASCENT", BDF_PROPERTY_INTEGER},
    {"RAW_AVERAGE_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_AVG_CAPITAL_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_AVG_LOWERCASE_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_CAP_HEIGHT", BDF_PROPERTY_INTEGER},
    {"RAW_DESCENT", BDF_PROPERTY_INTEGER},
    {"RAW_END_SPACE", BDF_PROPERTY_INTEGER},
    {"RAW_FIGURE_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_MAX_SPACE", BDF_PROPERTY_INTEGER},
    {"RAW_MIN_SPACE", BDF_PROPERTY_INTEGER},
    {"RAW_NORM_SPACE", BDF_PROPERTY_INTEGER},
    {"RAW_PIXEL_SIZE", BDF_PROPERTY_INTEGER},
    {"RAW_POINT_SIZE", BDF_PROPERTY_INTEGER},
    {"RAW_PIXELSIZE", BDF_PROPERTY_INTEGER},
    {"RAW_POINTSIZE", BDF_PROPERTY_INTEGER},
    {"RAW_QUAD_WIDTH", BDF_PROPERTY_INTEGER},
    {"RAW_SMALL_CAP_SIZE", BDF_PROPERTY_INTEGER},
    {"RAW_STRIKEOUT_ASCENT", BDF_PROPERTY_INTEGER},
    {"RAW_STRIKEOUT_DESCENT", BDF_PROPERTY_INTEGER},
    {"RAW_SUBSCRIPT_SIZE", BDF_PROPERTY_INTEGER},
    {"RAW_SUBSCRIPT_X", BDF_PROPERTY_INTEGER},
    {"RAW_SUBSCRIPT_Y", BDF_PROPERTY_INTEGER},
    {"RAW_SUPERSCRIPT_SIZE", BDF_PROPERTY_INTEGER},
    {"RAW_SUPERSCRIPT_X", BDF_PROPERTY_INTEGER},
    {"RAW_SUPERSCRIPT_Y", BDF_PROPERTY_INTEGER},
    {"RAW_UNDERLINE_POSITION", BDF_PROPERTY_INTEGER},
    {"RAW_UNDERLINE_THICKNESS", BDF_PROPERTY_INTEGER},
    {"RAW_X_HEIGHT", BDF_PROPERTY_INTEGER},
    {"RELATIVE_SETWIDTH", BDF_PROPERTY_CARDINAL},
    {"RELATIVE_WEIGHT", BDF_PROPERTY_CARDINAL},
    {"RESOLUTION", BDF_PROPERTY_INTEGER},
    {"RESOLUTION_X", BDF_PROPERTY_CARDINAL},
    {"RESOLUTION_Y", BDF_PROPERTY_CARDINAL},
    {"SETWIDTH_NAME", BDF_PROPERTY_ATOM},
    {"SLANT", BDF_PROPERTY_ATOM},
    {"SMALL_CAP_SIZE", BDF_PROPERTY_INTEGER},
    {"SPACING", BDF_PROPERTY_ATOM},
    {"STRIKEOUT_ASCENT", BDF_PROPERTY_INTEGER},
    {"STRIKEOUT_DESCENT", BDF_PROPERTY_INTEGER},
    {"SUBSCRIPT_SIZE", BDF_PROPERTY_INTEGER},
    {"SUBSCRIPT_X", BDF_PROPERTY_INTEGER},
    {"SUBSCRIPT_Y", BDF_PROPERTY_INTEGER},
    {"SUPERSCRIPT_SIZE", BDF_PROPERTY_INTEGER},
    {"SUPERSCRIPT_X", BDF_PROPERTY_INTEGER},
    {"SUPERSCRIPT_Y", BDF_PROPERTY_INTEGER},
    {"UNDERLINE_POSITION", BDF_PROPERTY_INTEGER},
    {"UNDERLINE_THICKNESS", BDF_PROPERTY_INTEGER},
    {"WEIGHT", BDF_PROPERTY_CARDINAL},
    {"WEIGHT_NAME", BDF_PROPERTY_ATOM},
    {"X_HEIGHT", BDF_PROPERTY_INTEGER},
    {"_MULE_BASELINE_OFFSET", BDF_PROPERTY_INTEGER},
    {"_MULE_RELATIVE_COMPOSE", BDF_PROPERTY_INTEGER},
};
// Adding or dropping a row fails to compile until this count is changed too; core/model.h states
// the same number.
static_assert(std::size(kStandard) == 83);

// The library-wide definition table.  Definitions are held by unique_ptr
// so that pointers handed out stay valid while the table grows.
struct DefinitionTable {
    // In creation order: the standard definitions first, then the user ones. bdfUserProperties
    // relies on this order.
    std::vector<std::unique_ptr<BdfProperty>> definitions;
    // Name to position in `definitions`. Definitions are never removed singly, so a position stays
    // right until clear() empties both containers.
    std::unordered_map<std::string, size_t> index;
    bool initialised = false;

    // Runs on every table() call and does its work only on the first one, or on the first after
    // clear().
    void init() {
        if (initialised) return;
        initialised = true;
        for (const auto& d : kStandard) add(d.name, d.format, 1);
    }
    // Does not look for an existing name: a repeated one would be appended while the index kept
    // pointing at the old entry. bdfCreateProperty therefore searches first.
    BdfProperty* add(const char* name, int32_t format, int32_t standard) {
        auto def = std::make_unique<BdfProperty>();
        def->name = name;
        def->format = format;
        def->is_standard = standard;
        // Must come before the push_back: the size is still the position that the new definition
        // is about to take.
        index.emplace(def->name, definitions.size());
        definitions.push_back(std::move(def));
        return definitions.back().get();
    }
    // Pointers handed out by bdfCreateProperty and bdfGetProperty dangle after this. Resetting the
    // flag lets the next table() call rebuild the standard definitions; user definitions are gone.
    void clear() {
        definitions.clear();
        index.clear();
        initialised = false;
    }
};

// The one way to reach the table. The static inside the function is built on first use, so it does
// not depend on the initialisation order of other source files.
DefinitionTable& table() {
    static DefinitionTable t;
    t.init();  // the library works even when a caller forgot bdfInitLibrary
    return t;
}

// Held in a function for the same reason as table(): an area may register itself before this
// file's own statics would have been set up.
std::vector<void (*)()>& cleanups() {
    static std::vector<void (*)()> registered;
    return registered;
}

}  // namespace

void bdfInitLibrary() { table(); }

// The registered functions run in registration order and stay registered, so a later cleanup calls
// them again. A release function must not register a new one, as growing the vector would
// invalidate this loop.
void bdfCleanupLibrary() {
    table().clear();
    for (void (*release)() : cleanups()) release();
}

void bdfRegisterCleanup(void (*release)()) {
    std::vector<void (*)()>& registered = cleanups();
    if (std::find(registered.begin(), registered.end(), release) == registered.end())
        registered.push_back(release);
}

// An existing definition wins and `format` is then ignored: asking for "FONT" as an integer
// returns the standard atom definition. The pointer stays owned by the table.
const BdfProperty* bdfCreateProperty(const char* name, int32_t format) {
    if (!name || !*name) return nullptr;
    auto& t = table();
    auto it = t.index.find(name);
    if (it != t.index.end()) return t.definitions[it->second].get();
    return t.add(name, format, 0);
}

const BdfProperty* bdfGetProperty(const char* name) {
    if (!name || !*name) return nullptr;
    auto& t = table();
    auto it = t.index.find(name);
    return it == t.index.end() ? nullptr : t.definitions[it->second].get();
}

// Definitions are changed only through here (bdfAddFontProperty).
void bdfSetPropertyDefinitionFormat(const char* name, int32_t format) {
    // `name` must not be null here, since the lookup builds a std::string from it.
    auto& t = table();
    auto it = t.index.find(name);
    // Unknown and standard names are passed over silently. The definition is changed in place, so
    // pointers handed out earlier see the new format.
    if (it != t.index.end() && !t.definitions[it->second]->is_standard)
        t.definitions[it->second]->format = format;
}

// The count is returned whether or not `out` is given; earlier contents of `out` are replaced.
uint32_t bdfListProperties(std::vector<BdfProperty>* out) {
    auto& t = table();
    uint32_t n = static_cast<uint32_t>(t.definitions.size());
    if (out && n) {
        out->clear();
        out->reserve(n);
        for (const auto& d : t.definitions) out->push_back(*d);
        // Byte order differs from the table's order: 'S' sorts before '_', so RAW_PIXELSIZE comes
        // before RAW_PIXEL_SIZE here, while kStandard has them the other way round.
        std::sort(out->begin(), out->end(), [](const BdfProperty& a, const BdfProperty& b) {
            return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
        });
    }
    return n;
}

std::vector<BdfProperty> bdfUserProperties() {
    std::vector<BdfProperty> out;
    for (const auto& d : table().definitions)
        if (!d->is_standard) out.push_back(*d);
    return out;
}

// BdfOptions has no default member values, so a field added there needs a line here or it stays
// indeterminate.
void bdfDefaultOptions(BdfOptions* o) {
    if (!o) return;
    o->otf_flags = 0;
    o->correct_metrics = 1;
    o->keep_unencoded = 1;
    o->keep_comments = 1;
    o->pad_cells = 1;
    o->font_spacing = BDF_SPACING_PROPORTIONAL;
    o->point_size = 12;
    o->resolution_x = 0;
    o->resolution_y = 0;
    o->bits_per_pixel = 1;
    o->eol = BDF_EOL_UNIX;
    o->psf_flags = 3;
}

BdfOptions bdfDefaultOptions() {
    BdfOptions o;
    bdfDefaultOptions(&o);
    return o;
}

void bdfFreeFont(BdfFont* font) { delete font; }

void bdfCompactGlyphBytes(BdfFont* font) {
    if (!font) return;
    BdfGlyphArena arena;
    for (auto* glyphs : {&font->glyphs, &font->unencoded, &font->overflow.glyphs})
        for (BdfGlyph& g : *glyphs) arena.adopt(&g.bitmap);
}

// Going to 0 also forgets which glyphs were changed; going to another value marks no glyph. The
// early return leaves the sets alone, which holds as long as bits are set through
// bdfMarkGlyphModified, since that sets `modified` too.
void bdfSetModified(BdfFont* font, int new_state) {
    if (!font || font->modified == new_state) return;
    if (new_state == 0) {
        font->encoded_modified.reset();
        font->unencoded_modified.reset();
    }
    font->modified = static_cast<uint16_t>(new_state);
}

bool bdfGlyphModified(const BdfFont* font, long code, bool unencoded) {
    // The range check has to come first: bitset::test throws for a position outside the set.
    if (!font || code < 0 || code > BDF_MAX_CODE) return false;
    return unencoded ? font->unencoded_modified.test(code) : font->encoded_modified.test(code);
}

// A code outside 0..65535 has no bit to set, but the font still counts as modified. For the
// unencoded area `code` is the index in that array.
void bdfMarkGlyphModified(BdfFont* font, long code, bool unencoded) {
    if (!font) return;
    if (code >= 0 && code <= BDF_MAX_CODE) {
        if (unencoded)
            font->unencoded_modified.set(code);
        else
            font->encoded_modified.set(code);
    }
    font->modified = 1;
}

// Binary search, so the array must be sorted by encoding; the unencoded array is too, its
// encodings being its indexes. Returns glyphs.size() when every encoding is smaller.
size_t bdfLowerBound(const std::vector<BdfGlyph>& glyphs, long code) {
    auto it = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                               [](const BdfGlyph& g, long c) { return g.encoding < c; });
    return static_cast<size_t>(it - glyphs.begin());
}

// Finds the nearest glyph, not an exact one: with codes 32, 65 and 66, asking for 40 gives 65 and
// asking for 70 gives 66. Callers that need `code` itself must compare the encoding. An empty
// encoded array gives null for either area.
BdfGlyph* bdfFindGlyph(BdfFont* font, long code, bool unencoded) {
    if (!font || code < 0 || font->glyphs.empty()) return nullptr;
    auto& glyphs = unencoded ? font->unencoded : font->glyphs;
    if (glyphs.empty()) return nullptr;
    size_t i = bdfLowerBound(glyphs, code);
    if (i == glyphs.size()) i = glyphs.size() - 1;
    return &glyphs[i];
}

bool bdfReplaceMappings(BdfFont* font, long code, const std::vector<uint8_t>& mapping,
                        bool unencoded) {
    BdfGlyph* g = bdfFindGlyph(font, code, unencoded);
    // bdfFindGlyph may return a neighbour, whose mapping must not be overwritten.
    if (!g || g->encoding != code) return false;
    g->unicode = mapping;
    bdfMarkGlyphModified(font, code, unencoded);
    return true;
}

// Null or empty text still adds a blank line.
void bdfAppendMessage(BdfFont* font, const char* text, size_t text_length) {
    if (!font) return;
    font->messages.append(text ? text : "", text ? text_length : 0);
    font->messages.push_back('\n');
}

void bdfAppendMessage(BdfFont* font, std::string_view text) {
    bdfAppendMessage(font, text.data(), text.size());
}

void bdfAppendMessageF(BdfFont* font, const char* format, ...) {
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (n < 0) return;
    // vsnprintf returns the length the whole text needed, not what it stored. A 1500 byte message
    // returns 1500, but only 1023 bytes and the NUL are in the buffer.
    bdfAppendMessage(font, buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

void bdfAppendLeftOutMessages(BdfFont* font, long too_large, long out_of_range) {
    if (too_large)
        bdfAppendMessageF(font,
                          "%ld glyphs were left out: their bitmaps would be larger than 65535 "
                          "bytes.",
                          too_large);
    if (out_of_range)
        bdfAppendMessageF(font, "%ld glyphs were left out: their metrics are out of range.",
                          out_of_range);
}

size_t bdfFitTextLength(std::string_view text) {
    if (text.size() <= BDF_MAX_TEXT_LENGTH) return text.size();
    // text[keep] is the first byte dropped, and exists because the text is longer than the limit.
    // If it is a continuation byte, the cut would split a character: with E2 82 AC starting at
    // keep - 1, one step back lands on E2 and the whole character is dropped.
    size_t keep = BDF_MAX_TEXT_LENGTH;
    // Not inside a UTF-8 sequence: back to its lead byte (at most 3 steps).
    for (int i = 0; i < 3 && keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80;
         ++i)
        --keep;
    return keep;
}

bool bdfFitText(std::string* text) {
    if (!text) return false;
    size_t keep = bdfFitTextLength(*text);
    if (keep == text->size()) return false;
    text->resize(keep);
    return true;
}

void bdfAppendComment(BdfFont* font, const char* text, size_t text_length) {
    if (!font) return;
    if (!text) text_length = 0;
    // The limit applies to the whole text as one line, even if it contains newlines;
    // bdfReplaceComments splits first.
    size_t keep = bdfFitTextLength(std::string_view(text ? text : "", text_length));
    font->comments.append(text ? text : "", keep);
    font->comments.push_back('\n');
}

bool bdfReplaceComments(BdfFont* font, const char* text, size_t text_length) {
    if (!font || text_length == 0 || !text) return false;
    // Line by line, so that each line keeps within the text limit.
    font->comments.clear();
    // `text` must not point into font->comments, which was just cleared.
    std::string_view rest(text, text_length);
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        // Without a newline `nl` is npos, and substr then takes all that is left.
        std::string_view line = rest.substr(0, nl);
        font->comments.append(line.substr(0, bdfFitTextLength(line)));
        if (nl == std::string_view::npos) break;
        font->comments.push_back('\n');
        rest.remove_prefix(nl + 1);
    }
    font->modified = 1;
    return true;
}

// ---------------------------------------------------------------------------

namespace {

// Returns -1 for a character that is no digit in this base, such as '8' in base 8. The NUL gives
// -1 too, which ends parseDigits at the end of the text.
inline int digitValue(char c, int base) {
    int v;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else
        return -1;
    return v < base ? v : -1;
}

// Overflow wraps modulo 2^32: hexadecimal 100000001 gives 1. `end` receives the first character
// not used, which is `s` itself when there are no digits.
uint32_t parseDigits(const char* s, const char** end, int base) {
    uint32_t v = 0;
    int d;
    while ((d = digitValue(*s, base)) >= 0) {
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        ++s;
    }
    if (end) *end = s;
    return v;
}

// Base 0 means decimal here, not detection of the base as in strtol.
int normaliseBase(int base) { return base == 8 || base == 16 ? base : 10; }

// Skips a hexadecimal prefix ("0x", and with `unicode` also "U+"/"U-").
const char* skipPrefix(const char* s, int* base, bool unicode) {
    // s[1] is read only after s[0] matched, so an empty string is not read past its NUL. A prefix
    // overrides the caller's base.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        *base = 16;
        return s + 2;
    }
    if (unicode && (s[0] == 'U' || s[0] == 'u') && (s[1] == '+' || s[1] == '-')) {
        *base = 16;
        return s + 2;
    }
    return s;
}

// The number after an optional minus sign, negated modulo 2^32 when the
// sign is there; the callers narrow it to their width.
uint32_t parseWithSign(const char* text, const char** end, int base, bool unicode) {
    if (!text || !*text) {
        if (end) *end = text;
        return 0;
    }
    base = normaliseBase(base);
    bool negative = false;
    const char* s = text;
    // The sign comes before the prefix, so "-0x10" is read as -16.
    if (*s == '-') {
        negative = true;
        ++s;
    }
    s = skipPrefix(s, &base, unicode);
    uint32_t v = parseDigits(s, end, base);
    return negative ? 0u - v : v;
}

}  // namespace

// Takes no minus sign: "-5" gives 0 with `end` left at the text.
uint32_t bdfParseUnsigned(const char* text, const char** end, int base) {
    if (!text || !*text) {
        if (end) *end = text;
        return 0;
    }
    base = normaliseBase(base);
    const char* s = skipPrefix(text, &base, true);
    return parseDigits(s, end, base);
}

int32_t bdfParseSigned(const char* text, const char** end, int base) {
    return static_cast<int32_t>(parseWithSign(text, end, base, true));
}

// Keeps the low 16 bits, so "40000" gives -25536. The "U+" prefix is not accepted: "U+41" stops at
// the 'U' and gives 0.
int16_t bdfParseShort(const char* text, const char** end, int base) {
    return static_cast<int16_t>(parseWithSign(text, end, base, false));
}

bool bdfLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// ---------------------------------------------------------------------------

int bdfGetPixel(const uint8_t* bitmap, uint32_t row_bytes, uint32_t bpp, uint32_t x, uint32_t y) {
    // Example with bpp 2 and x 5: bit 10 lies in byte 1, and the shift is 8 - 2 - 2 = 4. A pixel
    // must not cross a byte, so bpp has to be 1, 2, 4 or 8. Coordinates are not checked against
    // the bitmap.
    uint32_t bit = x * bpp;
    uint8_t byte = bitmap[y * row_bytes + bit / 8];
    uint32_t shift = 8 - bpp - (bit % 8);
    return (byte >> shift) & ((1u << bpp) - 1);
}

void bdfSetPixel(uint8_t* bitmap, uint32_t row_bytes, uint32_t bpp, uint32_t x, uint32_t y,
                 int value) {
    uint32_t bit = x * bpp;
    uint8_t& byte = bitmap[y * row_bytes + bit / 8];
    uint32_t shift = 8 - bpp - (bit % 8);
    // The mask covers just this pixel, so its neighbours in the byte survive and excess high bits
    // of `value` are dropped. With bpp 4 and x 1 it is 0x0F.
    uint32_t mask = ((1u << bpp) - 1) << shift;
    byte = static_cast<uint8_t>((byte & ~mask) | ((static_cast<uint32_t>(value) << shift) & mask));
}

// Call after changing height or y_offset, as the derived fields do not follow by themselves.
// Height 16 and y_offset -4 give ascent 12 and descent 4.
void bdfUpdateBBXDerived(BdfBBX* bbx) {
    bbx->ascent = static_cast<int16_t>(bbx->height + bbx->y_offset);
    bbx->descent = static_cast<int16_t>(-bbx->y_offset);
}

uint16_t bdfComputeSwidth(uint16_t dwidth, int32_t point_size, uint32_t resolution_x) {
    // Multiplied as doubles, since the product may not fit 32 bits. Example: dwidth 8 at 12 points
    // and 75 dpi gives 576000 / 900 = 640.
    double divisor = static_cast<double>(point_size) * static_cast<double>(resolution_x);
    if (divisor == 0.0) return 0;
    double v = std::trunc(72000.0 * dwidth / divisor);
    // Keep the low 16 bits of the integer result without undefined casts.
    if (!(v > -9.0e15 && v < 9.0e15)) return 0;
    return static_cast<uint16_t>(static_cast<int64_t>(v));
}

bool bdfSharesMonowidth(const BdfFont* font) {
    return font && font->spacing != BDF_SPACING_PROPORTIONAL && !font->several_widths;
}

int32_t bdfComputePixelSize(int64_t point_size, int64_t resolution_y) {
    // Example: 12 points at 100 dpi give 12000 / 722.7 = 16.6, which rounds to 17; at 75 dpi 12.45
    // becomes 12.
    const double scaled = static_cast<double>(point_size) * 10.0 *
                          static_cast<double>(resolution_y);
    const double h = std::trunc(scaled / 722.7 + 0.5);
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int32_t>(std::clamp(h, double(INT32_MIN), double(INT32_MAX)));
}

int32_t bdfScreenResolution(int pixels, int millimetres) {
    if (millimetres <= 0) return 0;
    // 25.4 mm make an inch: 1920 pixels over 508 mm give 96. Adding 0.5 before the truncating cast
    // rounds to nearest.
    return static_cast<int32_t>(double(pixels) * 25.4 / double(millimetres) + 0.5);
}
