// PSF1/PSF2 reading, and PSF2 and Unicode-map writing.
#include "formats/psf.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "bdf/writer.h"
#include "core/io.h"
#include "core/properties.h"
#include "core/xlfd.h"
#include "edit/glyph_list.h"
#include "formats/otb_charset.h"

namespace {

// Neither mark can begin a UTF-8 character, because continuationCount() rejects lead bytes from
// 0xF8 up. That lets both stand between characters in a byte string without any escaping.
constexpr uint8_t kSequenceMark = 0xFE;
constexpr uint8_t kEntryEnd = 0xFF;
constexpr size_t kPsf2HeaderSize = 32;
constexpr uint32_t kPsfResolution = 72;

std::string format(const char* fmt, auto... args) {
    char buffer[256];
    // snprintf returns the length the full text would have had, which can exceed the buffer. The
    // clamp cuts long text to 255 characters instead of reading past the end. Arguments pass
    // through a C variadic call, so strings must be given as const char*.
    int n = std::snprintf(buffer, sizeof buffer, fmt, args...);
    if (n < 0) return {};
    return std::string(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// How reading the Unicode table ended.
enum class TableEnd {
    Read,     // the end of the file or of the kept glyphs
    Short,    // the file ends inside a character
    Long,     // data after the last declared glyph's entry
    Corrupt,  // a malformed character
};

// Reads the Unicode table into the glyphs' mapping bytes.  `declared` is
// the header's glyph count; glyphs beyond the kept ones end the table
// quietly.  On an error, *glyph_index is the glyph whose entry was read;
// otherwise the number of glyphs whose entries were closed.
TableEnd readUnicodeTable(BdfByteReader& in, int version, std::vector<BdfGlyph>& glyphs,
                          uint64_t declared, size_t* glyph_index) {
    size_t g = 0;
    *glyph_index = 0;
    while (in.remaining() > 0) {
        *glyph_index = g;
        if (g >= declared) return TableEnd::Long;
        if (g >= glyphs.size()) return TableEnd::Read;
        BdfGlyphBytes& mapping = glyphs[g].unicode;
        if (version == 2) {
            uint8_t lead = in.u8();
            if (lead == kEntryEnd) {
                ++g;
                continue;
            }
            if (lead == kSequenceMark) {
                mapping.push_back(lead);
                continue;
            }
            int follow = bdfPsfContinuationCount(lead);
            if (follow < 0) return TableEnd::Corrupt;
            uint8_t character[4] = {lead};
            for (int k = 1; k <= follow; ++k) {
                if (in.remaining() == 0) return TableEnd::Short;
                character[k] = in.u8();
                if (!bdfPsfIsContinuation(character[k])) return TableEnd::Corrupt;
            }
            mapping.insert(mapping.end(), character, character + follow + 1);
        } else {
            if (in.remaining() < 2) return TableEnd::Short;
            uint16_t value = in.u16le();
            if (value == 0xFFFF) {
                ++g;
            } else if (value == 0xFFFE) {
                mapping.push_back(kSequenceMark);
            } else {
                bdfPsfAppendUtf8(&mapping, value);
            }
        }
    }
    *glyph_index = g;
    return TableEnd::Read;
}

bool writeU32(std::FILE* file, uint32_t value) {
    // Taking the bytes by shifts gives little-endian output on any host: 32 is written as 20 00 00
    // 00.
    uint8_t b[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                    uint8_t(value >> 24)};
    return std::fwrite(b, 1, 4, file) == 4;
}

}  // namespace

int bdfPsfVersion(std::span<const uint8_t> bytes) {
    // The size tests come first in each condition, so short or empty input returns 0 without
    // reading past the span.
    if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
        bytes[3] == 0x86)
        return 2;
    if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) return 1;
    return 0;
}

