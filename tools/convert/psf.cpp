// The option of PSF output: --psf-mode chooses what .psf and .psfu files
// hold (the writer is the format table's; .uni always holds the map).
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

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOption mode;
    mode.names = {"--psf-mode"};
    mode.argument = "font|unimap|all";
    mode.help =
        "what .psf/.psfu output holds: glyphs only, the plain-text Unicode map only, or "
        "glyphs with the Unicode table (default all)";
    mode.handle = [](ConvertContext& ctx, const std::string& argument, std::string* error) {
        int32_t value = 0;
        if (!parseMode(argument, &value)) {
            *error = "--psf-mode takes font, unimap or all, not '" + argument + "'";
            return false;
        }
        ctx.options.psf_flags = value;
        return true;
    };
    reg.addOption(std::move(mode));
});

}  // namespace
