// The specimen page: the WOFF2 font in base64, the font's names and
// numbers, and the sample lines at three sizes.
#include "formats/specimen_html.h"

#include <algorithm>
#include <cstdio>

#include "core/io.h"
#include "core/properties.h"
#include "core/psf_mappings.h"
#include "formats/otb_charset.h"
#include "formats/sfnt_directory.h"
#include "formats/woff.h"

namespace {

// The CSS name of the font on the page; the font's own names may hold
// anything and appear only as escaped text.
constexpr const char* kFamily = "quorvin-specimen";
// Must stay ASCII: bdfSpecimenSample turns each char into one character by itself.
constexpr const char* kPangram = "The quick brown fox jumps over the lazy dog";
// Counted in characters, not in UTF-8 bytes.
constexpr size_t kSampleLength = 48;

// Every 3 bytes make 24 bits, written as 4 digits of 6 bits. A last group of 1 or 2 bytes is
// filled with zero bits and its missing digits become '=': the bytes 4D 61 give "TWE=".
std::string base64(std::span<const uint8_t> bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The exact length of the result: 4 digits for each group begun, so 4 bytes take 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (n > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        out += digits[(group >> 18) & 63];
        out += digits[(group >> 12) & 63];
        out += n > 1 ? digits[(group >> 6) & 63] : '=';
        out += n > 2 ? digits[group & 63] : '=';
    }
    return out;
}

std::string utf8(std::u32string_view text) {
    std::vector<uint8_t> bytes;
    for (char32_t c : text) bdfPsfAppendUtf8(&bytes, uint32_t(c));
    return std::string(bytes.begin(), bytes.end());
}

// Characters a page can show as text: no controls, no surrogates, no
// noncharacters.
bool showable(int64_t c) {
    // Negative values fail here as well, so a code without a mapping needs no test of its own in
    // charactersOf.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return false;
    if (c >= 0xD800 && c < 0xE000) return false;
    // The mask finds the last two codes of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, so U+1FFFF is
    // refused like U+FFFF.
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c < 0xFDF0)) return false;
    return true;
}

// The characters of the font in code order, as its cmap gives them.
std::u32string charactersOf(const BdfFont& font) {
    BdfCharsetMapper mapper(font);
    std::u32string chars;
    auto add = [&](int64_t code) {
        // Tested before the cast, which would turn -1 into a huge code.
        if (code < 0) return;
        const int64_t c = mapper.map(uint32_t(code));
        if (showable(c)) chars += char32_t(c);
    };
    for (const BdfGlyph& glyph : font.glyphs) add(glyph.encoding);
    for (const BdfGlyph& glyph : font.unencoded) add(glyph.wide_code);
    // Two codes can map to one character, so duplicates go; std::unique finds them only when
    // sorted. The order also matters to bdfSpecimenSample, which searches the result by halves.
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return chars;
}

// Ascent and descent in pixels at the font's pixel size, as browsers take
// them from hhea: a line height of their sum puts the baseline on a
// whole pixel.
bool lineMetrics(std::span<const uint8_t> sfnt_bytes, int32_t pixel_size, int64_t* ascent,
                 int64_t* descent) {
    BdfResult<BdfSfnt> sfnt = bdfReadSfntDirectory(sfnt_bytes);
    if (!sfnt) return false;
    BdfByteReader head(bdfSfntTable(sfnt.value(), "head"));
    // unitsPerEm is at byte 18 of head; in hhea the ascender and descender follow the 4-byte
    // version.
    head.skip(18);
    const uint16_t units_per_em = head.u16be();
    BdfByteReader hhea(bdfSfntTable(sfnt.value(), "hhea"));
    hhea.skip(4);
    const int16_t ascender = hhea.s16be();
    const int16_t descender = hhea.s16be();
    // One test after the reads covers a missing or short table, and a zero em must not reach the
    // division below.
    if (!head.ok() || !hhea.ok() || units_per_em == 0) return false;
    // Rounds up to a whole pixel for either sign. With 1000 units per em at 16 pixels, 770 units
    // are 12.32 pixels and give 13, while -220 units are -3.52 and give -3. Plain division already
    // rounds a negative value up, hence the two cases.
    auto pixels = [&](int64_t units) {
        const int64_t scaled = units * pixel_size;
        return scaled >= 0 ? (scaled + units_per_em - 1) / units_per_em
                           : -((-scaled) / units_per_em);
    };
    *ascent = pixels(ascender);
    *descent = pixels(-int64_t(descender));
    return true;
}

