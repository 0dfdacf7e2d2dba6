// Writing BMFont: the glyphs packed on one PNG page, white on transparent
// with a pixel of space around each, and the text descriptor naming it.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <future>
#include <numeric>
#include <system_error>

#include <unistd.h>

#include "core/paths.h"
#include "core/properties.h"
#include "core/replace_file.h"
#include "formats/bmfont.h"

namespace {

// A glyph's image on the page.
struct Placed {
    const BdfGlyph* glyph;
    int64_t code;
    uint32_t x = 0, y = 0;
};

std::string propertyText(const BdfFont& font, const char* name) {
    const auto it = font.property_index.find(name);
    if (it == font.property_index.end()) return {};
    const BdfProperty& p = font.props[it->second];
    return p.format == BDF_PROPERTY_ATOM ? p.value.atom : std::to_string(bdfPropertyNumber(p));
}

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

bool containsText(std::string text, std::string_view part) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text.find(part) != std::string::npos;
}

// Shelves of glyphs, taken in `order` (tallest first), on a page of
// `width` x `height` with a pixel between glyphs and around the edge;
// false when they do not fit.
bool pack(std::vector<Placed>& placed, const std::vector<uint32_t>& order, uint32_t width,
          uint32_t height) {
    uint32_t x = 1, y = 1, shelf = 0;
    for (const uint32_t i : order) {
        Placed& p = placed[i];
        const uint32_t w = p.glyph->bbx.width, h = p.glyph->bbx.height;
        if (w == 0 || h == 0) {
            p.x = p.y = 0;
            continue;
        }
        if (x + w + 1 > width) {
            y += shelf + 1;
            x = 1;
            shelf = 0;
        }
        if (x + w + 1 > width || y + h + 1 > height) return false;
        p.x = x;
        p.y = y;
        x += w + 1;
        shelf = std::max(shelf, h);
    }
    return true;
}

