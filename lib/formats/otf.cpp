// OpenType, TrueType and collection import through FreeType.
#include "formats/otf.h"
#include "core/properties.h"
#include "core/xlfd.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>

#include FT_BITMAP_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H

// ---------------------------------------------------------------------------
// Handles

void BdfFtLibraryDeleter::operator()(FT_Library library) const {
    // FT_Done_FreeType also destroys the faces still open in the library, so every face handle
    // must be released before its library handle.
    if (library) FT_Done_FreeType(library);
}

void BdfFtFaceDeleter::operator()(FT_Face face) const {
    if (face) FT_Done_Face(face);
}

// The error pointer is optional and is written on success too, with zero.
BdfFtLibraryPtr bdfOtfNewLibrary(FT_Error* error) {
    FT_Library library = nullptr;
    FT_Error e = FT_Init_FreeType(&library);
    if (error) *error = e;
    if (e) return nullptr;
    return BdfFtLibraryPtr(library);
}

// FreeType reads from the caller's bytes without copying them, so they must outlive the returned
// face.
BdfResult<BdfFtFacePtr> bdfOtfOpenMemoryFace(FT_Library library, std::span<const uint8_t> bytes,
                                             long face_index) {
    FT_Face face = nullptr;
    FT_Error e = FT_Err_Invalid_Argument;
    // Arguments that fail these checks keep the preset Invalid_Argument and are reported like any
    // FreeType error. A negative index has a special meaning to FreeType, and the size must fit
    // its signed long.
    if (library && !bytes.empty() && face_index >= 0 &&
        bytes.size() <= static_cast<size_t>(LONG_MAX)) {
        e = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                               face_index, &face);
    }
    if (e) return bdfFailure(bdfOtfErrorText(e));
    return BdfFtFacePtr(face);
}

BdfResult<BdfFtFacePtr> bdfOtfOpenFileFace(FT_Library library, const char* path, long face_index) {
    FT_Face face = nullptr;
    FT_Error e = FT_Err_Invalid_Argument;
    if (library && path && face_index >= 0) e = FT_New_Face(library, path, face_index, &face);
    if (e) return bdfFailure(bdfOtfErrorText(e));
    return BdfFtFacePtr(face);
}

namespace {

// FreeType's own table of messages, built from its error definitions.
struct FtErrorEntry {
    int code;
    const char* text;
};
#undef FTERRORS_H_
// FreeType's error header expands its list through these macros. With its include guard undefined,
// including it again turns each definition into a row of the table; the row with null text ends
// it.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST const FtErrorEntry kFtErrors[] = {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
#include FT_ERRORS_H

}  // namespace

std::string bdfOtfErrorText(FT_Error error) {
    // The loop stops on null text and not on code 0, because 0 is itself a listed code.
    // FT_ERROR_BASE drops the module bits an error may carry, so that it can match the table.
    for (const FtErrorEntry* entry = kFtErrors; entry->text; ++entry)
        if (entry->code == FT_ERROR_BASE(error)) return entry->text;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "FreeType error 0x%02x", static_cast<unsigned>(error));
    return buffer;
}

// ---------------------------------------------------------------------------
// Names

const char* bdfOtfPlatformName(int platform_id) {
    switch (platform_id) {
        case 0:
            return "Apple Unicode";
        case 1:
            return "Macintosh";
        case 2:
            return "ISO";
        case 3:
            return "Microsoft";
        default:
            return "Unknown";
    }
}