// Atoms give their text, all other formats their number in decimal. The result is not escaped yet;
// the caller does that.
std::string propertyText(const BdfProperty& property) {
    if (property.format == BDF_PROPERTY_ATOM) return bdfAtomTextOfValue(property.value.atom);
    return std::to_string(bdfPropertyNumber(property));
}

// Takes FAMILY_NAME when it is an atom with text, then the font's own name, then a fixed text, so
// the title and heading are not left blank. The result still needs escaping.
std::string familyOf(const BdfFont& font) {
    const BdfProperty* family = bdfGetFontProperty(const_cast<BdfFont*>(&font), "FAMILY_NAME");
    if (family && family->format == BDF_PROPERTY_ATOM && !family->value.atom.empty())
        return bdfAtomTextOfValue(family->value.atom);
    return font.name.empty() ? std::string("Unnamed font") : font.name;
}

// The family name repeats kFamily and must change with it. `.all` stands after `.sample` because
// an element with both classes takes its white-space from the later rule. The bidi override keeps
// right-to-left characters in code order. The sizes depend on the font and are added by
// bdfMakeSpecimenHtml.
const char* const kStyle = R"(body { margin: 16px; background: #fff; color: #000;
  font: 16px/24px sans-serif; }
h1 { font-size: 24px; line-height: 32px; margin: 0 0 8px; font-weight: bold; }
h2 { font-size: 16px; line-height: 24px; margin: 16px 0 8px; font-weight: bold; }
p, table { margin: 0 0 8px; }
th, td { text-align: left; vertical-align: top; padding: 0 16px 0 0; }
.sample { font-family: "quorvin-specimen"; font-weight: normal; font-style: normal;
  font-synthesis: none; font-kerning: none; font-variant-ligatures: none;
  font-feature-settings: "kern" 0, "liga" 0; letter-spacing: 0; word-spacing: 0;
  text-rendering: optimizeSpeed; -webkit-font-smoothing: none;
  -moz-osx-font-smoothing: grayscale; font-smooth: never;
  direction: ltr; unicode-bidi: bidi-override; white-space: pre; margin: 0 0 8px; }
.all { white-space: pre-wrap; word-break: break-all; }
)";

// Looks up the status line as soon as it runs, so it has to come after that paragraph in the page.
// The list of faces is empty when no @font-face rule matches the name, and `every` is true for an
// empty list, hence the test of its length. The name here must match kFamily too.
const char* const kScript = R"(<script>
(function () {
  var line = document.getElementById("status");
  function tell(loaded) {
    line.setAttribute("data-font-status", loaded ? "loaded" : "failed");
    line.textContent = loaded ? "The browser loaded the font."
                              : "The browser could not load the font.";
  }
  document.fonts.load("16px quorvin-specimen").then(function (faces) {
    tell(faces.length > 0 && faces.every(function (f) { return f.status === "loaded"; }));
  }, function () { tell(false); });
})();
</script>
)";

}  // namespace

// Works byte by byte, which suits UTF-8: all bytes of a multibyte character are 0x80 or more and
// pass unchanged. The unsigned cast below is needed for that, since a signed char would make them
// negative and drop them as controls.
std::string bdfHtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Other controls have no place in a page's text.
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
        }
    }
    return out;
}

// The pangram is used only when every character of it, the space included, is in the font.
// Otherwise the sample may be shorter than kSampleLength, and is empty for a font without showable
// characters.
std::u32string bdfSpecimenSample(const BdfFont& font) {
    const std::u32string chars = charactersOf(font);
    const std::string_view pangram = kPangram;
    const bool covered = std::all_of(pangram.begin(), pangram.end(), [&](char c) {
        return std::binary_search(chars.begin(), chars.end(), char32_t(c));
    });
    if (covered) return std::u32string(pangram.begin(), pangram.end());
    return chars.substr(0, kSampleLength);
}

