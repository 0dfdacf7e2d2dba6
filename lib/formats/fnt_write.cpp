// Writing Windows fonts: a version 0x0300 raster FNT (1 bit per pixel) in
// the font resource of a 16-bit NE executable, the .fon file Windows and
// FreeType load.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/byte_writer.h"
#include "core/properties.h"
#include "formats/fnt.h"

namespace {

constexpr uint16_t kFontDirectoryType = 0x8007;
constexpr uint16_t kFontType = 0x8008;
constexpr uint32_t kHeaderSize3 = 148;
constexpr uint32_t kGlyphEntrySize3 = 6;
// Bytes of the header a font directory entry repeats: the fields up to the
// bitmap pointer.
constexpr size_t kDirectoryHeaderBytes = 113;
constexpr uint32_t kFixedPitchFlag = 0x0001;
constexpr uint32_t kProportionalFlag = 0x0002;

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string atomText(BdfFont& font, const char* name) {
    BdfProperty* p = bdfGetFontProperty(&font, name);
    if (!p || p->format != BDF_PROPERTY_ATOM) return {};
    return bdfAtomTextOfValue(p->value.atom);
}

long propertyNumber(BdfFont& font, const char* name, long fallback) {
    BdfProperty* p = bdfGetFontProperty(&font, name);
    return p ? long(bdfPropertyNumber(*p)) : fallback;
}

// The reader's names in reverse: the weight whose name it gives, the
// character set whose registry and encoding, the family of a style.
int16_t weightOfName(std::string_view name) {
    for (int16_t w = 100; w <= 900; w += 100)
        if (sameText(name, bdfFntWeightName(w))) return w;
    struct Alias {
        const char* name;
        int16_t weight;
    };
    static const Alias kAliases[] = {{"Regular", 400},    {"Normal", 400},     {"Book", 400},
                                     {"ExtraLight", 200}, {"SemiBold", 600},   {"ExtraBold", 800},
                                     {"Heavy", 900},      {"UltraBlack", 900}, {"Demi", 600}};
    for (const Alias& a : kAliases)
        if (sameText(name, a.name)) return a.weight;
    return 400;
}

struct CharsetChoice {
    uint8_t charset = 0;
    std::string note;  // empty when the font's registry has a set of its own
};

CharsetChoice chooseCharset(BdfFont& font) {
    const std::string registry = atomText(font, "CHARSET_REGISTRY");
    const std::string encoding_text = atomText(font, "CHARSET_ENCODING");
    const long encoding = std::strtol(encoding_text.c_str(), nullptr, 10);
    CharsetChoice choice;
    // Codes 0-255 of Unicode are those of ISO 8859-1, the reader's set 0.
    if (registry.empty() || sameText(registry, "ISO10646")) return choice;
    for (int c = 0; c < 256; ++c) {
        int enc = 0;
        const char* name = bdfFntCharsetRegistry(uint8_t(c), &enc);
        if (sameText(name, "Unknown")) continue;
        if (sameText(registry, name) && (enc == encoding || encoding_text.empty())) {
            choice.charset = uint8_t(c);
            return choice;
        }
    }
    choice.charset = 255;  // OEM: the device's own codes
    choice.note = "Windows has no character set for " + registry + "-" + encoding_text +
                  ": written as the OEM set, the codes as they are.";
    return choice;
}

uint8_t familyOfStyle(std::string_view style) {
    for (uint8_t family = 0x20; family <= 0x50; family += 0x10)
        if (const char* name = bdfFntFamilyStyle(family); name && sameText(style, name))
            return family;
    return 0;
}

uint16_t clamp16(long value) { return uint16_t(std::clamp<long>(value, 0, 0xFFFF)); }

// One font's FNT bytes and what its directory entry repeats.
struct FntImage {
    std::vector<uint8_t> bytes;
    std::string face;
    uint16_t point_size = 0;
    uint16_t vertical_resolution = 0;
    uint16_t horizontal_resolution = 0;
};

BdfResult<FntImage> makeFnt(BdfFont& font, std::vector<std::string>* notes) {
    const CharsetChoice charset = chooseCharset(font);
    if (!charset.note.empty()) notes->push_back(charset.note);

    std::vector<const BdfGlyph*> by_code(256, nullptr);
    long above = 0;
    for (const BdfGlyph& g : font.glyphs) {
        if (g.encoding < 0 || g.encoding > 255)
            ++above;
        else
            by_code[size_t(g.encoding)] = &g;
    }
    if (above)
        notes->push_back(std::to_string(above) +
                         " glyphs with codes past 255 were left out: a Windows font holds codes "
                         "0 to 255.");
    if (!font.unencoded.empty())
        notes->push_back(std::to_string(font.unencoded.size()) +
                         " unencoded glyphs were left out.");
    int first = 0;
    while (first < 256 && !by_code[size_t(first)]) ++first;
    if (first == 256) return bdfFailure("the font has no glyph with a code from 0 to 255");
    int last = 255;
    while (!by_code[size_t(last)]) --last;

    // Every glyph shares the font's height: the logical ascent and descent,
    // grown to hold the ink of every glyph written.
    long ascent = std::max<long>(font.logical_ascent, 0);
    long descent = std::max<long>(font.logical_descent, 0);
    bool uniform = true;
    long max_width = 0, width_sum = 0, glyphs = 0, gaps = 0;
    for (int c = first; c <= last; ++c) {
        const BdfGlyph* g = by_code[size_t(c)];
        if (!g) {
            ++gaps;
            continue;
        }
        if (g->bbx.height) {
            ascent = std::max<long>(ascent, long(g->bbx.height) + g->bbx.y_offset);
            descent = std::max<long>(descent, -long(g->bbx.y_offset));
        }
        if (g->dwidth != by_code[size_t(first)]->dwidth) uniform = false;
        max_width = std::max<long>(max_width, g->dwidth);
        width_sum += g->dwidth;
        ++glyphs;
    }
    if (gaps)
        notes->push_back(std::to_string(gaps) + " codes from " + std::to_string(first) + " to " +
                         std::to_string(last) + " have no glyph: written as empty glyphs.");
    const long height = ascent + descent;
    if (height > 32767) return bdfFailure("the font is too tall for a Windows font");
    const bool fixed = uniform && gaps == 0 && font.spacing != BDF_SPACING_PROPORTIONAL;
    // A cell larger than a glyph of the model can be would not read back
    // (and a font of such cells could take gigabytes): refused.
    for (int c = first; c <= last; ++c)
        if (const BdfGlyph* g = by_code[size_t(c)];
            g && (uint64_t(g->dwidth) + 7) / 8 * uint64_t(height) > BDF_MAX_BITMAP_SIZE) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "glyph %d would have a cell of %ux%ld pixels, more than a glyph can hold",
                          c, unsigned(g->dwidth), height);
            return bdfFailure(text);
        }

    const uint32_t count = uint32_t(last - first + 1);
    // One entry more than the glyphs: Windows ends the table with one.
    const uint32_t bits_offset = kHeaderSize3 + (count + 1) * kGlyphEntrySize3;
    std::vector<uint8_t> bits;
    std::vector<uint32_t> offsets(count + 1);
    long clipped = 0, thresholded = 0;
    const uint32_t bpp = font.bpp ? font.bpp : 1;
    const int half = 1 << (bpp - 1);
    for (uint32_t i = 0; i < count; ++i) {
        offsets[i] = bits_offset + uint32_t(bits.size());
        const BdfGlyph* g = by_code[size_t(first) + i];
        if (!g) continue;
        const uint32_t width = g->dwidth;
        const uint32_t strips = (width + 7) / 8;
        const size_t start = bits.size();
        bits.resize(start + size_t(strips) * size_t(height), 0);
        const uint32_t row_bytes = bdfRowBytes(g->bbx.width, bpp);
        const long top = ascent - (long(g->bbx.height) + g->bbx.y_offset);
        bool lost = false, gray = false;
        for (uint32_t y = 0; y < g->bbx.height; ++y)
            for (uint32_t x = 0; x < g->bbx.width; ++x) {
                if (size_t(y + 1) * row_bytes > g->bitmap.size()) continue;
                const int value = bdfGetPixel(g->bitmap.data(), row_bytes, bpp, x, y);
                if (!value) continue;
                if (bpp > 1 && value != (1 << bpp) - 1) gray = true;
                if (value < half) continue;
                const long cx = long(x) + g->bbx.x_offset;
                const long cy = top + long(y);
                if (cx < 0 || cx >= long(width) || cy < 0 || cy >= height) {
                    lost = true;
                    continue;
                }
                bits[start + size_t(cx / 8) * size_t(height) + size_t(cy)] |=
                    uint8_t(0x80u >> (cx % 8));
            }
        clipped += lost;
        thresholded += gray;
    }
    offsets[count] = bits_offset + uint32_t(bits.size());
    if (clipped)
        notes->push_back(std::to_string(clipped) +
                         " glyphs have ink outside their advance width: that ink was left out.");
    if (thresholded)
        notes->push_back(std::to_string(thresholded) +
                         " glyphs have gray pixels: a Windows font has 1 bit per pixel, pixels "
                         "of half the darkness and more were kept as ink.");

    FntImage image;
    image.face = atomText(font, "FAMILY_NAME");
    if (image.face.empty()) image.face = "Unnamed";
    image.point_size = clamp16(font.point_size);
    image.vertical_resolution = clamp16(font.resolution_y);
    image.horizontal_resolution = clamp16(font.resolution_x);
    const uint32_t face_offset = bits_offset + uint32_t(bits.size());
    const uint32_t size = face_offset + uint32_t(image.face.size()) + 1;
    if (bits.size() > 0x7FFFFFFF) return bdfFailure("the glyphs are too large for a Windows font");

    const std::string slant = atomText(font, "SLANT");
    const long pixel_size = bdfComputePixelSize(font.point_size, font.resolution_y);
    const uint8_t family = familyOfStyle(atomText(font, "ADD_STYLE_NAME"));
    const int code_of_default = font.default_code;
    const int code_of_break = 0x20;

    BdfByteWriter w;
    w.u16le(0x0300);
    w.u32le(size);
    w.text(atomText(font, "COPYRIGHT"), 60);
    w.u16le(0);  // raster
    w.u16le(image.point_size);
    w.u16le(image.vertical_resolution);
    w.u16le(image.horizontal_resolution);
    w.u16le(uint16_t(ascent));
    w.u16le(clamp16(height - pixel_size));  // internal leading
    w.u16le(0);                             // external leading
    w.u8(sameText(slant, "I") || sameText(slant, "O") ? 1 : 0);
    w.u8(0);  // underline
    w.u8(0);  // strike-out
    w.i16le(weightOfName(atomText(font, "WEIGHT_NAME")));
    w.u8(charset.charset);
    w.u16le(fixed ? clamp16(max_width) : 0);
    w.u16le(uint16_t(height));
    // The low bit set means a variable pitch.
    w.u8(family | (fixed ? 0 : 1));
    w.u16le(clamp16(propertyNumber(font, "AVERAGE_WIDTH", 0) > 0
                        ? (propertyNumber(font, "AVERAGE_WIDTH", 0) + 5) / 10
                        : (width_sum + glyphs / 2) / std::max(glyphs, 1L)));
    // The reader takes a proportional font's box width from here: a
    // box wider than every advance (ink that overhangs) is kept.
    w.u16le(clamp16(std::max<long>(max_width, font.bbx.width)));
    w.u8(uint32_t(first));
    w.u8(uint32_t(last));
    w.u8(code_of_default >= first && code_of_default <= last ? uint32_t(code_of_default - first)
                                                             : 0);
    w.u8(code_of_break >= first && code_of_break <= last ? uint32_t(code_of_break - first) : 0);
    w.u16le(clamp16((max_width + 15) / 16 * 2));  // bytes per row of a device bitmap
    w.u32le(0);                                   // no device name
    w.u32le(face_offset);
    w.u32le(0);  // bits pointer: set by Windows when loaded
    w.u32le(bits_offset);
    w.u8(0);
    w.u32le(fixed ? kFixedPitchFlag : kProportionalFlag);
    w.i16le(0);
    w.i16le(0);
    w.i16le(0);
    w.u32le(0);  // no colour table
    w.zeros(16);
    for (uint32_t i = 0; i <= count; ++i) {
        const BdfGlyph* g = i < count ? by_code[size_t(first) + i] : nullptr;
        w.u16le(g ? g->dwidth : 0);
        w.u32le(offsets[i]);
    }
    w.append(bits);
    w.text(image.face, image.face.size() + 1);
    image.bytes = w.take();
    return image;
}

