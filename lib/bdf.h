// quorvin font library: the in-memory font model and the operations on it.
//
// A whole bitmap font lives in one BdfFont: font-wide metrics, properties,
// comments, the messages collected while reading it, and two glyph arrays
// (encoded, sorted by code; unencoded, indexed).  Every reader produces a
// BdfFont and every writer consumes one.  The library has no display
// dependency and is used from one thread.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class BdfSource;  // byte source, core/io.h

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
    std::string name;        // empty: the glyph has no name
    int32_t encoding = 0;    // code, or index in the unencoded array
    uint16_t swidth = 0;
    uint16_t dwidth = 0;
    BdfBBX bbx;
    std::vector<uint8_t> bitmap;   // bitmap_size() bytes
    std::vector<uint8_t> unicode;  // PSF Unicode mapping bytes (formats/psf.h)
    // An unencoded glyph read with a code past 65535 keeps it here
    // (bdfIsWideCode); -1 for every other glyph.
    int32_t wide_code = -1;

    uint16_t bitmap_size() const { return static_cast<uint16_t>(bitmap.size()); }
    uint32_t unicode_used() const { return static_cast<uint32_t>(unicode.size()); }
};

struct BdfProperty {
    std::string name;
    int32_t format = BDF_PROPERTY_ATOM;
    int32_t is_standard = 0;
    struct {
        std::string atom;   // empty text stands for a null atom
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
// Library set-up, property definitions (model)

void bdfInitLibrary();
void bdfCleanupLibrary();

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
void bdfSetModified(BdfFont* font, int new_state);
bool bdfGlyphModified(const BdfFont* font, long code, bool unencoded);
// Marks glyph `code` of the chosen area changed (and the font modified).
void bdfMarkGlyphModified(BdfFont* font, long code, bool unencoded);

// First glyph whose encoding is >= code, else the last glyph; null as the
// model describes.  Returns a pointer into the chosen array.
BdfGlyph* bdfFindGlyph(BdfFont* font, long code, bool unencoded);
// Index of the first glyph of `glyphs` whose encoding is >= code.
size_t bdfLowerBound(const std::vector<BdfGlyph>& glyphs, long code);

int bdfReplaceMappings(BdfFont* font, long code, const std::vector<uint8_t>& mapping,
                       bool unencoded);

void bdfAppendMessage(BdfFont* font, const char* text, size_t text_length);
void bdfAppendMessage(BdfFont* font, std::string_view text);
// printf-style message line.
void bdfAppendMessageF(BdfFont* font, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Comment lines longer than BDF_MAX_TEXT_LENGTH are cut (see bdfFitText).
void bdfAppendComment(BdfFont* font, const char* text, size_t text_length);
int bdfReplaceComments(BdfFont* font, const char* text, size_t text_length);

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

// ---------------------------------------------------------------------------
// BDF reading (bdf/reader.cpp, core/lines.cpp)

// Line handler of bdfReadLines: `function` returns 0 to go on and may
// replace itself (self->function) for all following lines.
// `overlong`, when set, hears of every line longer than BDF_MAX_LINE_LENGTH,
// which is skipped (counted, not handed out).
struct BdfLineHandler {
    int (*function)(char* line, long length, long line_number, BdfLineHandler* self,
                    void* client_data);
    void (*overlong)(long line_number, void* client_data) = nullptr;
};

int bdfReadLines(BdfSource& source, BdfLineHandler handler, void* client_data, long* line_count);

// A reusable field list: pointers into the split text, followed by null.
struct BdfFieldList {
    std::vector<char*> field;  // field.size() == used + 1, last entry null
    size_t used = 0;
};
void bdfSplitFields(const char* separators, char* text, size_t length, BdfFieldList* list);

// A glyph's PSF mappings travel in the BDF file as comment lines inside
// its STARTCHAR section, which other BDF readers skip:
//   COMMENT PSF_UNICODE U+00C5 ; U+0041 U+030A
// "U+hex" is a character, ";" opens a sequence (the 0xFE byte) and "\xHH"
// a byte that is not part of a well-formed character, so that any mapping
// bytes are written exactly.  The texts of the lines (after "COMMENT ").
std::vector<std::string> bdfMappingCommentLines(const std::vector<uint8_t>& mapping);
// Appends the bytes of a mapping comment's text to `mapping`; false (and
// `mapping` unchanged) when the text is not such a comment.
bool bdfReadMappingComment(std::string_view text, std::vector<uint8_t>* mapping);

BdfFontPtr bdfLoadFont(BdfSource& source, const BdfOptions* options, BdfCallback callback,
                       void* client_data);
BdfFontPtr bdfLoadFont(std::FILE* file, const BdfOptions* options, BdfCallback callback,
                       void* client_data);

// ---------------------------------------------------------------------------
// BDF writing (bdf/writer.cpp)

// Writes the font; returns 1 when every write succeeded, 0 on a write error.
int bdfSaveFont(std::FILE* file, BdfFont* font, const BdfOptions* options,
                BdfCallback callback, void* client_data);
void bdfCropGlyph(const BdfFont* font, BdfGlyph* glyph);
// `cell` has a cleared bitmap of the font box's size.
void bdfPadGlyph(const BdfFont* font, const BdfGlyph* glyph, BdfGlyph* cell);

// ---------------------------------------------------------------------------
// Font properties (core/properties.cpp)

BdfProperty* bdfGetFontProperty(BdfFont* font, const char* name);
uint32_t bdfListFontProperties(const BdfFont* font, std::vector<BdfProperty>* out);
void bdfAddFontProperty(BdfFont* font, const BdfProperty* property);
void bdfDeleteFontProperty(BdfFont* font, const char* name);
// Convenience forms of bdfAddFontProperty with the definition's name.
void bdfAddFontPropertyInteger(BdfFont* font, const char* name, int32_t value);
void bdfAddFontPropertyCardinal(BdfFont* font, const char* name, uint32_t value);
void bdfAddFontPropertyAtom(BdfFont* font, const char* name, std::string_view value);

// ---------------------------------------------------------------------------
// Glyph lists and range editing (edit/glyph_list.cpp)

void bdfCopyGlyphs(const BdfFont* font, long start, long end, BdfGlyphList* list, bool unencoded);
void bdfDeleteGlyphs(BdfFont* font, long start, long end, bool unencoded);
int bdfReplaceGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
int bdfInsertGlyphs(BdfFont* font, long start, BdfGlyphList* list);
int bdfMergeGlyphs(BdfFont* font, long start, BdfGlyphList* list, bool unencoded);
// Converts the list's bitmaps to `bpp` bits per pixel in place.
void bdfConvertGlyphListDepth(BdfGlyphList* list, uint16_t bpp);

// ---------------------------------------------------------------------------
// Font-wide transforms (edit/transform.cpp)

int bdfTranslateGlyphs(BdfFont* font, int16_t dx, int16_t dy, long start, long end,
                       BdfCallback callback, void* client_data, bool unencoded);
int bdfRotateGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                    void* client_data, bool unencoded);
int bdfShearGlyphs(BdfFont* font, int16_t degrees, long start, long end, BdfCallback callback,
                   void* client_data, bool unencoded);
int bdfEmboldenGlyphs(BdfFont* font, long start, long end, BdfCallback callback,
                      void* client_data, bool unencoded, int* resized);

// Trigonometric tables (whole degrees, six decimals) and the rounding rule
// shared with the glyph grid transforms.
extern const double BDF_COS_TABLE[360];
extern const double BDF_SIN_TABLE[360];
extern const double BDF_TAN_TABLE[90];
long bdfRoundPixel(double value);

// ---------------------------------------------------------------------------
// XLFD names, new fonts, font-level metrics (core/xlfd.cpp)

BdfFontPtr bdfNewFont(const char* name, int32_t point_size, int32_t resolution_x,
                      int32_t resolution_y, int32_t spacing, int32_t bpp);
void bdfSetDefaultMetrics(BdfFont* font);
int bdfIsXlfdName(std::string_view name);
int bdfHasXlfdName(const BdfFont* font);
// New XLFD name, or an empty string when the font already has one.
std::string bdfMakeXlfdName(const BdfFont* font, const char* foundry, const char* family);
void bdfUpdateNameFromProperties(BdfFont* font);
void bdfUpdatePropertiesFromName(BdfFont* font);
int bdfUpdateAverageWidth(BdfFont* font);
int bdfSetFontBBX(BdfFont* font, const BdfMetrics* metrics);

// ---------------------------------------------------------------------------
// Glyph naming (edit/glyph_naming.cpp)

int bdfNameGlyphsFromUnicodeFile(std::FILE* file, BdfFont* font, BdfCallback callback);
int bdfNameGlyphsFromAdobeFile(std::FILE* file, BdfFont* font, BdfCallback callback);
int bdfNameGlyphsByCode(int form, BdfFont* font, BdfCallback callback);
// Releases the Adobe name index (called by bdfCleanupLibrary).
void bdfCleanupGlyphNameTables();

// ---------------------------------------------------------------------------
// HEX and SBIT output (bdf/hex_sbit.cpp)

int bdfExportHex(std::FILE* file, BdfFont* font, const BdfOptions* options,
                 BdfCallback callback, void* client_data);
int bdfSaveSbitMetrics(std::FILE* file, const BdfFont* font, const BdfOptions* options,
                       const char* generator);

// ---------------------------------------------------------------------------
// Configuration file options (core/options.cpp)

// Handler of the lines bdfLoadOptions does not know: `fields` holds
// `field_count` fields (the key first) followed by a null; `line_number`
// is the line's, for warnings.  Returns non-zero when it took the line.
using BdfOptionCallback = int (*)(BdfOptions* options, char** fields, long field_count,
                                  long line_number, void* client_data);
// Reads the library's keys of a configuration file into `options`; other
// lines go to `callback`.  Warnings go to standard error.
void bdfLoadOptions(std::FILE* file, BdfOptions* options, BdfOptionCallback callback,
                    void* client_data);
// Writes the library's keys; returns 1 when every write succeeded.
int bdfSaveOptions(std::FILE* file, const BdfOptions* options);

// Values of configuration keys, shared by the library's keys and the
// application's.  A value that cannot be taken gives a warning on standard
// error ("bdf: warning: LINE: ...") followed by `usage`, the key's usage
// line (a format with one %ld, the line number); the setting then stays as
// it was and the function returns false.
//
// The one boolean rule: a value beginning with 1, t, T, y or Y, or the word
// "on", is true; one beginning with 0, f, F, n or N, or the word "off", is
// false; anything else (also an empty value) is refused.
bool bdfConfigBoolean(const char* value, long line_number, const char* usage, int32_t* setting);
// A whole decimal number, or hexadecimal after "0x", with an optional minus
// sign, from `min` to `max`.  Trailing characters and numbers of any length
// beyond the range are refused, never wrapped into another number.
bool bdfConfigNumber(const char* value, int64_t min, int64_t max, long line_number,
                     const char* usage, int32_t* setting);
// Configuration lines longer than this are skipped with a warning.
inline constexpr long BDF_CONFIG_LINE_LIMIT = 64 * 1024;
