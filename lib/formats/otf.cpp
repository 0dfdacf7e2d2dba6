// OpenType, TrueType and collection import through FreeType.
#include "formats/otf.h"
#include "core/io.h"
#include "core/properties.h"
#include "core/shared_library.h"
#include "core/xlfd.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>

#include FT_BITMAP_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

namespace {

// FreeType, loaded when a font first needs it (the programs do not link
// it); its soname comes from the build.
struct FreetypeApi {
    // Each member has the type the FreeType headers give the function of the same name, so a call
    // through it is checked like a direct one. A member added here needs its own line in the
    // binder of freetypeApi() as well.
    decltype(&::FT_Bitmap_Convert) FT_Bitmap_Convert;
    decltype(&::FT_Bitmap_Done) FT_Bitmap_Done;
    decltype(&::FT_Bitmap_Init) FT_Bitmap_Init;
    decltype(&::FT_Done_Face) FT_Done_Face;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType;
    decltype(&::FT_Get_CMap_Format) FT_Get_CMap_Format;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index;
    decltype(&::FT_Get_Next_Char) FT_Get_Next_Char;
    decltype(&::FT_Get_Sfnt_Name) FT_Get_Sfnt_Name;
    decltype(&::FT_Get_Sfnt_Name_Count) FT_Get_Sfnt_Name_Count;
    decltype(&::FT_Get_Sfnt_Table) FT_Get_Sfnt_Table;
    decltype(&::FT_Init_FreeType) FT_Init_FreeType;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph;
    decltype(&::FT_Load_Sfnt_Table) FT_Load_Sfnt_Table;
    decltype(&::FT_New_Face) FT_New_Face;
    decltype(&::FT_New_Memory_Face) FT_New_Memory_Face;
    decltype(&::FT_Render_Glyph) FT_Render_Glyph;
    decltype(&::FT_Set_Char_Size) FT_Set_Char_Size;
    decltype(&::FT_Set_Charmap) FT_Set_Charmap;
};

const BdfLibraryApi<FreetypeApi>& freetypeApi() {
    // The wrapper is constructed at the first call, once even when threads race for it. It is
    // complete before the static handle in formatLibraryResult() is, and so it is destroyed after
    // that handle, whose deleter still calls through it.
    static const BdfLibraryApi<FreetypeApi> api(QUORVIN_FREETYPE_SONAME,
                                                "OpenType and TrueType input",
                                                [](BdfSymbolBinder& b, FreetypeApi& a) {
                                                    BDF_BIND_SYMBOL(b, a, FT_Bitmap_Convert);
                                                    BDF_BIND_SYMBOL(b, a, FT_Bitmap_Done);
                                                    BDF_BIND_SYMBOL(b, a, FT_Bitmap_Init);
                                                    BDF_BIND_SYMBOL(b, a, FT_Done_Face);
                                                    BDF_BIND_SYMBOL(b, a, FT_Done_FreeType);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_CMap_Format);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_Char_Index);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_Next_Char);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_Sfnt_Name);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_Sfnt_Name_Count);
                                                    BDF_BIND_SYMBOL(b, a, FT_Get_Sfnt_Table);
                                                    BDF_BIND_SYMBOL(b, a, FT_Init_FreeType);
                                                    BDF_BIND_SYMBOL(b, a, FT_Load_Glyph);
                                                    BDF_BIND_SYMBOL(b, a, FT_Load_Sfnt_Table);
                                                    BDF_BIND_SYMBOL(b, a, FT_New_Face);
                                                    BDF_BIND_SYMBOL(b, a, FT_New_Memory_Face);
                                                    BDF_BIND_SYMBOL(b, a, FT_Render_Glyph);
                                                    BDF_BIND_SYMBOL(b, a, FT_Set_Char_Size);
                                                    BDF_BIND_SYMBOL(b, a, FT_Set_Charmap);
                                                });
    return api;
}

// The functions, where a FreeType handle exists: it came from them.
const FreetypeApi& ft() { return *freetypeApi().get(); }

}  // namespace

// ---------------------------------------------------------------------------
// Handles

void BdfFtLibraryDeleter::operator()(FT_Library library) const {
    // FT_Done_FreeType also destroys the faces still open in the library, so each BdfFtFacePtr
    // must be gone before its BdfFtLibraryPtr. Otherwise FT_Done_Face would run on a face already
    // freed.
    if (library) ft().FT_Done_FreeType(library);
}

void BdfFtFaceDeleter::operator()(FT_Face face) const {
    if (face) ft().FT_Done_Face(face);
}

BdfResult<BdfFtLibraryPtr> bdfOtfNewLibrary() {
    FT_Library library = nullptr;
    std::string unloaded;
    // This test comes before the first use of ft(), which dereferences the same pointer without
    // looking. The text left in `unloaded` becomes the caller's error.
    if (!freetypeApi().get(&unloaded)) return bdfFailure(unloaded);
    if (FT_Error e = ft().FT_Init_FreeType(&library))
        return bdfFailure("Unable to initialize the FreeType library: " + bdfOtfErrorText(e) + ".");
    return BdfFtLibraryPtr(library);
}

// The face reads from `bytes` for as long as it lives, because FT_New_Memory_Face makes no copy.
// The caller must keep the buffer until the face is released.
BdfResult<BdfFtFacePtr> bdfOtfOpenMemoryFace(FT_Library library, std::span<const uint8_t> bytes,
                                             long face_index) {
    FT_Face face = nullptr;
    // Starting from an error lets a null library, empty input or a negative index fail with
    // FreeType's own text and no call made. FreeType takes a negative index as a question for the
    // number of faces, not as a face to use.
    FT_Error e = FT_Err_Invalid_Argument;
    if (library && !bytes.empty() && face_index >= 0 &&
        bytes.size() <= static_cast<size_t>(LONG_MAX)) {
        e = ft().FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                    face_index, &face);
    }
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
// FreeType's error header is included a second time below, which its guard would stop if it were
// still defined. With these three macros set, it expands to an array with one code and text per
// error, closed by the null text that ends the search in bdfOtfErrorText().
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST const FtErrorEntry kFtErrors[] = {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
#include FT_ERRORS_H

}  // namespace