// The glyphs' indices tallest first, in code order among equals: a
// counting sort, as heights are small.
std::vector<uint32_t> tallestFirst(const std::vector<Placed>& placed, uint32_t tallest) {
    std::vector<uint32_t> start(size_t(tallest) + 2, 0);
    for (const Placed& p : placed) ++start[tallest - p.glyph->bbx.height + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<uint32_t> order(placed.size());
    for (uint32_t i = 0; i < placed.size(); ++i)
        order[start[tallest - placed[i].glyph->bbx.height]++] = i;
    return order;
}

// The page side, a power of two, for `area` pixels.
uint32_t sideFor(uint64_t area) {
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

void appendField(std::string* out, const char* key, int64_t value) {
    char number[24];
    const auto [end, error] = std::to_chars(number, number + sizeof number, value);
    (void)error;
    *out += ' ';
    *out += key;
    *out += '=';
    out->append(number, end);
}

// Writes " key=value" at `at`, which has room for it; returns its end.
char* putField(char* at, std::string_view key, int64_t value) {
    *at++ = ' ';
    at = std::copy(key.begin(), key.end(), at);
    *at++ = '=';
    return std::to_chars(at, at + 20, value).ptr;
}

// One "char" line per glyph, in code order.
void appendChars(std::string* text, const std::vector<Placed>& placed, int64_t base) {
    constexpr std::string_view kEnd = " page=0 chnl=15\n";
    char line[320];
    for (const Placed& p : placed) {
        const BdfBBX& b = p.glyph->bbx;
        char* at = std::copy_n("char", 4, line);
        at = putField(at, "id", p.code);
        at = putField(at, "x", p.x);
        at = putField(at, "y", p.y);
        at = putField(at, "width", b.width);
        at = putField(at, "height", b.height);
        at = putField(at, "xoffset", b.x_offset);
        at = putField(at, "yoffset", base - (int64_t(b.height) + b.y_offset));
        at = putField(at, "xadvance", p.glyph->dwidth);
        at = std::copy(kEnd.begin(), kEnd.end(), at);
        text->append(line, at);
    }
}

// Where the glyphs lie on the page, and the line they sit on.
struct Layout {
    std::vector<Placed> placed;  // by code
    uint32_t width = 0, height = 0;
    int64_t base = 0, line_height = 0;
};

// The page's colours: index 0 transparent, then white at each gray level
// of `bpp` bits.
std::vector<uint32_t> levelColours(uint32_t bpp) {
    const uint32_t max_level = (1u << bpp) - 1;
    std::vector<uint32_t> colours{0};
    for (uint32_t level = 1; level <= max_level; ++level)
        colours.push_back(0xFFFFFF00u | (level * 255 / max_level));
    return colours;
}

// The page: each glyph's rows copied at its place.  A glyph's levels are
// already the page's indices, so its bytes are only shifted into place.
BdfIndexedImage drawPage(const Layout& layout, uint32_t bpp) {
    BdfIndexedImage page;
    page.width = layout.width;
    page.height = layout.height;
    page.bit_depth = static_cast<uint8_t>(bpp);
    page.palette = levelColours(bpp);
    const size_t page_row = page.rowBytes();
    page.indices.assign(page_row * page.height, 0);
    for (const Placed& p : layout.placed) {
        const BdfGlyph& g = *p.glyph;
        const uint32_t row_bytes = bdfRowBytes(g.bbx.width, bpp);
        if (g.bbx.width == 0 || g.bbx.height == 0 ||
            g.bitmap.size() < size_t(row_bytes) * g.bbx.height)
            continue;
        const size_t first_bit = size_t(p.x) * bpp;
        const unsigned shift = first_bit % 8;
        // Bits past the glyph's width in its last byte are not its pixels.
        const unsigned unused = (8 - g.bbx.width * bpp % 8) % 8;
        const uint8_t last_mask = static_cast<uint8_t>(0xFF << unused);
        for (uint32_t y = 0; y < g.bbx.height; ++y) {
            const uint8_t* bits = g.bitmap.data() + size_t(y) * row_bytes;
            uint8_t* out = page.indices.data() + size_t(p.y + y) * page_row + first_bit / 8;
            // Each byte's low bits carry over into the next page byte.
            unsigned carry = 0;
            for (uint32_t i = 0; i < row_bytes; ++i) {
                const unsigned b = i + 1 == row_bytes ? bits[i] & last_mask : bits[i];
                out[i] |= static_cast<uint8_t>(b >> shift | carry);
                carry = (b << (8 - shift)) & 0xFF;
            }
            // Only the glyph's own pixels carry over, and those lie inside
            // the row.
            if (carry) out[row_bytes] |= static_cast<uint8_t>(carry);
        }
    }
    return page;
}

}  // namespace

namespace {

// Places the glyphs; fails for a font BMFont cannot hold.
BdfResult<Layout> layOut(const BdfFont& font, const std::string& page_name,
                         std::vector<std::string>* notes) {
    if (font.bpp != 1 && font.bpp != 2 && font.bpp != 4 && font.bpp != 8)
        return bdfFailure("a font of " + std::to_string(font.bpp) + " bits per pixel");
    if (page_name.find_first_of("\"\n\r") != std::string::npos)
        return bdfFailure("the page name '" + page_name + "' cannot be written in a descriptor");
    Layout layout;
    std::vector<Placed>& placed = layout.placed;
    placed.reserve(font.glyphs.size() + font.unencoded.size());
    for (const BdfGlyph& g : font.glyphs) placed.push_back(Placed{&g, g.encoding});
    size_t codeless = 0;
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
    propertyNumber(font, "FONT_ASCENT", &ascent);
    propertyNumber(font, "FONT_DESCENT", &descent);
    const int64_t base = std::max<int64_t>(ascent, 0);
    const int64_t line_height = std::max<int64_t>(base + descent, 0);
    if (base > 65535 || line_height > 65535)
        return bdfFailure("the font's ascent and descent are too large for BMFont");

    uint32_t widest = 0, tallest = 0;
    uint64_t area = 0;
    for (const Placed& p : placed) {
        const BdfBBX& b = p.glyph->bbx;
        const int64_t yoffset = base - (int64_t(b.height) + b.y_offset);
        if (yoffset < -32768 || yoffset > 32767)
            return bdfFailure("glyph " + std::to_string(p.code) +
                              " lies too far from the line for BMFont");
        widest = std::max<uint32_t>(widest, b.width);
        tallest = std::max<uint32_t>(tallest, b.height);
        area += uint64_t(b.width + 1) * (b.height + 1);
    }
    if (widest + 2 > BDF_BMF_MAX_PAGE_SIDE || tallest + 2 > BDF_BMF_MAX_PAGE_SIDE)
        return bdfFailure("a glyph is larger than a page of " +
                          std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " pixels");
    // Listed by code, as readers expect; the wide codes of unencoded glyphs
    // may come in any order.
    if (!std::is_sorted(placed.begin(), placed.end(),
                        [](const Placed& a, const Placed& b) { return a.code < b.code; }))
        std::stable_sort(placed.begin(), placed.end(),
                         [](const Placed& a, const Placed& b) { return a.code < b.code; });
    // Tallest first keeps the shelves full; codes in order among equals.
    const std::vector<uint32_t> order = tallestFirst(placed, tallest);
    uint32_t width = std::max(sideFor(area), std::bit_ceil(widest + 2));
    uint32_t height = std::max(sideFor(area), std::bit_ceil(tallest + 2));
    while (!pack(placed, order, width, height)) {
        if (width >= BDF_BMF_MAX_PAGE_SIDE && height >= BDF_BMF_MAX_PAGE_SIDE)
            return bdfFailure("the glyphs do not fit on one page of " +
                              std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " x " +
                              std::to_string(BDF_BMF_MAX_PAGE_SIDE) + " pixels");
        if (width <= height && width < BDF_BMF_MAX_PAGE_SIDE)
            width *= 2;
        else
            height *= 2;
    }
    layout.width = width;
    layout.height = height;
    layout.base = base;
    layout.line_height = line_height;
    return layout;
}

// The descriptor's text for `layout`, naming `page_name`.
std::string describe(const BdfFont& font, const Layout& layout, const std::string& page_name,
                     std::vector<std::string>* notes) {
    const int64_t base = layout.base, line_height = layout.line_height;
    const std::string registry = propertyText(font, "CHARSET_REGISTRY");
    const bool unicode = registry.empty() || containsText(registry, "iso10646") ||
                         (containsText(registry, "iso8859") &&
                          propertyText(font, "CHARSET_ENCODING") == "1");
    if (!unicode)
        notes->push_back("The codes are written as they are, in the font's charset " + registry +
                         "-" + propertyText(font, "CHARSET_ENCODING") + " (unicode=0).");
    int64_t pixel_size = line_height;
    if (!propertyNumber(font, "PIXEL_SIZE", &pixel_size)) {
        const std::string field = nameField(font, 7);
        if (!field.empty() && field.size() < 6 &&
            std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
            pixel_size = std::stoll(field);
    }
    std::string family = describedAs(font, "FAMILY_NAME", 2);
    if (family.empty()) family = "Unknown";

    std::string text;
    text.reserve(layout.placed.size() * 110 + 512);
    text += "info face=\"" + quotable(family) + "\"";
    appendField(&text, "size", std::clamp<int64_t>(pixel_size, -32768, 32767));
    appendField(&text, "bold", containsText(describedAs(font, "WEIGHT_NAME", 3), "bold"));
    const std::string slant = describedAs(font, "SLANT", 4);
    appendField(&text, "italic", slant == "I" || slant == "O" || slant == "i" || slant == "o");
    text += " charset=\"\"";
    appendField(&text, "unicode", unicode);
    text += " stretchH=100 smooth=0 aa=1 padding=0,0,0,0 spacing=1,1 outline=0\n";
    text += "common";
    appendField(&text, "lineHeight", line_height);
    appendField(&text, "base", base);
    appendField(&text, "scaleW", layout.width);
    appendField(&text, "scaleH", layout.height);
    text += " pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4\n";
    text += "page id=0 file=\"" + page_name + "\"\n";
    text += "chars count=" + std::to_string(layout.placed.size()) + "\n";
    appendChars(&text, layout.placed, base);
    return text;
}

}  // namespace

BdfResult<BdfBmfOutput> bdfMakeBmfont(const BdfFont& font, const std::string& page_name,
                                      std::vector<std::string>* notes) {
    BdfResult<Layout> layout = layOut(font, page_name, notes);
    if (!layout) return bdfFailure(layout.error());
    BdfBmfOutput out;
    out.descriptor = describe(font, layout.value(), page_name, notes);
    out.page = drawPage(layout.value(), font.bpp);
    return out;
}

BdfStatus bdfSaveBmfont(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                        BdfCallback callback, void* client_data, std::vector<std::string>* notes) {
    if (options.file_name.empty() || options.directory.empty())
        return bdfFailure(
            "BMFont output writes its page beside the descriptor: name an output file");
    std::vector<std::string> ignored;
    if (!notes) notes = &ignored;
    const std::string& name = options.file_name;
    const std::string page_name = name.substr(0, bdfFormatExtensionStart(name)) + "_0.png";
    const std::string page_path = bdfJoinPath(options.directory, page_name);
    if (BdfStatus writable = bdfCheckWritable(page_path); !writable)
        return bdfFailure("cannot write " + page_path + ": " + writable.error());
    bdfReport(callback, client_data, BDF_EXPORT_START, 0, 2);
    BdfResult<Layout> layout = layOut(font, page_name, notes);
    if (!layout) return bdfFailure("Unable to export as BMFont: " + layout.error() + ".");
    // The page is drawn and compressed on a thread of its own while the
    // descriptor is made, written and synced; where no thread can be
    // started, after it.  (The pending page is waited for before `layout`
    // goes out of scope.)
    const uint32_t bpp = font.bpp;
    const auto encode = [&layout, bpp] { return bdfEncodePng(drawPage(layout.value(), bpp)); };
    std::future<BdfResult<std::vector<uint8_t>>> encoding;
    try {
        encoding = std::async(std::launch::async, encode);
    } catch (const std::system_error&) {
    }
    // The descriptor first, complete and synced where it can be: once the
    // page has replaced the old one, only the descriptor's rename is left.
    const std::string text = describe(font, layout.value(), page_name, notes);
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 ||
        std::ferror(file))
        return bdfFailure(std::strerror(errno ? errno : EIO));
    if (const int fd = fileno(file); fd >= 0 && fsync(fd) != 0 && errno != EINVAL)
        return bdfFailure(std::strerror(errno));
    BdfResult<std::vector<uint8_t>> png = bdfFailure("not enough memory to draw the page");
    try {
        png = encoding.valid() ? encoding.get() : encode();
    } catch (const std::bad_alloc&) {
    }
    if (!png) return bdfFailure("cannot write " + page_path + ": " + png.error());
    bdfReport(callback, client_data, BDF_EXPORTING, 1, 2);
    std::string png_error;
    BdfStatus page = bdfReplaceFile(page_path, [&](std::FILE* out) {
        const std::vector<uint8_t>& bytes = png.value();
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
            std::fflush(out) == 0)
            return true;
        png_error = std::strerror(errno ? errno : EIO);
        return false;
    });
    if (!page)
        return bdfFailure("cannot write " + page_path + ": " +
                          (png_error.empty() ? page.error() : png_error));
    bdfReport(callback, client_data, BDF_EXPORTING, 2, 2);
    return {};
}
