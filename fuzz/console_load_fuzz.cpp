// The console font loader (PSF1, PSF2 with Unicode tables, Sun vfont, CP,
// raw) on arbitrary bytes, then the PSF writers and the mapping text form
// on what it read.
#include <algorithm>
#include <cstdio>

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

}  // namespace console_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    BdfOptions options = bdfDefaultOptions();
    BdfResult<std::vector<BdfFontPtr>> result = bdfLoadConsoleFont(
        {data, size}, &options, fuzz_check::checkProgress, nullptr);
    FUZZ_CHECK(result.ok() || !result.error().empty());
    const std::vector<BdfFontPtr> fonts = result.take();
    FUZZ_CHECK(result.ok() != fonts.empty());
    for (const auto& font : fonts) {
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->bpp == 1);
        for (const BdfGlyph& g : font->glyphs) {
            // The reader stores only well-formed mappings, and their text
            // form parses back to mappings of the same codes.
            BdfPsfMappings mappings, again;
            FUZZ_CHECK(bdfPsfDecodeMappings(g.unicode, &mappings) == 0);
            std::vector<uint8_t> bytes;
            FUZZ_CHECK(bdfPsfStringsToMappings(bdfPsfMappingsToStrings(g.unicode), &bytes) == 0);
            FUZZ_CHECK(bdfPsfDecodeMappings(bytes, &again) == 0);
            FUZZ_CHECK(console_load_fuzz::allCodes(again) == console_load_fuzz::allCodes(mappings));
        }
        if (font->glyphs.empty() || !sink) continue;
        for (int32_t mode : {BDF_PSF_ALL, BDF_PSF_UNIMAP}) {
            options.psf_flags = mode;
            bdfExportPsfFont(sink, font.get(), &options, 0, BDF_MAX_CODE);
        }
    }
    return 0;
}
