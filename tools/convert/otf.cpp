// The options of OpenType, TrueType and collection input (read by the
// format table's reader through FreeType): the rendering options -ps,
// -hres, -vres, -res and --no-hinting, the face and map choice --face,
// --platform and --encoding, and --list.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "convert.h"
#include "core/paths.h"
#include "formats/otf.h"

namespace {

// Reads the whole text as one number and stores it only if it lies within low and high, both
// included; on failure out is untouched. Base 0 lets strtol pick the base from the prefix: "16",
// "0x10" and "020" all give 16.
bool parseNumber(const std::string& text, long low, long high, long* out) {
    // strtol turns empty text into 0 with end at the terminator, which would pass the checks below
    // wherever low is 0, as for --face.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number fail.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    // A nonzero *end means text was left over: "12pt" stops at the p and is refused, and "abc"
    // stops at its first letter.
    if (errno || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// An option that stores a number in the range as a setting or an option field.
ConvertOption numberOption(std::vector<std::string> names, const char* argument, const char* help,
                           long low, long high, std::function<void(ConvertContext&, long)> apply) {
    ConvertOption option;
    option.names = std::move(names);
    option.argument = argument;
    option.help = help;
    // Error messages use the first name, so names must not be empty.
    std::string name = option.names.front();
    // Captures by value because the handler runs after this function has returned; the limits, the
    // name and apply must be its own copies.
    option.handle = [=](ConvertContext& ctx, const std::string& text, std::string* error) {
        long v;
        if (!parseNumber(text, low, high, &v)) {
            *error = name + " takes a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'";
            return false;
        }
        // Reached only with a number in range, so the callers' casts to int or int32_t, with
        // limits of at most 65535, lose nothing.
        apply(ctx, v);
        return true;
    };
    return option;
}

// Adds the option only if none of its names is registered yet. One name already taken drops the
// whole option, so the first registration keeps its help, range and handler.
void addOnce(ConvertRegistry& reg, ConvertOption option) {
    // Another format may offer the same generic option; one registration serves both.
    for (const std::string& name : option.names)
        if (reg.findOption(name)) return;
    reg.addOption(std::move(option));
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    // A map is chosen by both of its numbers.
    reg.addLoadCheck(&BDF_FORMAT_OTF, [](const ConvertContext& ctx, std::string* error) {
        const BdfOtfImportOptions& otf = ctx.format_options.otf;
        // A negative id counts as not given, and the options below accept only 0 and up. Both
        // given or both missing passes; --platform 3 alone compares false with true and is
        // refused. The test waits for loading because each option is handled on its own and cannot
        // know whether the other will follow.
        if ((otf.platform_id < 0) == (otf.encoding_id < 0)) return true;
        *error = "--platform and --encoding choose a character map together; give both";
        return false;
    });

    // The range is checked here, but not whether the collection has that many faces. Counting
    // starts at 0, so 1 is the second face.
    reg.addOption(numberOption(
        {"--face"}, "N", "OpenType/TrueType: the face of a collection to import (default 0)", 0,
        65535, [](ConvertContext& ctx, long v) { ctx.format_options.otf.face_index = v; }));
    reg.addOption(numberOption(
        {"--platform"}, "ID",
        "OpenType/TrueType: the platform id of the character map to import through, with "
        "--encoding (default: the full Unicode map, 3 and 10 or 0 and 4 or 6, which keeps the "
        "codes past U+FFFF; else the Unicode map, 3 and 1; without one, glyph-index mode)",
        0, 65535, [](ConvertContext& ctx, long v) {
            ctx.format_options.otf.platform_id = static_cast<int>(v);
        }));
    reg.addOption(numberOption({"--encoding"}, "ID",
                               "OpenType/TrueType: the encoding id of that character map", 0, 65535,
                               [](ConvertContext& ctx, long v) {
                                   ctx.format_options.otf.encoding_id = static_cast<int>(v);
                               }));

    addOnce(reg, numberOption({"-ps"}, "POINTS",
                              "point size to render at (default 12, or the size of a bitmap "
                              "font's only strike)",
                              1, 65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.point_size = static_cast<int32_t>(v);
                                  // Records that a size was asked for, since the value alone
                                  // cannot tell: -ps 12 equals the default, yet without the option
                                  // a bitmap font's only strike may set the size. The resolution
                                  // options below set the same flag.
                                  ctx.format_options.otf.size_given = true;
                              }));
    addOnce(reg, numberOption({"-hres"}, "DPI", "horizontal resolution to render at (default 75)",
                              1, 65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_x = static_cast<int32_t>(v);
                                  ctx.format_options.otf.size_given = true;
                              }));
    addOnce(reg, numberOption({"-vres"}, "DPI", "vertical resolution to render at (default 75)", 1,
                              65535, [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_y = static_cast<int32_t>(v);
                                  ctx.format_options.otf.size_given = true;
                              }));
    // Writes the same two fields as -hres and -vres, so the option handled last wins: -res 100
    // followed by -hres 75 leaves 75 across and 100 down.
    addOnce(reg, numberOption({"-res"}, "DPI", "both resolutions to render at", 1, 65535,
                              [](ConvertContext& ctx, long v) {
                                  ctx.options.resolution_x = static_cast<int32_t>(v);
                                  ctx.options.resolution_y = static_cast<int32_t>(v);
                                  ctx.format_options.otf.size_given = true;
                              }));

    ConvertOption no_hinting;
    no_hinting.names = {"--no-hinting"};
    no_hinting.help = "OpenType/TrueType: render the outlines without hinting";
    no_hinting.handle = [](ConvertContext& ctx, const std::string&, std::string*) {
        // Sets one bit with |= so that other flags already in the field survive.
        ctx.options.otf_flags |= BDF_OTF_NO_HINTING;
        return true;
    };
    reg.addOption(std::move(no_hinting));

    ConvertOption list;
    list.names = {"--list"};
    list.help =
        "print what INPUT holds (the faces and character maps of an OpenType file, the "
        "fonts of a Windows file) instead of converting it";
    // Only sets a flag; nothing is read or printed while the options are handled.
    list.handle = [](ConvertContext& ctx, const std::string&, std::string*) {
        ctx.list_only = true;
        return true;
    };
    addOnce(reg, std::move(list));
});

}  // namespace