std::string bdfOtfErrorText(FT_Error error) {
    // FT_ERROR_BASE keeps the low byte and drops the module number that some builds of FreeType
    // put above it: 0x0155 is looked up as 0x55. A code not in the table is printed whole.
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

// The position in each array is the encoding ID on that platform, so the order must not change.
// The names also become the CHARSET_REGISTRY of imported fonts through addProperties(), so a new
// spelling here changes those fonts.
constexpr const char* kMacEncodings[] = {
    "MacRoman",      "MacJapanese",  "MacChinese",  "MacKorean",     "MacArabic",   "MacHebrew",
    "MacGreek",      "MacRussian",   "MacRSymbol",  "MacDevanagari", "MacGurmukhi", "MacGujarati",
    "MacOriya",      "MacBengali",   "MacTamil",    "MacTelugu",     "MacKannada",  "MacMalayalam",
    "MacSinhalese",  "MacBurmese",   "MacKhmer",    "MacThai",       "MacLaotian",  "MacGeorgian",
    "MacArmenian",   "MacMaldivian", "MacTibetan",  "MacMongolian",  "MacGeez",     "MacSlavic",
    "MacVietnamese", "MacSindhi",    "MacUninterp",
};
constexpr const char* kIsoEncodings[] = {"ASCII", "ISO10646", "ISO8859-1"};
// Holds IDs 0 to 6. ID 10 is answered in bdfOtfEncodingName() before the lookup, while 7 to 9 fall
// past the end and read as "Unknown".
constexpr const char* kMicrosoftEncodings[] = {
    "Symbol", "ISO10646", "ShiftJIS", "GB2312.1980", "Big5", "KSC5601.1987", "KSC5601.1992",
};

template <size_t N>
const char* pick(const char* const (&table)[N], int id) {
    // IDs come from font files and can be any number, so both ends are tested before the table is
    // read.
    return id >= 0 && static_cast<size_t>(id) < N ? table[id] : "Unknown";
}

bool isEnglish(FT_UShort language) {
    // A fixed list, not a test of the language part of the ID. A name stored under another region
    // is passed over, and bdfOtfName() goes on to its next choice.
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

const char* bdfOtfEncodingName(int platform_id, int encoding_id) {
    switch (platform_id) {
        case 0:
            // These two and platform 3's encoding 10 are the pairs bdfOtfIsFullRepertoire()
            // accepts. Change both functions together: addProperties() asks that one first, and
            // would otherwise write the long label as the font's registry.
            if (encoding_id == 4) return "Unicode 2.0 full repertoire";
            if (encoding_id == 6) return "Unicode full repertoire";
            return "ISO10646";
        case 1:
            return pick(kMacEncodings, encoding_id);
        case 2:
            return pick(kIsoEncodings, encoding_id);
        case 3:
            if (encoding_id == 10) return "Unicode full repertoire";
            return pick(kMicrosoftEncodings, encoding_id);
        default:
            return "Unknown";
    }
}

// Looks for a Microsoft name in English, encoding 1 before 0, then for a platform 0 name of
// language 0. Returns the number of UTF-16 units, which is 0 when nothing is found or the name is
// empty. `text` is cleared first, so a failed lookup does not leave an earlier name in it; it may
// be null when only the count matters.
int bdfOtfName(FT_Face face, int name_id, int hyphens_to_spaces, std::string* text) {
    if (text) text->clear();
    if (!face || !FT_IS_SFNT(face)) return 0;
    FT_UInt count = ft().FT_Get_Sfnt_Name_Count(face);
    FT_SfntName entry;
    bool found = false;

    // Keeps the first entry in table order that passes. `entry` is not set before that, so it may
    // be read only once `found` is true. An entry FreeType cannot deliver is skipped without
    // ending the search.
    auto search = [&](auto&& matches) {
        for (FT_UInt i = 0; i < count && !found; ++i) {
            FT_SfntName candidate;
            if (ft().FT_Get_Sfnt_Name(face, i, &candidate)) continue;
            if (candidate.name_id != name_id || !matches(candidate)) continue;
            entry = candidate;
            found = true;
        }
    };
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
    // The length counts bytes, so an odd last byte is dropped: 7 bytes give 3 units. The string
    // has no closing null, and this count alone bounds the loop.
    size_t units = entry.string_len / 2;
    if (!entry.string) units = 0;
    result.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        unsigned high = entry.string[2 * i];
        unsigned char low = entry.string[2 * i + 1];
        char c;
        if (high != 0)
            c = '?';  // outside Latin-1: a low byte alone would be another letter
        else if (low < 0x20 || low == 0x7F)
            c = ' ';  // line breaks would break a BDF file
        else
            c = static_cast<char>(low);
        // Hyphens separate the fields of an XLFD name, so callers whose text goes into one ask for
        // spaces instead.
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
    // Lists the maps of format 14 too, which findCharmap() passes over. A pair listed here is
    // therefore not always one that can be installed.
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        const FT_CharMap map = face->charmaps[i];
        if (map) maps.push_back({map->platform_id, map->encoding_id});
    }
    return maps;
}

BdfOtfFaceInfo bdfOtfDescribeFace(FT_Face face, long index) {
    BdfOtfFaceInfo info;
    info.index = index;
    // An empty name counts as missing: face 2 is then called "Unknown2".
    if (bdfOtfName(face, BDF_OTF_NAME_FULL, 0, &info.full_name) == 0)
        info.full_name = "Unknown" + std::to_string(index);
    info.charmaps = bdfOtfCharmaps(face);
    return info;
}

// Maps of these pairs can hold codes above U+FFFF. The answer decides whether convertGlyphs() may
// make its second pass and whether addProperties() names the character set ISO10646.
bool bdfOtfIsFullRepertoire(int platform_id, int encoding_id) {
    return (platform_id == 3 && encoding_id == 10) ||
           (platform_id == 0 && (encoding_id == 4 || encoding_id == 6));
}

namespace {

// The face's map (platform, encoding) that FreeType can make current, or
// null.  Variation-selector tables (format 14) are no character maps.
FT_CharMap findCharmap(FT_Face face, int platform_id, int encoding_id) {
    if (!face) return nullptr;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        // FT_Set_Charmap refuses a format 14 table. Passing it over here lets the search go on to
        // another map of the same pair, and keeps bdfOtfDefaultCharmap() from choosing a map that
        // cannot be installed.
        if (map && map->platform_id == platform_id && map->encoding_id == encoding_id &&
            ft().FT_Get_CMap_Format(map) != 14)
            return map;
    }
    return nullptr;
}

}  // namespace

bool bdfOtfDefaultCharmap(FT_Face face, BdfOtfCharmap* map) {
    // In order of preference, the full-repertoire maps before those of 16-bit codes. A face with
    // both {3, 1} and {3, 10} gets {3, 10}, so its codes past U+FFFF stay within reach. A face
    // with none of these, such as one with only {3, 0}, has no default.
    static constexpr BdfOtfCharmap kPreferred[] = {
        {3, 10}, {0, 4}, {0, 6}, {3, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 0},
    };
    for (const BdfOtfCharmap& candidate : kPreferred) {
        if (!findCharmap(face, candidate.platform_id, candidate.encoding_id)) continue;
        if (map) *map = candidate;
        return true;
    }
    return false;
}

BdfResult<std::vector<BdfOtfFaceInfo>> bdfOtfListFaces(FT_Library library,
                                                       std::span<const uint8_t> bytes) {
    std::vector<BdfOtfFaceInfo> faces;
    BdfResult<BdfFtFacePtr> opened = bdfOtfOpenMemoryFace(library, bytes, 0);
    if (!opened) return bdfFailure("not a font FreeType can open: " + opened.error());
    BdfFtFacePtr first = opened.take();
    // The count comes from the file: a collection needs 4 bytes per face
    // in its header, which bounds it.
    long count = std::max<long>(1, first->num_faces);
    // A file of 400 bytes that claims 5000 faces is tried for 100 at most. The cap of 65535 keeps
    // the index in the low 16 bits, the part of FreeType's face index that selects a face.
    count = std::min<long>(count, static_cast<long>(std::min<size_t>(bytes.size() / 4, 65535)));
    first.reset();
    for (long i = 0; i < count; ++i) {
        BdfResult<BdfFtFacePtr> face = bdfOtfOpenMemoryFace(library, bytes, i);
        // A face that does not open is left out without ending the list. Each entry carries its
        // own index, so faces 0 and 2 keep their numbers when face 1 is broken.
        if (face) faces.push_back(bdfOtfDescribeFace(face->get(), i));
    }
    return faces;
}

// ---------------------------------------------------------------------------
// Import

namespace {

// The rendered glyph as 1-bit rows, whatever FreeType produced.
struct MonoBitmap {
    // Points into the slot's own buffer, which the next FT_Load_Glyph replaces, or into `storage`.
    // Use it up before the next glyph is loaded, and do not copy the struct: the copy's pointer
    // would still lead to the old storage.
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
    // An empty bitmap is a success with a null `top`. findInk() tests the size before it touches a
    // row, so the null is not followed.
    if (bitmap.width == 0 || bitmap.rows == 0) return true;
    if (!bitmap.buffer) return false;

    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        long pitch = bitmap.pitch;
        long magnitude = pitch < 0 ? -pitch : pitch;
        // A row with fewer bytes than its width needs would let findInk() read past it: 13 pixels
        // take 2 bytes.
        if (magnitude < static_cast<long>((bitmap.width + 7) / 8)) return false;
        // A negative pitch means the buffer starts with the bottom row.
        out->top = pitch < 0 ? bitmap.buffer + magnitude * (bitmap.rows - 1) : bitmap.buffer;
        // The stride keeps its sign, so top + y * stride walks down the picture in both layouts.
        // With a pitch of -4 and 10 rows, the top row starts at byte 36 and the next one at byte
        // 32.
        out->stride = pitch;
        return true;
    }

