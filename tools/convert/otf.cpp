// OpenType, TrueType and collection input rendered through FreeType, with
// the rendering options -ps, -hres, -vres, -res and --no-hinting, the face
// and map choice --face, --platform and --encoding, and --list.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "convert.h"
#include "core/paths.h"
#include "formats/otf.h"

namespace {

// The converter has no screen to take a resolution from.
constexpr int32_t kDefaultResolution = 75;
// Set once -ps, -hres, -vres or -res is given.
const char kSizeGiven[] = "size-given";

FT_Library freetype() {
    static BdfFtLibraryPtr library = bdfOtfNewLibrary();
    return library.get();
}

// sfnt-based files only (TrueType, OpenType, collections, OpenType bitmap
// fonts, WOFF); FreeType reads other formats too, but those have readers of
// their own or are no OpenType.
bool hasSfntSignature(std::span<const uint8_t> bytes) {
    if (bytes.size() < 12) return false;
    static const char* const kCollections[] = {"ttcf", "wOFF", "wOF2"};
    for (const char* tag : kCollections)
        if (std::memcmp(bytes.data(), tag, 4) == 0) return true;
    // The bare version tags are short: the table count must be one a font
    // can have too.
    static const char* const kFonts[] = {"\0\1\0\0", "OTTO", "true", "typ1"};
    const unsigned tables = (bytes[4] << 8) | bytes[5];
    for (const char* tag : kFonts)
        if (std::memcmp(bytes.data(), tag, 4) == 0) return tables >= 1 && tables <= 1024;
    return false;
}

int probeOtf(std::span<const uint8_t> bytes, const std::string&) {
    if (!hasSfntSignature(bytes) || !freetype()) return 0;
    BdfResult<BdfFtFacePtr> face = bdfOtfOpenMemoryFace(freetype(), bytes, 0);
    // Below the formats with a magic number of their own (50 and more), above
    // the guesses by size (raw console dumps).  A file that FreeType cannot
    // open (one cut short) is still taken, so that the reading says why.
    return !face || FT_IS_SFNT(face->get()) ? 30 : 0;
}

bool parseNumber(const std::string& text, long low, long high, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    if (errno || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

bool loadOtf(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
             std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    if (!freetype()) {
        *error = "Unable to initialize the FreeType library.";
        return false;
    }
    long face_index = 0, platform = BDF_OTF_DEFAULT_MAP, encoding = BDF_OTF_DEFAULT_MAP;
    parseNumber(ctx.setting("face", "0"), 0, 65535, &face_index);
    const bool has_platform = !ctx.setting("platform").empty();
    const bool has_encoding = !ctx.setting("encoding").empty();
    if (has_platform != has_encoding) {
        *error = "--platform and --encoding choose a character map together; give both";
        return false;
    }
    if (has_platform) {
        parseNumber(ctx.setting("platform"), 0, 65535, &platform);
        parseNumber(ctx.setting("encoding"), 0, 65535, &encoding);
    }

    BdfResult<BdfFtFacePtr> opened = bdfOtfOpenMemoryFace(freetype(), bytes, face_index);
    if (!opened) {
        BdfFtFacePtr first = bdfOtfOpenMemoryFace(freetype(), bytes, 0).take();
        if (first && face_index >= first->num_faces)
            *error = "there is no face " + std::to_string(face_index) + "; the file has " +
                     std::to_string(first->num_faces) + " (--list shows them)";
        else
            *error = "FreeType cannot open face " + std::to_string(face_index) + ": " +
                     opened.error();
        if (std::string cut = bdfOtfCutShort(bytes, face_index); !cut.empty()) *error += ". " + cut;
        return false;
    }
    BdfFtFacePtr face = opened.take();

    BdfOptions options = ctx.options;
    if (options.resolution_x == 0) options.resolution_x = kDefaultResolution;
    if (options.resolution_y == 0) options.resolution_y = kDefaultResolution;
    // Without a size asked for, a font of one bitmap strike is read at it:
    // the default size would only be refused.
    if (ctx.setting(kSizeGiven).empty()) bdfOtfUseSingleStrike(face.get(), &options);
    BdfResult<BdfFontPtr> loaded = bdfLoadOtfFont(face.get(), static_cast<int>(platform),
                                                  static_cast<int>(encoding), &options, nullptr,
                                                  nullptr);
    if (!loaded) {
        *error = loaded.error();
        return false;
    }
    BdfFontPtr font = loaded.take();
    // The file the font came from, as the editor's import records it.
    if (!path.empty() && path != "-")
        bdfAddFontPropertyAtom(font.get(), "_TTF_FONTFILE", bdfBaseName(path));
    fonts->push_back(ConvertLoadedFont{std::move(font), std::string()});
    return true;
}

bool listOtf(ConvertContext&, std::span<const uint8_t> bytes, const std::string&, std::FILE* out,
             std::string* error) {
    if (!freetype()) {
        *error = "Unable to initialize the FreeType library.";
        return false;
    }
    BdfResult<std::vector<BdfOtfFaceInfo>> faces = bdfOtfListFaces(freetype(), bytes);
    if (!faces) {
        *error = faces.error();
        return false;
    }
    for (const BdfOtfFaceInfo& face : faces.value()) {
        std::fprintf(out, "Face %ld: %s\n", face.index, face.full_name.c_str());
        BdfOtfCharmap preferred{-1, -1};
        if (BdfFtFacePtr open = bdfOtfOpenMemoryFace(freetype(), bytes, face.index).take())
            bdfOtfDefaultCharmap(open.get(), &preferred);
        bool marked = false;
        for (const BdfOtfCharmap& map : face.charmaps) {
            const bool is_default = !marked && map.platform_id == preferred.platform_id &&
                                    map.encoding_id == preferred.encoding_id;
            marked |= is_default;
            std::fprintf(out, "  --platform %d --encoding %d: %s, %s%s\n", map.platform_id,
                         map.encoding_id, bdfOtfPlatformName(map.platform_id),
                         bdfOtfEncodingName(map.platform_id, map.encoding_id),
                         is_default ? " (default)" : "");
        }
    }
    return true;
}

// An option that stores a number in the range as a setting or an option field.
ConvertOption numberOption(std::vector<std::string> names, const char* argument, const char* help,
                           long low, long high, std::function<void(ConvertContext&, long)> apply) {
    ConvertOption option;
    option.names = std::move(names);
    option.argument = argument;
    option.help = help;
    std::string name = option.names.front();
    option.handle = [=](ConvertContext& ctx, const std::string& text, std::string* error) {
        long v;
        if (!parseNumber(text, low, high, &v)) {
            *error = name + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'";
            return false;
        }
        apply(ctx, v);
        return true;
    };
    return option;
}

void addOnce(ConvertRegistry& reg, ConvertOption option) {
    // Another format may offer the same generic option; one registration serves both.
    for (const std::string& name : option.names)
        if (reg.findOption(name)) return;
    reg.addOption(std::move(option));
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertInputFormat otf;
    otf.name =
        "OpenType/TrueType font or collection (.otf, .ttf, .ttc, .otb), rendered by FreeType";
    otf.probe = probeOtf;
    otf.load = loadOtf;
    otf.list = listOtf;
    reg.addInput(std::move(otf));

    reg.addOption(numberOption(
        {"--face"}, "N", "OpenType/TrueType: the face of a collection to import (default 0)", 0,
        65535, [](ConvertContext& ctx, long v) { ctx.settings["face"] = std::to_string(v); }));
    reg.addOption(numberOption(
        {"--platform"}, "ID",
        "OpenType/TrueType: the platform id of the character map to import through, with "
        "--encoding (default: the full Unicode map, 3 and 10 or 0 and 4 or 6, which keeps the "
        "codes past U+FFFF; else the Unicode map, 3 and 1; without one, glyph-index mode)",
        0, 65535,
        [](ConvertContext& ctx, long v) { ctx.settings["platform"] = std::to_string(v); }));
    reg.addOption(numberOption(
        {"--encoding"}, "ID", "OpenType/TrueType: the encoding id of that character map", 0, 65535,
        [](ConvertContext& ctx, long v) { ctx.settings["encoding"] = std::to_string(v); }));

    addOnce(reg, numberOption({"-ps"}, "POINTS",
                              "point size to render at (default 12, or the size of a bitmap "
                              "font's only strike)",
                              1, 65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.point_size = static_cast<int32_t>(v);
                                  ctx.settings[kSizeGiven] = "1";
                              }));
    addOnce(reg, numberOption({"-hres"}, "DPI", "horizontal resolution to render at (default 75)",
                              1, 65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_x = static_cast<int32_t>(v);
                                  ctx.settings[kSizeGiven] = "1";
                              }));
    addOnce(reg, numberOption({"-vres"}, "DPI", "vertical resolution to render at (default 75)", 1,
                              65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_y = static_cast<int32_t>(v);
                                  ctx.settings[kSizeGiven] = "1";
                              }));
    addOnce(reg, numberOption({"-res"}, "DPI", "both resolutions to render at", 1, 65535,
                              [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_x = static_cast<int32_t>(v);
                                  ctx.options.resolution_y = static_cast<int32_t>(v);
                                  ctx.settings[kSizeGiven] = "1";
                              }));

    ConvertOption no_hinting;
    no_hinting.names = {"--no-hinting"};
    no_hinting.help = "OpenType/TrueType: render the outlines without hinting";
    no_hinting.handle = [](ConvertContext& ctx, const std::string&, std::string*) {
        ctx.options.otf_flags |= BDF_OTF_NO_HINTING;
        return true;
    };
    reg.addOption(std::move(no_hinting));

    ConvertOption list;
    list.names = {"--list"};
    list.help =
        "print what INPUT holds (the faces and character maps of an OpenType file, the "
        "fonts of a Windows file) instead of converting it";
    list.handle = [](ConvertContext& ctx, const std::string&, std::string*) {
        ctx.list_only = true;
        return true;
    };
    addOnce(reg, std::move(list));
});

}  // namespace
