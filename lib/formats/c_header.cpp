// Adafruit GFX fonts as C headers.  Each glyph's rows are packed bit by
// bit, most significant bit first and continuing across rows, every glyph
// starting on a byte.  yOffset, from the cursor to the glyph's top row
// (negative upward), counts as the library's own converter does: the
// cursor's row is the lowest row of a glyph standing on the baseline, so a
// glyph whose top is T rows above the baseline has the yOffset 1 - T.
#include "formats/c_header.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/properties.h"

namespace {

// The words a C or C++ compiler would not take as a name.
constexpr const char* kKeywords[] = {
    "alignas",   "alignof",  "and",      "asm",      "auto",     "bool",    "break",     "case",
    "catch",     "char",     "class",    "const",    "continue", "default", "delete",    "do",
    "double",    "else",     "enum",     "explicit", "export",   "extern",  "false",     "float",
    "for",       "friend",   "goto",     "if",       "inline",   "int",     "long",      "mutable",
    "namespace", "new",      "not",      "operator", "or",       "private", "protected", "public",
    "register",  "restrict", "return",   "short",    "signed",   "sizeof",  "static",    "struct",
    "switch",    "template", "this",     "throw",    "true",     "try",     "typedef",   "typeid",
    "typename",  "union",    "unsigned", "using",    "virtual",  "void",    "volatile",  "while",
    "xor",
};

// `text` as a C identifier: what is not a letter, digit or underscore
// becomes an underscore; a leading digit or underscore (names reserved to
// the implementation) gets a letter before it; a keyword an underscore after.
std::string cIdentifier(std::string_view text) {
    // Works byte by byte, so a letter of two bytes in UTF-8 becomes two underscores.
    std::string name;
    for (unsigned char c : text) name += std::isalnum(c) && c < 0x80 ? static_cast<char>(c) : '_';
    // "3x5_5px" becomes "Font3x5_5px", and an empty text becomes "Font", so the result is never
    // empty.
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0]))) name = "Font" + name;
    // Compared last, on the finished name: "int" becomes "int_".
    for (const char* keyword : kKeywords)
        if (name == keyword) return name + "_";
    return name;
}

// The first source that says something wins: the FAMILY_NAME property, the family in an XLFD name,
// the whole font name, then the output file's name up to its first dot. The result may be empty,
// which cIdentifier allows for.
std::string familyName(BdfFont& font, const BdfFormatOptions& options) {
    if (const BdfProperty* family = bdfGetFontProperty(&font, "FAMILY_NAME");
        family && family->format == BDF_PROPERTY_ATOM && !family->value.atom.empty())
        return family->value.atom;
    // An XLFD name: -FOUNDRY-FAMILY-...
    if (font.name.starts_with('-')) {
        // In "-Adobe-Helvetica-Bold" the hyphens found are at 6 and 16, and the nine characters
        // between them are the family. If the second or third hyphen is missing, or the family is
        // empty, the whole name is used instead.
        const size_t start = font.name.find('-', 1);
        const size_t end = start == std::string::npos ? start : font.name.find('-', start + 1);
        if (end != std::string::npos && end > start + 1)
            return font.name.substr(start + 1, end - start - 1);
    }
    if (!font.name.empty()) return font.name;
    const std::string& file = options.file_name;
    return file.substr(0, file.find('.'));
}

// Tries the PIXEL_SIZE property, then the point size at the vertical resolution, then the height
// of the bounding box. A property that is not positive, or a cardinal of 100000 or more, is passed
// over as if absent.
int32_t pixelSize(BdfFont& font) {
    if (const BdfProperty* size = bdfGetFontProperty(&font, "PIXEL_SIZE")) {
        if (size->format == BDF_PROPERTY_INTEGER && size->value.int32 > 0) return size->value.int32;
        if (size->format == BDF_PROPERTY_CARDINAL && size->value.card32 > 0 &&
            size->value.card32 < 100000)
            return static_cast<int32_t>(size->value.card32);
    }
    if (font.point_size > 0 && font.resolution_y > 0)
        return bdfComputePixelSize(font.point_size, font.resolution_y);
    return font.bbx.height;
}

// What a comment may show of a text: printable ASCII but the backslash,
// which would continue the line.
std::string commentText(std::string_view text) {
    // Line breaks become question marks too, as one would end the comment and leave the rest of
    // the text as code.
    std::string shown;
    for (unsigned char c : text) shown += c >= 0x20 && c < 0x7F && c != '\\' ? char(c) : '?';
    return shown;
}

// The fields are wider than those of the font's own table, so that a value out of range can be
// seen and refused before it is written.
struct GfxGlyph {
    long offset = 0;
    int width = 0, height = 0, advance = 0, x_offset = 0, y_offset = 0;
};