namespace {

// These tables are indexed directly by the encoding ID of the font file, so the order of their
// entries must not change.
constexpr const char* kMacEncodings[] = {
    "MacRoman",      "MacJapanese",  "MacChinese",  "MacKorean",     "MacArabic",   "MacHebrew",
    "MacGreek",      "MacRussian",   "MacRSymbol",  "MacDevanagari", "MacGurmukhi", "MacGujarati",
    "MacOriya",      "MacBengali",   "MacTamil",    "MacTelugu",     "MacKannada",  "MacMalayalam",
    "MacSinhalese",  "MacBurmese",   "MacKhmer",    "MacThai",       "MacLaotian",  "MacGeorgian",
    "MacArmenian",   "MacMaldivian", "MacTibetan",  "MacMongolian",  "MacGeez",     "MacSlavic",
    "MacVietnamese", "MacSindhi",    "MacUninterp",
};
constexpr const char* kIsoEncodings[] = {"ASCII", "ISO10646", "ISO8859-1"};
constexpr const char* kMicrosoftEncodings[] = {
    "Symbol", "ISO10646", "ShiftJIS", "GB2312.1980", "Big5", "KSC5601.1987", "KSC5601.1992",
};

template <size_t N>
const char* pick(const char* const (&table)[N], int id) {
    // The table's length is deduced from the argument. With the three ISO names, ID 2 gives
    // "ISO8859-1" while 3 and -1 give "Unknown".
    return id >= 0 && static_cast<size_t>(id) < N ? table[id] : "Unknown";
}

bool isEnglish(FT_UShort language) {
    switch (language) {
        case 0x0409:
        case 0x0809:
        case 0x0C09:
        case 0x1009:
        case 0x1409:
        case 0x1809:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The result is more than a label: addProperties writes it into the font as CHARSET_REGISTRY,
// splitting or completing some of the names.
const char* bdfOtfEncodingName(int platform_id, int encoding_id) {
    switch (platform_id) {
        case 0:
            return "ISO10646";
        case 1:
            return pick(kMacEncodings, encoding_id);
        case 2:
            return pick(kIsoEncodings, encoding_id);
        case 3:
            return pick(kMicrosoftEncodings, encoding_id);
        default:
            return "Unknown";
    }
}

// Returns the number of UTF-16 units in the name, and 0 when there is none; callers test for 0 to
// choose their own fallback. The text may be null when only the length matters, and is otherwise
// emptied even on failure.
int bdfOtfName(FT_Face face, int name_id, int hyphens_to_spaces, std::string* text) {
    if (text) text->clear();
    if (!face || !FT_IS_SFNT(face)) return 0;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    FT_SfntName entry;
    bool found = false;

    // Keeps the first record that matches. The test of `found` also turns later searches into
    // no-ops, so the order of the calls is the order of preference.
    auto search = [&](auto&& matches) {
        for (FT_UInt i = 0; i < count && !found; ++i) {
            FT_SfntName candidate;
            if (FT_Get_Sfnt_Name(face, i, &candidate)) continue;
            if (candidate.name_id != name_id || !matches(candidate)) continue;
            entry = candidate;
            found = true;
        }
    };
    // Microsoft Unicode records are preferred to Microsoft symbol ones, and both to the Apple
    // Unicode records tried last. All three hold UTF-16, which the decoding below depends on.
    for (FT_UShort encoding : {1, 0}) {
        if (found) break;
        search([&](const FT_SfntName& n) {
            return n.platform_id == 3 && n.encoding_id == encoding && isEnglish(n.language_id);
        });
    }
    if (!found)
        search([](const FT_SfntName& n) { return n.platform_id == 0 && n.language_id == 0; });
    if (!found) return 0;

    // Big-endian UTF-16: the low byte of each unit is its Latin-1 value.
    std::string result;
    // The length is in bytes and the string has no terminator; an odd last byte is dropped.
    size_t units = entry.string_len / 2;
    if (!entry.string) units = 0;
    result.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        // Unit 0x00E9 becomes the single byte 0xE9, while 0x2019 becomes '?'. A surrogate pair is
        // two units and so gives two question marks.
        unsigned high = entry.string[2 * i];
        unsigned char low = entry.string[2 * i + 1];
        char c;
        if (high != 0)
            c = '?';  // outside Latin-1: a low byte alone would be another letter
        else if (low < 0x20 || low == 0x7F)
            c = ' ';  // line breaks would break a BDF file
        else
            c = static_cast<char>(low);
        // Hyphens separate the fields of an XLFD name, so one inside a family or weight name would
        // shift every field after it.
        if (hyphens_to_spaces && c == '-') c = ' ';
        result.push_back(c);
    }
    if (text) *text = std::move(result);
    return static_cast<int>(units);
}

// ---------------------------------------------------------------------------
// Faces and character maps

std::vector<BdfOtfCharmap> bdfOtfCharmaps(FT_Face face) {
    std::vector<BdfOtfCharmap> maps;
    if (!face) return maps;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        // Null entries are skipped, so a position in the result need not equal the index in
        // face->charmaps.
        if (map) maps.push_back({map->platform_id, map->encoding_id});
    }
    return maps;
}

BdfOtfFaceInfo bdfOtfDescribeFace(FT_Face face, long index) {
    BdfOtfFaceInfo info;
    info.index = index;
    // A face without a usable full name is still listed, under its index: face 3 becomes
    // "Unknown3".
    if (bdfOtfName(face, BDF_OTF_NAME_FULL, 0, &info.full_name) == 0)
        info.full_name = "Unknown" + std::to_string(index);
    info.charmaps = bdfOtfCharmaps(face);
    return info;
}

BdfResult<std::vector<BdfOtfFaceInfo>> bdfOtfListFaces(FT_Library library,
                                                       std::span<const uint8_t> bytes) {
    std::vector<BdfOtfFaceInfo> faces;
    // Face 0 is opened only to read how many faces the file claims to hold, then released before
    // the loop opens each in turn.
    BdfResult<BdfFtFacePtr> opened = bdfOtfOpenMemoryFace(library, bytes, 0);
    if (!opened) return bdfFailure("not a font FreeType can open: " + opened.error());
    BdfFtFacePtr first = opened.take();
    // The count comes from the file: a collection needs 4 bytes per face
    // in its header, which bounds it.
    long count = std::max<long>(1, first->num_faces);
    // A file of 1000 bytes is thus tried for at most 250 faces, whatever number it claims, and no
    // file for more than 65535.
    count = std::min<long>(count, static_cast<long>(std::min<size_t>(bytes.size() / 4, 65535)));
    first.reset();
    for (long i = 0; i < count; ++i) {
        BdfResult<BdfFtFacePtr> face = bdfOtfOpenMemoryFace(library, bytes, i);
        // A face that fails to open is left out without failing the list, so callers must use the
        // stored index and not the position in the vector.
        if (face) faces.push_back(bdfOtfDescribeFace(face->get(), i));
    }
    return faces;
}

// ---------------------------------------------------------------------------
// Import

namespace {

// The rendered glyph as 1-bit rows, whatever FreeType produced.
struct MonoBitmap {
    // Points either into the glyph slot's own buffer or into `storage`. The slot's buffer is
    // replaced by the next FT_Load_Glyph, so the view must be used up before then.
    const uint8_t* top = nullptr;  // first byte of the top row
    long stride = 0;               // bytes from one row to the next
    unsigned width = 0;
    unsigned rows = 0;
    std::vector<uint8_t> storage;  // used when the slot's bitmap had to be converted
};

// Takes the slot's bitmap as 1-bit rows.  Gray bitmaps (embedded strikes
// of some fonts) become set pixels where they are at least half dark.
bool takeMonoBitmap(FT_GlyphSlot slot, MonoBitmap* out) {
    const FT_Bitmap& bitmap = slot->bitmap;
    out->width = bitmap.width;
    out->rows = bitmap.rows;
    // An empty bitmap counts as success, which lets blank glyphs such as a space be kept. `top` is
    // not set here, and findInk returns before reading it.
    if (bitmap.width == 0 || bitmap.rows == 0) return true;
    if (!bitmap.buffer) return false;

    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        long pitch = bitmap.pitch;
        long magnitude = pitch < 0 ? -pitch : pitch;
        // Each row must hold the whole width, 2 bytes for 10 pixels, or later reads would run past
        // it.
        if (magnitude < static_cast<long>((bitmap.width + 7) / 8)) return false;
        // A negative pitch means the buffer starts with the bottom row.
        out->top = pitch < 0 ? bitmap.buffer + magnitude * (bitmap.rows - 1) : bitmap.buffer;
        // The sign is kept so that adding the stride moves one row down in either layout. With
        // pitch -2 and 5 rows, the top row is at buffer + 8 and the next at buffer + 6.
        out->stride = pitch;
        return true;
    }

    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    // Conversion gives one byte per pixel. At least two gray levels are required so that the
    // threshold below is 1 or more; at 0 every pixel would be set.
    bool ok = FT_Bitmap_Convert(slot->library, &bitmap, &gray, 1) == 0 &&
              gray.pixel_mode == FT_PIXEL_MODE_GRAY && gray.buffer && gray.width == bitmap.width &&
              gray.rows == bitmap.rows && gray.num_grays >= 2;
    if (ok) {
        long pitch = gray.pitch < 0 ? -gray.pitch : gray.pitch;
        const uint8_t* top = gray.pitch < 0 ? gray.buffer + pitch * (gray.rows - 1) : gray.buffer;
        long step = gray.pitch;
        size_t row_bytes = (gray.width + 7) / 8;
        out->storage.assign(row_bytes * gray.rows, 0);
        // Values run from 0 to num_grays - 1, so 256 levels give a threshold of 128 and 4 levels
        // give 2.
        unsigned threshold = gray.num_grays / 2;
        for (unsigned y = 0; y < gray.rows; ++y) {
            // The cast keeps the product signed even where long is as narrow as unsigned, since
            // the step may be negative.
            const uint8_t* row = top + static_cast<long>(y) * step;
            uint8_t* dst = out->storage.data() + y * row_bytes;
            for (unsigned x = 0; x < gray.width; ++x)
                if (row[x] >= threshold) dst[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
        out->top = out->storage.data();
        out->stride = static_cast<long>(row_bytes);
    }
    // Reached after a failed conversion as well, as the bitmap may own memory by then.
    FT_Bitmap_Done(slot->library, &gray);
    return ok;
}

struct InkBox {
    // When false, the four edges mean nothing and must not be used.
    bool any = false;
    unsigned left = 0, right = 0, top = 0, bottom = 0;  // inclusive
};

// Finds the first and last non-zero byte of each row, then counts zero bits inside those two
// bytes, and widens the box row by row.
InkBox findInk(const MonoBitmap& bitmap) {
    InkBox box;
    if (bitmap.width == 0 || bitmap.rows == 0) return box;
    const size_t row_bytes = (bitmap.width + 7) / 8;
    // The padding bits after the last column may hold anything and must not count as ink. A width
    // of 10 uses 2 bits of its last byte, so the mask is 0xC0.
    const uint8_t last_mask =
        (bitmap.width & 7) ? static_cast<uint8_t>(0xFF00u >> (bitmap.width & 7)) : 0xFF;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const uint8_t* row = bitmap.top + static_cast<long>(y) * bitmap.stride;
        // row_bytes is no valid index and stands for "no ink seen yet in this row".
        size_t first = row_bytes, last = 0;
        for (size_t i = 0; i < row_bytes; ++i) {
            uint8_t b = i + 1 == row_bytes ? row[i] & last_mask : row[i];
            if (!b) continue;
            if (first == row_bytes) first = i;
            last = i;
        }
        if (first == row_bytes) continue;
        uint8_t fb = first + 1 == row_bytes ? row[first] & last_mask : row[first];
        uint8_t lb = last + 1 == row_bytes ? row[last] & last_mask : row[last];
        // For a row 0x00 0x18, first and last are both 1. Three leading zeros give column 8 + 3 =
        // 11, and three trailing zeros give column 8 + 7 - 3 = 12. The bytes are known to be
        // non-zero, so both counts stay below 8.
        unsigned l = static_cast<unsigned>(first * 8 + std::countl_zero(fb));
        unsigned r = static_cast<unsigned>(last * 8 + 7 - std::countr_zero(lb));
        if (!box.any) {
            box = {true, l, r, y, y};
        } else {
            box.left = std::min(box.left, l);
            box.right = std::max(box.right, r);
            // Rows are visited downwards, so the current row is always the lowest so far and the
            // top never changes.
            box.bottom = y;
        }
    }
    return box;
}

// Copies columns [left, left + width) of rows [top, top + height) into a
// packed bitmap of (width + 7) / 8 bytes per row.
void copyInk(const MonoBitmap& src, const InkBox& ink, std::vector<uint8_t>* out) {
    // Needs a box with ink: the edges are inclusive, so even an empty box would count as one
    // column and one row.
    const unsigned width = ink.right - ink.left + 1;
    const unsigned height = ink.bottom - ink.top + 1;
    const size_t dst_row = (width + 7) / 8;
    const size_t src_row = (src.width + 7) / 8;
    const size_t first_byte = ink.left >> 3;
    const unsigned shift = ink.left & 7;
    const size_t available = src_row - first_byte;  // source bytes from first_byte on
    out->assign(dst_row * height, 0);
    const uint8_t last_mask = (width & 7) ? static_cast<uint8_t>(0xFF00u >> (width & 7)) : 0xFF;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* s = src.top + static_cast<long>(ink.top + y) * src.stride + first_byte;
        uint8_t* d = out->data() + y * dst_row;
        for (size_t i = 0; i < dst_row; ++i) {
            // Each output byte joins two neighbouring source bytes. For a 16-pixel row with ink
            // from column 3 to 12, the shift is 3 and the second output byte would need a third
            // source byte; `available` is 2, so zero is used instead of reading past the row.
            unsigned hi = i < available ? s[i] : 0;
            unsigned lo = i + 1 < available ? s[i + 1] : 0;
            d[i] = static_cast<uint8_t>(shift ? (hi << shift) | (lo >> (8 - shift)) : hi);
        }
        // Source padding bits may have been shifted in beyond the ink's width; they are cleared
        // here.
        d[dst_row - 1] &= last_mask;
    }
}

// -32768 is excluded so that the negated value also fits 16 bits, as the descent is stored as
// -y_offset.
bool fitsShort(int64_t v) { return v >= -32767 && v <= 32767; }

// Chooses and installs the character map; returns false for glyph-index mode.
bool chooseCharmap(FT_Face face, int* platform_id, int* encoding_id) {
    // Tries every map with the given IDs until FreeType accepts one.
    auto install = [&](int platform, int encoding) {
        for (FT_Int i = 0; i < face->num_charmaps; ++i) {
            FT_CharMap map = face->charmaps[i];
            if (!map || map->platform_id != platform || map->encoding_id != encoding) continue;
            // FreeType refuses some maps (variation selector tables); try the next.
            if (FT_Set_Charmap(face, map) == 0) return true;
        }
        return false;
    };
    // The IDs are both input and output: afterwards they name the map really installed, the one
    // asked for or Microsoft Unicode (3, 1), or are both -1. addProperties takes the charset names
    // from them.
    if (install(*platform_id, *encoding_id)) return true;
    if (install(3, 1)) {
        *platform_id = 3;
        *encoding_id = 1;
        return true;
    }
    *platform_id = -1;
    *encoding_id = -1;
    return false;
}

std::string sizeProblem(FT_Face face, const BdfOptions& o, FT_Error e) {
    char buffer[160];
    // A face without outlines can be set only to one of its embedded sizes, so the message lists
    // those.
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0 && face->available_sizes) {
        std::string sizes;
        for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
            if (!sizes.empty()) sizes += ", ";
            // The sizes are in 1/64 pixel and are rounded to the nearest pixel: 850 gives 13 and
            // 864 gives 14.
            sizes += std::to_string((face->available_sizes[i].y_ppem + 32) >> 6);
        }
        std::snprintf(buffer, sizeof buffer,
                      "none matches %d points at %dx%d dpi (at 72 dpi the point size is the "
                      "pixel size).",
                      o.point_size, o.resolution_x, o.resolution_y);
        return "The face has bitmaps only, of " + sizes + " pixels; " + buffer;
    }
    std::snprintf(buffer, sizeof buffer,
                  "Cannot render the face at %d points and %dx%d dpi: ", o.point_size,
                  o.resolution_x, o.resolution_y);
    return buffer + bdfOtfErrorText(e) + ".";
}

