// The PCF reader on arbitrary bytes, and what it reads written back as
// PCF and read again: every font it hands out keeps the model's
// invariants, and the writer takes every such font.  A partial read says
// why, and a cut file never passes for a whole one: the input cut short
// reads as the whole input only when nothing the tables need was cut off,
// and the writer's complete file cut anywhere is partial or refused.
#include "bdf.h"
#include "formats/pcf.h"
#include "fuzz_check.h"

namespace pcf_load_fuzz {

// Where to cut `size` bytes, taken from the input so that the fuzzer
// steers it: somewhere before the end.
size_t cutPoint(const uint8_t* data, size_t size, size_t length) {
    const uint32_t seed = size ? uint32_t(data[size - 1]) << 8 | data[size / 2] : 0;
    return length - 1 - (seed * 2654435761u) % length;
}

bool sameGlyphs(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].encoding != b[i].encoding || !(a[i].bbx == b[i].bbx) ||
            a[i].bitmap != b[i].bitmap || a[i].name != b[i].name || a[i].dwidth != b[i].dwidth ||
            a[i].swidth != b[i].swidth)
            return false;
    return true;
}

void checkPartialSaysWhy(const BdfFont& font) {
    FUZZ_CHECK(!font.partial || !font.messages.empty());
}

}  // namespace pcf_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pcf_load_fuzz;
    BdfResult<BdfFontPtr> loaded = bdfLoadPcfFont({data, size}, nullptr, fuzz_check::checkProgress,
                                                  nullptr);
    if (size > 0) {
        const size_t cut = cutPoint(data, size, size);
        BdfResult<BdfFontPtr> part = bdfLoadPcfFont({data, cut}, nullptr, nullptr, nullptr);
        if (part) {
            checkPartialSaysWhy(*part.value());
            if (!part.value()->partial) {
                // Nothing needed was cut off: the whole input reads the same.
                FUZZ_CHECK(loaded.ok());
                if (loaded) {
                    const BdfFont& whole = *loaded.value();
                    FUZZ_CHECK(!whole.partial);
                    FUZZ_CHECK(sameGlyphs(whole.glyphs, part.value()->glyphs));
                    FUZZ_CHECK(sameGlyphs(whole.unencoded, part.value()->unencoded));
                    FUZZ_CHECK(whole.props.size() == part.value()->props.size());
                }
            }
        }
    }
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty());
        return 0;
    }
    BdfFontPtr font = loaded.take();
    FUZZ_CHECK(font != nullptr);
    if (!font) return 0;
    fuzz_check::checkFont(*font);
    checkPartialSaysWhy(*font);
    FUZZ_CHECK(font->bpp == 1);
    FUZZ_CHECK(font->glyphs.size() <= BDF_CODE_COUNT && font->unencoded.size() <= BDF_CODE_COUNT);
    BdfResult<std::vector<uint8_t>> written = bdfMakePcfFont(font.get(), nullptr);
    if (!written) {
        FUZZ_CHECK(!written.error().empty());
        return 0;
    }
    const std::vector<uint8_t>& bytes = written.value();
    BdfResult<BdfFontPtr> again = bdfLoadPcfFont(bytes, nullptr, nullptr, nullptr);
    FUZZ_CHECK(again.ok());
    if (again) {
        fuzz_check::checkFont(*again.value());
        FUZZ_CHECK(!again.value()->partial);
        FUZZ_CHECK(again.value()->glyphs.size() == font->glyphs.size());
    }
    // The writer's file holds nothing it does not need: any cut loses some.
    const size_t cut = cutPoint(data, size, bytes.size());
    BdfResult<BdfFontPtr> cut_written = bdfLoadPcfFont({bytes.data(), cut}, nullptr, nullptr,
                                                       nullptr);
    if (cut_written) {
        FUZZ_CHECK(cut_written.value()->partial);
        checkPartialSaysWhy(*cut_written.value());
        fuzz_check::checkFont(*cut_written.value());
    }
    return 0;
}
