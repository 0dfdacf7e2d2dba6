// The BMFont descriptor parsers on arbitrary bytes, each form's parser
// whatever the bytes' form, and the font built from what they read on a
// page of fixed pixels; a whole font written again (descriptor and page,
// in memory) reads back to the same glyphs.
#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "formats/bmfont.h"
#include "fuzz_check.h"

namespace bmfont_load_fuzz {

// Page 0: a pattern of ink and transparency in every channel.
BdfImage patternPage() {
    BdfImage page;
    page.width = 61;
    page.height = 37;
    page.rgba.resize(size_t(page.width) * page.height * 4);
    for (size_t i = 0; i < page.rgba.size(); ++i)
        page.rgba[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    return page;
}

BdfFontPtr built(const BdfBmfDescriptor& d, const BdfImage& page0) {
    auto pages = [&](size_t index, const std::string&) -> BdfResult<BdfImage> {
        if (index == 0) return page0;
        return bdfFailure("not there");
    };
    BdfFormatOptions options;
    options.font.keep_unencoded = 1;
    BdfResult<BdfLoadedFonts> result = bdfBuildBmfFont(d, pages, options, fuzz_check::checkProgress,
                                                       nullptr);
    FUZZ_CHECK(result.ok() || !result.error().empty());
    if (!result) return nullptr;
    BdfLoadedFonts loaded = result.take();
    FUZZ_CHECK(loaded.fonts.size() == 1);
    return std::move(loaded.fonts[0].font);
}

bool sameGlyphs(const std::vector<BdfGlyph>& a, const std::vector<BdfGlyph>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].encoding != b[i].encoding || a[i].wide_code != b[i].wide_code ||
            !(a[i].bbx == b[i].bbx) || a[i].dwidth != b[i].dwidth || a[i].bitmap != b[i].bitmap)
            return false;
    return true;
}

}  // namespace bmfont_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace bmfont_load_fuzz;
    const std::span<const uint8_t> bytes(data, size);
    (void)bdfProbeBmfont(bytes);
    static const BdfImage page0 = patternPage();
    for (auto parse : {&bdfParseBmfText, &bdfParseBmfXml, &bdfParseBmfJson, &bdfParseBmfBinary}) {
        BdfBmfDescriptor d;
        parse(bytes, &d);
        FUZZ_CHECK(d.chars.size() <= BDF_BMF_MAX_CHARS);
        FUZZ_CHECK(d.pages.size() <= size_t(BDF_BMF_MAX_PAGES));
        FUZZ_CHECK(d.problems.size() <= d.problem_count && (d.problem_count == 0) == !d.damaged);
        BdfFontPtr font = built(d, page0);
        if (!font) continue;
        fuzz_check::checkFont(*font);
        FUZZ_CHECK(font->modified == 0);
        // Written again when whole and small enough to pack quickly.
        uint64_t area = 0;
        for (const auto* list : {&font->glyphs, &font->unencoded})
            for (const BdfGlyph& g : *list) area += uint64_t(g.bbx.width + 1) * (g.bbx.height + 1);
        if (font->partial || area > (uint64_t(1) << 20)) continue;
        std::vector<std::string> notes;
        BdfResult<BdfBmfOutput> out = bdfMakeBmfont(*font, "page_0.png", &notes);
        if (!out) continue;
        BdfBmfDescriptor again;
        const std::string& text = out->descriptor;
        bdfParseBmfText({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, &again);
        FUZZ_CHECK(!again.damaged);
        BdfFontPtr back = built(again, out->page);
        FUZZ_CHECK(back != nullptr);
        if (!back) continue;
        FUZZ_CHECK(!back->partial);
        FUZZ_CHECK(sameGlyphs(font->glyphs, back->glyphs));
        FUZZ_CHECK(sameGlyphs(font->unencoded, back->unencoded));
    }
    return 0;
}