// Beyond reporting bad input, these bounds keep the later size arithmetic in range and the divisor
// of the scalable width above zero.
BdfStatus checkSize(const BdfOptions& o) {
    if (o.point_size < 1 || o.point_size > 65535 || o.resolution_x < 1 || o.resolution_x > 65535 ||
        o.resolution_y < 1 || o.resolution_y > 65535) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer,
                      "Invalid size: %d points at %dx%d dpi (each must be 1 to 65535).",
                      o.point_size, o.resolution_x, o.resolution_y);
        return bdfFailure(buffer);
    }
    return {};
}

BdfFontPtr newFont(const BdfOptions& o, long face_glyphs) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = 1;
    font->default_code = -1;
    font->spacing = BDF_SPACING_PROPORTIONAL;
    font->point_size = o.point_size;
    font->resolution_x = static_cast<uint32_t>(o.resolution_x);
    font->resolution_y = static_cast<uint32_t>(o.resolution_y);
    // The face's glyph count comes from the font file, so it is capped before memory is set aside
    // for it. This is no limit on the glyphs, since several codes may share one.
    font->glyphs.reserve(static_cast<size_t>(std::min<long>(face_glyphs, BDF_MAX_CODE)));
    return font;
}

// What the glyph conversion gathers for the font box and the messages.
struct GlyphTotals {
    // The maxima start at 0, so the font box always reaches the baseline and the origin. min_x
    // starts at the largest allowed offset, so the first glyph kept replaces it.
    int32_t max_ascent = 0, max_descent = 0;
    int32_t min_x = 32767, max_right = 0;
    int64_t ink_width_sum = 0;
    bool same_width = true;
    long too_large = 0, out_of_range = 0;
};