    FT_Bitmap gray;
    ft().FT_Bitmap_Init(&gray);
    // The conversion gives one byte per pixel whatever the source mode was. The tests after it
    // protect the loop below: with fewer than 2 gray levels the threshold would be 0 and every
    // pixel would be set.
    bool ok = ft().FT_Bitmap_Convert(slot->library, &bitmap, &gray, 1) == 0 &&
              gray.pixel_mode == FT_PIXEL_MODE_GRAY && gray.buffer && gray.width == bitmap.width &&
              gray.rows == bitmap.rows && gray.num_grays >= 2;
    if (ok) {
        long pitch = gray.pitch < 0 ? -gray.pitch : gray.pitch;
        const uint8_t* top = gray.pitch < 0 ? gray.buffer + pitch * (gray.rows - 1) : gray.buffer;
        long step = gray.pitch;
        size_t row_bytes = (gray.width + 7) / 8;
        out->storage.assign(row_bytes * gray.rows, 0);
        // Pixel values run from 0 to num_grays - 1. With 256 levels, 128 and up are set; with 4
        // levels, 2 and 3 are.
        unsigned threshold = gray.num_grays / 2;
        for (unsigned y = 0; y < gray.rows; ++y) {
            const uint8_t* row = top + static_cast<long>(y) * step;
            uint8_t* dst = out->storage.data() + y * row_bytes;
            // The leftmost pixel of a byte is its highest bit: x = 10 sets 0x20 in byte 1.
            for (unsigned x = 0; x < gray.width; ++x)
                if (row[x] >= threshold) dst[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
        }
        out->top = out->storage.data();
        out->stride = static_cast<long>(row_bytes);
    }
    // Runs after a failed conversion too, since FT_Bitmap_Init left `gray` fit for release. The
    // pixels wanted are in `storage` by now.
    ft().FT_Bitmap_Done(slot->library, &gray);
    return ok;
}

struct InkBox {
    // Test this before the edges: left untouched they are all 0, which would read as a box of one
    // pixel.
    bool any = false;
    unsigned left = 0, right = 0, top = 0, bottom = 0;  // inclusive
};

InkBox findInk(const MonoBitmap& bitmap) {
    InkBox box;
    if (bitmap.width == 0 || bitmap.rows == 0) return box;
    const size_t row_bytes = (bitmap.width + 7) / 8;
    // Keeps the padding bits after the last pixel from counting as ink. A width of 13 leaves 5
    // pixels in the last byte: 0xFF00 >> 5 is 0x7F8, and its low byte 0xF8 keeps the top five
    // bits.
    const uint8_t last_mask =
        (bitmap.width & 7) ? static_cast<uint8_t>(0xFF00u >> (bitmap.width & 7)) : 0xFF;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
        const uint8_t* row = bitmap.top + static_cast<long>(y) * bitmap.stride;
        // row_bytes is no valid byte index, so it stands for "no ink in this row yet". A blank row
        // leaves it in place and is skipped below.
        size_t first = row_bytes, last = 0;
        for (size_t i = 0; i < row_bytes; ++i) {
            uint8_t b = i + 1 == row_bytes ? row[i] & last_mask : row[i];
            if (!b) continue;
            if (first == row_bytes) first = i;
            last = i;
        }
        if (first == row_bytes) continue;
        // Either of these bytes can be the last of the row, so the mask is needed again before
        // bits are counted. If byte 1 holds 0x18 and is the only inked one, l is 8 + 3 = 11 and r
        // is 8 + 7 - 3 = 12.
        uint8_t fb = first + 1 == row_bytes ? row[first] & last_mask : row[first];
        uint8_t lb = last + 1 == row_bytes ? row[last] & last_mask : row[last];
        unsigned l = static_cast<unsigned>(first * 8 + std::countl_zero(fb));
        unsigned r = static_cast<unsigned>(last * 8 + 7 - std::countr_zero(lb));
        if (!box.any) {
            box = {true, l, r, y, y};
        } else {
            box.left = std::min(box.left, l);
            box.right = std::max(box.right, r);
            // Rows are visited from top to bottom, so the latest inked row is the lowest, and
            // `top` stays as the first one set it.
            box.bottom = y;
        }
    }
    return box;
}

// Copies columns [left, left + width) of rows [top, top + height) into a
// packed bitmap of (width + 7) / 8 bytes per row.
void copyInk(const MonoBitmap& src, const InkBox& ink, BdfGlyphBytes* out) {
    // The edges are inclusive, hence the + 1. Call this only for a box with ink, as renderGlyph()
    // does.
    const unsigned width = ink.right - ink.left + 1;
    const unsigned height = ink.bottom - ink.top + 1;
    const size_t dst_row = (width + 7) / 8;
    const size_t src_row = (src.width + 7) / 8;
    const size_t first_byte = ink.left >> 3;
    // Ink in columns 10 to 14 gives first_byte 1, a shift of 2 and a width of 5. Those columns are
    // 0x3E in source byte 1, and shifted left by 2 they become 0xF8, flush with the left edge.
    const unsigned shift = ink.left & 7;
    const size_t available = src_row - first_byte;  // source bytes from first_byte on
    out->assign(dst_row * height, 0);
    const uint8_t last_mask = (width & 7) ? static_cast<uint8_t>(0xFF00u >> (width & 7)) : 0xFF;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* s = src.top + static_cast<long>(ink.top + y) * src.stride + first_byte;
        uint8_t* d = out->data() + y * dst_row;
        for (size_t i = 0; i < dst_row; ++i) {
            // Each target byte joins the end of one source byte with the start of the next. Zeros
            // stand in past the end of the row, because behind the last row in memory the next
            // byte could lie outside the buffer.
            unsigned hi = i < available ? s[i] : 0;
            unsigned lo = i + 1 < available ? s[i + 1] : 0;
            d[i] = static_cast<uint8_t>(shift ? (hi << shift) | (lo >> (8 - shift)) : hi);
        }
        // The source bytes were copied unmasked, so padding bits may have been shifted in behind
        // the ink.
        d[dst_row - 1] &= last_mask;
    }
}

// -32768 is refused although an int16_t holds it: renderGlyph() also stores -y_offset as the
// descent, and 32768 would not fit.
bool fitsShort(int64_t v) { return v >= -32767 && v <= 32767; }

// Chooses and installs the character map; returns false for glyph-index mode.
bool chooseCharmap(FT_Face face, int* platform_id, int* encoding_id) {
    auto install = [&](int platform, int encoding) {
        FT_CharMap map = findCharmap(face, platform, encoding);
        return map && ft().FT_Set_Charmap(face, map) == 0;
    };
    // A negative ID asks for no map in particular. If the pair is missing or FreeType refuses it,
    // the default map is taken and the caller's IDs are overwritten with it, because
    // bdfLoadOtfFont() derives the charset properties from the map in use.
    if (*platform_id >= 0 && *encoding_id >= 0 && install(*platform_id, *encoding_id)) return true;
    BdfOtfCharmap fallback;
    if (bdfOtfDefaultCharmap(face, &fallback) &&
        install(fallback.platform_id, fallback.encoding_id)) {
        *platform_id = fallback.platform_id;
        *encoding_id = fallback.encoding_id;
        return true;
    }
    *platform_id = -1;
    *encoding_id = -1;
    // With both IDs at -1 the import goes by glyph index: convertGlyphs() then uses glyph numbers
    // as codes.
    return false;
}

