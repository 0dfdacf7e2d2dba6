// Reading BMFont: the descriptor's characters cut from their pages into a
// BDF font, and the format's table entry.
#include "formats/bmfont.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bdf/reader.h"
#include "core/open_file.h"
#include "core/paths.h"
#include "core/properties.h"
#include "core/xlfd.h"
#include "formats/fnt.h"

namespace {

// The messages that name single characters; later ones are counted.
constexpr long kNamedCharacters = 10;

// Windows charset names, as the text form gives them, and their numbers.
struct CharsetName {
    const char* name;
    uint8_t number;
};
// Searched without regard to case by addCharset; the number is what bdfFntCharsetRegistry turns
// into a registry and encoding.
constexpr CharsetName kCharsets[] = {
    {"ANSI", 0},          {"DEFAULT", 1},      {"SYMBOL", 2},    {"MAC", 77},
    {"SHIFTJIS", 128},    {"HANGUL", 129},     {"JOHAB", 130},   {"GB2312", 134},
    {"CHINESEBIG5", 136}, {"GREEK", 161},      {"TURKISH", 162}, {"VIETNAMESE", 163},
    {"HEBREW", 177},      {"ARABIC", 178},     {"BALTIC", 186},  {"RUSSIAN", 204},
    {"THAI", 222},        {"EASTEUROPE", 238}, {"OEM", 255},
};

// The sizes are compared first because std::equal takes its length from a alone and would read
// past a shorter b. The casts matter too: std::toupper is undefined for negative char values.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// CHARSET_REGISTRY and CHARSET_ENCODING for the descriptor's codes.
void addCharset(const BdfBmfDescriptor& d, BdfFont* font) {
    // A descriptor that names no charset is treated like a Unicode one.
    if (d.unicode || d.charset.empty()) {
        bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", "ISO10646");
        bdfAddFontPropertyAtom(font, "CHARSET_ENCODING", "1");
        return;
    }
    int number = -1;
    for (const CharsetName& c : kCharsets)
        if (sameText(d.charset, c.name)) number = c.number;
    // A charset may also be given as a number. At most three digits reach std::stoi, so a long
    // string of digits cannot overflow it, and the min keeps the result within uint8_t: "204"
    // gives 204, "999" gives 255.
    if (number < 0 && !d.charset.empty() &&
        std::all_of(d.charset.begin(), d.charset.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        number = std::min(std::stoi(d.charset.substr(0, 3)), 255);
    // Neither a known name nor a number. The glyph codes are not touched; FontSpecific-0 only says
    // that their meaning is unknown.
    if (number < 0) {
        bdfAppendMessageF(font, "The charset '%s' is not known; the codes are kept as they are.",
                          d.charset.c_str());
        bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", "FontSpecific");
        bdfAddFontPropertyAtom(font, "CHARSET_ENCODING", "0");
        return;
    }
    int encoding = 0;
    const char* registry = bdfFntCharsetRegistry(static_cast<uint8_t>(number), &encoding);
    bdfAddFontPropertyAtom(font, "CHARSET_REGISTRY", registry);
    bdfAddFontPropertyAtom(font, "CHARSET_ENCODING", std::to_string(encoding));
}

// Which of the RGBA samples (0 red .. 3 alpha) holds a character's image:
// the one channel its chnl names, or of several (15: all) the first of
// alpha, red, green, blue that the common block says holds glyphs.  A page
// without transparency holds its glyphs as light pixels: red stands for
// its alpha.
int sampleOf(const BdfBmfChar& c, const BdfBmfDescriptor& d, bool opaque_page) {
    struct Channel {
        int bit, sample, holds;
    };
    // The array order is the order of preference: both loops below take the first match and the
    // sample < 0 test keeps it.
    const Channel order[] = {{BDF_BMF_ALPHA, 3, d.alpha_chnl},
                             {BDF_BMF_RED, 0, d.red_chnl},
                             {BDF_BMF_GREEN, 1, d.green_chnl},
                             {BDF_BMF_BLUE, 2, d.blue_chnl}};
    // A chnl of 0 names no channel and is read as all of them.
    const int bits = c.chnl == 0 ? BDF_BMF_ALL_CHANNELS : c.chnl;
    int sample = -1;
    for (const Channel& ch : order)
        if ((bits & ch.bit) && sample < 0 &&
            (ch.holds == BDF_BMF_CHANNEL_GLYPH || ch.holds == BDF_BMF_CHANNEL_GLYPH_OUTLINE))
            sample = ch.sample;
    // No named channel is declared to hold glyphs, so the first named one in the same order is
    // used. With chnl 2 and no glyph channel declared, the bits of 2 alone decide.
    if (sample < 0)
        for (const Channel& ch : order)
            if ((bits & ch.bit) && sample < 0) sample = ch.sample;
    // On an opaque page every alpha byte is 255 and would pass the threshold in add, turning each
    // glyph into a solid block; hence red. A choice other than alpha is left as it is.
    return sample == 3 && opaque_page ? 0 : sample;
}

// Looks at byte 3 of each RGBA pixel. One pixel below 255 is enough for the page's alpha to count
// as real; the scan stops there.
bool opaque(const BdfImage& page) {
    for (size_t i = 3; i < page.rgba.size(); i += 4)
        if (page.rgba[i] != 255) return false;
    return true;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would turn it negative.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Collects the glyphs and what went wrong, character by character.
class FontBuilder {
public:
    // The descriptor is kept by reference, so it must outlive the builder.
    FontBuilder(const BdfBmfDescriptor& d, const BdfFormatOptions& options)
        : d_(d), keep_unencoded_(options.font.keep_unencoded != 0) {
        // The size can be negative, so its magnitude counts; a size of 0 falls back to the line
        // height, and the max below keeps at least 1 pixel. At 72 dpi a point is a pixel, which is
        // why addProperties can write point_size as PIXEL_SIZE.
        const int32_t pixels = d.size != 0 ? std::abs(d.size) : d.line_height;
        font_ = bdfNewFont(nullptr, std::max(pixels, 1), 72, 72, BDF_SPACING_PROPORTIONAL, 1);
        font_->glyphs.reserve(d.chars.size());
    }

    // Lends the font for messages and flags; the builder owns it until finish moves it out.
    BdfFont* font() { return font_.get(); }

    // A character lost, told with its code for the first few.
    void lose(const BdfBmfChar& c, const char* why) {
        // One lost character is enough to mark the whole font partial. The counter goes on past
        // the named ones, so that finish can state the total.
        font_->partial = true;
        if (lost_++ < kNamedCharacters)
            bdfAppendMessageF(font_.get(), "Character %lld not read: %s.",
                              static_cast<long long>(c.id), why);
    }

    // Whether the character's code can hold a glyph (once).
    bool takeCode(const BdfBmfChar& c) {
        // The order of the tests matters: a damaged character's id is not relied on, and the range
        // test must come before the id is used as an index into seen_.
        if (c.damaged) {
            lose(c, "a field of it cannot be read");
            return false;
        }
        if (c.id < 0 || c.id > BDF_MAX_WIDE_CODE) {
            lose(c, c.id < 0 ? "no id" : "a code past U+10FFFF");
            return false;
        }
        if (seen_[size_t(c.id)]) {
            lose(c, "its code repeats an earlier character's");
            return false;
        }
        // The code is taken here, before add runs. If add then rejects the image, a later
        // character with the same code is still refused as a repeat.
        seen_[size_t(c.id)] = true;
        return true;
    }

    // Expects a character that takeCode accepted. The size and position tests come before a glyph
    // is appended, so a lost character leaves no half-filled glyph behind. Without a page the
    // glyph keeps its metrics and a blank bitmap.
    void add(const BdfBmfChar& c, const BdfImage* page, bool opaque_page) {
        const uint32_t row_bytes = bdfRowBytes(uint32_t(c.width), 1);
        if (size_t(row_bytes) * size_t(c.height) > 65535) {
            lose(c, "its image is larger than a glyph's bitmap may be");
            return;
        }
        // BDF keeps a box's ascent and descent in 16 signed bits.
        const int64_t y_offset = int64_t(d_.base) - c.yoffset - c.height;
        // Tests both edges: y_offset is the bottom of the image, y_offset + height its top. The
        // cast to int16_t further down relies on this.
        if (y_offset < -32767 || y_offset + c.height > 32767) {
            lose(c, "its image lies too far from the line for a BDF glyph");
            return;
        }
        const bool wide = bdfIsWideCode(c.id);
        // Leaving out wide codes is what the option asks for, so they are not counted as lost and
        // do not make the font partial.
        if (wide && !keep_unencoded_) return;
        // The reference holds only until the next glyph is appended to the same vector.
        BdfGlyph& g = wide ? font_->unencoded.emplace_back() : font_->glyphs.emplace_back();
        // The 0 is a placeholder: finish numbers the unencoded glyphs once they are sorted. The
        // real code stays in wide_code.
        g.encoding = wide ? 0 : static_cast<int32_t>(c.id);
        if (wide) g.wide_code = static_cast<int32_t>(c.id);
        // An advance below 0 becomes 0. The scalable width on the next line is computed from this
        // clamped value, so the two agree.
        g.dwidth = static_cast<uint16_t>(std::clamp(c.xadvance, 0, 65535));
        g.swidth = bdfComputeSwidth(g.dwidth, font_->point_size, font_->resolution_x);
        g.bbx.width = static_cast<uint16_t>(c.width);
        g.bbx.height = static_cast<uint16_t>(c.height);
        // Unlike the vertical offset, an extreme horizontal one is clamped and the character is
        // kept.
        g.bbx.x_offset = clamp16(c.xoffset);
        g.bbx.y_offset = static_cast<int16_t>(y_offset);
        // Has to follow the width, height and offsets it works from; settleBox later reads the
        // box's ascent and descent.
        bdfUpdateBBXDerived(&g.bbx);
        // Starts all zero. The loop below only sets bits, so whatever lies off the page stays
        // blank.
        g.bitmap.assign(size_t(row_bytes) * size_t(c.height), 0);
        if (!page) return;
        const int sample = sampleOf(c, d_, opaque_page);
        bool outside = false;
        for (int32_t y = 0; y < c.height; ++y) {
            // Added in 64 bits so that a large position in the descriptor cannot overflow.
            const int64_t py = int64_t(c.y) + y;
            // The rows below are off the page as well, so the copy ends here.
            if (py >= page->height) {
                outside = true;
                break;
            }
            const uint8_t* row = page->rgba.data() + size_t(py) * page->width * 4;
            uint8_t* out = g.bitmap.data() + size_t(y) * row_bytes;
            for (int32_t x = 0; x < c.width; ++x) {
                const int64_t px = int64_t(c.x) + x;
                // Ends this row only; the next one starts again at the left edge.
                if (px >= page->width) {
                    outside = true;
                    break;
                }
                // Samples of 128 and above become ink. The leftmost pixel is the highest bit: x =
                // 10 sets 0x80 >> 2 = 0x20 in byte 1.
                if (row[size_t(px) * 4 + size_t(sample)] >= 128)
                    out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
        }
        // Reported once per character, however many rows were cut off. The glyph itself is kept.
        if (outside) {
            font_->partial = true;
            if (outside_++ < kNamedCharacters)
                bdfAppendMessageF(font_.get(),
                                  "Character %lld lies partly outside its page; the part outside "
                                  "is blank.",
                                  static_cast<long long>(c.id));
        }
    }

    // Counts both arrays, so a font with nothing but wide codes is not taken for an empty one.
    size_t glyphCount() const { return font_->glyphs.size() + font_->unencoded.size(); }

    // The font record around the glyphs.
    BdfFontPtr finish() {
        // Call this once, last: it moves the font out of the builder. Sorting comes first, then
        // the box, then the properties, which use the box and the spacing.
        BdfFont* f = font_.get();
        // Up to ten losses were each named already. With 12, ten are named and this line gives the
        // total of 12.
        if (lost_ > kNamedCharacters)
            bdfAppendMessageF(f, "%ld characters not read in all.", lost_);
        if (outside_ > kNamedCharacters)
            bdfAppendMessageF(f, "%ld characters lie partly outside their pages in all.", outside_);
        auto byCode = [](const BdfGlyph& a, const BdfGlyph& b) { return a.encoding < b.encoding; };
        // Characters arrive page by page, so the codes are not in order yet.
        std::stable_sort(f->glyphs.begin(), f->glyphs.end(), byCode);
        std::stable_sort(
            f->unencoded.begin(), f->unencoded.end(),
            [](const BdfGlyph& a, const BdfGlyph& b) { return a.wide_code < b.wide_code; });
        // In the unencoded array the encoding is the glyph's index, so it can be set only after
        // the sort.
        for (size_t i = 0; i < f->unencoded.size(); ++i)
            f->unencoded[i].encoding = static_cast<int32_t>(i);
        if (!f->unencoded.empty())
            bdfAppendMessageF(f,
                              "Encodings above 65535: %zu glyphs kept unencoded with their codes.",
                              f->unencoded.size());
        // addProperties depends on the spacing, monowidth and box settled here.
        settleBox(f);
        addProperties(f);
        static constexpr char kConverted[] = "Font converted from BMFont to BDF.";
        bdfAppendComment(f, kConverted, sizeof kConverted - 1);
        bdfAppendMessage(f, kConverted);
        if (d_.kernings)
            bdfAppendMessageF(f, "%zu kerning pairs are not kept: BDF holds no kerning.",
                              d_.kernings);
        // Comes after the comment and properties have been added, so a freshly converted font
        // starts out unmodified.
        f->modified = 0;
        return std::move(font_);
    }

private:
    // The font box around every glyph; one box and advance for all makes
    // a character-cell font, one advance a monowidth one.
    void settleBox(BdfFont* f) {
        // These zeros are not extents. While any is false the first glyph's own edges replace
        // them; otherwise the box would always include the origin. A lone glyph with x_offset 2
        // and width 5 gives left 2, right 7 and a box 5 wide.
        int32_t left = 0, right = 0, ascent = 0, descent = 0;
        bool any = false, same_box = true, same_advance = true;
        const BdfGlyph* first = nullptr;
        for (const std::vector<BdfGlyph>* list : {&f->glyphs, &f->unencoded})
            for (const BdfGlyph& g : *list) {
                left = any ? std::min<int32_t>(left, g.bbx.x_offset) : g.bbx.x_offset;
                right = std::max<int32_t>(any ? right : g.bbx.x_offset + g.bbx.width,
                                          g.bbx.x_offset + g.bbx.width);
                ascent = std::max<int32_t>(any ? ascent : g.bbx.ascent, g.bbx.ascent);
                descent = std::max<int32_t>(any ? descent : g.bbx.descent, g.bbx.descent);
                if (!first) first = &g;
                // Comparing each glyph with the first is enough to find out whether all are equal.
                same_box = same_box && g.bbx == first->bbx;
                same_advance = same_advance && g.dwidth == first->dwidth;
                any = true;
            }
        // Edges are turned into a size and an offset: ascent 11 and descent 3 make a box 14 high
        // with a y_offset of -3.
        f->bbx.width = static_cast<uint16_t>(std::clamp(right - left, 0, 65535));
        f->bbx.height = static_cast<uint16_t>(std::clamp(ascent + descent, 0, 65535));
        f->bbx.x_offset = clamp16(left);
        f->bbx.y_offset = clamp16(-descent);
        bdfUpdateBBXDerived(&f->bbx);
        // No glyph, or differing advances, means proportional. A character cell also needs equal
        // boxes that do not start left of the origin and are no wider than the advance; failing
        // that, the font is monowidth.
        f->spacing = !first || !same_advance ? BDF_SPACING_PROPORTIONAL
                     : same_box && first->bbx.x_offset >= 0 && first->bbx.width <= first->dwidth
                         ? BDF_SPACING_CHARCELL
                         : BDF_SPACING_MONOWIDTH;
        // first is not null here: without a glyph the spacing is proportional and the 0 is taken.
        f->monowidth = f->spacing == BDF_SPACING_PROPORTIONAL ? 0 : first->dwidth;
    }

    void addProperties(BdfFont* f) {
        // Set aside and put back after the properties are added, so that the values from settleBox
        // stand whatever the property calls do to these fields.
        const int32_t spacing = f->spacing;
        const uint16_t monowidth = f->monowidth;
        if (!d_.face.empty()) bdfAddFontPropertyAtom(f, "FAMILY_NAME", d_.face);
        bdfAddFontPropertyAtom(f, "WEIGHT_NAME", d_.bold ? "Bold" : "Medium");
        bdfAddFontPropertyAtom(f, "SLANT", d_.italic ? "I" : "R");
        bdfAddFontPropertyAtom(f, "SETWIDTH_NAME", "Normal");
        bdfAddFontPropertyInteger(f, "PIXEL_SIZE", f->point_size);
        // The line's top and baseline, where the descriptor states them.
        f->logical_ascent = d_.has_common ? d_.base : f->bbx.ascent;
        // With line_height 16 and base 13 the ascent is 13 and the descent 3. A line height
        // smaller than the base would give a negative descent, so the font box's descent is used
        // then.
        f->logical_descent = d_.has_common && d_.line_height >= d_.base ? d_.line_height - d_.base
                                                                        : f->bbx.descent;
        bdfAddFontPropertyInteger(f, "FONT_ASCENT", f->logical_ascent);
        bdfAddFontPropertyInteger(f, "FONT_DESCENT", f->logical_descent);
        // AVERAGE_WIDTH is in tenths of a pixel: advances of 7 and 8 give 15 * 10 / 2 = 75.
        // Unencoded glyphs do not count, and the test for an empty list avoids a division by zero.
        int64_t widths = 0;
        for (const BdfGlyph& g : f->glyphs) widths += g.dwidth;
        const int64_t average = f->glyphs.empty() ? 0 : widths * 10 / int64_t(f->glyphs.size());
        bdfAddFontPropertyInteger(f, "AVERAGE_WIDTH", static_cast<int32_t>(average));
        bdfAddFontPropertyAtom(f, "SPACING",
                               spacing == BDF_SPACING_CHARCELL    ? "C"
                               : spacing == BDF_SPACING_MONOWIDTH ? "M"
                                                                  : "P");
        addCharset(d_, f);
        // Restored before the name is made, so that bdfMakeXlfdName gets the font with its final
        // fields and properties.
        f->spacing = spacing;
        f->monowidth = monowidth;
        f->name = bdfMakeXlfdName(f, "", d_.face.empty() ? "Unknown" : d_.face.c_str());
    }

    const BdfBmfDescriptor& d_;
    bool keep_unencoded_;
    BdfFontPtr font_;
    // One flag for each code from 0 to BDF_MAX_WIDE_CODE; the + 1 makes room for the last one.
    // Encoded and wide codes share it.
    std::vector<bool> seen_ = std::vector<bool>(size_t(BDF_MAX_WIDE_CODE) + 1);
    long lost_ = 0;
    long outside_ = 0;
};

const char* formName(BdfBmfForm form) {
    switch (form) {
        case BdfBmfForm::Text:
            return "text";
        case BdfBmfForm::Xml:
            return "XML";
        case BdfBmfForm::Json:
            return "JSON";
        case BdfBmfForm::Binary:
            return "binary";
        case BdfBmfForm::None:
            break;
    }
    // Reached by None, whose case only breaks out of the switch.
    return "unknown";
}

// The file's bytes, from a regular file only.
BdfResult<std::vector<uint8_t>> readPageFile(const std::string& path) {
    std::FILE* file = bdfOpenRegularFile(path);
    // errno is read before any other call can change it.
    if (!file) return bdfFailure(std::strerror(errno));
    BdfFileSource source(file);
    std::vector<uint8_t> bytes;
    BdfStatus read = bdfReadAll(source, &bytes);
    // Closed before the result is looked at, so a failed read does not leak the file.
    std::fclose(file);
    if (!read) return bdfFailure(read.error());
    return bytes;
}

}  // namespace

// The score reflects how telling the opening bytes are: the binary form gets 70, the others 60,
// and XML or JSON without a BMFont tag 0.
int bdfProbeBmfont(std::span<const uint8_t> bytes) {
    switch (bdfBmfFormOf(bytes)) {
        case BdfBmfForm::Binary:
            return 70;
        case BdfBmfForm::Text:
            return 60;
        case BdfBmfForm::Xml:
        case BdfBmfForm::Json: {
            // These open like other documents: the first element or key
            // that names a BMFont tag tells.
            const std::string_view head(reinterpret_cast<const char*>(bytes.data()),
                                        std::min<size_t>(bytes.size(), 4096));
            for (const char* tag : {"<info", "<common", "\"common\"", "\"chars\"", "\"info\""})
                if (head.find(tag) != std::string_view::npos) return 60;
            return 0;
        }
        case BdfBmfForm::None:
            break;
    }
    return 0;
}

BdfResult<std::string> bdfBmfPagePath(std::string_view directory, std::string_view name) {
    if (name.empty()) return bdfFailure("the page has no file name");
    if (name.find('\0') != std::string_view::npos) return bdfFailure("a page name with a NUL byte");
    std::string relative(name);
    // Done before the tests below, so that "..\x.png" is judged like "../x.png".
    std::replace(relative.begin(), relative.end(), '\\', '/');
    // Refuses a leading slash and, through the colon in second place, a Windows drive such as
    // "C:".
    if (relative.front() == '/' || (relative.size() >= 2 && relative[1] == ':'))
        return bdfFailure("the page name '" + relative +
                          "' is an absolute path; pages are read beside the descriptor only");
    // Counts how many folders below the descriptor the path stands. "a/../b.png" goes 1, 0, 1 and
    // is accepted; "a/../../b.png" goes 1, 0, -1 and is refused at the second "..", even if later
    // parts would lead back down.
    long depth = 0;
    size_t start = 0;
    // For the last part end is the string's size, so start becomes size + 1 and the loop ends.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string_view part(relative.data() + start, end - start);
        if (part == "..") {
            if (--depth < 0)
                return bdfFailure("the page name '" + relative +
                                  "' leads out of the descriptor's folder");
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return bdfJoinPath(directory.empty() ? std::string_view(".") : directory, relative);
}

// The pages come through a callback, so this function does not depend on where they are stored. A
// page that fails costs only its own characters; the load as a whole fails when there are no
// characters, or when a page problem leaves no glyph at all.
BdfResult<BdfLoadedFonts> bdfBuildBmfFont(const BdfBmfDescriptor& d, const BdfBmfPageSource& pages,
                                          const BdfFormatOptions& options, BdfCallback callback,
                                          void* client_data) {
    const std::string name = options.file_name.empty() ? "standard input" : options.file_name;
    if (d.chars.empty()) {
        std::string reason = "'" + name + "' holds no BMFont character (" + formName(d.form) +
                             " form)";
        // The first problem found is the likeliest reason that no character was read.
        if (!d.problems.empty()) reason += ": " + d.problems.front();
        return bdfFailure(reason);
    }
    FontBuilder builder(d, options);
    BdfFont* font = builder.font();
    if (!font) return bdfFailure("cannot create a font");
    for (const std::string& problem : d.problems)
        bdfAppendMessageF(font, "%s descriptor, %s.", formName(d.form), problem.c_str());
    // The descriptor can count more problems than it keeps texts for; the total is told only then.
    if (d.problem_count > d.problems.size())
        bdfAppendMessageF(font, "%zu problems in the descriptor in all.", d.problem_count);
    if (d.damaged) font->partial = true;
    // A stated count above the number read means characters are missing. A lower one is ignored.
    if (d.chars_count > int64_t(d.chars.size())) {
        bdfAppendMessageF(font, "The descriptor states %lld characters; %zu could be read.",
                          static_cast<long long>(d.chars_count), d.chars.size());
        font->partial = true;
    }

    // The characters by page, each page read once.
    std::vector<std::vector<size_t>> by_page;
    // The lists hold indexes into d.chars, so within a page the descriptor's order is kept.
    for (size_t i = 0; i < d.chars.size(); ++i) {
        const size_t page = size_t(d.chars[i].page);
        if (by_page.size() <= page) by_page.resize(page + 1);
        by_page[page].push_back(i);
    }
    const int32_t total = static_cast<int32_t>(d.chars.size());
    int32_t done = 0;
    bdfReport(callback, client_data, BDF_LOAD_START, 0, total);
    std::string first_page_problem;
    for (size_t p = 0; p < by_page.size(); ++p) {
        // A page that no character uses is not read, so its absence goes unnoticed.
        if (by_page[p].empty()) continue;
        const std::string file = p < d.pages.size() ? d.pages[p] : std::string();
        BdfResult<BdfImage> image =
            p < d.pages.size()
                ? pages(p, file)
                : BdfResult<BdfImage>(bdfFailure("the descriptor names no such page"));
        // The page's characters are added to the progress count, so that it still reaches the
        // total. None of their codes are marked as seen, so a later page may still supply them.
        if (!image) {
            const std::string text = "Page " + std::to_string(p) +
                                     (file.empty() ? std::string() : " '" + file + "'") + ": " +
                                     image.error() + "; its " + std::to_string(by_page[p].size()) +
                                     " characters are left out.";
            // Kept as the cause to report if no glyph can be read in the end.
            if (first_page_problem.empty()) first_page_problem = text;
            bdfAppendMessage(font, text);
            font->partial = true;
            done += static_cast<int32_t>(by_page[p].size());
            continue;
        }
        // Worked out once per page, since it may scan every pixel.
        const bool opaque_page = opaque(image.value());
        for (size_t i : by_page[p]) {
            const BdfBmfChar& c = d.chars[i];
            // Pages run in ascending order, so of two characters with one code the one on the
            // lower page wins, even if the descriptor lists it later.
            if (builder.takeCode(c)) builder.add(c, &image.value(), opaque_page);
            // Reports after every 1024 characters, lost ones included. For 1500 characters that is
            // once at 1024; the call after the loop supplies the final 1500.
            if ((++done & 1023) == 0) bdfReport(callback, client_data, BDF_LOADING, done, total);
        }
    }
    bdfReport(callback, client_data, BDF_LOADING, total, total);
    // Has to come before finish, which takes the font away. Without a page problem an empty font
    // is still returned, with the messages that tell why.
    if (builder.glyphCount() == 0 && !first_page_problem.empty())
        return bdfFailure("no character of '" + name + "' can be read: " + first_page_problem);
    BdfLoadedFonts loaded;
    loaded.fonts.push_back(BdfLoadedFont{builder.finish(), std::string()});
    return loaded;
}

BdfResult<BdfLoadedFonts> bdfLoadBmfont(std::span<const uint8_t> bytes,
                                        const BdfFormatOptions& options, BdfCallback callback,
                                        void* client_data) {
    BdfBmfDescriptor descriptor;
    if (!bdfParseBmfDescriptor(bytes, &descriptor))
        return bdfFailure("not a BMFont descriptor (text, XML, JSON or binary form)");
    const std::string directory = options.directory;
    // Capturing directory by reference is fine because the callback is used only during the call
    // below. Each failure here is returned as text, which bdfBuildBmfFont puts into its message
    // about the page.
    auto pages = [&directory](size_t, const std::string& file) -> BdfResult<BdfImage> {
        if (directory.empty()) return bdfFailure("no folder is known to read pages from");
        BdfResult<std::string> path = bdfBmfPagePath(directory, file);
        if (!path) return bdfFailure(path.error());
        BdfResult<std::vector<uint8_t>> png = readPageFile(path.value());
        if (!png) return bdfFailure("cannot read " + path.value() + ": " + png.error());
        // The side limit is passed to the decoder, and the name as the descriptor gives it.
        return bdfReadPng(png.value(), file, BDF_BMF_MAX_PAGE_SIDE);
    };
    return bdfBuildBmfFont(descriptor, pages, options, callback, client_data);
}

// No load_stream is set: the loader works on the whole descriptor in memory.
const BdfFormat BDF_FORMAT_BMFONT = {
    .name = "BMFont",
    .description = "AngelCode BMFont (.fnt descriptor: text, XML, JSON or binary; PNG pages)",
    .save_extensions = {".fnt"},
    .save_description = "BMFont text descriptor with one PNG page beside it (NAME_0.png)",
    .probe = bdfProbeBmfont,
    .load = bdfLoadBmfont,
    .save = bdfSaveBmfont,
    .import_entry = {.label = "BMFont",
                     .mnemonic = 'B',
                     .rank = 7,
                     .dialog_title = "Import BMFont",
                     .pattern = "*.[Ff][Nn][Tt]"},
    .export_entry = {.label = "BMFont",
                     .mnemonic = 'B',
                     .rank = 8,
                     .dialog_title = "Export BMFont",
                     .pattern = "*.[Ff][Nn][Tt]",
                     .extension = ".fnt"},
};