// Renders the glyph at `index` and adds it under `code`, cut to its ink.
// False when the glyph is not kept (no bitmap, or counted in `totals` as
// too large or out of range).
bool convertGlyph(FT_Face face, FT_UInt index, long code, FT_Int32 load_flags, const BdfOptions& o,
                  MonoBitmap& mono, BdfFont* font, GlyphTotals& totals) {
    // Glyphs that fail to load or render are dropped without being counted; only size and range
    // rejections reach the totals and the messages.
    if (FT_Load_Glyph(face, index, load_flags)) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // An outline that cannot fit a glyph bitmap is not worth rasterising.
        int64_t w = slot->metrics.width / 64 - 2, h = slot->metrics.height / 64 - 2;
        // A deliberately low estimate, with two pixels off each side and the row bytes rounded
        // down, so that only hopeless outlines stop here. An outline of 802 by 702 pixels counts
        // as 100 * 700 = 70000 bytes. The exact test follows once the ink is known.
        if (w > 0 && h > 0 && (w / 8) * h > static_cast<int64_t>(BDF_MAX_BITMAP_SIZE)) {
            ++totals.too_large;
            return false;
        }
    }
    // Embedded bitmaps arrive already in bitmap format and skip rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO))
        return false;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) return false;
    // Clearing keeps the capacity, so one buffer serves all glyphs of the face.
    mono.storage.clear();
    if (!takeMonoBitmap(slot, &mono)) return false;

    const int64_t advance = slot->advance.x >> 6;
    const InkBox ink = findInk(mono);
    int64_t width = 0, height = 0;
    // A glyph without ink keeps these offsets and a zero-sized box; it is still added, for the
    // sake of its advance.
    int64_t x_offset = slot->bitmap_left, y_offset = slot->bitmap_top;
    if (ink.any) {
        width = ink.right - ink.left + 1;
        height = ink.bottom - ink.top + 1;
        x_offset = static_cast<int64_t>(slot->bitmap_left) + ink.left;
        // bitmap_top counts rows from the baseline up to the top row. With bitmap_top 9 and ink in
        // rows 2 to 11, the height is 10 and the offset 9 - 12 = -3, which gives an ascent of 7
        // and a descent of 3.
        y_offset = static_cast<int64_t>(slot->bitmap_top) - (ink.bottom + 1);
    }
    // Both edges of the box are tested, not only the offsets, because the fields filled below are
    // 16 bits wide and would wrap silently.
    if (advance < 0 || advance > 65535 || !fitsShort(x_offset) || !fitsShort(x_offset + width) ||
        !fitsShort(y_offset) || !fitsShort(y_offset + height)) {
        ++totals.out_of_range;
        return false;
    }
    if (static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>(height) >
        BDF_MAX_BITMAP_SIZE) {
        ++totals.too_large;
        return false;
    }

    // Added only after every check has passed, so a rejected glyph leaves no half-filled entry
    // behind.
    BdfGlyph& glyph = font->glyphs.emplace_back();
    glyph.encoding = static_cast<int32_t>(code);
    glyph.dwidth = static_cast<uint16_t>(advance);
    // The scalable width is in thousandths of the point size: an advance of 10 pixels at 12 points
    // and 75 dpi gives 720000 / 900 = 800. Small sizes with wide advances can exceed 16 bits,
    // hence the cap.
    glyph.swidth = static_cast<uint16_t>(std::min<int64_t>(
        65535, advance * 72000 / (static_cast<int64_t>(o.point_size) * o.resolution_y)));
    glyph.bbx.width = static_cast<uint16_t>(width);
    glyph.bbx.height = static_cast<uint16_t>(height);
    glyph.bbx.x_offset = static_cast<int16_t>(x_offset);
    glyph.bbx.y_offset = static_cast<int16_t>(y_offset);
    glyph.bbx.ascent = static_cast<int16_t>(height + y_offset);
    glyph.bbx.descent = static_cast<int16_t>(-y_offset);
    if (ink.any) copyInk(mono, ink, &glyph.bitmap);

    const size_t made = font->glyphs.size();
    totals.max_ascent = std::max<int32_t>(totals.max_ascent, glyph.bbx.ascent);
    totals.max_descent = std::max<int32_t>(totals.max_descent, glyph.bbx.descent);
    totals.min_x = std::min<int32_t>(totals.min_x, glyph.bbx.x_offset);
    totals.max_right = std::max<int32_t>(totals.max_right, glyph.bbx.x_offset + glyph.bbx.width);
    totals.ink_width_sum += glyph.bbx.width;
    // Comparing each glyph with the one before is enough, since equal neighbours throughout mean
    // that all are equal. Ink widths are compared, not advances.
    if (made > 1 && font->glyphs[made - 2].bbx.width != glyph.bbx.width) totals.same_width = false;
    return true;
}

