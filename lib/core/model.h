// The in-memory font model: the records every reader fills and every writer
// reads, the constants and limits they share, the progress callback, the
// property definition table, a font's message and comment buffers and the
// small bitmap and number helpers used by every module.
//
// A whole bitmap font lives in one BdfFont: font-wide metrics, properties,
// comments, the messages collected while reading it, and two glyph arrays
// (encoded, sorted by code; unencoded, indexed).  The library has no
// display dependency and is used from one thread.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/glyph_bytes.h"
#include "core/glyph_name.h"

// ---------------------------------------------------------------------------
// Constants

enum : int32_t {
    BDF_SPACING_PROPORTIONAL = 8,
    BDF_SPACING_MONOWIDTH = 16,
    BDF_SPACING_CHARCELL = 32,
};

enum : int32_t {
    BDF_PROPERTY_ATOM = 1,
    BDF_PROPERTY_INTEGER = 2,
    BDF_PROPERTY_CARDINAL = 3,
};

enum : int32_t {
    BDF_EOL_UNIX = 1,
    BDF_EOL_DOS = 2,
    BDF_EOL_MAC = 3,
};

// Progress and error reasons of BdfCallbackRecord.
enum : int32_t {
    BDF_LOAD_START = 1,
    BDF_LOADING = 2,
    BDF_SAVE_START = 3,
    BDF_SAVING = 4,
    BDF_TRANSLATE_START = 5,
    BDF_TRANSLATING = 6,
    BDF_ROTATE_START = 7,
    BDF_ROTATING = 8,
    BDF_SHEAR_START = 9,
    BDF_SHEARING = 10,
    BDF_GLYPH_NAME_START = 11,
    BDF_GLYPH_NAMING = 12,
    BDF_EXPORT_START = 13,
    BDF_EXPORTING = 14,
    BDF_EMBOLDEN_START = 15,
    BDF_EMBOLDENING = 16,
    BDF_ERROR = 21,
};

// Encodings live in 0..65535: the modified sets, the font grid and the
// clipboard all cover exactly this many codes.
constexpr int32_t BDF_MAX_CODE = 65535;
constexpr uint32_t BDF_CODE_COUNT = 65536;
// Codes past the grid (Unicode's upper planes) that an unencoded glyph
// keeps from its file, so that saving writes them back.
constexpr int32_t BDF_MIN_WIDE_CODE = 65536;
constexpr int32_t BDF_MAX_WIDE_CODE = 0x10FFFF;
inline bool bdfIsWideCode(int64_t code) {
    return code >= BDF_MIN_WIDE_CODE && code <= BDF_MAX_WIDE_CODE;
}
// A glyph bitmap holds at most this many bytes (bitmap_size is 16 bits).
constexpr uint32_t BDF_MAX_BITMAP_SIZE = 65535;

// Text input limits, generous for real fonts (GNU Unifont is 9 MB).
// A line of a text file is taken up to this length; a longer one is skipped.
constexpr size_t BDF_MAX_LINE_LENGTH = size_t(4) << 20;
// A name, atom or comment line held in a font is at most this long, so that
// every line the writer makes stays well inside BDF_MAX_LINE_LENGTH.
constexpr size_t BDF_MAX_TEXT_LENGTH = size_t(1) << 20;
// Decompressed input, and what one font read from it may hold, stop here.
constexpr size_t BDF_MAX_INPUT_SIZE = size_t(256) << 20;

// ---------------------------------------------------------------------------
// Records

struct BdfBBX {
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t x_offset = 0;
    int16_t y_offset = 0;
    int16_t ascent = 0;   // height + y_offset
    int16_t descent = 0;  // -y_offset

    friend bool operator==(const BdfBBX&, const BdfBBX&) = default;
};

// Bitmap layout: `height` rows, top row first, each row
// (bpp * width + 7) / 8 bytes, pixels packed from the most significant bit.
struct BdfGlyph {
    BdfGlyphName name;     // empty: the glyph has no name
    int32_t encoding = 0;  // code, or index in the unencoded array
    uint16_t swidth = 0;
    uint16_t dwidth = 0;
    BdfBBX bbx;
    BdfGlyphBytes bitmap;   // bitmap_size() bytes
    BdfGlyphBytes unicode;  // PSF Unicode mapping bytes (formats/psf.h)
    // An unencoded glyph read with a code past 65535 keeps it here
    // (bdfIsWideCode); -1 for every other glyph.
    int32_t wide_code = -1;
    // An unencoded glyph read as `ENCODING -1 N` keeps N, its code in
    // another encoding (BDF 2.1), to write it back; -1 for every other glyph.
    int32_t alternate_code = -1;

