// The PCF reader on arbitrary bytes, and what it reads written back as
// PCF and read again: every font it hands out keeps the model's
// invariants, and the writer takes every such font.
#include "bdf.h"
#include "formats/pcf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BdfResult<BdfFontPtr> loaded = bdfLoadPcfFont({data, size}, nullptr, fuzz_check::checkProgress,
                                                  nullptr);
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty());
        return 0;
    }
    BdfFontPtr font = loaded.take();
    FUZZ_CHECK(font != nullptr);
    if (!font) return 0;
    fuzz_check::checkFont(*font);
    FUZZ_CHECK(font->bpp == 1);
    FUZZ_CHECK(font->glyphs.size() <= BDF_CODE_COUNT && font->unencoded.size() <= BDF_CODE_COUNT);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    if (!written) {
        FUZZ_CHECK(!written.error().empty());
        return 0;
    }
    BdfResult<BdfFontPtr> again = bdfLoadPcfFont(written.value(), nullptr, nullptr, nullptr);
    FUZZ_CHECK(again.ok());
    if (again) {
        fuzz_check::checkFont(*again.value());
        FUZZ_CHECK(again.value()->glyphs.size() == font->glyphs.size());
    }
    return 0;
}