BdfResult<BdfFontPtr> bdfLoadPsfFont(std::span<const uint8_t> bytes, BdfCallback callback,
                                     void* client_data, int32_t* cell_width) {
    const int version = bdfPsfVersion(bytes);
    if (version == 0) return bdfFailure("not a PSF font (no PSF1 or PSF2 magic number)");

    BdfByteReader in(bytes);
    std::vector<std::string> notes;
    uint32_t width = 0, height = 0, charsize = 0;
    uint64_t declared = 0;
    bool has_table = false;
    size_t data_offset = 0;
    if (version == 1) {
        in.skip(2);
        uint8_t mode = in.u8();
        uint8_t size = in.u8();
        if (!in.ok()) return bdfFailure("PSF1 header is truncated");
        width = 8;
        height = charsize = size;
        declared = (mode & 0x01) ? 512 : 256;
        // 0x02 announces a table, 0x04 a table with sequences: either way
        // the table follows the glyphs.
        has_table = (mode & 0x06) != 0;
        data_offset = 4;
    } else {
        in.skip(4);
        in.u32le();  // version: every version so far has this layout
        uint32_t header_size = in.u32le();
        uint32_t flags = in.u32le();
        uint32_t length = in.u32le();
        charsize = in.u32le();
        height = in.u32le();
        width = in.u32le();
        if (!in.ok()) return bdfFailure("PSF2 header is truncated");
        declared = length;
        has_table = (flags & 0x01) != 0;
        data_offset = header_size;
        if (header_size < kPsf2HeaderSize) {
            notes.push_back(format("PSF2 header size %u is too small; glyphs read from offset 32.",
                                   header_size));
            data_offset = kPsf2HeaderSize;
        }
    }
    if (width == 0 || height == 0)
        return bdfFailure(format("PSF font has an empty glyph cell (%u x %u)", width, height));
    if (width > BDF_PSF_MAX_DIMENSION || height > BDF_PSF_MAX_DIMENSION)
        return bdfFailure(format("PSF glyph cell %u x %u is too large", width, height));
    const uint32_t row_bytes = bdfRowBytes(width, 1);
    const uint64_t needed = uint64_t(row_bytes) * height;
    if (needed > BDF_MAX_BITMAP_SIZE)
        return bdfFailure(format("PSF glyph cell %u x %u is too large", width, height));
    if (charsize < needed)
        return bdfFailure(
            format("PSF2 glyph size %u is too small for %u x %u pixels", charsize, width, height));
    if (charsize > needed)
        notes.push_back(
            format("PSF2 glyph size %u is larger than %u x %u pixels need; the extra "
                   "bytes are ignored.",
                   charsize, width, height));

    uint64_t kept = std::min<uint64_t>(declared, BDF_PSF_MAX_GLYPHS);
    bool partial = false;
    if (declared > kept) {
        partial = true;
        notes.push_back(format("PSF font holds %llu glyphs; only the first %u are kept.",
                               static_cast<unsigned long long>(declared), BDF_PSF_MAX_GLYPHS));
    }
    // Only glyphs with at least one byte in the file are made, so that the
    // glyph count can never outrun the file.
    const uint64_t available = data_offset < bytes.size() ? bytes.size() - data_offset : 0;
    const uint64_t present = (available + charsize - 1) / charsize;
    bool truncated = false;
    if (available / charsize < kept) {
        truncated = partial = true;
        if (available % charsize != 0)
            notes.push_back(
                format("PSF font ends inside glyph %llu of %llu: its missing rows are blank, "
                       "and the %llu glyphs after it are missing.",
                       static_cast<unsigned long long>(present - 1),
                       static_cast<unsigned long long>(declared),
                       static_cast<unsigned long long>(declared - present)));
        else
            notes.push_back(format("PSF font ends after %llu of %llu glyphs.",
                                   static_cast<unsigned long long>(present),
                                   static_cast<unsigned long long>(declared)));
        kept = present;
    }
    if (kept == 0 && declared > 0)
        return bdfFailure(format("PSF font of %llu glyphs ends before its first glyph",
                                 static_cast<unsigned long long>(declared)));

    BdfFontPtr font = bdfNewFont(nullptr, int32_t(height), kPsfResolution, kPsfResolution,
                                 BDF_SPACING_CHARCELL, 1);
    if (!font) return bdfFailure("cannot create a font");
    // The box follows the PSF cell exactly; the default metrics of a new font
    // agree only for heights up to 133.
    font->bbx.width = uint16_t(width);
    font->bbx.height = uint16_t(height);
    font->bbx.x_offset = 0;
    font->bbx.y_offset = int16_t(-int32_t(height / 4));
    bdfUpdateBBXDerived(&font->bbx);
    font->monowidth = uint16_t(width);
    font->logical_ascent = font->bbx.ascent;
    font->logical_descent = font->bbx.descent;
    const uint16_t swidth = bdfComputeSwidth(uint16_t(width), int32_t(height), kPsfResolution);

    // The bits after the last pixel of a row are kept clear, as in every
    // bitmap of the model, whatever the file holds there.
    const uint8_t spare_mask = uint8_t(0xFF << ((8 - width % 8) % 8));
    const int32_t total = int32_t(kept);
    bdfReport(callback, client_data, BDF_LOAD_START, 0, total);
    font->glyphs.resize(size_t(kept));
    BdfGlyphArena arena;
    for (size_t i = 0; i < kept; ++i) {
        BdfGlyph& glyph = font->glyphs[i];
        glyph.encoding = int32_t(i);
        glyph.dwidth = uint16_t(width);
        glyph.swidth = swidth;
        glyph.bbx = font->bbx;
        uint8_t* bitmap = arena.place(&glyph.bitmap, size_t(needed));
        const uint64_t offset = data_offset + uint64_t(i) * charsize;
        const size_t take = size_t(std::min<uint64_t>(needed, bytes.size() - offset));
        if (take) std::memcpy(bitmap, bytes.data() + offset, take);
        if (spare_mask != 0xFF)
            for (uint32_t row = 0; row < height; ++row)
                glyph.bitmap[size_t(row) * row_bytes + row_bytes - 1] &= spare_mask;
        bdfReport(callback, client_data, BDF_LOADING, int32_t(i + 1), total);
    }

    for (const auto& note : notes) bdfAppendMessage(font.get(), note);
    if (has_table && !truncated) {
        // The table follows every declared glyph; `available / charsize`
        // bounds the product so that it cannot overflow.
        const bool table_in_file = declared <= available / charsize;
        const uint64_t table_offset = table_in_file ? data_offset + declared * charsize : 0;
        if (!table_in_file || table_offset >= bytes.size()) {
            // Only a font of more glyphs than are kept can get here with
            // its glyphs whole: its table lies beyond them.
            if (!partial)
                bdfAppendMessage(font.get(),
                                 "PSF font announces a Unicode table, but the file ends after "
                                 "its glyphs.");
            partial = true;
        } else {
            BdfByteReader table(bytes.subspan(size_t(table_offset)));
            size_t glyph_index = 0;
            const TableEnd end = readUnicodeTable(table, version, font->glyphs, declared,
                                                  &glyph_index);
            long encoding = long(glyph_index);
            if (end == TableEnd::Short)
                bdfAppendMessageF(font.get(), "PSF Unicode table too short at 0x%04lX (%ld).",
                                  encoding & 0xFFFF, encoding);
            else if (end == TableEnd::Corrupt)
                bdfAppendMessageF(font.get(), "PSF UTF-8 sequence corrupt at 0x%04lX (%ld).",
                                  encoding & 0xFFFF, encoding);
            else if (end == TableEnd::Long)
                bdfAppendMessage(font.get(), "PSF Unicode table too long.");
            else if (glyph_index < font->glyphs.size())
                bdfAppendMessageF(font.get(),
                                  "PSF Unicode table ends after the entries of %zu of %zu "
                                  "glyphs; the others have no mappings.",
                                  glyph_index, font->glyphs.size());
            // The mappings after a cut or a corrupt character are lost, and
            // so are those of glyphs the table never reached.
            if (end == TableEnd::Short || end == TableEnd::Corrupt ||
                (end == TableEnd::Read && glyph_index < font->glyphs.size()))
                partial = true;
        }
    }
    font->partial = partial;
    std::string converted = format("Font converted from PSF%c to BDF.", version == 1 ? '1' : '2');
    bdfAppendComment(font.get(), converted.data(), converted.size());
    bdfAppendMessage(font.get(), converted);
    if (cell_width) *cell_width = int32_t(width);
    return font;
}