std::string sizeProblem(FT_Face face, const BdfOptions& o, FT_Error e) {
    char buffer[160];
    // A face of bitmaps alone can be set only to the sizes of its strikes, so the message lists
    // them for the user to choose from.
    if (!FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0 && face->available_sizes) {
        std::string sizes;
        for (FT_Int i = 0; i < face->num_fixed_sizes; ++i) {
            if (!sizes.empty()) sizes += ", ";
            // y_ppem is in 64ths of a pixel: 832 is 13 pixels. Adding 32 before the shift rounds
            // to the nearest one.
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

BdfStatus checkSize(const BdfOptions& o) {
    // The lower limit keeps zeros out of the divisor in renderGlyph(). The upper one keeps the
    // size passed to FreeType, point_size * 64, at 4194240 or less.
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

// Reads `count` bytes of a font file at `offset`; false past its end.
using SfntRead = std::function<bool(uint64_t offset, uint64_t count, std::vector<uint8_t>* out)>;

SfntRead memoryReader(std::span<const uint8_t> bytes) {
    return [bytes](uint64_t offset, uint64_t count, std::vector<uint8_t>* out) {
        // Compares the count with what is left after the offset; offset + count could wrap around
        // for huge values. The lambda holds a span and no copy, so the bytes must outlive the
        // reader.
        if (offset > bytes.size() || count > bytes.size() - offset) return false;
        out->assign(bytes.begin() + static_cast<ptrdiff_t>(offset),
                    bytes.begin() + static_cast<ptrdiff_t>(offset + count));
        return true;
    };
}

// The face's stream, whether FreeType reads a file or memory (for WOFF
// the sfnt data FreeType unpacked).
SfntRead streamReader(FT_Stream stream) {
    return [stream](uint64_t offset, uint64_t count, std::vector<uint8_t>* out) {
        if (!stream || offset > stream->size || count > stream->size - offset) return false;
        out->assign(count, 0);
        // To a stream function a count of 0 means a seek, and its result is then an error code and
        // no byte count.
        if (count == 0) return true;
        // A stream with a read function fetches bytes on demand, and fewer than asked for is a
        // failure. One without it is plain memory at `base`.
        if (stream->read)
            return stream->read(stream, static_cast<unsigned long>(offset), out->data(),
                                static_cast<unsigned long>(count)) == count;
        if (!stream->base) return false;
        std::memcpy(out->data(), stream->base + offset, count);
        return true;
    };
}

struct SfntTable {
    std::string tag;  // printable
    uint64_t offset = 0, length = 0;
};

struct SfntDirectory {
    uint64_t file_size = 0;
    bool cut = false;  // the directory itself passes the end of the file
    std::vector<SfntTable> tables;

    const SfntTable* find(const char* tag) const {
        for (const SfntTable& t : tables)
            if (t.tag == tag) return &t;
        return nullptr;
    }
};

// The table directory of face `face_index` (of a collection, or 0); false
// when the bytes do not begin as an sfnt font or collection does.
bool readDirectory(const SfntRead& read, uint64_t size, long face_index, SfntDirectory* out) {
    out->file_size = size;
    std::vector<uint8_t> bytes;
    // 12 bytes hold the start of either kind of file: a font's version, table count and search
    // fields, or a collection's tag, version and number of faces.
    if (!read(0, 12, &bytes)) return false;
    uint64_t directory = 0;
    // The first tag begins with a zero byte, so the tags are compared over 4 bytes with memcmp. A
    // string comparison would take it for an empty string.
    static const char* const kVersions[] = {"\0\1\0\0", "OTTO", "true", "typ1"};
    const bool font = std::any_of(std::begin(kVersions), std::end(kVersions), [&](const char* tag) {
        return std::memcmp(bytes.data(), tag, 4) == 0;
    });
    if (!font && std::memcmp(bytes.data(), "ttcf", 4) != 0) return false;
    if (!font) {
        BdfByteReader header(bytes);
        header.seek(8);
        const uint32_t faces = header.u32be();
        // In FreeType's face index the bits above the low 16 select a named instance of a variable
        // font, which the collection's list knows nothing of: 0x10002 is face 2 there.
        const uint64_t index = static_cast<uint64_t>(face_index & 0xFFFF);
        // read() replaces `bytes`, so the number of faces had to be taken out first. After this
        // branch `bytes` holds the header of the chosen font, just as for a file of one font, and
        // the code below serves both.
        if (index >= faces || !read(12 + 4 * index, 4, &bytes)) return false;
        directory = BdfByteReader(bytes).u32be();
        if (!read(directory, 12, &bytes)) return false;
    }
    const unsigned count = BdfByteReader(bytes).sub(4, 2).u16be();
    // A record is 16 bytes: tag, checksum, offset and length of 4 each. If they do not all fit in
    // the file, none is kept and `cut` is set. The result is still true, because the file was
    // recognised and cutShortMessage() has something to report.
    if (!read(directory + 12, 16ull * count, &bytes)) {
        out->cut = true;
        return true;
    }
    BdfByteReader records(bytes);
    for (unsigned i = 0; i < count; ++i) {
        SfntTable table;
        // The tag goes into messages, so bytes outside printable ASCII are shown as '?'.
        for (uint8_t c : records.bytes(4))
            table.tag.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
        records.skip(4);  // checksum
        table.offset = records.u32be();
        table.length = records.u32be();
        out->tables.push_back(std::move(table));
    }
    return true;
}

// A message naming the tables that pass the end of the file, or empty.
std::string cutShortMessage(const SfntDirectory& directory) {
    char buffer[160];
    if (directory.cut) {
        std::snprintf(buffer, sizeof buffer,
                      "The file is cut short: it ends at byte %llu, inside its table directory.",
                      static_cast<unsigned long long>(directory.file_size));
        return buffer;
    }
    std::string names;
    uint64_t reach = 0;
    size_t cut = 0;
    for (const SfntTable& t : directory.tables) {
        // Both numbers were read as 32 bits and are added in 64, so the sum cannot wrap. In a file
        // of 1000 bytes, a table at 900 with a length of 200 reaches 1100 and is named.
        if (t.offset + t.length <= directory.file_size) continue;
        reach = std::max(reach, t.offset + t.length);
        if (cut++) names += ", ";
        // Short tags are padded with spaces in the directory: "cvt " is shown as "cvt".
        names += t.tag.substr(0, t.tag.find_last_not_of(' ') + 1);
    }
    if (!cut) return {};
    std::snprintf(buffer, sizeof buffer, "The file is cut short: it ends at byte %llu, but ",
                  static_cast<unsigned long long>(directory.file_size));
    return buffer + std::string(cut > 1 ? "the tables " : "the table ") + names +
           (cut > 1 ? " reach" : " reaches") + " to byte " + std::to_string(reach) +
           "; what lies past the end is missing.";
}

// What the face's file lacks past its end, as a message, or empty.
// FreeType drops a table cut short and reads the face without it, so the
// face opens with names, hinting or glyph outlines missing.
std::string cutTables(FT_Face face) {
    if (!face || !FT_IS_SFNT(face) || !face->stream) return {};
    SfntDirectory directory;
    if (!readDirectory(streamReader(face->stream), face->stream->size, face->face_index,
                       &directory))
        return {};
    return cutShortMessage(directory);
}

// A table of the face as FreeType holds it (a table the file cuts short
// is dropped), up to `limit` bytes; false when the face has none.
bool loadTable(FT_Face face, FT_ULong tag, FT_ULong limit, std::vector<uint8_t>* out,
               FT_ULong* full_length = nullptr) {
    FT_ULong length = 0;
    // Asked with a length of 0 and no buffer, FreeType reports the length of the table.
    // full_length gets it before the limit applies, so a limit of 0 measures a table without
    // copying it, as misplacedGlyphs() does for the glyph table.
    if (ft().FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length)) return false;
    if (full_length) *full_length = length;
    length = std::min(length, limit);
    out->assign(length, 0);
    // A length of 0 must not reach the second call, where it would ask for the length again
    // instead of reading.
    return length == 0 || ft().FT_Load_Sfnt_Table(face, tag, 0, out->data(), &length) == 0;
}

// The glyphs whose outline the location table places outside the glyph
// table (or ends before it starts, or does not place at all).  FreeType
// renders such a glyph empty without an error.  Empty for a face without
// TrueType outlines.
std::vector<bool> misplacedGlyphs(FT_Face face) {
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->num_glyphs <= 0) return {};
    const size_t glyph_count = static_cast<size_t>(face->num_glyphs);
    std::vector<uint8_t> head, locations, none;
    FT_ULong glyf_length = 0;
    // The end of one glyph is the start of the next, so n glyphs need n + 1 locations, of at most
    // 4 bytes each. A face without a location table, such as one with CFF outlines, gives an empty
    // list, and GlyphConverter::add() then finds nothing misplaced.
    if (!loadTable(face, TTAG_head, 54, &head) || head.size() < 54 ||
        !loadTable(face, TTAG_loca, (glyph_count + 1) * 4, &locations))
        return {};
    // Without a glyph table every outline is misplaced, as FreeType sees it.
    if (!loadTable(face, TTAG_glyf, 0, &none, &glyf_length)) glyf_length = 0;
    // Byte 50 of the head table tells how locations are stored: 0 for 16-bit entries holding half
    // the offset, else 32-bit entries holding all of it. A short entry of 300 means byte 600.
    const bool long_offsets = BdfByteReader(head).sub(50, 2).u16be() != 0;
    const size_t entry = long_offsets ? 4 : 2;
    const size_t entries = locations.size() / entry;
    BdfByteReader reader(locations);
    auto location = [&](size_t i) -> uint64_t {
        reader.seek(i * entry);
        return long_offsets ? reader.u32be() : 2ull * reader.u16be();
    };
    std::vector<bool> misplaced(glyph_count, false);
    for (size_t i = 0; i < glyph_count; ++i) {
        // A glyph needs both its start and its end. With 3 locations for 3 glyphs, glyphs 0 and 1
        // can be placed and glyph 2 cannot.
        if (i + 1 >= entries) {
            misplaced[i] = true;
            continue;
        }
        const uint64_t start = location(i), end = location(i + 1);
        // Equal ends are the normal form of a glyph without an outline, such as a space, and pass
        // wherever they point. With a glyph table of 1000 bytes, 900 to 1000 is in place and 900
        // to 1100 is not.
        misplaced[i] = end < start || (end > start && end > glyf_length);
    }
    return misplaced;
}

BdfFontPtr newFont(const BdfOptions& o, long face_glyphs) {
    auto font = std::make_unique<BdfFont>();
    font->bpp = 1;
    font->default_code = -1;
    font->spacing = BDF_SPACING_PROPORTIONAL;
    font->point_size = o.point_size;
    font->resolution_x = static_cast<uint32_t>(o.resolution_x);
    font->resolution_y = static_cast<uint32_t>(o.resolution_y);
    // Only a first estimate: codes that share a glyph can make the array grow past it and move,
    // which is why GlyphConverter remembers positions and not pointers.
    font->glyphs.reserve(static_cast<size_t>(std::min<long>(face_glyphs, BDF_MAX_CODE)));
    return font;
}

// What became of a glyph of the face.
enum class Outcome : uint8_t {
    // The state of a glyph no code has reached yet. The first code to reach it replaces this for
    // good.
    kUnseen,
    kMade,
    // FreeType gave no bitmap that can be used. GlyphConverter::add() passes over such codes
    // without counting them.
    kNoBitmap,
    kFailed,     // FreeType's error
    kMisplaced,  // the outline lies outside the glyph table
    kTooLarge,
    kOutOfRange,
};

// Renders the glyph at `index` into `glyph` (advance, widths, box and
// bitmap), cut to its ink.  kFailed carries FreeType's error.
Outcome renderGlyph(FT_Face face, FT_UInt index, FT_Int32 load_flags, const BdfOptions& o,
                    MonoBitmap& mono, BdfGlyph* glyph, FT_Error* error) {
    *error = ft().FT_Load_Glyph(face, index, load_flags);
    if (*error) return Outcome::kFailed;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // An outline that cannot fit a glyph bitmap is not worth rasterising.
        int64_t w = slot->metrics.width / 64 - 2, h = slot->metrics.height / 64 - 2;
        // The metrics are in 64ths of a pixel. Two pixels come off each dimension and part bytes
        // are dropped, so the estimate runs low, and a glyph near the limit is still rendered and
        // meets the exact test on its ink further down.
        if (w > 0 && h > 0 && (w / 8) * h > static_cast<int64_t>(BDF_MAX_BITMAP_SIZE))
            return Outcome::kTooLarge;
    }
    // An embedded strike arrives as a bitmap already, perhaps a gray one, which takeMonoBitmap()
    // then reduces.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
        *error = ft().FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
        if (*error) return Outcome::kFailed;
    }
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) return Outcome::kNoBitmap;
    mono.storage.clear();
    if (!takeMonoBitmap(slot, &mono)) return Outcome::kNoBitmap;

    const int64_t advance = slot->advance.x >> 6;
    const InkBox ink = findInk(mono);
    int64_t width = 0, height = 0;
    // These offsets stand for a glyph without ink. Such a glyph is still made, with an empty box,
    // because its advance matters: a space is one.
    int64_t x_offset = slot->bitmap_left, y_offset = slot->bitmap_top;
    if (ink.any) {
        width = ink.right - ink.left + 1;
        height = ink.bottom - ink.top + 1;
        x_offset = static_cast<int64_t>(slot->bitmap_left) + ink.left;
        // bitmap_top counts upward from the baseline, ink rows count downward from the top of the
        // bitmap. With bitmap_top 12 and ink in rows 1 to 14, y_offset is 12 - 15 = -3, and the
        // height of 14 gives an ascent of 11 and a descent of 3.
        y_offset = static_cast<int64_t>(slot->bitmap_top) - (ink.bottom + 1);
    }
    // Tested in 64 bits, before the casts below narrow the values. The far edges are tested too,
    // because the ascent is height + y_offset and the font box is made from offset + width.
    if (advance < 0 || advance > 65535 || !fitsShort(x_offset) || !fitsShort(x_offset + width) ||
        !fitsShort(y_offset) || !fitsShort(y_offset + height))
        return Outcome::kOutOfRange;
    if (static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>(height) >
        BDF_MAX_BITMAP_SIZE)
        return Outcome::kTooLarge;

    glyph->dwidth = static_cast<uint16_t>(advance);
    glyph->swidth = static_cast<uint16_t>(std::min<int64_t>(
        65535, advance * 72000 / (static_cast<int64_t>(o.point_size) * o.resolution_y)));
    glyph->bbx.width = static_cast<uint16_t>(width);
    glyph->bbx.height = static_cast<uint16_t>(height);
    glyph->bbx.x_offset = static_cast<int16_t>(x_offset);
    glyph->bbx.y_offset = static_cast<int16_t>(y_offset);
    glyph->bbx.ascent = static_cast<int16_t>(height + y_offset);
    glyph->bbx.descent = static_cast<int16_t>(-y_offset);
    glyph->bitmap.clear();
    if (ink.any) copyInk(mono, ink, &glyph->bitmap);
    return Outcome::kMade;
}

