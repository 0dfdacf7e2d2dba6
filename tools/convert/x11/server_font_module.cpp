// The converter's X server part, a module loaded only when --server-font is
// given, so that the converter itself needs no X library: it opens the
// display named by $DISPLAY and grabs or lists the server's fonts.  The
// font library's functions come from the converter that loads it (which
// exports them), so there is one copy of the library's state.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "convert.h"
#include "server_font_module.h"
#include "x11/server_font.h"

namespace {

// Closes the display when the grab is over.
struct DisplayCloser {
    void operator()(Display* display) const {
        if (display) XCloseDisplay(display);
    }
};

}  // namespace

extern "C" bool quorvin_server_font_input(ConvertContext& ctx,
                                          std::vector<ConvertLoadedFont>* fonts,
                                          std::string* error) {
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
