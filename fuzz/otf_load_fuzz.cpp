// OpenType/TrueType import on arbitrary bytes: FreeType opens the face from
// memory, the face list and names are read, and the face is rendered into
// a font at a small size (hinted or not, by the input's length).
#include <ft2build.h>
#include FT_FREETYPE_H

#include "bdf.h"
#include "formats/otf.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BdfFtLibraryPtr library = bdfOtfNewLibrary();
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

    BdfOptions options = bdfDefaultOptions();
    options.point_size = 6;
    options.resolution_x = 72;
    options.resolution_y = 72;
    options.otf_flags = (size & 1) ? BDF_OTF_NO_HINTING : 0;
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), 3, 1, &options,
                                                  fuzz_check::checkProgress, nullptr);
    if (!loaded) {
        FUZZ_CHECK(!loaded.error().empty());
        return 0;
    }
    BdfFontPtr font = loaded.take();
    FUZZ_CHECK(font != nullptr);
    if (!font) return 0;
    fuzz_check::checkFont(*font);
    FUZZ_CHECK(font->bpp == 1 && !font->glyphs.empty());
    return 0;
}