// What the glyph conversion gathers for the font box and the messages.
struct GlyphTotals {
    // Starting at 0 keeps the baseline within the font box: if all glyphs sit above it, the
    // descent is 0 and not negative.
    int32_t max_ascent = 0, max_descent = 0;
    // min_x starts high so that the first glyph sets it. It means nothing until a glyph has been
    // made.
    int32_t min_x = 32767, max_right = 0;
    int64_t ink_width_sum = 0;
    size_t made = 0;
    bool same_advance = true;
    uint16_t advance = 0;  // of the first glyph
    // Counted by code, so a glyph shared by three codes adds 3. For failed and misplaced glyphs
    // the glyphs and their codes are counted apart.
    long too_large = 0, out_of_range = 0;
    long wide = 0;                             // unencoded glyphs kept with a code past U+FFFF
    long failed_glyphs = 0, failed_codes = 0;  // glyphs FreeType cannot load or render
    long misplaced_glyphs = 0, misplaced_codes = 0;  // outlines outside the glyph table
    long missing_glyphs = 0;                         // codes mapped to glyphs the face lacks
    std::string failure;                             // FreeType's reason for the first failure
    size_t held = 0;                                 // bytes of glyphs made
    long stopped_at = -1;                            // the code where the memory limit stopped
};

// Turns codes into glyphs.  Each glyph of the face is rendered once, however
// many codes share it: a map that sends every code to one glyph costs
// copies, not renderings.
class GlyphConverter {
public:
    GlyphConverter(FT_Face face, const BdfOptions& o, BdfFont* font)
        : face_(face), options_(o), font_(font),
          seen_(static_cast<size_t>(std::max<FT_Long>(0, face->num_glyphs))),
          misplaced_(misplacedGlyphs(face)),
          // Hinting targets the 1-bit result (FreeType otherwise hints for
          // gray levels and leaves stems uneven once thresholded).
          load_flags_(o.otf_flags | FT_LOAD_TARGET_MONO) {}

