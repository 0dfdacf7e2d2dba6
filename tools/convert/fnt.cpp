// Windows font input: bare FNT files and NE executables holding fonts
// (.FON, .EXE, .DLL), with --font N|all and --list.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "convert.h"
#include "formats/fnt.h"

namespace {

// MZ/NE containers are told by two signatures and a resource table with
// fonts; a bare FNT only by its version word, so it ranks lower.
int probeFnt(std::span<const uint8_t> bytes, const std::string&) {
    if (bdfFntScanBytes(bytes) == 0) return 0;
    const bool executable = bytes[0] == 'M' && bytes[1] == 'Z';
    if (executable) return 90;
    BdfResult<BdfFntFilePtr> file = bdfOpenFntBytes(bytes);
    if (!file || !bdfFntReadHeader(file->get(), 0)) return 0;
    return 55;
}

bool openFnt(std::span<const uint8_t> bytes, const std::string& path, BdfFntFilePtr* file,
             std::string* error) {
    BdfResult<BdfFntFilePtr> opened = bdfOpenFntBytes(bytes);
    if (opened) {
        *file = opened.take();
        return true;
    }
    *error = "Unable to open font '" + convertInputName(path) + "': " + opened.error();
    return false;
}

// The --font setting: -1 for all, else the index (default 0).
bool fontChoice(const ConvertContext& ctx, long* index) {
    const std::string text = ctx.setting("font", "0");
    if (text == "all") {
        *index = -1;
        return true;
    }
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || errno || *end || v < 0) return false;
    *index = v;
    return true;
}

bool loadFnt(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
             std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    BdfFntFilePtr file;
    if (!openFnt(bytes, path, &file, error)) return false;
    const long count = bdfFntFontCount(file.get());
    const std::string name = convertInputName(path);
    long choice = 0;
    if (!fontChoice(ctx, &choice)) {
        *error = "--font takes a font number or 'all'";
        return false;
    }
    if (choice >= count) {
        *error = "there is no font " + std::to_string(choice) + "; the file has " +
                 std::to_string(count) + " (--list shows them)";
        return false;
    }
    if (choice >= 0) {
        if (count > 1 && ctx.setting("font").empty()) {
            ctx.warn(name + " holds " + std::to_string(count) +
                     " fonts; converting font 0 (--font N or --font all choose others)");
            // Not asked for by number, the others are what the file was
            // converted without: say when they are not whole.
            for (long i = 1; i < count; ++i) {
                BdfResult<BdfFontPtr> other = bdfLoadFntFont(file.get(), i, nullptr, nullptr);
                if (!other || other.value()->partial)
                    ctx.warn(name + ": font " + std::to_string(i) + " is damaged (" +
                             (other ? std::string("read only in part") : other.error()) + ")");
            }
        }
        BdfResult<BdfFontPtr> font = bdfLoadFntFont(file.get(), choice, nullptr, nullptr);
        if (!font) {
            *error = "Problem loading font '" + name + "': " + font.error();
            return false;
        }
        fonts->push_back(ConvertLoadedFont{font.take(), std::string()});
        return true;
    }
    // All fonts, each named after its point size as the editor names them.
    // A font that cannot be read makes the set incomplete: without
    // --partial that fails as a font read in part does; with it the
    // others are converted, with a warning.
    for (long i = 0; i < count; ++i) {
        BdfResult<BdfFontPtr> loaded = bdfLoadFntFont(file.get(), i, nullptr, nullptr);
        if (!loaded) {
            if (!ctx.keep_partial) {
                *error = "Problem loading font '" + name + "': font " + std::to_string(i) + " of " +
                         std::to_string(count) + " cannot be read: " + loaded.error() +
                         "; --partial converts the others";
                return false;
            }
            ctx.warn(name + ": font " + std::to_string(i) + " skipped: " + loaded.error() +
                     " (--partial)");
            continue;
        }
        BdfFontPtr font = loaded.take();
        std::string suffix = std::to_string(font->point_size);
        fonts->push_back(ConvertLoadedFont{std::move(font), suffix});
    }
    if (fonts->empty()) {
        *error = "Problem loading font '" + name + "': none of its " + std::to_string(count) +
                 " fonts can be read.";
        return false;
    }
    return true;
}

// The fonts as the Windows font selection dialog lists them.
bool listFnt(ConvertContext&, std::span<const uint8_t> bytes, const std::string& path,
             std::FILE* out, std::string* error) {
    BdfFntFilePtr file;
    if (!openFnt(bytes, path, &file, error)) return false;
    const long count = bdfFntFontCount(file.get());
    std::fprintf(out, "Fonts: %ld\n", count);
    for (long i = 0; i < count; ++i) {
        BdfResult<std::string> name = bdfFntFontName(file.get(), i, false);
        const std::string text = name ? name.value() : "(unreadable: " + name.error() + ")";
        std::fprintf(out, "Font %ld: %s\n", i, text.c_str());
    }
    return true;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertInputFormat fnt;
    fnt.name = "Windows FNT/FON";
    fnt.probe = probeFnt;
    fnt.load = loadFnt;
    fnt.list = listFnt;
    reg.addInput(std::move(fnt));

    ConvertOption font;
    font.names = {"--font"};
    font.argument = "N|all";
    font.help =
        "Windows FNT/FON/EXE/DLL: the font to convert (default 0), or all of them; "
        "several fonts are written with their point size after OUTPUT's stem";
    font.handle = [](ConvertContext& ctx, const std::string& text, std::string* error) {
        ctx.settings["font"] = text;
        long index;
        if (!fontChoice(ctx, &index)) {
            *error = "--font takes a font number or 'all', not '" + text + "'";
            return false;
        }
        return true;
    };
    reg.addOption(std::move(font));

    // The OpenType input offers the same option; one registration serves
    // both, whichever file registers first.
    if (!reg.findOption("--list")) {
        ConvertOption list;
        list.names = {"--list"};
        list.help =
            "print what INPUT holds (the faces and character maps of an OpenType file, "
            "the fonts of a Windows file) instead of converting it";
        list.handle = [](ConvertContext& ctx, const std::string&, std::string*) {
            ctx.list_only = true;
            return true;
        };
        reg.addOption(std::move(list));
    }
});

}  // namespace