// ---------------------------------------------------------------------------
// Writing

BdfPsfLayout bdfPsfExportLayout(std::span<const BdfGlyph> glyphs) {
    BdfPsfLayout layout;
    if (glyphs.empty()) return layout;
    layout.glyph_count = glyphs.size() <= 256 ? 256 : BDF_PSF_MAX_EXPORT;
    layout.positions.assign(glyphs.size(), -1);
    std::vector<bool> taken(layout.glyph_count, false);
    int64_t highest = -1;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int32_t code = glyphs[i].encoding;
        if (code < 0 || uint32_t(code) >= layout.glyph_count || taken[size_t(code)]) continue;
        layout.positions[i] = code;
        taken[size_t(code)] = true;
        highest = std::max<int64_t>(highest, code);
    }
    // The others after the highest kept position, then in the gaps below it.
    std::vector<int32_t> free;
    for (int64_t p = highest + 1; p < int64_t(layout.glyph_count); ++p) free.push_back(int32_t(p));
    for (int64_t p = 0; p < highest; ++p)
        if (!taken[size_t(p)]) free.push_back(int32_t(p));
    size_t next = 0;
    for (size_t i = 0; i < glyphs.size() && next < free.size(); ++i)
        if (layout.positions[i] < 0) layout.positions[i] = free[next++];
    return layout;
}