    // Adds the glyph at `index` under `code`; false when the memory limit
    // stops the import.
    bool add(long code, FT_UInt index) {
        // A character map can name any glyph number, while seen_ has one entry for each glyph the
        // face claims to have.
        if (index >= seen_.size()) {
            ++totals_.missing_glyphs;
            return true;
        }
        // The first code to reach a glyph has it rendered, or marked misplaced, and the outcome is
        // stored. Later codes find the outcome: a made glyph is copied out of the font, and one
        // that failed is not tried again and only adds to the counts.
        Seen& seen = seen_[index];
        BdfGlyph glyph;
        if (seen.outcome == Outcome::kUnseen && index < misplaced_.size() && misplaced_[index]) {
            seen.outcome = Outcome::kMisplaced;
            ++totals_.misplaced_glyphs;
        } else if (seen.outcome == Outcome::kUnseen) {
            FT_Error error = 0;
            seen.outcome = renderGlyph(face_, index, load_flags_, options_, mono_, &glyph, &error);
            if (seen.outcome == Outcome::kFailed) {
                // Counts glyphs and keeps FreeType's reason for the first one only; the switch
                // below counts the codes.
                if (totals_.failed_glyphs++ == 0) totals_.failure = bdfOtfErrorText(error);
            }
        } else if (seen.outcome == Outcome::kMade) {
            // A copy, so its encoding and wide_code can be replaced below without touching the
            // glyph it came from.
            glyph = (seen.unencoded ? font_->unencoded : font_->glyphs)[seen.position];
        }
        switch (seen.outcome) {
            case Outcome::kMade:
                break;
            case Outcome::kFailed:
                ++totals_.failed_codes;
                return true;
            case Outcome::kMisplaced:
                ++totals_.misplaced_codes;
                return true;
            case Outcome::kTooLarge:
                ++totals_.too_large;
                return true;
            case Outcome::kOutOfRange:
                ++totals_.out_of_range;
                return true;
            default:
                return true;
        }

        // Copies count like renderings, so a small file that sends many codes to one large glyph
        // cannot grow the font without bound. The caller must stop after a false: this glyph may
        // be marked as made with no position recorded for it.
        const size_t bytes = sizeof(BdfGlyph) + glyph.bitmap.size();
        if (totals_.held + bytes > BDF_MAX_INPUT_SIZE) {
            totals_.stopped_at = code;
            return false;
        }
        totals_.held += bytes;
        const bool unencoded = code > BDF_MAX_CODE;
        std::vector<BdfGlyph>& glyphs = unencoded ? font_->unencoded : font_->glyphs;
        // An encoded glyph carries its code. One past BDF_MAX_CODE goes to the unencoded array,
        // where `encoding` is its place (0 for the first, 1 for the next) and wide_code keeps the
        // real code.
        glyph.encoding = static_cast<int32_t>(unencoded ? glyphs.size() : code);
        glyph.wide_code = unencoded ? static_cast<int32_t>(code) : -1;
        if (unencoded) ++totals_.wide;
        // Remembers where the glyph first lands, for later codes to copy from. This must come
        // before push_back, while size() is still the index the glyph will get.
        if (!seen.placed) {
            seen.placed = true;
            seen.unencoded = unencoded;
            seen.position = static_cast<uint32_t>(glyphs.size());
        }
        glyphs.push_back(std::move(glyph));
        // `glyph` has been moved from, so the stored one is counted.
        count(glyphs.back());
        return true;
    }

    const GlyphTotals& totals() const { return totals_; }

private:
    struct Seen {
        Outcome outcome = Outcome::kUnseen;
        bool placed = false;     // `position` names a glyph of the font
        bool unencoded = false;  // ... of the unencoded array
        uint32_t position = 0;
    };

    void count(const BdfGlyph& g) {
        GlyphTotals& t = totals_;
        t.max_ascent = std::max<int32_t>(t.max_ascent, g.bbx.ascent);
        t.max_descent = std::max<int32_t>(t.max_descent, g.bbx.descent);
        t.min_x = std::min<int32_t>(t.min_x, g.bbx.x_offset);
        t.max_right = std::max<int32_t>(t.max_right, g.bbx.x_offset + g.bbx.width);
        t.ink_width_sum += g.bbx.width;
        // The first glyph sets the advance the others are compared with. A single different one
        // clears same_advance for good, and the font then stays proportional.
        if (t.made++ == 0)
            t.advance = g.dwidth;
        else if (g.dwidth != t.advance)
            t.same_advance = false;
    }

    FT_Face face_;
    // Held by reference, and the face and font by pointer, so all three must outlive the
    // converter. convertGlyphs() keeps it as a local.
    const BdfOptions& options_;
    BdfFont* font_;
    std::vector<Seen> seen_;  // by glyph index
    std::vector<bool> misplaced_;
    FT_Int32 load_flags_;
    MonoBitmap mono_;
    GlyphTotals totals_;
};

// Every code of the character map (or every glyph index without one): the
// Basic Multilingual Plane code by code, and through a full-repertoire map
// the codes past it that the map holds, in order.
GlyphTotals convertGlyphs(FT_Face face, bool mapped, bool full_repertoire, long face_glyphs,
                          const BdfOptions& o, BdfFont* font, BdfCallback callback,
                          void* client_data) {
    const int32_t maximum = static_cast<int32_t>(std::min<long>(face_glyphs, INT32_MAX));
    bdfReport(callback, client_data, BDF_LOAD_START, 0, maximum);
    GlyphConverter converter(face, o, font);
    size_t reported = 0;
    auto add = [&](long code, FT_UInt index) {
        if (!converter.add(code, index)) return false;
        // Several codes may share one glyph of the face, so more glyphs
        // can be made than the face has; the progress stays at its end then.
        const size_t made = converter.totals().made;
        // Codes that were left out do not change the count, so progress is reported only when a
        // glyph was added.
        if (made != reported) {
            reported = made;
            bdfReport(callback, client_data, BDF_LOADING,
                      static_cast<int32_t>(std::min<size_t>(made, static_cast<size_t>(maximum))),
                      maximum);
        }
        return true;
    };

    // Without a map the glyph numbers serve as codes: a face of 300 glyphs gives 0 to 299, and one
    // of no glyphs gives -1, so that the loop does not run.
    const long last_code = mapped ? 0xFFFE : std::min<long>(face_glyphs, BDF_MAX_CODE) - 1;
    bool going = true;
    for (long code = 0; code <= last_code && going; ++code) {
        FT_UInt index = mapped ? ft().FT_Get_Char_Index(face, static_cast<FT_ULong>(code))
                               : static_cast<FT_UInt>(code);
        // 0 is FreeType's answer for a code the map lacks, and glyph 0 is the shape shown for
        // missing characters. Nothing is added for it, in glyph-index mode either.
        if (index != 0) going = add(code, index);
    }
    if (going && mapped && full_repertoire && o.keep_unencoded) {
        FT_UInt index = 0;
        // FT_Get_Next_Char finds the first mapped code after the one given and sets the index to 0
        // when there is none. Starting from 0xFFFF, the pass begins at U+10000 and visits only
        // codes the map holds.
        FT_ULong code = ft().FT_Get_Next_Char(face, 0xFFFF, &index);
        while (index != 0 && bdfIsWideCode(static_cast<int64_t>(code))) {
            if (!add(static_cast<long>(code), index)) break;
            const FT_ULong next = ft().FT_Get_Next_Char(face, code, &index);
            // Codes have to rise. A map that led back to the same or a lower code would keep this
            // loop running for ever.
            if (next <= code) break;
            code = next;
        }
    }

    // Fewer glyphs than the maximum were made, so the last report above fell short of the end.
    if (converter.totals().made < static_cast<size_t>(maximum))
        bdfReport(callback, client_data, BDF_LOADING, maximum, maximum);
    return converter.totals();
}

