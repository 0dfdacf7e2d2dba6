// The last step of the OpenType and server font imports: the font they
// made goes into the editor that asked for it.
#pragma once

#include <optional>
#include <string>

#include "bdf.h"

// Puts `font` into editor n in place of its font, and brings the window up
// to date.  With a path the editor carries that file name from now on (a
// derived ".bdf" name, so that Save writes BDF beside the imported file);
// without one the editor keeps no file name and a Save asks for one.
void InstallImportedFont(long n, const std::optional<std::string>& path, BdfFontPtr font);