// Makes the sfnt, packs it as WOFF2 and builds the page around it. Either step can fail, and then
// `notes` is left untouched, since it is filled only at the end.
BdfResult<std::string> bdfMakeSpecimenHtml(const BdfFont& font, std::vector<std::string>* notes) {
    BdfResult<BdfWebFont> web = bdfMakeWebFont(font);
    if (!web) return bdfFailure(web.error());
    BdfResult<std::vector<uint8_t>> woff2 = bdfWoff2FromSfnt(web->sfnt);
    if (!woff2) return bdfFailure(woff2.error());
    const int32_t size = web->pixel_size;
    int64_t ascent = 0, descent = 0;
    // Without usable metrics the line is as high as the font's pixel size, so that the rules below
    // never get a height of zero or less.
    if (!lineMetrics(web->sfnt, size, &ascent, &descent) || ascent + descent <= 0) {
        ascent = size;
        descent = 0;
    }
    const std::string family = bdfHtmlEscape(familyOf(font));
    const std::u32string chars = charactersOf(font);

    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += "<meta name=\"viewport\" content=\"width=device-width\">\n";
    page += "<title>" + family + " specimen</title>\n<style>\n";
    page += "@font-face { font-family: \"" + std::string(kFamily) +
            "\"; font-display: block;\n  src: url(data:font/woff2;base64," + base64(woff2.value()) +
            ") format(\"woff2\"); }\n";
    page += kStyle;
    // One rule per scale: a 16-pixel font with ascent 13 and descent 4 gets 16px/17px, 32px/34px
    // and 48px/51px.
    for (int scale = 1; scale <= 3; ++scale)
        page += ".x" + std::to_string(scale) + " { font-size: " + std::to_string(size * scale) +
                "px; line-height: " + std::to_string((ascent + descent) * scale) + "px; }\n";
    // Lines of every character make room for the tallest glyph (accents
    // past the ascent); twice a whole number keeps the baseline on a pixel.
    const int64_t box = std::max<int64_t>(ascent + descent, font.bbx.height);
    // Has to follow the `.x2` rule: the paragraph of all characters has both classes, and the
    // later line height wins. With a line of 16 pixels and a font box 19 high it is 38px, not
    // 32px.
    page += ".all { line-height: " + std::to_string(box * 2) + "px; }\n";
    page += "</style>\n</head>\n<body>\n";
    page += "<h1>" + family + "</h1>\n";
    if (!font.name.empty()) page += "<p>" + bdfHtmlEscape(font.name) + "</p>\n";
    page += "<p>" + std::to_string(web->glyphs) + (web->glyphs == 1 ? " glyph" : " glyphs") + ", " +
            std::to_string(size) + " pixels high.</p>\n";
    page += "<p id=\"status\">The browser has not loaded the font yet.</p>\n";

    // Escaping comes after the conversion to UTF-8, as bdfHtmlEscape takes bytes.
    const std::string sample = bdfHtmlEscape(utf8(bdfSpecimenSample(font)));
    for (int scale = 1; scale <= 3; ++scale) {
        const std::string x = std::to_string(scale);
        page += "<h2>" + x + "&times; (" + std::to_string(size * scale) + " px)</h2>\n";
        page += "<p class=\"sample x" + x + "\" id=\"sample-" + x + "\">" + sample + "</p>\n";
    }
    // Counts distinct showable characters, so it can differ from the glyph count above.
    page += "<h2>All " + std::to_string(chars.size()) + " characters (2&times;)</h2>\n";
    page += "<p class=\"sample all x2\">" + bdfHtmlEscape(utf8(chars)) + "</p>\n";

    if (!font.props.empty()) {
        page += "<h2>Properties</h2>\n<table>\n";
        for (const BdfProperty& property : font.props)
            page += "<tr><th>" + bdfHtmlEscape(property.name) + "</th><td>" +
                    bdfHtmlEscape(propertyText(property)) + "</td></tr>\n";
        page += "</table>\n";
    }
    page += kScript;
    page += "</body>\n</html>\n";
    // The notes are added to what the caller's list already holds.
    if (notes)
        for (std::string& note : web->notes) notes->push_back(std::move(note));
    return page;
}

namespace {

BdfStatus saveSpecimen(std::FILE* file, BdfFont& font, const BdfFormatOptions&, BdfCallback, void*,
                       std::vector<std::string>* notes) {
    BdfResult<std::string> page = bdfMakeSpecimenHtml(font, notes);
    if (!page) return bdfFailure("Unable to write the specimen page: " + page.error() + ".");
    const std::string& text = page.value();
    // Flushing here brings out errors in bytes still buffered, which fwrite alone would not
    // report.
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0 ||
        std::ferror(file))
        return bdfFailure("write error");
    return BdfStatus();
}

}  // namespace

// Only saving is filled in here. The dialog's pattern takes .htm and .html in upper or lower case.
const BdfFormat BDF_FORMAT_SPECIMEN = {
    .name = "HTML",
    .description = "specimen page",
    .save_extensions = {".html", ".htm"},
    .save_description = "specimen page: the font at 1x, 2x and 3x its pixel size, WOFF2 inside",
    .save = saveSpecimen,
    .export_entry = {.label = "HTML Specimen Page",
                     .mnemonic = 'M',
                     .rank = 12,
                     .dialog_title = "Export HTML Specimen Page",
                     .pattern = "*.[Hh][Tt][Mm]*",
                     .extension = ".html"},
};
