// Whatever the PSF reader accepts, the PSF2 writer writes (with its Unicode
// table) and the reader reads back to the same glyphs and mappings; the
// writer keeps at most 512 glyphs.
#include <cstdio>
#include <cstdlib>

#include "bdf.h"
#include "formats/psf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader reports the cell width through this argument, apart from the font; it is compared
    // with the width read back at the end.
    int32_t cell_width = 0;
    BdfFontPtr font =
        bdfLoadPsfFont({data, size}, fuzz_check::checkProgress, nullptr, &cell_width).take();
    if (!font) return 0;
    fuzz_check::checkFont(*font);

    BdfOptions options = bdfDefaultOptions();
    options.psf_flags = BDF_PSF_ALL;
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) std::abort();
    const int result = bdfExportPsfFont(out, font.get(), &options, 0, BDF_MAX_CODE);
    std::fclose(out);
    // The memory stream settles buffer and length only when flushed or closed, so the copy has to
    // follow fclose. The buffer then belongs to the caller and is freed once copied.
    const std::vector<uint8_t> written(buffer, buffer + length);
    std::free(buffer);
    if (font->glyphs.empty()) {
        // A font without encoded glyphs must be refused before a single byte is written.
        FUZZ_CHECK(result == BDF_PSF_UNSUITABLE && written.empty());
        return 0;
    }
    FUZZ_CHECK(result == 0);
    if (result != 0) return 0;

    int32_t back_width = 0;
    BdfResult<BdfFontPtr> read_back = bdfLoadPsfFont(written, nullptr, nullptr, &back_width);
    FUZZ_CHECK(read_back.ok());
    BdfFontPtr back = read_back.take();
    if (!back) return 0;
    FUZZ_CHECK(bdfPsfVersion(written) == 2);
    FUZZ_CHECK(back_width == cell_width);
    FUZZ_CHECK(back->bbx == font->bbx);
    // Glyphs past the export limit are dropped from the end: with a limit of 512, a font of 600
    // comes back as its first 512, compared index by index.
    const size_t count = std::min<size_t>(font->glyphs.size(), BDF_PSF_MAX_EXPORT);
    FUZZ_CHECK(back->glyphs.size() == count);
    // The second bound keeps the indexing in range even if the size check above did not end the
    // run.
    for (size_t i = 0; i < count && i < back->glyphs.size(); ++i) {
        const BdfGlyph& g = font->glyphs[i];
        const BdfGlyph& h = back->glyphs[i];
        FUZZ_CHECK(h.encoding == g.encoding);
        FUZZ_CHECK(h.bbx == g.bbx && h.dwidth == g.dwidth && h.swidth == g.swidth);
        FUZZ_CHECK(h.bitmap == g.bitmap);
        FUZZ_CHECK(h.unicode == g.unicode);
    }
    return 0;
}