    uint16_t bitmap_size() const { return static_cast<uint16_t>(bitmap.size()); }
    uint32_t unicode_used() const { return static_cast<uint32_t>(unicode.size()); }
};

struct BdfProperty {
    std::string name;
    int32_t format = BDF_PROPERTY_ATOM;
    int32_t is_standard = 0;
    struct {
        std::string atom;  // empty text stands for a null atom
        int32_t int32 = 0;
        uint32_t card32 = 0;
    } value;
};

// A self-contained run of glyphs copied from a font (range editing, the
// font clipboard).
struct BdfGlyphList {
    uint16_t bpp = 1;
    int32_t start = 0;
    int32_t end = 0;
    std::vector<BdfGlyph> glyphs;
    BdfBBX bbx;

    uint32_t glyphs_used() const { return static_cast<uint32_t>(glyphs.size()); }
};

using BdfModifiedSet = std::bitset<BDF_CODE_COUNT>;

struct BdfFont {
    std::string name;  // empty: no name
    BdfBBX bbx;
    int32_t point_size = 0;
    uint32_t resolution_x = 0;
    uint32_t resolution_y = 0;
    int32_t spacing = BDF_SPACING_PROPORTIONAL;
    uint16_t monowidth = 0;
    // A monowidth or character-cell font whose glyphs were read with several
    // advance widths (GNU Unifont: 8 and 16): every glyph keeps its own
    // DWIDTH until the spacing or the width is set, which gives them all
    // `monowidth` again.
    bool several_widths = false;
    int32_t default_code = -1;
    int32_t logical_ascent = 0;
    int32_t logical_descent = 0;

    std::vector<BdfGlyph> glyphs;     // sorted by ascending encoding
    std::vector<BdfGlyph> unencoded;  // unencoded[i].encoding == i
    std::vector<BdfProperty> props;   // file or insertion order

    std::string comments;  // each line followed by '\n'
    std::string messages;  // same layout

    BdfGlyphList overflow;  // scratch for insertions past 65535
    std::unordered_map<std::string, size_t> property_index;

    BdfModifiedSet encoded_modified;
    BdfModifiedSet unencoded_modified;
    uint16_t modified = 0;
    uint16_t bpp = 1;
    // Reading stopped before the end of the font: what follows in the file
    // is not in memory, and writing the font over it would drop that part.
    bool partial = false;

    uint32_t glyphs_used() const { return static_cast<uint32_t>(glyphs.size()); }
    uint32_t unencoded_used() const { return static_cast<uint32_t>(unencoded.size()); }
    uint32_t props_used() const { return static_cast<uint32_t>(props.size()); }
    uint32_t comments_len() const { return static_cast<uint32_t>(comments.size()); }
    uint32_t messages_len() const { return static_cast<uint32_t>(messages.size()); }
};

using BdfFontPtr = std::unique_ptr<BdfFont>;

struct BdfMetrics {
    int32_t font_spacing = BDF_SPACING_PROPORTIONAL;
    uint16_t swidth = 0;
    uint16_t dwidth = 0;
    BdfBBX bbx;
};

struct BdfOptions {
    int32_t otf_flags;
    int32_t correct_metrics;
    int32_t keep_unencoded;
    int32_t keep_comments;
    int32_t pad_cells;
    int32_t font_spacing;
    int32_t point_size;
    int32_t resolution_x;
    int32_t resolution_y;
    int32_t bits_per_pixel;
    int32_t eol;
    int32_t psf_flags;
};

struct BdfCallbackRecord {
    int32_t reason = 0;
    int32_t current = 0;
    int32_t maximum = 0;
    int32_t error_line = 0;
};

using BdfCallback = void (*)(BdfCallbackRecord* record, void* client_data);

// Hands one progress or error report to a callback; no callback, no report.
inline void bdfReport(BdfCallback callback, void* client_data, int32_t reason, int32_t current,
                      int32_t maximum) {
    if (!callback) return;
    BdfCallbackRecord record;
    record.reason = reason;
    record.current = current;
    record.maximum = maximum;
    callback(&record, client_data);
}

// ---------------------------------------------------------------------------
// Library set-up, property definitions, buffers and bitmap helpers

void bdfInitLibrary();
// Releases the definition table and whatever the areas above registered.
void bdfCleanupLibrary();
// Registers a function that releases an area's own tables, called by every
// bdfCleanupLibrary from then on (registering one twice calls it once).
void bdfRegisterCleanup(void (*release)());