void setFontBox(const GlyphTotals& totals, BdfFont* font) {
    // The casts hold thanks to the range tests in renderGlyph(): the edges lie within -32767 and
    // 32767, so width and height come to 65534 at most. At least one glyph must have been made, or
    // min_x would still be 32767.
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
    // Scales font units to pixels and drops the fraction: with 2048 units per em at 16 pixels, an
    // Ascender of 1900 gives 14 and a Descender of -500 gives 3. The header counts depth below the
    // baseline as negative and FONT_DESCENT counts it as positive, hence the change of sign.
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
    // Null for a face without an OS/2 table; bold and italic then both read as false.
    const TT_OS2* os2 = static_cast<const TT_OS2*>(ft().FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool bold = os2 && (os2->fsSelection & 0x20);
    const bool italic = os2 && (os2->fsSelection & 0x01);

    // XLFD counts point sizes in tenths: 12 points are written as 120.
    bdfAddFontPropertyInteger(font, "POINT_SIZE", o.point_size * 10);
    bdfAddFontPropertyInteger(font, "PIXEL_SIZE",
                              bdfComputePixelSize(o.point_size, o.resolution_y));
    bdfAddFontPropertyCardinal(font, "RESOLUTION_X", font->resolution_x);
    bdfAddFontPropertyCardinal(font, "RESOLUTION_Y", font->resolution_y);
    bdfAddFontPropertyInteger(font, "FONT_ASCENT", font_ascent);
    bdfAddFontPropertyInteger(font, "FONT_DESCENT", font_descent);
    bdfAddFontPropertyInteger(
        font, "AVERAGE_WIDTH",
        static_cast<int32_t>((static_cast<double>(totals.ink_width_sum) / totals.made + 0.5) * 10));
    bdfAddFontPropertyAtom(font, "SPACING",
                           font->spacing == BDF_SPACING_MONOWIDTH  ? "M"
                           : font->spacing == BDF_SPACING_CHARCELL ? "C"
                                                                   : "P");
    bdfAddFontPropertyAtom(font, "FOUNDRY", "FreeType");
    std::string text;
    // The 1 asks for spaces in place of hyphens: "Sans-Mono" in an XLFD name would read as two
    // fields.
    if (bdfOtfName(face, BDF_OTF_NAME_FAMILY, 1, &text) == 0) text = "Unknown";
    bdfAddFontPropertyAtom(font, "FAMILY_NAME", text);

    // A font imported by glyph index keeps these two values, as its codes stand for no characters.
    std::string registry = "Unknown", encoding = "0";
    if (mapped) {
        // The full-repertoire maps hold Unicode as the 16-bit ones do.
        registry = bdfOtfIsFullRepertoire(platform_id, encoding_id)
                       ? "ISO10646"
                       : bdfOtfEncodingName(platform_id, encoding_id);
        // The encoding table writes Latin-1 as one word, while XLFD wants registry and encoding
        // apart: "ISO8859" and "1". ISO10646 takes "1" as well, and other names, such as "Big5",
        // stay with "0".
        if (registry == "ISO8859-1") {
            registry = "ISO8859";
            encoding = "1";
        } else if (registry == "ISO10646") {
            encoding = "1";
        }
    }
    bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", registry);
    bdfAddFontPropertyAtom(font, "CHARSET_ENCODING", encoding);

    std::string weight;
    // The order of the tests matters. "Regular" becomes "Medium" first; then the bold flag
    // replaces any other text, so "Bold Italic" becomes "Bold"; a face with neither subfamily nor
    // flag gets "Medium". Failing all three, the subfamily stands as it is.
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
    // A missing or empty name adds no property. Hyphens are kept here, since neither text is a
    // field of the XLFD name.
    if (bdfOtfName(face, BDF_OTF_NAME_NOTICE, 0, &text) > 0)
        bdfAddFontPropertyAtom(font, "COPYRIGHT", text);
    if (bdfOtfName(face, BDF_OTF_NAME_POSTSCRIPT, 0, &text) > 0)
        bdfAddFontPropertyAtom(font, "_TTF_PSNAME", text);
}

// What the file lacks or FreeType could not read: each a message line.
// Any of them makes the font partial.
std::vector<std::string> damageReport(const GlyphTotals& totals, long face_glyphs,
                                      const std::string& cut) {
    // Glyphs too large or out of range are not among these lines, so they alone do not make a font
    // partial. bdfLoadOtfFont() hands their counts to bdfAppendLeftOutMessages().
    std::vector<std::string> lines;
    if (!cut.empty()) lines.push_back(cut);
    char buffer[256];
    if (totals.failed_glyphs) {
        std::snprintf(buffer, sizeof buffer,
                      "%ld glyphs of the face failed to load or render (%ld codes left out); "
                      "FreeType: %s.",
                      totals.failed_glyphs, totals.failed_codes, totals.failure.c_str());
        lines.push_back(buffer);
    }
    if (totals.misplaced_glyphs) {
        std::snprintf(buffer, sizeof buffer,
                      "%ld glyphs of the face lie outside its glyph table, by its location "
                      "table (%ld codes left out).",
                      totals.misplaced_glyphs, totals.misplaced_codes);
        lines.push_back(buffer);
    }
    if (totals.missing_glyphs) {
        std::snprintf(buffer, sizeof buffer,
                      "%ld codes of the character map lead to glyphs the face does not have "
                      "(it has %ld).",
                      totals.missing_glyphs, face_glyphs);
        lines.push_back(buffer);
    }
    if (totals.stopped_at >= 0) {
        std::snprintf(buffer, sizeof buffer,
                      "The import stopped at code U+%04lX: the glyphs made would exceed %zu MB.",
                      static_cast<unsigned long>(totals.stopped_at), BDF_MAX_INPUT_SIZE >> 20);
        lines.push_back(buffer);
    }
    return lines;
}

}  // namespace

// Changes the options only when it returns true. A scalable face can be rendered at the size asked
// for, and one with several strikes offers no single size to take, so both leave the options
// alone.
bool bdfOtfUseSingleStrike(FT_Face face, BdfOptions* options) {
    if (!face || !options || FT_IS_SCALABLE(face) || face->num_fixed_sizes != 1 ||
        !face->available_sizes)
        return false;
    const FT_Bitmap_Size& strike = face->available_sizes[0];
    const int64_t y_ppem = (static_cast<int64_t>(strike.y_ppem) + 32) >> 6;
    const int64_t x_ppem = (static_cast<int64_t>(strike.x_ppem) + 32) >> 6;
    if (y_ppem < 1 || y_ppem > 65535 || x_ppem < 1 || x_ppem > 65535) return false;
    const int64_t resolution = options->resolution_y;
    // Keeps the resolution asked for if the strike is a whole number of points at it: 25 pixels at
    // 100 dpi are 18 points. 13 pixels would be 9.36 points, so the lines below take 13 points at
    // 72 dpi instead, where a point is a pixel.
    if (x_ppem == y_ppem && options->resolution_x == resolution && resolution >= 1 &&
        resolution <= 65535 && (y_ppem * 72) % resolution == 0 && y_ppem * 72 / resolution >= 1 &&
        y_ppem * 72 / resolution <= 65535) {
        options->point_size = static_cast<int32_t>(y_ppem * 72 / resolution);
        return true;
    }
    options->point_size = static_cast<int32_t>(y_ppem);
    options->resolution_y = 72;
    // Unequal sizes across and down are expressed through the horizontal resolution, rounded to
    // the nearest: a strike of 7 by 13 gives (504 + 6) / 13 = 39 dpi.
    options->resolution_x =
        static_cast<int32_t>(std::clamp<int64_t>((72 * x_ppem + y_ppem / 2) / y_ppem, 1, 65535));
    return true;
}

std::string bdfOtfCutShort(std::span<const uint8_t> bytes, long face_index) {
    SfntDirectory directory;
    // Works on the bytes without FreeType, so loadOtfFormat() can use it when a face does not
    // open. A WOFF file starts with none of the tags readDirectory() knows and gets an empty text.
    if (!readDirectory(memoryReader(bytes), bytes.size(), face_index, &directory)) return {};
    return cutShortMessage(directory);
}

