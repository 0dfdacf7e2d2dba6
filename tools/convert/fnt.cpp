// The options of Windows font input: --font N|all, and --list (shared with
// the OpenType input).  The reader is the format table's.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "convert.h"

namespace {

// The --font argument: -1 for all, else the index.
bool parseFontChoice(const std::string& text, long* index) {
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

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOption font;
    font.names = {"--font"};
    font.argument = "N|all";
    font.help =
        "Windows FNT/FON/EXE/DLL: the font to convert (default 0), or all of them; "
        "several fonts are written with their point size after OUTPUT's stem";
    font.handle = [](ConvertContext& ctx, const std::string& text, std::string* error) {
        long index;
        if (!parseFontChoice(text, &index)) {
            *error = "--font takes a font number or 'all', not '" + text + "'";
            return false;
        }
        ctx.format_options.fnt.font_index = index;
        ctx.format_options.fnt.chosen = true;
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