// The NE executable around the fonts: an MZ stub, the NE header, the
// resource table (the font directory and one font resource per font), the
// resident and non-resident names, then the resources at multiples of the
// alignment unit.
std::vector<uint8_t> makeNe(const std::vector<FntImage>& fonts, std::string_view module) {
    // The font directory: the count, then per font its ordinal, the first
    // bytes of its header, an empty device name and the face name.
    BdfByteWriter directory;
    directory.u16le(uint32_t(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        directory.u16le(uint32_t(i + 1));
        directory.append(std::vector<uint8_t>(fonts[i].bytes.begin(),
                                              fonts[i].bytes.begin() + kDirectoryHeaderBytes));
        directory.u8(0);
        directory.text(fonts[i].face, fonts[i].face.size() + 1);
    }

    // The smallest alignment shift at which every offset and length fits
    // 16 bits (at least 16-byte units, as the resource compiler writes).
    uint32_t shift = 4;
    for (;; ++shift) {
        uint64_t end = 1024;  // a bound on the headers and tables
        uint64_t largest = directory.size();
        for (const FntImage& f : fonts) {
            largest = std::max<uint64_t>(largest, f.bytes.size());
            end += f.bytes.size() + (uint64_t(1) << shift);
        }
        end += directory.size() + (uint64_t(1) << shift);
        if ((end >> shift) < 0xFFFF && (largest >> shift) < 0xFFFF) break;
    }
    const uint64_t unit = uint64_t(1) << shift;

    constexpr uint32_t kNeOffset = 64;
    BdfByteWriter w;
    // MZ stub: the signature, a header of 4 paragraphs, and where the NE
    // header is.
    w.u16le(0x5A4D);
    w.u16le(kNeOffset);  // bytes in the last page
    w.u16le(1);          // pages
    w.u16le(0);          // relocations
    w.u16le(4);          // header paragraphs
    w.zeros(0x18 - w.size());
    w.u16le(0x40);  // relocations at 0x40 or past: a new-style executable
    w.zeros(60 - w.size());
    w.u32le(kNeOffset);

    const size_t ne = w.size();
    w.zeros(64);
    w.patch16le(ne, 0x454E);  // "NE"
    w.patch16le(ne + 2, 0x0005);
    w.patch16le(ne + 0x0C, 0x8300);  // a library of no code, global memory
    w.patch16le(ne + 0x32, shift);
    w.patch16le(ne + 0x3E, 0x0300);  // Windows 3.0

    const size_t resources = w.size();
    w.u16le(shift);
    w.u16le(kFontDirectoryType);
    w.u16le(1);
    w.u32le(0);
    const size_t directory_entry = w.size();
    w.zeros(12);
    w.u16le(kFontType);
    w.u16le(uint32_t(fonts.size()));
    w.u32le(0);
    const size_t font_entries = w.size();
    w.zeros(12 * fonts.size());
    w.u16le(0);  // end of the types
    // The font directory is named, as the resource compiler names it.
    const size_t directory_name = w.size();
    w.u8(7);
    w.text("FONTDIR", 7);
    w.u8(0);  // end of the names

    const size_t resident = w.size();
    w.u8(uint32_t(module.size()));
    w.text(module, module.size());
    w.u16le(0);
    w.u8(0);
    const size_t module_references = w.size();
    const size_t imported_names = w.size();
    w.u8(0);
    const size_t entry_table = w.size();
    w.u8(0);
    w.u8(0);
    const size_t nonresident = w.size();
    // The description Windows looks for in a font file.
    std::string description = "FONTRES 100,96,96 : " + fonts.front().face;
    if (description.size() > 255) description.resize(255);
    w.u8(uint32_t(description.size()));
    w.text(description, description.size());
    w.u16le(0);
    w.u8(0);
    const size_t nonresident_end = w.size();

    w.patch16le(ne + 0x04, uint32_t(entry_table - ne));
    w.patch16le(ne + 0x06, 0);  // no entries
    w.patch16le(ne + 0x20, uint32_t(nonresident_end - nonresident));
    w.patch16le(ne + 0x22, uint32_t(resources - ne));  // no segments
    w.patch16le(ne + 0x24, uint32_t(resources - ne));
    w.patch16le(ne + 0x26, uint32_t(resident - ne));
    w.patch16le(ne + 0x28, uint32_t(module_references - ne));
    w.patch16le(ne + 0x2A, uint32_t(imported_names - ne));
    w.patch32le(ne + 0x2C, uint32_t(nonresident));
    w.patch16le(ne + 0x36, 0x0002);  // Windows

    auto place = [&](const std::vector<uint8_t>& bytes, size_t entry, uint32_t id) {
        w.align(size_t(unit));
        const uint64_t offset = w.size();
        w.append(bytes);
        w.align(size_t(unit));
        w.patch16le(entry, uint32_t(offset >> shift));
        w.patch16le(entry + 2, uint32_t((bytes.size() + unit - 1) >> shift));
        w.patch16le(entry + 4, 0x0C50);  // movable, shareable, discardable
        w.patch16le(entry + 6, id);
    };
    place(directory.bytes(), directory_entry, uint32_t(directory_name - resources));
    for (size_t i = 0; i < fonts.size(); ++i)
        place(fonts[i].bytes, font_entries + 12 * i, 0x8000u | uint32_t(i + 1));
    return w.take();
}

// A module name: the face's letters and digits, upper case, at most 8.
std::string moduleName(const std::string& face) {
    std::string name;
    for (char c : face)
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
            name += char(std::toupper(static_cast<unsigned char>(c)));
    return name.empty() ? "FONT" : name;
}

}  // namespace