// The definition table: 83 standard definitions, then user definitions.
const BdfProperty* bdfCreateProperty(const char* name, int32_t format);
const BdfProperty* bdfGetProperty(const char* name);
// Number of definitions; `out` (when given) receives copies sorted by name.
uint32_t bdfListProperties(std::vector<BdfProperty>* out);
// Definitions that are not standard, in creation order (configuration save).
std::vector<BdfProperty> bdfUserProperties();
// Changes the format of a user definition (standard ones keep theirs).
void bdfSetPropertyDefinitionFormat(const char* name, int32_t format);

void bdfDefaultOptions(BdfOptions* options);
BdfOptions bdfDefaultOptions();

void bdfFreeFont(BdfFont* font);
// Moves every glyph's bitmap into fresh arena blocks, so that the space of
// bitmaps that were replaced, grew or left the font is given back.
void bdfCompactGlyphBytes(BdfFont* font);
void bdfSetModified(BdfFont* font, int new_state);
bool bdfGlyphModified(const BdfFont* font, long code, bool unencoded);
// Marks glyph `code` of the chosen area changed (and the font modified).
void bdfMarkGlyphModified(BdfFont* font, long code, bool unencoded);

// First glyph whose encoding is >= code, else the last glyph; null as the
// model describes.  Returns a pointer into the chosen array.
BdfGlyph* bdfFindGlyph(BdfFont* font, long code, bool unencoded);
// Index of the first glyph of `glyphs` whose encoding is >= code.
size_t bdfLowerBound(const std::vector<BdfGlyph>& glyphs, long code);

// Gives glyph `code` the mapping bytes; false when the font has no such
// glyph.
bool bdfReplaceMappings(BdfFont* font, long code, const std::vector<uint8_t>& mapping,
                        bool unencoded);

void bdfAppendMessage(BdfFont* font, const char* text, size_t text_length);
void bdfAppendMessage(BdfFont* font, std::string_view text);
// printf-style message line.
void bdfAppendMessageF(BdfFont* font, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The messages of an import that left glyphs out: `too_large` whose bitmaps
// would exceed BDF_MAX_BITMAP_SIZE, `out_of_range` whose metrics do not fit a
// glyph.  Nothing is added for a count of 0.
void bdfAppendLeftOutMessages(BdfFont* font, long too_large, long out_of_range);
// Comment lines longer than BDF_MAX_TEXT_LENGTH are cut (see bdfFitText).
void bdfAppendComment(BdfFont* font, const char* text, size_t text_length);
// Replaces the comments by the lines of `text`; false (nothing changed) for
// an empty text.
bool bdfReplaceComments(BdfFont* font, const char* text, size_t text_length);

// The length `text` keeps under BDF_MAX_TEXT_LENGTH, cut before a UTF-8
// continuation byte; bdfFitText cuts the string and says whether it did.
size_t bdfFitTextLength(std::string_view text);
bool bdfFitText(std::string* text);

uint32_t bdfParseUnsigned(const char* text, const char** end, int base);
int32_t bdfParseSigned(const char* text, const char** end, int base);
int16_t bdfParseShort(const char* text, const char** end, int base);
bool bdfLittleEndian();

// Bitmap helpers shared by every module.
inline uint32_t bdfRowBytes(uint32_t width, uint32_t bpp) { return (bpp * width + 7) / 8; }
// Pixel value at (x, y) of a bitmap with the given row size and depth.
int bdfGetPixel(const uint8_t* bitmap, uint32_t row_bytes, uint32_t bpp, uint32_t x, uint32_t y);
// Stores `value` (0..2^bpp-1) at (x, y), replacing what was there.
void bdfSetPixel(uint8_t* bitmap, uint32_t row_bytes, uint32_t bpp, uint32_t x, uint32_t y,
                 int value);
// Sets ascent and descent from height and y_offset.
void bdfUpdateBBXDerived(BdfBBX* bbx);
// SWIDTH = 72000 * dwidth / (point_size * resolution_x), truncated, 16 bits;
// 0 when the divisor is 0.
uint16_t bdfComputeSwidth(uint16_t dwidth, int32_t point_size, uint32_t resolution_x);
// True when the font's glyphs all take `monowidth` as their advance: a
// monowidth or character-cell font that does not keep several widths.
bool bdfSharesMonowidth(const BdfFont* font);
// PIXEL_SIZE = round(point_size * 10 * resolution_y / 722.7), the pixel
// height of a font of that size (722.7 tenths of a point make an inch),
// held inside the 32-bit range.
int32_t bdfComputePixelSize(int64_t point_size, int64_t resolution_y);
// Dots per inch of a screen side of `pixels` and `millimetres`, rounded; 0
// when the server does not know the size (millimetres 0 or less).
int32_t bdfScreenResolution(int pixels, int millimetres);
