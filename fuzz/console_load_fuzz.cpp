// The console font loader (PSF1, PSF2 with Unicode tables, Sun vfont, CP,
// raw) on arbitrary bytes, then the PSF writers and the mapping text form
// on what it read.  A partial read must say what is missing, and a cut
// file must never pass for the whole one.
#include <algorithm>
#include <cstdio>
#include <string>

#include "bdf.h"
#include "formats/console.h"
#include "formats/psf.h"
#include "fuzz_check.h"

namespace console_load_fuzz {

// Every code of the mappings, sorted: the text form may reorder them and
// turns a one-code sequence into a single mapping.
std::vector<uint32_t> allCodes(const BdfPsfMappings& m) {
    std::vector<uint32_t> codes = m.singles;
    for (const auto& sequence : m.sequences)
        codes.insert(codes.end(), sequence.begin(), sequence.end());
    std::sort(codes.begin(), codes.end());
    return codes;
}

// A message line besides the conversion notes every console font gets.
bool explainsItself(const BdfFont& font) {
    size_t start = 0;
    while (start < font.messages.size()) {
        size_t end = font.messages.find('\n', start);
        if (end == std::string::npos) end = font.messages.size();
        if (font.messages.compare(start, end - start, "Font converted from", 0, 19) != 0 &&
            font.messages.compare(start, end - start, "Fonts converted from", 0, 20) != 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool sameGlyphs(const BdfFont& a, const BdfFont& b) {
    if (a.bbx != b.bbx || a.glyphs.size() != b.glyphs.size()) return false;
    for (size_t i = 0; i < a.glyphs.size(); ++i) {
        const BdfGlyph &g = a.glyphs[i], &h = b.glyphs[i];
        if (g.encoding != h.encoding || g.bbx != h.bbx || g.dwidth != h.dwidth ||
            g.bitmap != h.bitmap || g.unicode != h.unicode)
            return false;
    }
    return true;
}

// The file cut at `length`: when it reads as complete fonts of the same
// number of glyphs, the cut removed only bytes the whole read never used,
// so the fonts are the same.  Every reader marks a font partial when its
// data runs past the end (glyphs, a table that closes fewer glyphs than
// the font has, code page fonts the headers name, vfont dispatch entries
// and bitmaps), so a cut inside the used bytes cannot read as complete.
void checkCut(const uint8_t* data, size_t length, const std::vector<BdfFontPtr>& whole) {
    BdfOptions options = bdfDefaultOptions();
    BdfResult<std::vector<BdfFontPtr>> cut = bdfLoadConsoleFont({data, length}, &options, nullptr,
                                                                nullptr);
    if (!cut) return;
    const std::vector<BdfFontPtr> fonts = cut.take();
    if (fonts.size() != whole.size()) return;
    for (size_t k = 0; k < fonts.size(); ++k)
        if (fonts[k]->partial || fonts[k]->glyphs.size() != whole[k]->glyphs.size()) return;
    for (size_t k = 0; k < fonts.size(); ++k) FUZZ_CHECK(sameGlyphs(*fonts[k], *whole[k]));
}

}  // namespace console_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    BdfOptions options = bdfDefaultOptions();
    BdfResult<std::vector<BdfFontPtr>> result = bdfLoadConsoleFont(
        {data, size}, &options, fuzz_check::checkProgress, nullptr);
    FUZZ_CHECK(result.ok() || !result.error().empty());
    const std::vector<BdfFontPtr> fonts = result.take();
    FUZZ_CHECK(result.ok() != fonts.empty());
    bool complete = !fonts.empty();
    for (const auto& font : fonts) {
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->bpp == 1);
        FUZZ_CHECK(font->modified == 0);
        // A partial font says what is missing.
        if (font->partial) FUZZ_CHECK(console_load_fuzz::explainsItself(*font));
        complete = complete && !font->partial;
        for (const BdfGlyph& g : font->glyphs) {
            // The reader stores only well-formed mappings, and their text
            // form parses back to mappings of the same codes.
            BdfPsfMappings mappings, again;
            FUZZ_CHECK(bdfPsfDecodeMappings(g.unicode, &mappings).ok());
            std::vector<uint8_t> bytes;
            bdfPsfStringsToMappings(bdfPsfMappingsToStrings(g.unicode), &bytes);
            FUZZ_CHECK(bdfPsfDecodeMappings(bytes, &again).ok());
            FUZZ_CHECK(console_load_fuzz::allCodes(again) == console_load_fuzz::allCodes(mappings));
        }
        if (font->glyphs.empty() || !sink) continue;
        for (int32_t mode : {BDF_PSF_ALL, BDF_PSF_UNIMAP}) {
            options.psf_flags = mode;
            (void)bdfExportPsfFont(sink, font.get(), &options, 0, BDF_MAX_CODE);
        }
    }
    // Cut by one byte, and at a place the input itself picks.  A raw dump
    // has no length of its own: cut by 256 bytes it is another raw font.
    if (complete && size > 0 && bdfConsoleFontKind({data, size}) != BDF_CONSOLE_KIND_RAW) {
        console_load_fuzz::checkCut(data, size - 1, fonts);
        const size_t place = (size_t(data[0]) * 131 + size_t(data[size / 2]) * 7 + size) % size;
        console_load_fuzz::checkCut(data, place, fonts);
    }
    return 0;
}
