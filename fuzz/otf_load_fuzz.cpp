// OpenType/TrueType import on arbitrary bytes: FreeType opens the face from
// memory, the face list and names are read, and the face is rendered into
// a font at a small size (hinted or not, through the default map or the
// 16-bit Unicode map, by the input's length).
#include <ft2build.h>
#include FT_FREETYPE_H

#include "bdf.h"
#include "formats/otf.h"
#include "fuzz_check.h"

namespace otf_load_fuzz {

// The lines a partial import adds after the conversion note.
bool saysWhatIsMissing(const std::string& messages) {
    for (const char* what : {"cut short", "failed to load", "outside its glyph table",
                             "glyphs the face does not have", "import stopped"})
        if (messages.find(what) != std::string::npos) return true;
    return false;
}

}  // namespace otf_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BdfFtLibraryPtr library = bdfOtfNewLibrary().take();
    if (!library) std::abort();
    const std::span<const uint8_t> bytes(data, size);
    BdfResult<std::vector<BdfOtfFaceInfo>> faces = bdfOtfListFaces(library.get(), bytes);
    const bool listed = faces.ok();
    FUZZ_CHECK(listed ? !faces->empty() : !faces.error().empty());

    BdfFtFacePtr face = bdfOtfOpenMemoryFace(library.get(), bytes, 0).take();
    FUZZ_CHECK(bool(face) == listed);
    if (!face) return 0;
    BdfOtfFaceInfo info = bdfOtfDescribeFace(face.get(), 0);
    FUZZ_CHECK(!info.full_name.empty());
    std::string text;
    for (int id : {BDF_OTF_NAME_NOTICE, BDF_OTF_NAME_FAMILY, BDF_OTF_NAME_FULL}) {
        const int n = bdfOtfName(face.get(), id, 1, &text);
        FUZZ_CHECK(n == int(text.size()));
        for (char c : text) FUZZ_CHECK(c != '-' && (unsigned char)c >= 0x20);
    }
    BdfOtfCharmap preferred{-1, -1};
    const bool has_default = bdfOtfDefaultCharmap(face.get(), &preferred);
    FUZZ_CHECK(has_default == (preferred.platform_id >= 0));

    BdfOptions options = bdfDefaultOptions();
    options.point_size = 6;
    options.resolution_x = 72;
    options.resolution_y = 72;
    options.otf_flags = (size & 1) ? BDF_OTF_NO_HINTING : 0;
    if (bdfOtfUseSingleStrike(face.get(), &options))
        FUZZ_CHECK(options.point_size >= 1 && options.resolution_x >= 1 &&
                   options.resolution_y >= 1);
    const bool through_default = size & 2;
    const int platform = through_default ? BDF_OTF_DEFAULT_MAP : 3;
    const int encoding = through_default ? BDF_OTF_DEFAULT_MAP : 1;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), platform, encoding, &options,
                                                  fuzz_check::checkProgress, nullptr);
    // A file whose tables pass its end is never read as if it were whole.
    const bool cut = !bdfOtfCutShort(bytes, 0).empty();
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty());
        FUZZ_CHECK(!cut || loaded.error().find("cut short") != std::string::npos);
        return 0;
    }
    BdfFontPtr font = loaded.take();
    FUZZ_CHECK(font != nullptr);
    if (!font) return 0;
    fuzz_check::checkFont(*font);
    FUZZ_CHECK(font->bpp == 1 && (!font->glyphs.empty() || !font->unencoded.empty()));
    FUZZ_CHECK(font->partial == otf_load_fuzz::saysWhatIsMissing(font->messages));
    FUZZ_CHECK(!cut || font->partial);
    // Glyphs past U+FFFF keep their codes, in ascending order.
    for (size_t i = 0; i < font->unencoded.size(); ++i) {
        FUZZ_CHECK(bdfIsWideCode(font->unencoded[i].wide_code));
        FUZZ_CHECK(i == 0 || font->unencoded[i - 1].wide_code < font->unencoded[i].wide_code);
    }
    // Monowidth exactly when every glyph has the font's advance.
    bool same = true;
    const uint16_t first = font->glyphs.empty() ? font->unencoded.front().dwidth
                                                : font->glyphs.front().dwidth;
    for (const auto* glyphs : {&font->glyphs, &font->unencoded})
        for (const BdfGlyph& g : *glyphs) same &= g.dwidth == first;
    FUZZ_CHECK((font->spacing == BDF_SPACING_MONOWIDTH) == same);
    FUZZ_CHECK(font->spacing != BDF_SPACING_MONOWIDTH || font->monowidth == first);
    return 0;
}
