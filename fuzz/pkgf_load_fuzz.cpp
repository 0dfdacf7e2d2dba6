// The TeX PK/GF reader on arbitrary bytes, once keeping unencoded glyphs
// and comments and once dropping both.
#include "bdf.h"
#include "formats/tex_fonts.h"
#include "fuzz_check.h"

namespace pkgf_load_fuzz {

void loadWith(const uint8_t* data, size_t size, bool keep) {
    BdfOptions options = bdfDefaultOptions();
    options.keep_unencoded = keep;
    options.keep_comments = keep;
    BdfResult<BdfFontPtr> result = bdfLoadPkGfFont({data, size}, &options,
                                                   fuzz_check::checkProgress, nullptr);
    // A font must come back exactly when the kind probe recognises the bytes, so recognised input
    // that is damaged further on still has to load, and unrecognised input has to fail.
    FUZZ_CHECK(result.ok() == (bdfPkGfKind({data, size}) != BDF_PKGF_NONE));
    FUZZ_CHECK(result.ok() || !result.error().empty());
    BdfFontPtr font = result.take();
    // The result is asked again after take(): its status must survive the move, and a failed load
    // must hand out null.
    FUZZ_CHECK(result.ok() == (font != nullptr));
    if (!font) return;
    fuzz_check::checkFont(*font);
    FUZZ_CHECK(font->bpp == 1);
    if (!keep) FUZZ_CHECK(font->unencoded.empty());
}

}  // namespace pkgf_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pkgf_load_fuzz::loadWith(data, size, true);
    pkgf_load_fuzz::loadWith(data, size, false);
    // Both fonts are already destroyed here, since each belongs to its own loadWith call.
    bdfCleanupLibrary();
    return 0;
}
