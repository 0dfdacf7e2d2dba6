// Writing BMFont: the glyphs packed on one PNG page, white on transparent
// with a pixel of space around each, and the text descriptor naming it.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <numeric>

#include <unistd.h>

#include "core/paths.h"
#include "core/properties.h"
#include "core/replace_file.h"
#include "formats/bmfont.h"

namespace {

// A glyph's image on the page.
struct Placed {
    // Points into the font's own glyph lists, so the font must stay unchanged while the list of
    // placed glyphs is in use.
    const BdfGlyph* glyph;
    int64_t code;
    // The image's top left corner on the page, set by pack; a glyph without pixels stays at 0, 0.
    uint32_t x = 0, y = 0;
};

// An atom gives its text and a numeric property its decimal digits. An absent property gives an
// empty text, the same as an atom that is empty.
std::string propertyText(const BdfFont& font, const char* name) {
    const auto it = font.property_index.find(name);
    if (it == font.property_index.end()) return {};
    const BdfProperty& p = font.props[it->second];
    return p.format == BDF_PROPERTY_ATOM ? p.value.atom : std::to_string(bdfPropertyNumber(p));
}

// On false `*value` is left as it was, so callers put their fallback in it first. A property
// stored as an atom counts as absent here, even if its text is a number.
bool propertyNumber(const BdfFont& font, const char* name, int64_t* value) {
    const auto it = font.property_index.find(name);
    if (it == font.property_index.end() || font.props[it->second].format == BDF_PROPERTY_ATOM)
        return false;
    *value = bdfPropertyNumber(font.props[it->second]);
    return true;
}

// Field `index` of the font's XLFD name, empty when it has none: what the
// properties do not say.
std::string nameField(const BdfFont& font, size_t index) {
    // A full XLFD name starts with a hyphen and has 14 of them, which makes 15 fields with field 0
    // empty. The family is then field 2, the weight 3, the slant 4 and the pixel size 7. A name
    // with any other count of fields is not taken for an XLFD name.
    std::vector<std::string> fields(1);
    for (char c : font.name) {
        if (c == '-')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields.size() == 15 && index < fields.size() ? fields[index] : std::string();
}

// A property's text, else that field of the XLFD name.
std::string describedAs(const BdfFont& font, const char* property, size_t field) {
    std::string text = propertyText(font, property);
    return text.empty() ? nameField(font, field) : text;
}

// Only `text` is put in lower case, so `part` must be given in lower case already.
bool containsText(std::string text, std::string_view part) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find(part) != std::string::npos;
}

// Shelves of glyphs, tallest first, on a page of `width` x `height` with
// a pixel between glyphs and around the edge; false when they do not fit.
bool pack(std::vector<Placed>& placed, uint32_t width, uint32_t height) {
    // `x` and `y` are where the next glyph goes and `shelf` is the tallest height on the current
    // shelf. On a page 64 wide, glyphs 30 wide go at x 1 and 32; a third would need 63 + 30 + 1 =
    // 94 columns and opens a new shelf.
    uint32_t x = 1, y = 1, shelf = 0;
    for (Placed& p : placed) {
        const uint32_t w = p.glyph->bbx.width, h = p.glyph->bbx.height;
        // A glyph without pixels, such as a space, takes no room but stays in the list, since its
        // advance must still be written.
        if (w == 0 || h == 0) {
            p.x = p.y = 0;
            continue;
        }
        if (x + w + 1 > width) {
            y += shelf + 1;
            x = 1;
            shelf = 0;
        }
        // The width is tested again because a glyph wider than the page does not fit even on a
        // fresh shelf. After false some positions are set and others not, so they count only once
        // a later call returns true.
        if (x + w + 1 > width || y + h + 1 > height) return false;
        p.x = x;
        p.y = y;
        x += w + 1;
        shelf = std::max(shelf, h);
    }
    return true;
}

// The page side, a power of two, for `area` pixels.
uint32_t sideFor(uint64_t area) {
    // An area of 5000 gives 128, since 64 x 64 is only 4096. The side stops growing at the page
    // limit even if the area is larger, and pack then decides whether the glyphs fit.
    uint32_t side = 64;
    while (side < BDF_BMF_MAX_PAGE_SIDE && uint64_t(side) * side < area) side *= 2;
    return side;
}

// The descriptor's quoted text: it has no escapes, so a double quote
// becomes a single one and control characters spaces.
std::string quotable(std::string text) {
    for (char& c : text) {
        if (c == '"') c = '\'';
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return text;
}

// The buffer holds any int64_t, which takes at most 20 characters with its sign. std::to_chars
// writes no terminating zero, hence the append up to `end`.
void appendField(std::string* out, const char* key, int64_t value) {
    char number[24];
    const auto [end, error] = std::to_chars(number, number + sizeof number, value);
    (void)error;
    *out += ' ';
    *out += key;
    *out += '=';
    out->append(number, end);
}

}  // namespace

BdfResult<BdfBmfOutput> bdfMakeBmfont(const BdfFont& font, const std::string& page_name,
                                      std::vector<std::string>* notes) {
    // The text form has no escapes: a quote would end the file name early and a line break would
    // end the tag. The name is refused and not altered, because it must match the file that is
    // written.
    if (page_name.find_first_of("\"\n\r") != std::string::npos)
        return bdfFailure("the page name '" + page_name + "' cannot be written in a descriptor");
    std::vector<Placed> placed;
    placed.reserve(font.glyphs.size() + font.unencoded.size());
    for (const BdfGlyph& g : font.glyphs) placed.push_back(Placed{&g, g.encoding});
    size_t codeless = 0;
    // Glyphs outside the encoded list can still carry a code in `wide_code`; those are written
    // like the others, and the rest are only counted for the note.
    for (const BdfGlyph& g : font.unencoded) {
        if (bdfIsWideCode(g.wide_code))
            placed.push_back(Placed{&g, g.wide_code});
        else
            ++codeless;
    }
    if (codeless)
        notes->push_back(std::to_string(codeless) +
                         " unencoded glyphs without a code are left out: BMFont characters "
                         "have codes.");
    if (placed.empty()) return bdfFailure("the font has no glyph with a code");

    // The line: its top `base` above the baseline, its height down to the
    // font's descent.
    int64_t ascent = font.bbx.ascent, descent = font.bbx.descent;
    // The properties take precedence over the bounding box, whose values stay when a property is
    // missing or is not a number.
    propertyNumber(font, "FONT_ASCENT", &ascent);
    propertyNumber(font, "FONT_DESCENT", &descent);
    // With an ascent of 12 and a descent of 3 the base is 12 and the line height 15. Negative
    // results become 0, so both can be checked against the 16-bit limit from above alone.
    const int64_t base = std::max<int64_t>(ascent, 0);
    const int64_t line_height = std::max<int64_t>(base + descent, 0);
    if (base > 65535 || line_height > 65535)
        return bdfFailure("the font's ascent and descent are too large for BMFont");

    uint32_t widest = 0, tallest = 0;
    uint64_t area = 0;
    for (const Placed& p : placed) {
        const BdfBBX& b = p.glyph->bbx;
        // Counted from the top of the line down to the glyph's top row. With a base of 12, a glyph
        // 7 high standing on the baseline gets 5, and one reaching 2 below it gets 7. It must fit
        // a signed 16-bit field.
        const int64_t yoffset = base - (int64_t(b.height) + b.y_offset);
        if (yoffset < -32768 || yoffset > 32767)
            return bdfFailure("glyph " + std::to_string(p.code) +
                              " lies too far from the line for BMFont");
        widest = std::max<uint32_t>(widest, b.width);
        tallest = std::max<uint32_t>(tallest, b.height);
        // Each glyph is counted with the pixel of space to its right and below it, so the first
        // guess at the page size allows for the gaps.
        area += uint64_t(b.width + 1) * (b.height + 1);
    }
    // The 2 is the pixel of edge on either side of the glyph.
    if (widest + 2 > BDF_BMF_MAX_PAGE_SIDE || tallest + 2 > BDF_BMF_MAX_PAGE_SIDE)
        return bdfFailure("a glyph is larger than a page of " +
                          std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " pixels");
    // Tallest first keeps the shelves full; codes in order among equals.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.glyph->bbx.height > b.glyph->bbx.height;
    });
    // The side must suit both the total area and the largest single glyph with its edges. This is
    // only a starting size, as shelves waste some room.
    uint32_t width = std::max(sideFor(area), std::bit_ceil(widest + 2));
    uint32_t height = std::max(sideFor(area), std::bit_ceil(tallest + 2));
    // Each failed try doubles one side, the width first when both are equal: 64 x 64, 128 x 64,
    // 128 x 128. pack starts afresh each time and overwrites the earlier positions.
    while (!pack(placed, width, height)) {
        if (width >= BDF_BMF_MAX_PAGE_SIDE && height >= BDF_BMF_MAX_PAGE_SIDE)
            return bdfFailure("the glyphs do not fit on one page of " +
                              std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " x " +
                              std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " pixels");
        if (width <= height && width < BDF_BMF_MAX_PAGE_SIDE)
            width *= 2;
        else
            height *= 2;
    }

    BdfBmfOutput out;
    out.page.width = width;
    out.page.height = height;
    // All zero is fully transparent, so only inked pixels need writing below.
    out.page.rgba.assign(size_t(width) * height * 4, 0);
    const uint32_t bpp = font.bpp;
    const int max_level = (1 << bpp) - 1;
    for (const Placed& p : placed) {
        const BdfGlyph& g = *p.glyph;
        const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
        // A bitmap shorter than its box calls for is not read; the glyph keeps its place on the
        // page and its line in the descriptor, but stays blank.
        if (g.bitmap.size() < size_t(row_bytes) * g.bbx.height) continue;
        for (uint32_t y = 0; y < g.bbx.height; ++y) {
            uint8_t* row = out.page.rgba.data() + (size_t(p.y + y) * width + p.x) * 4;
            const uint8_t* bits = g.bitmap.data() + size_t(y) * row_bytes;
            for (uint32_t x = 0; x < g.bbx.width; ++x) {
                // Whole bytes of background are passed over at once.
                if (x % (8 / bpp) == 0 && bits[x * bpp / 8] == 0) {
                    // The loop's own ++x adds the last step: at 1 bit a pixel x moves on by 7 + 1
                    // = 8, at 4 bits by 1 + 1 = 2. The test above runs only at the first pixel of
                    // a byte, so no ink is passed over.
                    x += 8 / bpp - 1;
                    continue;
                }
                const int level = bdfGetPixel(bits, row_bytes, bpp, x, 0);
                if (!level) continue;
                uint8_t* pixel = row + size_t(x) * 4;
                pixel[0] = pixel[1] = pixel[2] = 255;
                // Scales the gray level to the full range of alpha: at 2 bits a pixel, levels 1, 2
                // and 3 become 85, 170 and 255.
                pixel[3] = static_cast<uint8_t>(level * 255 / max_level);
            }
        }
    }

    const std::string registry = propertyText(font, "CHARSET_REGISTRY");
    // ISO 8859-1 counts as Unicode because its codes equal the first 256 of Unicode; the other
    // parts of ISO 8859 do not. A font that names no registry is taken as Unicode.
    const bool unicode = registry.empty() || containsText(registry, "iso10646") ||
                         (containsText(registry, "iso8859") &&
                          propertyText(font, "CHARSET_ENCODING") == "1");
    if (!unicode)
        notes->push_back("The codes are written as they are, in the font's charset " + registry +
                         "-" + propertyText(font, "CHARSET_ENCODING") + " (unicode=0).");
    int64_t pixel_size = line_height;
    // The size comes from PIXEL_SIZE, then from the XLFD name, then from the line height set
    // above.
    if (!propertyNumber(font, "PIXEL_SIZE", &pixel_size)) {
        const std::string field = nameField(font, 7);
        // At most five digits are accepted, so std::stoll can neither throw nor overflow. The test
        // for an empty field is needed because std::all_of is true of an empty range.
        if (!field.empty() && field.size() < 6 &&
            std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
            pixel_size = std::stoll(field);
    }
    std::string family = describedAs(font, "FAMILY_NAME", 2);
    if (family.empty()) family = "Unknown";

    std::string& text = out.descriptor;
    text.reserve(placed.size() * 110 + 512);
    text += "info face=\"" + quotable(family) + "\"";
    appendField(&text, "size", std::clamp<int64_t>(pixel_size, -32768, 32767));
    // Any weight with "bold" in it counts, so "DemiBold" gives bold=1.
    appendField(&text, "bold", containsText(describedAs(font, "WEIGHT_NAME", 3), "bold"));
    const std::string slant = describedAs(font, "SLANT", 4);
    appendField(&text, "italic", slant == "I" || slant == "O" || slant == "i" || slant == "o");
    text += " charset=\"\"";
    appendField(&text, "unicode", unicode);
    // The spacing of 1,1 states the gap that pack leaves between glyphs.
    text += " stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n";
    text += "common";
    appendField(&text, "lineHeight", line_height);
    appendField(&text, "base", base);
    appendField(&text, "scaleW", width);
    appendField(&text, "scaleH", height);
    // The alpha channel is declared to hold the glyph and the colour channels to be one, so a
    // reader takes the shape from alpha.
    text += " pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    text += "page id=0 file=\"" + page_name + "\"\n";
    text += "chars count=" + std::to_string(placed.size()) + "\n";
    // Listed by code, as readers expect.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.code < b.code; });
    // Sorting changed only the order of the list; each entry still carries the position pack gave
    // it.
    for (const Placed& p : placed) {
        const BdfBBX& b = p.glyph->bbx;
        text += "char";
        appendField(&text, "id", p.code);
        appendField(&text, "x", p.x);
        appendField(&text, "y", p.y);
        appendField(&text, "width", b.width);
        appendField(&text, "height", b.height);
        appendField(&text, "xoffset", b.x_offset);
        appendField(&text, "yoffset", base - (int64_t(b.height) + b.y_offset));
        appendField(&text, "xadvance", p.glyph->dwidth);
        text += " page=0 chnl=15\n";
    }
    return out;
}

