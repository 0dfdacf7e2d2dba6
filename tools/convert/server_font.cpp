// --server-font NAME: the input is a font of the X server named by $DISPLAY
// (with --list, NAME is a pattern and the matching server fonts are listed).
// The X libraries are needed only for this, so the part that uses them is a
// module loaded when the option is used: every other conversion runs, and
// starts, without them.
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "convert.h"
#include "core/paths.h"
#include "server_font_module.h"

namespace {

// The directory of the running converter, from the kernel (not from
// argv[0] or the environment, which the caller chooses).
std::string programDirectory() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    path[n] = '\0';
    return bdfDirectoryName(path);
}

// The module's entry point, or null with the reason in `error`.
ServerFontInput loadModule(std::string* error) {
    static ServerFontInput entry = nullptr;
    if (entry) return entry;
    // Beside the program in a build tree; in the library directory, which
    // QUORVIN_MODULE_DIR names relative to the program, once installed.
    std::vector<std::string> candidates;
    const std::string here = programDirectory();
    if (!here.empty()) {
        candidates.push_back(here + "/" + kServerFontModuleName);
        candidates.push_back(here + "/" + QUORVIN_MODULE_DIR + "/" + kServerFontModuleName);
    }
    std::string reasons;
    for (const std::string& path : candidates) {
        if (access(path.c_str(), F_OK) != 0) continue;
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            reasons += std::string("; ") + (why ? why : path);
            continue;
        }
        entry = reinterpret_cast<ServerFontInput>(dlsym(module, kServerFontModuleEntry));
        if (entry) return entry;
        reasons += "; " + path + " has no entry point";
        dlclose(module);
    }
    if (reasons.empty()) reasons = "; " + std::string(kServerFontModuleName) + " is not installed";
    *error = "server fonts need the X libraries (libX11, libXmu) and quorvin's X server module" +
             reasons;
    return nullptr;
}

bool grabInput(ConvertContext& ctx, std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    ServerFontInput input = loadModule(error);
    return input && input(ctx, fonts, error);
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
