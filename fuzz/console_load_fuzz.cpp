// The console font loader (PSF1, PSF2, Sun vfont, CP, raw) on arbitrary
// bytes, then the PSF writers and the mapping text form on what it read.
#include <cstdio>

#include "bdf.h"
#include "bdfcons.h"
#include "bdfpsf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    std::vector<BdfFontPtr> fonts;
    BdfOptions options = bdfDefaultOptions();
    int result = bdfLoadConsoleFont({data, size}, &options, nullptr, nullptr, &fonts);
    if (result != 0 && !fonts.empty()) __builtin_trap();
    for (const auto& font : fonts) {
        for (size_t i = 0; i < font->glyphs.size(); ++i) {
            const BdfGlyph& g = font->glyphs[i];
            if (i && font->glyphs[i - 1].encoding >= g.encoding) __builtin_trap();
            if (g.encoding < 0 || g.encoding > BDF_MAX_CODE) __builtin_trap();
            if (g.bitmap.size() != size_t(g.bbx.height) * bdfRowBytes(g.bbx.width, 1))
                __builtin_trap();
            BdfPsfMappings mappings;
            if (bdfPsfDecodeMappings(g.unicode, &mappings) != 0) __builtin_trap();
            std::vector<uint8_t> again;
            bdfPsfStringsToMappings(bdfPsfMappingsToStrings(g.unicode), &again);
        }
        if (font->glyphs.empty() || !sink) continue;
        for (int32_t mode : {BDF_PSF_ALL, BDF_PSF_UNIMAP}) {
            options.psf_flags = mode;
            bdfExportPsfFont(sink, font.get(), &options, 0, BDF_MAX_CODE);
        }
    }
    return 0;
}
