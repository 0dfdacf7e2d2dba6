// The BDF reader on arbitrary bytes (compressed content is decompressed
// first, as for a file), once with metrics correction and unencoded glyphs
// and comments kept, once with all three off.
#include "bdf.h"
#include "core/io.h"
#include "fuzz_check.h"

namespace bdf_load_fuzz {

void loadWith(const uint8_t* data, size_t size, bool on) {
    BdfOptions options = bdfDefaultOptions();
    options.correct_metrics = on;
    options.keep_unencoded = on;
    options.keep_comments = on;
    BdfMemorySource memory({data, size});
    BdfDecompressSource source(memory);
    BdfFontPtr font = bdfLoadFont(source, &options, fuzz_check::checkProgress, nullptr).take();
    if (!font) return;
    fuzz_check::checkFont(*font, true);
    if (!on) FUZZ_CHECK(font->unencoded.empty());
}

}  // namespace bdf_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bdf_load_fuzz::loadWith(data, size, true);
    bdf_load_fuzz::loadWith(data, size, false);
    // Properties met in a font join the library-wide definitions; start
    // each input from the standard ones so that runs repeat exactly.
    bdfCleanupLibrary();
    return 0;
}
