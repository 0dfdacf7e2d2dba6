// Fonts of a running X server turned into BdfFonts: the font's properties
// are copied by atom name and every glyph is drawn into a 1-bit pixmap and
// read back.  The server font dialog and quorvin-convert's --server-font
// build on this; it is the one part of the library that needs Xlib.
//
// Include gtest (or anything else that dislikes Xlib's macros) before this
// header.
#pragma once

#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "core/model.h"
#include "core/result.h"

// Grabs the font the server loaded as `font_struct` (from XLoadQueryFont).
// `loaded_name` names the font when the server reports no FONT property.
// Fails only when no font structure (or display) is given.
BdfResult<BdfFontPtr> bdfGrabServerFont(Display* display, XFontStruct* font_struct,
                                        const char* loaded_name, const BdfOptions* options,
                                        BdfCallback callback, void* client_data);

// Loads the font `name` with XLoadQueryFont, grabs it and frees it again.
// Fails with the reason when the server does not know the name.
BdfResult<BdfFontPtr> bdfGrabServerFontByName(Display* display, const char* name,
                                              const BdfOptions* options, BdfCallback callback,
                                              void* client_data);

// The names of the server's fonts that match `pattern` (XListFonts; an
// empty or null pattern means "*"), at most `max_names`, sorted bytewise.
std::vector<std::string> bdfListServerFonts(Display* display, const char* pattern,
                                            int max_names = 5000);
