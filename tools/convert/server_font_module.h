// The interface between quorvin-convert and its X server module
// (x11/server_font_module.cpp), which is loaded on first use.
#pragma once

#include <string>
#include <vector>

#include "convert.h"

// The module's file name, looked for beside the converter (a build tree)
// and then in the installed module directory (QUORVIN_MODULE_DIR, relative
// to the converter's directory).
constexpr const char kServerFontModuleName[] = "quorvin-server-font.so";
// The entry point the module exports.
constexpr const char kServerFontModuleEntry[] = "quorvin_server_font_input";

// Reads the font named by ctx.setting("server-font") from the X server of
// $DISPLAY (or, with ctx.list_only, prints the matching font names).
using ServerFontInput = bool (*)(ConvertContext& ctx, std::vector<ConvertLoadedFont>* fonts,
                                 std::string* error);