// Every code of the character map (or every glyph index without one).
GlyphTotals convertGlyphs(FT_Face face, bool mapped, long face_glyphs, const BdfOptions& o,
                          BdfFont* font, BdfCallback callback, void* client_data) {
    const int32_t maximum = static_cast<int32_t>(std::min<long>(face_glyphs, INT32_MAX));
    bdfReport(callback, client_data, BDF_LOAD_START, 0, maximum);

    // Hinting targets the 1-bit result (FreeType otherwise hints for gray
    // levels and leaves stems uneven once thresholded).
    const FT_Int32 load_flags = o.otf_flags | FT_LOAD_TARGET_MONO;
    // Without a character map the code is the glyph index itself. A face with no glyphs gives -1
    // and the loop does not run.
    const long last_code = mapped ? 0xFFFE : std::min<long>(face_glyphs, BDF_MAX_CODE) - 1;
    GlyphTotals totals;
    MonoBitmap mono;

    // Codes rise steadily, so the glyphs are appended in order of encoding.
    for (long code = 0; code <= last_code; ++code) {
        FT_UInt index = mapped ? FT_Get_Char_Index(face, static_cast<FT_ULong>(code))
                               : static_cast<FT_UInt>(code);
        // Index 0 is the face's missing-glyph shape, which FT_Get_Char_Index also returns for
        // unmapped codes. Without a map, this skips glyph 0 itself.
        if (index == 0) continue;
        if (!convertGlyph(face, index, code, load_flags, o, mono, font, totals)) continue;
        // Several codes may share one glyph of the face, so more glyphs
        // can be made than the face has; the progress stays at its end then.
        const size_t made = font->glyphs.size();
        bdfReport(callback, client_data, BDF_LOADING,
                  static_cast<int32_t>(std::min<size_t>(made, static_cast<size_t>(maximum))),
                  maximum);
    }

    // Skipped glyphs leave the progress short of its end, so one last report completes it.
    if (font->glyphs.size() < static_cast<size_t>(maximum))
        bdfReport(callback, client_data, BDF_LOADING, maximum, maximum);
    return totals;
}