// For short pieces only: text past 127 characters is cut off. snprintf returns the length it
// wanted, or a negative number on error, hence the limits at both ends. Names, which can be of any
// length, are added to the text directly.
void appendf(std::string* out, const char* format, auto... values) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, values...);
    out->append(line, static_cast<size_t>(std::max(0, std::min<int>(n, sizeof line - 1))));
}

BdfStatus saveCHeader(std::FILE* file, BdfFont& font, const BdfFormatOptions& options, BdfCallback,
                      void*, std::vector<std::string>* notes) {
    long first = options.psf.first, last = options.psf.last;
    // Without a range the codes run from the first glyph to the last, which relies on `glyphs`
    // being in order of encoding.
    if (!options.psf.has_range) {
        if (font.glyphs.empty())
            return bdfFailure("the font has no encoded glyphs to write as a C header");
        first = font.glyphs.front().encoding;
        last = font.glyphs.back().encoding;
    }
    // Every refusal comes before the first byte is written, so a font that does not fit leaves
    // `file` untouched.
    if (first < 0 || last > 0xFFFF || first > last)
        return bdfFailure("the code range " + std::to_string(first) + "-" + std::to_string(last) +
                          " is not one an Adafruit GFX font can hold (0-65535)");
    // The bounding box stands in when the logical ascent and descent do not add up to a positive
    // height.
    const long line_height = font.logical_ascent + font.logical_descent > 0
                                 ? font.logical_ascent + font.logical_descent
                                 : font.bbx.height;
    if (line_height > 255)
        return bdfFailure("the font's line height " + std::to_string(line_height) +
                          " is more than an Adafruit GFX font holds (255)");

    std::vector<GfxGlyph> table;
    std::vector<uint8_t> bits;
    // `at` only moves forward as the codes rise, so the whole range is matched in one pass over
    // the glyphs.
    size_t at = bdfLowerBound(font.glyphs, first);
    // Every code in the range gets an entry, because a glyph is found in the table by its code
    // less `first`. A code without a glyph keeps zero sizes and a zero advance, and adds no bitmap
    // bytes.
    for (long code = first; code <= last; ++code) {
        GfxGlyph entry;
        entry.offset = static_cast<long>(bits.size());
        while (at < font.glyphs.size() && font.glyphs[at].encoding < code) ++at;
        if (at < font.glyphs.size() && font.glyphs[at].encoding == code) {
            const BdfGlyph& glyph = font.glyphs[at];
            entry.width = glyph.bbx.width;
            entry.height = glyph.bbx.height;
            entry.advance = glyph.dwidth;
            entry.x_offset = glyph.bbx.x_offset;
            // A glyph 7 high standing on the baseline gets 1 - 7 = -6; one 7 high reaching 2 below
            // it gets 1 - 5 = -4.
            entry.y_offset = 1 - (glyph.bbx.y_offset + glyph.bbx.height);
            const auto why = [&](const char* what, long value, const char* limits) {
                char code_text[16];
                std::snprintf(code_text, sizeof code_text, "%04lX", code);
                return bdfFailure("glyph " + std::string(code_text) + ": its " + what + " " +
                                  std::to_string(value) + " does not fit an Adafruit GFX font (" +
                                  limits + ")");
            };
            if (entry.width > 255) return why("width", entry.width, "0-255");
            if (entry.height > 255) return why("height", entry.height, "0-255");
            if (entry.advance > 255) return why("advance", entry.advance, "0-255");
            if (entry.x_offset < -128 || entry.x_offset > 127)
                return why("left offset", entry.x_offset, "-128-127");
            // The message gives the height above the baseline and not yOffset, so its limits are
            // turned round: -128 is a top of 129, and 127 a top of -126.
            if (entry.y_offset < -128 || entry.y_offset > 127)
                return why("top above the baseline", 1 - entry.y_offset, "-126-129");
            // The offset is where this glyph's bytes start, so the last glyph may itself run past
            // 65535.
            if (entry.offset > 0xFFFF)
                return why("bitmap offset", entry.offset, "at most 65535 bytes before it");
            const uint32_t row_bytes = bdfRowBytes(glyph.bbx.width, font.bpp);
            const size_t start = bits.size();
            const size_t count = size_t(entry.width) * size_t(entry.height);
            // Rounded up to whole bytes, so the next glyph starts on one: 5 x 7 is 35 bits and
            // takes 5 bytes. The new bytes are zero, so only ink has to be set.
            bits.resize(start + (count + 7) / 8);
            // A bitmap shorter than its box calls for is not read, and the glyph stays blank at
            // its full size.
            if (glyph.bitmap.size() >= size_t(row_bytes) * entry.height) {
                size_t bit = 0;
                // `bit` is not reset between rows, which is what packs them without padding. Bit
                // 10 falls in byte 1 under the mask 0x80 >> 2 = 0x20.
                for (int y = 0; y < entry.height; ++y)
                    for (int x = 0; x < entry.width; ++x, ++bit)
                        if (bdfGetPixel(glyph.bitmap.data(), row_bytes, font.bpp, x, y))
                            bits[start + bit / 8] |= uint8_t(0x80 >> (bit % 8));
            }
        }
        table.push_back(entry);
    }

    if (notes) {
        if (font.bpp != 1)
            notes->push_back(
                "an Adafruit GFX font is one bit deep: every inked pixel of the "
                "gray glyphs is set");
        if (!font.unencoded.empty())
            notes->push_back("the " + std::to_string(font.unencoded.size()) +
                             " unencoded glyphs are not in the C header");
        // The glyphs before the first code and those from `last + 1` on; none are left outside
        // when the range came from the font itself.
        const size_t below = bdfLowerBound(font.glyphs, first);
        const size_t outside = below + (font.glyphs.size() - bdfLowerBound(font.glyphs, last + 1));
        if (outside)
            notes->push_back(std::to_string(outside) + " glyphs outside the codes " +
                             std::to_string(first) + "-" + std::to_string(last) +
                             " are not in the C header");
    }

    // The same name is the stem of the include guard, both arrays and the font, so it has to be a
    // valid identifier.
    const std::string name = bdfGfxFontName(font, options);
    std::string out;
    out += "// Adafruit GFX font " + name + ", from " + commentText(font.name) + "\n";
    out += "#ifndef " + name + "_GFX_H\n#define " + name + "_GFX_H\n\n";
    // Lets the header compile where the platform does not define PROGMEM.
    out += "#ifndef PROGMEM\n#define PROGMEM\n#endif\n\n";
    out += "const uint8_t " + name + "Bitmaps[] PROGMEM = {";
    // C wants at least one element; the byte after the last glyph is never read.
    if (bits.empty()) bits.push_back(0);
    for (size_t i = 0; i < bits.size(); ++i) {
        // Starts a new line before every twelfth byte, the first included.
        out += i % 12 ? " " : "\n  ";
        appendf(&out, "0x%02X%s", unsigned(bits[i]), i + 1 < bits.size() ? "," : "");
    }
    out += " };\n\nconst GFXglyph " + name + "Glyphs[] PROGMEM = {\n";
    for (size_t i = 0; i < table.size(); ++i) {
        const GfxGlyph& g = table[i];
        const long code = first + static_cast<long>(i);
        // The last entry gets a space in place of its comma, which keeps the comments in one
        // column.
        appendf(&out, "  { %5ld, %3d, %3d, %3d, %4d, %4d }%s  // 0x%02lX", g.offset, g.width,
                g.height, g.advance, g.x_offset, g.y_offset, i + 1 < table.size() ? "," : " ",
                code);
        // The character is shown only where it is printable ASCII; the other codes have their
        // hexadecimal number alone.
        if (code >= 0x20 && code < 0x7F && code != '\\') appendf(&out, " '%c'", int(code));
        out += "\n";
    }
    out += "};\n\nconst GFXfont " + name + " PROGMEM = {\n";
    // The casts drop the const of the arrays, as the pointers in GFXfont are not to const.
    out += "  (uint8_t  *)" + name + "Bitmaps,\n";
    out += "  (GFXglyph *)" + name + "Glyphs,\n";
    appendf(&out, "  0x%02lX, 0x%02lX, %ld };\n\n#endif\n", first, last, line_height);

    // Cleared so that an error left by an earlier call is not taken for the cause of a failed
    // write.
    errno = 0;
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fflush(file) != 0)
        return bdfWriteFailure();
    return {};
}

}  // namespace

// "Helvetica" at 12 pixels gives "Helvetica12px". A size that is not positive is left out of the
// name.
std::string bdfGfxFontName(BdfFont& font, const BdfFormatOptions& options) {
    const int32_t size = pixelSize(font);
    std::string name = familyName(font, options);
    // "3x5" of 5 pixels is "3x5_5px", not "3x55px".
    if (size > 0 && !name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name += '_';
    return cIdentifier(name + (size > 0 ? std::to_string(size) + "px" : ""));
}

// The entry has a save function and no loader. The --range codes reach saveCHeader through
// `options.psf`.
const BdfFormat BDF_FORMAT_C_HEADER = {
    .name = "GFX",
    .description = "Adafruit GFX font (C header)",
    .save_extensions = {".h"},
    .save_description =
        "Adafruit GFX font as a C header: the codes from the first to the last "
        "encoded glyph (or --range), one bit deep",
    .save = saveCHeader,
    .export_entry = {.label = "C Header (Adafruit GFX)",
                     .mnemonic = 'H',
                     .rank = 6,
                     .dialog_title = "Export C Header",
                     .pattern = "*.[Hh]",
                     .extension = ".h"},
};
