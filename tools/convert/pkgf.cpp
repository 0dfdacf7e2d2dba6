// TeX PK and GF input, recognised by their preamble.
#include <string>

#include "convert.h"
#include "core/paths.h"
#include "formats/tex_fonts.h"

namespace {

int probePkGf(std::span<const uint8_t> bytes, const std::string&) {
    return bdfPkGfKind(bytes) != BDF_PKGF_NONE ? 80 : 0;
}

bool loadPkGf(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
              std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    const std::string name = convertInputName(path);
    BdfResult<BdfFontPtr> loaded = bdfLoadPkGfFont(bytes, &ctx.options, nullptr, nullptr);
    if (!loaded) {
        *error = "Problem loading PK/GF font '" + name + "': " + loaded.error();
        return false;
    }
    BdfFontPtr font = loaded.take();
    // Named as the editor names imported PK/GF fonts: the file name with
    // its extension replaced by the horizontal resolution (cmr10-600); the
    // compression's extension (.gz, .xz, .bz2, .zst) goes first.
    if (path != "-") {
        std::string stem = name.substr(0, bdfCompressionExtensionStart(name));
        stem.resize(bdfExtensionStart(stem));
        font->name = stem + "-" + std::to_string(font->resolution_x);
    }
    fonts->push_back(ConvertLoadedFont{std::move(font), std::string()});
    return true;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertInputFormat pkgf;
    pkgf.name = "TeX PK/GF";
    pkgf.probe = probePkGf;
    pkgf.load = loadPkGf;
    reg.addInput(std::move(pkgf));
});

}  // namespace