// Encloses every glyph box; it needs at least one glyph, or min_x would still hold its starting
// value. With min_x -1, max_right 9, ascent 11 and descent 3, the box is 10 by 14 at offset -1,
// -3. Each part is at most 32767 in size, so the sums fit 16 bits.
void setFontBox(const GlyphTotals& totals, BdfFont* font) {
    font->bbx.width = static_cast<uint16_t>(totals.max_right - totals.min_x);
    font->bbx.height = static_cast<uint16_t>(totals.max_ascent + totals.max_descent);
    font->bbx.x_offset = static_cast<int16_t>(totals.min_x);
    font->bbx.y_offset = static_cast<int16_t>(-totals.max_descent);
    font->bbx.ascent = static_cast<int16_t>(totals.max_ascent);
    font->bbx.descent = static_cast<int16_t>(totals.max_descent);
}

// Logical ascent and descent from the horizontal header.  Without a
// usable one (no table, no values, no em size), FreeType's scaled size
// metrics stand in, and failing those the font box.
void logicalMetrics(FT_Face face, const TT_HoriHeader* hhea, const GlyphTotals& totals,
                    int32_t* font_ascent, int32_t* font_descent) {
    const int64_t y_ppem = face->size->metrics.y_ppem;
    const int64_t units_per_em = face->units_per_EM;
    // An Ascender of 1900 in an em of 2048 units at 16 pixels gives 30400 / 2048 = 14, as the
    // division drops the fraction. Descenders are negative below the baseline in the face, while
    // the font stores them positive, hence the negation.
    if (hhea && units_per_em > 0 && (hhea->Ascender != 0 || hhea->Descender != 0)) {
        *font_ascent = static_cast<int32_t>(hhea->Ascender * y_ppem / units_per_em);
        *font_descent = static_cast<int32_t>(-(hhea->Descender * y_ppem / units_per_em));
    } else if (face->size->metrics.ascender != 0 || face->size->metrics.descender != 0) {
        *font_ascent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
        *font_descent = static_cast<int32_t>(-(face->size->metrics.descender >> 6));
    } else {
        *font_ascent = totals.max_ascent;
        *font_descent = totals.max_descent;
    }
}

