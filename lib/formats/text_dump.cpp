// The text dump, built glyph by glyph and written in large pieces.
#include "formats/text_dump.h"

#include <cerrno>
#include <cstring>

#include "bdf/writer.h"
#include "core/xlfd.h"
#include "edit/glyph_picture.h"

std::string bdfFontHeaderTextDump(const BdfFont& font) {
    std::string text = "font " + font.name + "\n";
    text += "size " + std::to_string(font.point_size) + " " + std::to_string(font.resolution_x) +
            " " + std::to_string(font.resolution_y) + "\n";
    text += "box " + bdfBoxText(font.bbx) + "\n";
    text += std::string("spacing ") + bdfSpacingLetter(font.spacing);
    if (bdfSharesMonowidth(&font)) text += " " + std::to_string(font.monowidth);
    // Any depth other than 2 or 4 is written as 1.
    text += "\nbits " + std::to_string(font.bpp == 2 || font.bpp == 4 ? font.bpp : 1) + "\n";
    // A negative default code means the font has none.
    text += "default " +
            (font.default_code < 0 ? std::string("none") : std::to_string(font.default_code)) +
            "\n";
    text += "ascent " + std::to_string(font.logical_ascent) + "\n";
    text += "descent " + std::to_string(font.logical_descent) + "\n";
    // The comments are one string split at newlines. An empty line inside gives a bare "comment "
    // line, while a final newline adds nothing: "a\n\nb\n" gives three lines.
    for (size_t pos = 0; pos < font.comments.size();) {
        size_t end = font.comments.find('\n', pos);
        if (end == std::string::npos) end = font.comments.size();
        text += "comment " + font.comments.substr(pos, end - pos) + "\n";
        pos = end + 1;
    }
    for (const BdfProperty& p : font.props)
        text += "property " + p.name + " " + bdfPropertyValueText(p) + "\n";
    text += "\n";
    return text;
}

std::string bdfGlyphTextDump(const BdfFont& font, const BdfPlacedGlyph& placed, bool unicode) {
    const BdfGlyph& g = *placed.glyph;
    std::string text = "glyph " + bdfGlyphPlaceText(unicode, placed.place, g);
    if (!g.name.empty()) text += " " + g.name;
    uint16_t dwidth, swidth;
    bdfWrittenWidths(&font, g, &dwidth, &swidth);
    text += "\n  advance " + std::to_string(dwidth) + " " + std::to_string(swidth) + "\n";
    text += "  box " + bdfBoxText(g.bbx) + "\n";
    if (!g.unicode.empty()) text += "  mappings " + bdfMappingsText(g.unicode) + "\n";
    const BdfCellBox frame = bdfGlyphFrame(g, font.bpp);
    // A glyph with nothing to draw ends after its text lines, with no picture rows.
    if (frame.empty()) return text;
    // Rows run from the top down, with y counted upwards from the baseline: ascent 12 and descent
    // 3 give y from 11 to -3, 15 rows, and row 0 gets the baseline mark.
    for (int32_t y = frame.ascent - 1; y >= -frame.descent; --y) {
        text += "  ";
        bdfAppendPictureRow(&text, g, font.bpp, y, frame.left, frame.right);
        text += y == 0 ? " _\n" : "\n";
    }
    return text;
}

BdfStatus bdfWriteTextDump(std::FILE* file, const BdfFont& font) {
    // Decided once for the whole font, so that all glyph lines write their codes the same way.
    const bool unicode = bdfFontCodesAreUnicode(font);
    std::string text = bdfFontHeaderTextDump(font);
    bool first = true;
    // Returns true without writing while the text is shorter than `at_least`. The buffer is
    // emptied even after a short write, so the result must be checked at once or the error found
    // through ferror.
    auto flush = [&](size_t at_least) {
        if (text.size() < at_least) return true;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        text.clear();
        return written;
    };
    for (const BdfPlacedGlyph& placed : bdfGlyphsByPlace(font)) {
        // The header already ends in a blank line, so only later glyphs need a separator.
        if (!first) text += "\n";
        first = false;
        text += bdfGlyphTextDump(font, placed, unicode);
        // Writes once 65536 bytes have gathered, which keeps memory bounded for large fonts. A
        // failed write only leaves the loop; ferror below reports it.
        if (!flush(size_t(1) << 16)) break;
    }
    errno = 0;
    // flush(0) writes whatever is left, including the header of a font without glyphs. fflush
    // brings out errors that stdio's buffering would hide until the file is closed.
    if (!flush(0) || std::fflush(file) != 0 || std::ferror(file))
        return bdfFailure(errno ? std::strerror(errno) : "write error");
    return BdfStatus();
}
