// --server-font NAME: the input is a font of the X server named by $DISPLAY
// (with --list, NAME is a pattern and the matching server fonts are listed).
// Built only when the library's X server part is.
#ifdef QUORVIN_HAVE_GRAB

#include <cstdlib>
#include <string>

#include "convert.h"
#include "x11/server_font.h"

namespace {

// Closes the display when the grab is over.
struct DisplayCloser {
    void operator()(Display* display) const {
        if (display) XCloseDisplay(display);
    }
};

bool grabInput(ConvertContext& ctx, std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    const std::string name = ctx.setting("server-font");
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) {
        const char* env = std::getenv("DISPLAY");
        *error = env && *env ? "cannot open display '" + std::string(env) + "'"
                             : std::string("cannot open display (DISPLAY is not set)");
        return false;
    }
    if (ctx.list_only) {
        for (const std::string& font : bdfListServerFonts(display.get(), name.c_str()))
            std::printf("%s\n", font.c_str());
        if (std::fflush(stdout) != 0) {
            *error = "cannot write standard output";
            return false;
        }
        return true;
    }
    BdfResult<BdfFontPtr> font = bdfGrabServerFontByName(display.get(), name.c_str(), &ctx.options,
                                                         nullptr, nullptr);
    if (!font) {
        *error = font.error();
        return false;
    }
    ctx.input_path = name;  // the font's messages name the server font
    fonts->push_back(ConvertLoadedFont{font.take(), std::string()});
    return true;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOption option;
    option.names = {"--server-font"};
    option.argument = "NAME";
    option.help =
        "read the font NAME of the X server named by $DISPLAY instead of INPUT "
        "(with --list: list the server's fonts matching the pattern NAME)";
    option.handle = [](ConvertContext& ctx, const std::string& name, std::string* error) {
        if (name.empty()) {
            *error = "--server-font needs a font name";
            return false;
        }
        ctx.settings["server-font"] = name;
        ctx.input_override = grabInput;
        return true;
    };
    reg.addOption(std::move(option));
});

}  // namespace

#endif  // QUORVIN_HAVE_GRAB