BdfStatus bdfSaveBmfont(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                        BdfCallback callback, void* client_data, std::vector<std::string>* notes) {
    // Both are needed to place and name the page, so output without a file name is refused before
    // anything is written.
    if (options.file_name.empty() || options.directory.empty())
        return bdfFailure(
            "BMFont output writes its page beside the descriptor: name an output file");
    std::vector<std::string> ignored;
    // bdfMakeBmfont adds to `notes` without testing it, so a caller's null is replaced by a list
    // that is thrown away.
    if (!notes) notes = &ignored;
    const std::string& name = options.file_name;
    const std::string page_name = name.substr(0, bdfFormatExtensionStart(name)) + "_0.png";
    const std::string page_path = bdfJoinPath(options.directory, page_name);
    // Checked before any work, so that a page that cannot be written is reported while the
    // descriptor is still untouched.
    if (BdfStatus writable = bdfCheckWritable(page_path); !writable)
        return bdfFailure("cannot write " + page_path + ": " + writable.error());
    bdfReport(callback, client_data, BDF_EXPORT_START, 0, 2);
    BdfResult<BdfBmfOutput> made = bdfMakeBmfont(font, page_name, notes);
    if (!made) return bdfFailure("Unable to export as BMFont: " + made.error() + ".");
    bdfReport(callback, client_data, BDF_EXPORTING, 1, 2);
    // The descriptor first, complete and synced where it can be: once the
    // page has replaced the old one, only the descriptor's rename is left.
    const std::string& text = made->descriptor;
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 ||
        std::ferror(file))
        return bdfFailure(std::strerror(errno ? errno : EIO));
    // fsync gives EINVAL for a file that cannot be synced, such as a pipe, and that is not a
    // failure of the output.
    if (const int fd = fileno(file); fd >= 0 && fsync(fd) != 0 && errno != EINVAL)
        return bdfFailure(std::strerror(errno));
    // Carries the PNG writer's own message out of the callback, which can only return true or
    // false. It is preferred below to the message from bdfReplaceFile.
    std::string png_error;
    BdfStatus page = bdfReplaceFile(page_path, [&](std::FILE* png) {
        BdfStatus written = bdfWritePng(png, made->page);
        if (!written) png_error = written.error();
        return written.ok();
    });
    if (!page)
        return bdfFailure("cannot write " + page_path + ": " +
                          (png_error.empty() ? page.error() : png_error));
    bdfReport(callback, client_data, BDF_EXPORTING, 2, 2);
    return {};
}
