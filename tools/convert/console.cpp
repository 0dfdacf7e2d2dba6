// Console font inputs: PSF1 and PSF2, Sun vfont, CP codepage files and raw
// VGA/EGA dumps, recognised by content in the order the console loader
// tests them (magic numbers first, then the file size).
#include <string>

#include "convert.h"
#include "core/paths.h"
#include "formats/console.h"

namespace {

// The file name with its extension (from the last dot) replaced by `suffix`,
// or with `suffix` appended when it has none: lat1.cp gives lat1-16.
std::string replaceExtension(const std::string& name, const std::string& suffix) {
    return name.substr(0, bdfExtensionStart(name)) + suffix;
}

bool loadConsoleFonts(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
                      std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
    const std::string name(bdfBaseName(path));
    BdfResult<std::vector<BdfFontPtr>> result = bdfLoadConsoleFont(bytes, &ctx.options, nullptr,
                                                                   nullptr);
    if (!result) {
        if (kind == BDF_CONSOLE_KIND_COMBINED)
            *error = "Combined PSF fonts not yet supported.  Edit them individually.";
        else if (kind == BDF_CONSOLE_KIND_NONE)
            *error = "File " + name + " is not a recognized format (" + result.error() + ").";
        else
            *error = "Problem loading console font '" + name + "': " + result.error();
        return false;
    }
    std::vector<BdfFontPtr> loaded = result.take();
    // Fonts are named as the editor names imported console fonts: the file
    // name, or for the fonts of a CP file the name with its extension
    // replaced by the height (lat1.cp gives lat1-16, lat1-14, lat1-08).
    const std::vector<std::string> suffixes =
        kind == BDF_CONSOLE_KIND_CP ? bdfCodepageFontSuffixes(loaded) : std::vector<std::string>();
    for (size_t i = 0; i < loaded.size(); ++i) {
        ConvertLoadedFont entry;
        entry.font = std::move(loaded[i]);
        if (i < suffixes.size()) {
            entry.suffix = suffixes[i];
            entry.font->name = replaceExtension(name, entry.suffix);
        } else {
            entry.font->name = name;
        }
        fonts->push_back(std::move(entry));
    }
    return true;
}

// Console kinds are told apart by bdfConsoleFontKind; the scores only
// rank them against other formats.  Raw dumps have no magic number at all
// (any file of 256 x 4..32 bytes), so every other format outranks them.
int scoreFor(BdfConsoleKind want, std::span<const uint8_t> bytes) {
    const BdfConsoleKind kind = bdfConsoleFontKind(bytes);
    if (kind != want && !(want == BDF_CONSOLE_KIND_PSF1 && kind == BDF_CONSOLE_KIND_PSF2)) return 0;
    switch (kind) {
        case BDF_CONSOLE_KIND_PSF1:
        case BDF_CONSOLE_KIND_PSF2:
            return 100;
        case BDF_CONSOLE_KIND_COMBINED:
            return 60;
        case BDF_CONSOLE_KIND_VFONT:
            return 50;
        case BDF_CONSOLE_KIND_CP:
            return 20;
        case BDF_CONSOLE_KIND_RAW:
            return 5;
        default:
            return 0;
    }
}

void addKind(ConvertRegistry& reg, const char* name, BdfConsoleKind kind) {
    ConvertInputFormat format;
    format.name = name;
    format.probe = [kind](std::span<const uint8_t> bytes, const std::string&) {
        return scoreFor(kind, bytes);
    };
    format.load = loadConsoleFonts;
    reg.addInput(std::move(format));
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    addKind(reg, "PSF console font (PSF1, PSF2)", BDF_CONSOLE_KIND_PSF1);
    addKind(reg, "combined console font description", BDF_CONSOLE_KIND_COMBINED);
    addKind(reg, "Sun vfont console font", BDF_CONSOLE_KIND_VFONT);
    addKind(reg, "CP codepage file (one to four fonts)", BDF_CONSOLE_KIND_CP);
    addKind(reg, "raw VGA/EGA font dump", BDF_CONSOLE_KIND_RAW);
});

}  // namespace