BdfResult<std::vector<uint8_t>> bdfMakeFntResource(BdfFont& font, std::vector<std::string>* notes) {
    std::vector<std::string> ignored;
    BdfResult<FntImage> image = makeFnt(font, notes ? notes : &ignored);
    if (!image) return bdfFailure(image.error());
    return std::move(image->bytes);
}

BdfResult<std::vector<uint8_t>> bdfMakeFonFile(BdfFont& font, std::vector<std::string>* notes) {
    std::vector<std::string> ignored;
    if (!notes) notes = &ignored;
    BdfResult<FntImage> image = makeFnt(font, notes);
    if (!image) return bdfFailure(image.error());
    std::vector<FntImage> fonts;
    fonts.push_back(image.take());
    const std::string module = moduleName(fonts.front().face);
    return makeNe(fonts, module);
}

BdfStatus bdfSaveFonFormat(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                           BdfCallback, void*, std::vector<std::string>* notes) {
    // A name ending in .fnt asks for the font resource alone.
    const std::string& name = options.file_name;
    const bool bare = name.size() >= 4 &&
                      sameText(std::string_view(name).substr(name.size() - 4), ".fnt");
    BdfResult<std::vector<uint8_t>> bytes = bare ? bdfMakeFntResource(font, notes)
                                                 : bdfMakeFonFile(font, notes);
    if (!bytes) return bdfFailure("Unable to export as a Windows font: " + bytes.error() + ".");
    const std::vector<uint8_t>& b = bytes.value();
    if (std::fwrite(b.data(), 1, b.size(), file) != b.size() || std::fflush(file) != 0 ||
        std::ferror(file))
        return bdfFailure("write error");
    return {};
}