// The XLFD properties: sizes, metrics, names, character set and style.
void addProperties(FT_Face face, const BdfOptions& o, const GlyphTotals& totals,
                   int32_t font_ascent, int32_t font_descent, bool mapped, int platform_id,
                   int encoding_id, BdfFont* font) {
    // Must not be zero, as the average width divides by it; bdfLoadOtfFont fails earlier when no
    // glyph was made.
    const size_t count = font->glyphs.size();
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // Faces without an OS/2 table count as neither bold nor italic.
    const bool bold = os2 && (os2->fsSelection & 0x20);
    const bool italic = os2 && (os2->fsSelection & 0x01);

    // POINT_SIZE is in tenths of a point, so 12 points are stored as 120.
    bdfAddFontPropertyInteger(font, "POINT_SIZE", o.point_size * 10);
    bdfAddFontPropertyInteger(font, "PIXEL_SIZE",
                              bdfComputePixelSize(o.point_size, o.resolution_y));
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", font->resolution_x);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", font->resolution_y);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", font_ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", font_descent);
    bdfAddFontPropertyInteger(
        font, "AVERAGE_WIDTH",
        static_cast<int32_t>((static_cast<double>(totals.ink_width_sum) / count + 0.5) * 10));
    bdfAddFontPropertyAtom(font, "SPACING",
                           font->spacing == BDF_SPACING_MONOWIDTH  ? "M"
                           : font->spacing == BDF_SPACING_CHARCELL ? "C"
                                                                   : "P");
    bdfAddFontPropertyAtom(font, "FOUNDRY", "FreeType");
    std::string text;
    if (bdfOtfName(face, BDF_OTF_NAME_FAMILY, 1, &text) == 0) text = "Unknown";
    bdfAddFontPropertyAtom(font, "FAMILY_NAME", text);

    // These stand when glyph indices serve as codes, since no charset describes them.
    std::string registry = "Unknown", encoding = "0";
    if (mapped) {
        registry = bdfOtfEncodingName(platform_id, encoding_id);
        if (registry == "ISO8859-1") {
            // XLFD keeps registry and encoding in separate fields, so the combined name is split.
            registry = "ISO8859";
            encoding = "1";
        } else if (registry == "ISO10646") {
            encoding = "1";
        }
    }
    bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", registry);
    bdfAddFontPropertyAtom(font, "CHARSET_ENCODING", encoding);

    std::string weight;
    // The order of the tests matters: a subfamily of "Regular" becomes "Medium" even if the bold
    // flag is set, the flag then overrides any other name, so "Bold Italic" becomes "Bold", and a
    // name such as "Light" stays when the flag is clear.
    bool has_subfamily = bdfOtfName(face, BDF_OTF_NAME_SUBFAMILY, 1, &weight) > 0;
    if (has_subfamily && weight == "Regular")
        weight = "Medium";
    else if (bold)
        weight = "Bold";
    else if (!has_subfamily)
        weight = "Medium";
    bdfAddFontPropertyAtom(font, "WEIGHT_NAME", weight);
    bdfAddFontPropertyAtom(font, "SLANT", italic ? "I" : "R");
    bdfAddFontPropertyAtom(font, "SETWIDTH_NAME", "Normal");
}