// The steps depend on their order: the map and the size are set on the face before glyphs are
// rendered, the totals are complete before the font box and metrics are taken from them, and the
// XLFD name is made once its properties are in place. The face keeps the map and size set here.
BdfResult<BdfFontPtr> bdfLoadOtfFont(FT_Face face, int platform_id, int encoding_id,
                                     const BdfOptions* options, BdfCallback callback,
                                     void* client_data) {
    if (!face) return bdfFailure("No face to import.");
    const BdfOptions o = options ? *options : bdfDefaultOptions();
    if (BdfStatus size = checkSize(o); !size) return bdfFailure(size.error());

    const bool mapped = chooseCharmap(face, &platform_id, &encoding_id);
    const long face_glyphs = std::max<long>(0, face->num_glyphs);
    BdfFontPtr font = newFont(o, face_glyphs);

    // Points into the face, which owns the table. It is null for a face without one, and
    // logicalMetrics() then uses other sources.
    const TT_HoriHeader* hhea =
        static_cast<const TT_HoriHeader*>(ft().FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The size is in 64ths of a point, and a width of 0 means the same as the height.
    FT_Error e = ft().FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(o.point_size) * 64,
                                       static_cast<FT_UInt>(o.resolution_x),
                                       static_cast<FT_UInt>(o.resolution_y));
    // Taken before the size is judged, so that a failure there can name the missing tables too.
    const std::string cut = cutTables(face);
    if (e || !face->size)
        return bdfFailure(sizeProblem(face, o, e) + (cut.empty() ? "" : " " + cut));

    const GlyphTotals totals = convertGlyphs(
        face, mapped, mapped && bdfOtfIsFullRepertoire(platform_id, encoding_id), face_glyphs, o,
        font.get(), callback, client_data);
    const std::vector<std::string> damage = damageReport(totals, face_glyphs, cut);
    // Ends the import before addProperties() divides by the number of glyphs made and setFontBox()
    // relies on there being one.
    if (totals.made == 0) {
        std::string text = "No glyph of the face renders at this size";
        if (totals.too_large)
            text += "; " + std::to_string(totals.too_large) + " would be larger than 65535 bytes";
        if (totals.out_of_range)
            text += "; " + std::to_string(totals.out_of_range) + " have metrics out of range";
        text += ".";
        for (const std::string& line : damage) text += " " + line;
        return bdfFailure(text);
    }

    setFontBox(totals, font.get());
    int32_t font_ascent, font_descent;
    logicalMetrics(face, hhea, totals, &font_ascent, &font_descent);
    // Every glyph keeps its advance; only one shared by all makes the font
    // monowidth, with that width.
    if (totals.same_advance) {
        // A font of a single glyph ends up here as well.
        font->spacing = BDF_SPACING_MONOWIDTH;
        font->monowidth = totals.advance;
    }
    addProperties(face, o, totals, font_ascent, font_descent, mapped, platform_id, encoding_id,
                  font.get());
    font->name = bdfMakeXlfdName(font.get(), nullptr, nullptr);
    addNameProperties(face, font.get());

    static const char kConverted[] = "Font converted from OTF to BDF.";
    // sizeof counts the closing null, which is no part of the text.
    bdfAppendComment(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendMessage(font.get(), kConverted, sizeof kConverted - 1);
    bdfAppendLeftOutMessages(font.get(), totals.too_large, totals.out_of_range);
    if (totals.wide)
        bdfAppendMessageF(font.get(),
                          "Codes above U+FFFF: %ld glyphs kept unencoded with their codes.",
                          totals.wide);
    for (const std::string& line : damage) bdfAppendMessage(font.get(), line);
    font->partial = !damage.empty();
    font->modified = 1;

    return font;
}

bool bdfOtfHasSfntSignature(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12) return false;
    // These tags are enough by themselves. Bytes 4 and 5 hold part of a version or of the inner
    // font's tag in such files, so the table count cannot be tested there.
    static const char* const kCollections[] = {"ttcf", "wOFF", "wOF2"};
    for (const char* tag : kCollections)
        if (std::memcmp(bytes.data(), tag, 4) == 0) return true;
    // The bare version tags are short: the table count must be one a font
    // can have too.
    static const char* const kFonts[] = {"\0\1\0\0", "OTTO", "true", "typ1"};
    // The table count is stored high byte first: 00 10 means 16 tables.
    const unsigned tables = (bytes[4] << 8) | bytes[5];
    for (const char* tag : kFonts)
        if (std::memcmp(bytes.data(), tag, 4) == 0) return tables >= 1 && tables <= 1024;
    return false;
}

namespace {

// One FreeType library for the table's probe and reader, or why there is
// none.
BdfResult<BdfFtLibraryPtr>& formatLibraryResult() {
    // Made at the first use and kept until the program ends, a failure included: FreeType is not
    // tried again.
    static BdfResult<BdfFtLibraryPtr> library = bdfOtfNewLibrary();
    return library;
}

FT_Library formatLibrary() {
    BdfResult<BdfFtLibraryPtr>& library = formatLibraryResult();
    // Null after a failure; callers then take the reason from formatLibraryResult().
    return library ? library.value().get() : nullptr;
}

int probeOtf(std::span<const uint8_t> bytes) {
    if (!bdfOtfHasSfntSignature(bytes)) return 0;
    // Without FreeType the reader says what is missing.
    if (!formatLibrary()) return 30;
    BdfResult<BdfFtFacePtr> face = bdfOtfOpenMemoryFace(formatLibrary(), bytes, 0);
    // A file that has the signature but does not open is still claimed, so that loadOtfFormat()
    // can tell what is wrong with it. Only a face that opens and is no sfnt is turned down.
    return !face || FT_IS_SFNT(face->get()) ? 30 : 0;
}

BdfResult<BdfLoadedFonts> loadOtfFormat(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data) {
    FT_Library library = formatLibrary();
    if (!library) return bdfFailure(formatLibraryResult().error());
    const BdfOtfImportOptions& otf = options.otf;
    BdfResult<BdfFtFacePtr> opened = bdfOtfOpenMemoryFace(library, bytes, otf.face_index);
    if (!opened) {
        std::string error;
        BdfFtFacePtr first = bdfOtfOpenMemoryFace(library, bytes, 0).take();
        // An index past the last face and a face that is damaged both fail to open. The number of
        // faces, read from face 0, tells the two apart.
        if (first && otf.face_index >= first->num_faces)
            error = "there is no face " + std::to_string(otf.face_index) + "; the file has " +
                    std::to_string(first->num_faces) + " (--list shows them)";
        else
            error = "FreeType cannot open face " + std::to_string(otf.face_index) + ": " +
                    opened.error();
        if (std::string cut = bdfOtfCutShort(bytes, otf.face_index); !cut.empty())
            error += ". " + cut;
        return bdfFailure(error);
    }
    BdfFtFacePtr face = opened.take();
    BdfOptions font_options = options.font;
    // 0 stands for a resolution nobody asked for. Both must be filled in before
    // bdfOtfUseSingleStrike(), which reckons with them.
    if (font_options.resolution_x == 0) font_options.resolution_x = otf.default_resolution;
    if (font_options.resolution_y == 0) font_options.resolution_y = otf.default_resolution;
    // Without a size asked for, a font of one bitmap strike is read at it:
    // the default size would only be refused.
    if (!otf.size_given) bdfOtfUseSingleStrike(face.get(), &font_options);
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), otf.platform_id, otf.encoding_id,
                                                  &font_options, callback, client_data);
    if (!loaded) return bdfFailure(loaded.error());
    BdfFontPtr font = loaded.take();
    if (!options.file_name.empty())
        bdfAddFontPropertyAtom(font.get(), "_TTF_FONTFILE", options.file_name);
    BdfLoadedFonts fonts;
    fonts.fonts.push_back(BdfLoadedFont{std::move(font), std::string()});
    return fonts;
}

BdfResult<std::string> listOtfFormat(std::span<const uint8_t> bytes, const BdfFormatOptions&) {
    FT_Library library = formatLibrary();
    if (!library) return bdfFailure(formatLibraryResult().error());
    BdfResult<std::vector<BdfOtfFaceInfo>> faces = bdfOtfListFaces(library, bytes);
    if (!faces) return bdfFailure(faces.error());
    std::string out;
    for (const BdfOtfFaceInfo& face : faces.value()) {
        out += "Face " + std::to_string(face.index) + ": " + face.full_name + "\n";
        // No map has a negative ID, so a face without a default map gets no line marked.
        BdfOtfCharmap preferred{-1, -1};
        if (BdfFtFacePtr open = bdfOtfOpenMemoryFace(library, bytes, face.index).take())
            bdfOtfDefaultCharmap(open.get(), &preferred);
        bool marked = false;
        for (const BdfOtfCharmap& map : face.charmaps) {
            // A face can list the same pair more than once; only the first is marked.
            const bool is_default = !marked && map.platform_id == preferred.platform_id &&
                                    map.encoding_id == preferred.encoding_id;
            marked |= is_default;
            out += "  --platform " + std::to_string(map.platform_id) + " --encoding " +
                   std::to_string(map.encoding_id) + ": " + bdfOtfPlatformName(map.platform_id) +
                   ", " + bdfOtfEncodingName(map.platform_id, map.encoding_id) +
                   (is_default ? " (default)" : "") + "\n";
        }
    }
    return out;
}

}  // namespace

// No save function is set, so this entry only reads. The fields must be named in the order
// BdfFormat declares them, and those left out keep their defaults.
const BdfFormat BDF_FORMAT_OTF = {
    .name = "OpenType",
    .description =
        "OpenType/TrueType font or collection (.otf, .ttf, .ttc, .otb), rendered by FreeType",
    .probe = probeOtf,
    .load = loadOtfFormat,
    .list = listOtfFormat,
    .import_entry = {.label = "TrueType Font",
                     .mnemonic = 'T',
                     .accelerator = "Ctrl<Key>y",
                     .accelerator_text = "Ctrl+Y",
                     .rank = 4,
                     .dialog_title = "Import OpenType Font",
                     .pattern = "*.[OoTt][Tt][FfCcEeBb]"},
};