namespace {

constexpr size_t kBlank = SIZE_MAX;

// The list index of the glyph at each position of the export, or kBlank.
std::vector<size_t> glyphsByPosition(const BdfGlyphList& list, const BdfPsfLayout& layout) {
    std::vector<size_t> at(layout.glyph_count, kBlank);
    for (size_t i = 0; i < list.glyphs.size(); ++i)
        if (layout.positions[i] >= 0) at[size_t(layout.positions[i])] = i;
    return at;
}

std::string rangeText(long first, long last) {
    return std::to_string(first) + "-" + std::to_string(last);
}

// Why a glyph's mappings cannot be exported, or success.
BdfStatus checkMappings(const BdfGlyph& glyph, BdfPsfMappings* mappings) {
    BdfStatus decoded = bdfPsfDecodeMappings(glyph.unicode, mappings);
    if (decoded) return decoded;
    return bdfFailure(format("the Unicode mapping of glyph %ld (0x%04lX): ", long(glyph.encoding),
                             long(glyph.encoding)) +
                      decoded.error());
}

BdfStatus finishWrite(std::FILE* file, bool ok) {
    if (ok && std::fflush(file) == 0 && !std::ferror(file)) return {};
    return bdfWriteFailure();
}

BdfStatus writeUnicodeMap(std::FILE* file, const BdfGlyphList& list,
                          const std::vector<size_t>& at) {
    const char* position_format = at.size() <= 256 ? "0x%02lx" : "0x%03lx";
    BdfPsfMappings mappings;
    for (size_t position = 0; position < at.size(); ++position) {
        if (at[position] == kBlank) continue;
        if (BdfStatus checked = checkMappings(list.glyphs[at[position]], &mappings); !checked)
            return checked;
        std::string line = format(position_format, static_cast<unsigned long>(position));
        bool first = true;
        auto add = [&](uint32_t code, char separator) {
            line += first ? '\t' : separator;
            first = false;
            line += format("U+%05lx", static_cast<unsigned long>(code));
        };
        for (uint32_t code : mappings.singles) add(code, ' ');
        for (const auto& sequence : mappings.sequences)
            for (size_t k = 0; k < sequence.size(); ++k) add(sequence[k], k == 0 ? ' ' : ',');
        line += '\n';
        if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
            return finishWrite(file, false);
    }
    return finishWrite(file, true);
}

// Glyphs without mappings get the character their code stands for in the
// font's charset: the code itself for Unicode and ISO 8859-1, iconv's
// answer for the others.  A font that names no charset, or a symbol
// charset, gets none: its codes (a DOS code page, say) would be guessed.
void mapGlyphsByCharset(const BdfFont& font, BdfGlyphList* list) {
    const BdfCharsetMapper mapper(font);
    if (mapper.charset().name.empty() || mapper.charset().kind == BdfCharsetKind::Symbol) return;
    for (BdfGlyph& glyph : list->glyphs) {
        if (!glyph.unicode.empty() || glyph.encoding < 0) continue;
        const int64_t code = mapper.map(uint32_t(glyph.encoding));
        // Surrogate codes are no characters.
        if (code < 0 || (code >= 0xD800 && code <= 0xDFFF)) continue;
        bdfPsfAppendUtf8(&glyph.unicode, uint32_t(code));
    }
}

}  // namespace

BdfStatus bdfCheckPsfExport(const BdfFont& font) {
    if (font.glyphs.empty()) return bdfFailure("the font has no encoded glyphs");
    if (font.spacing == BDF_SPACING_PROPORTIONAL)
        return bdfFailure(
            "the font is proportional; PSF holds character-cell and monowidth fonts only");
    return {};
}