// Notice and PostScript name, added after the XLFD name is made.
void addNameProperties(FT_Face face, BdfFont* font) {
    std::string text;
    // Unlike the family name, an absent notice or PostScript name adds no property, and hyphens
    // are kept because neither text is a field of the XLFD name.
    if (bdfOtfName(face, BDF_OTF_NAME_NOTICE, 0, &text) > 0)
        bdfAddFontPropertyAtom(font, "COPYRIGHT", text);
    if (bdfOtfName(face, BDF_OTF_NAME_POSTSCRIPT, 0, &text) > 0)
        bdfAddFontPropertyAtom(font, "_TTF_PSNAME", text);
}

}  // namespace

BdfResult<BdfFontPtr> bdfLoadOtfFont(FT_Face face, int platform_id, int encoding_id,
                                     const BdfOptions* options, BdfCallback callback,
                                     void* client_data) {
    if (!face) return bdfFailure("No face to import.");
    const BdfOptions o = options ? *options : bdfDefaultOptions();
    if (BdfStatus size = checkSize(o); !size) return bdfFailure(size.error());

    // Updates the local copies of the two IDs, which addProperties later needs as they are after
    // this call.
    const bool mapped = chooseCharmap(face, &platform_id, &encoding_id);
    const long face_glyphs = std::max<long>(0, face->num_glyphs);
    BdfFontPtr font = newFont(o, face_glyphs);

    // Owned by the face and null when the table is absent; logicalMetrics copes with that.
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // Must come before any glyph is loaded and before the size metrics are read. The size is in
    // 1/64 point, and a width of 0 means the same as the height.
    FT_Error e = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(o.point_size) * 64,
                                  static_cast<FT_UInt>(o.resolution_x),
                                  static_cast<FT_UInt>(o.resolution_y));
    if (e || !face->size) {
        return bdfFailure(sizeProblem(face, o, e));
    }

    const GlyphTotals totals = convertGlyphs(face, mapped, face_glyphs, o, font.get(), callback,
                                             client_data);
    // This exit also protects the steps below, which assume at least one glyph.
    if (font->glyphs.empty()) {
        std::string text = "No glyph of the face renders at this size";
        if (totals.too_large)
            text += "; " + std::to_string(totals.too_large) + " would be larger than 65535 bytes";
        if (totals.out_of_range)
            text += "; " + std::to_string(totals.out_of_range) + " have metrics out of range";
        return bdfFailure(text + ".");
    }

    setFontBox(totals, font.get());
    int32_t font_ascent, font_descent;
    logicalMetrics(face, hhea, totals, &font_ascent, &font_descent);
    // Monowidth when every ink box is equally wide.
    if (totals.same_width) {
        // Set before addProperties, which derives the SPACING property from it.
        font->spacing = BDF_SPACING_MONOWIDTH;
        font->monowidth = font->bbx.width;
    }
    addProperties(face, o, totals, font_ascent, font_descent, mapped, platform_id, encoding_id,
                  font.get());
    font->name = bdfMakeXlfdName(font.get(), nullptr, nullptr);
    addNameProperties(face, font.get());

    static const char kConverted[] = "Font converted from OTF to BDF.";
    // The length leaves out the terminating null byte.
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted, sizeof kConverted - 1);
    // Passes on how many glyphs were dropped, so that a partly successful import does not hide
    // them.
    bdfAppendLeftOutMessages(font.get(), totals.too_large, totals.out_of_range);
    font->modified = 1;

    return font;
}
