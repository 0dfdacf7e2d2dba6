// PSF outputs: .psf and .psfu write a PSF2 console font (with its Unicode
// table unless --psf-mode says otherwise), .uni the plain-text Unicode map.
// The exported codes are --range A-B, else the whole font.
#include <algorithm>
#include <cstdio>
#include <string>

#include "convert.h"
#include "formats/psf.h"

namespace {

// Matches the three words exactly, including case, and leaves *mode alone for anything else. The
// option handler and the .psf writer share it.
bool parseMode(const std::string& text, int32_t* mode) {
    if (text == "font") {
        *mode = BDF_PSF_FONT;
    } else if (text == "unimap") {
        *mode = BDF_PSF_UNIMAP;
    } else if (text == "all") {
        *mode = BDF_PSF_ALL;
    } else {
        return false;
    }
    return true;
}

// Shared by the .psf and .uni writers, which differ only in the mode they pass. It refuses
// unsuitable fonts, settles the code range, exports, and turns the result code into a message.
bool exportPsf(ConvertContext& ctx, BdfFont& font, std::FILE* file, int32_t mode,
               std::string* error) {
    // Must come first: front() and back() below are undefined on an empty vector.
    if (font.glyphs.empty()) {
        *error = "Unable to export as PSF: the font has no encoded glyphs.";
        return false;
    }
    if (font.spacing == BDF_SPACING_PROPORTIONAL) {
        *error =
            "Unable to export as PSF: the font is proportional; PSF needs a character cell "
            "or monowidth font.";
        return false;
    }
    // Taking the ends as the full range relies on the glyphs being sorted by encoding, as does the
    // search with bdfLowerBound below. A given range replaces both ends.
    long first = font.glyphs.front().encoding;
    long last = font.glyphs.back().encoding;
    if (ctx.has_range) {
        first = ctx.range_start;
        last = ctx.range_end;
    }
    // The mode goes into a copy, so a .uni export can force its own without changing ctx.options.
    BdfOptions options = ctx.options;
    options.psf_flags = mode;
    const int result = bdfExportPsfFont(file, &font, &options, first, last);
    // Two 64-bit numbers of at most 20 characters each, a dash and the terminator need 42 bytes.
    char range[64];
    std::snprintf(range, sizeof range, "%ld-%ld", first, last);
    switch (result) {
        case 0:
            break;
        case BDF_PSF_ONE_GLYPH:
            *error = std::string("Unable to export as PSF: the range ") + range +
                     " holds a single code.";
            return false;
        case BDF_PSF_UNSUITABLE:
            *error = std::string("Unable to export as PSF: no encoded glyph in the range ") +
                     range + ", or their cell is empty.";
            return false;
        case BDF_PSF_CORRUPT_UTF8:
            *error = "Unable to export as PSF: a glyph's Unicode mapping is malformed.";
            return false;
        // Any code not named above is reported as a failed write.
        default:
            *error = "write error";
            return false;
    }
    if (!ctx.quiet) {
        // Counts the glyphs in the range as the half-open index span lo to hi; min and max let the
        // range be given backwards. If a font has all the codes 32 to 126 and starts at 32, lo is
        // 0 and hi is 95, so 95 glyphs and no warning. With 600 glyphs in the range the warning
        // appears.
        const size_t lo = bdfLowerBound(font.glyphs, std::min(first, last));
        const size_t hi = bdfLowerBound(font.glyphs, std::max(first, last) + 1);
        if (hi - lo > BDF_PSF_MAX_EXPORT)
            ctx.warn("PSF holds at most 512 glyphs; the first 512 of " + std::to_string(hi - lo) +
                     " were written.");
    }
    return true;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOption mode;
    mode.names = {"--psf-mode"};
    mode.argument = "font|unimap|all";
    mode.help =
        "what .psf/.psfu output holds: glyphs only, the plain-text Unicode map only, or "
        "glyphs with the Unicode table (default all)";
    // Stores the checked word as a setting as well as the numeric flag; the .psf writer below
    // reads the word.
    mode.handle = [](ConvertContext& ctx, const std::string& argument, std::string* error) {
        int32_t value = 0;
        if (!parseMode(argument, &value)) {
            *error = "--psf-mode takes font, unimap or all, not '" + argument + "'";
            return false;
        }
        ctx.settings["psf-mode"] = argument;
        ctx.options.psf_flags = value;
        return true;
    };
    reg.addOption(std::move(mode));

    ConvertOutputFormat psf;
    psf.extensions = {".psf", ".psfu"};
    psf.description = "PSF2 console font (Unicode table as --psf-mode says)";
    psf.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        int32_t value = BDF_PSF_ALL;
        // Without --psf-mode the setting falls back to "all", and a word that does not parse is
        // treated the same way.
        if (!parseMode(ctx.setting("psf-mode", "all"), &value)) value = BDF_PSF_ALL;
        return exportPsf(ctx, font, file, value, error);
    };
    reg.addOutput(std::move(psf));

    ConvertOutputFormat map;
    map.extensions = {".uni"};
    map.description = "plain-text Unicode map of a console font";
    // The mode is fixed here, so --psf-mode has no influence on .uni output.
    map.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        return exportPsf(ctx, font, file, BDF_PSF_UNIMAP, error);
    };
    reg.addOutput(std::move(map));
});

}  // namespace