BdfStatus bdfExportPsfFont(std::FILE* file, BdfFont* font, const BdfOptions* options, long first,
                           long last) {
    if (!font) return bdfFailure("no font");
    if (BdfStatus exportable = bdfCheckPsfExport(*font); !exportable) return exportable;
    const std::string range = rangeText(first, last);
    if (first == last) return bdfFailure("the range " + range + " holds a single code");
    if (!file) return bdfFailure("no file to write");
    const int32_t mode = options ? options->psf_flags : BDF_PSF_ALL;
    if (last < first) std::swap(first, last);
    first = std::clamp<long>(first, 0, BDF_MAX_CODE);
    last = std::clamp<long>(last, 0, BDF_MAX_CODE);

    BdfGlyphList list;
    bdfCopyGlyphs(font, first, last, &list, false);
    if (list.glyphs.empty()) return bdfFailure("no encoded glyph in the range " + range);
    mapGlyphsByCharset(*font, &list);
    const BdfPsfLayout layout = bdfPsfExportLayout(list.glyphs);
    const std::vector<size_t> at = glyphsByPosition(list, layout);
    if (mode == BDF_PSF_UNIMAP) return writeUnicodeMap(file, list, at);

    const uint32_t width = list.bbx.width;
    const uint32_t height = list.bbx.height;
    if (width == 0 || height == 0)
        return bdfFailure(format("the glyphs of the range %s have an empty cell (%u x %u pixels)",
                                 range.c_str(), width, height));
    // No glyph the font holds is larger than this; a cell that is (a font
    // box grown by one far-off glyph) would write gigabytes of blank rows.
    const uint64_t cell_bytes = uint64_t(bdfRowBytes(width, 1)) * height;
    if (cell_bytes > BDF_MAX_BITMAP_SIZE)
        return bdfFailure(format(
            "the glyphs' cell of %u x %u pixels would take %llu bytes per "
            "PSF glyph, more than the %u a glyph may hold",
            width, height, static_cast<unsigned long long>(cell_bytes), BDF_MAX_BITMAP_SIZE));
    const uint32_t charsize = uint32_t(cell_bytes);

    bool with_table = false;
    if (mode & BDF_PSF_UNIMAP) {
        BdfPsfMappings mappings;
        for (size_t index : at) {
            if (index == kBlank || list.glyphs[index].unicode.empty()) continue;
            if (BdfStatus checked = checkMappings(list.glyphs[index], &mappings); !checked)
                return checked;
            with_table = true;
        }
    }

    // PSF glyphs are one bit deep: any ink of a gray glyph becomes a set
    // pixel.  The cell "font" gives the crop and pad helpers the export
    // cell's box and depth.
    if (list.bpp != 1) bdfConvertGlyphListDepth(&list, 1);
    auto cell_font = std::make_unique<BdfFont>();
    cell_font->bbx = list.bbx;
    cell_font->bpp = 1;
    cell_font->spacing = font->spacing;
    cell_font->monowidth = font->monowidth;

    static constexpr uint8_t kMagic[4] = {0x72, 0xB5, 0x4A, 0x86};
    bool ok = std::fwrite(kMagic, 1, 4, file) == 4;
    const uint32_t header[7] = {
        0,    uint32_t(kPsf2HeaderSize), with_table ? 1u : 0u, layout.glyph_count, charsize, height,
        width};
    for (uint32_t value : header) ok = ok && writeU32(file, value);

    BdfGlyph cell;
    cell.bbx = list.bbx;
    for (size_t position = 0; position < at.size() && ok; ++position) {
        cell.bitmap.assign(charsize, 0);
        if (at[position] != kBlank) {
            BdfGlyph& glyph = list.glyphs[at[position]];
            if (font->spacing == BDF_SPACING_CHARCELL) bdfCropGlyph(cell_font.get(), &glyph);
            bdfPadGlyph(cell_font.get(), &glyph, &cell);
        }
        ok = std::fwrite(cell.bitmap.data(), 1, charsize, file) == charsize;
    }
    if (with_table) {
        for (size_t position = 0; position < at.size() && ok; ++position) {
            if (at[position] != kBlank && !list.glyphs[at[position]].unicode.empty()) {
                const auto& unicode = list.glyphs[at[position]].unicode;
                ok = std::fwrite(unicode.data(), 1, unicode.size(), file) == unicode.size();
            }
            ok = ok && std::fputc(kEntryEnd, file) != EOF;
        }
    }
    return finishWrite(file, ok);
}
