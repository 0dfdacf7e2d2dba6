// Reading the command line's fonts on a helper thread while the toolkit
// starts.
#pragma once

#include <optional>
#include <string>

#include "bdf.h"
#include "core/replace_file.h"
#include "formats/font_file.h"

// Starts reading the files of the command line with the options of the
// configuration file and the command line.
void StartPreloading(int argc, char** argv);
// Drops what was read when the final options read fonts differently.
void ConfirmPreloadOptions(const BdfOptions& final_options);
// Whether the preloader opened the file; none when it has no entry for the
// path.
std::optional<bool> PreloadOpened(const std::string& path);
// Hands over the font read for `path` (or why it did not load) and the
// version of the file it was read from and its format; false when there
// is none.
bool TakePreloadedFont(const std::string& path, BdfResult<BdfFontPtr>* font,
                       std::optional<BdfFileVersion>* version, BdfFontFileFormat* format);
// Waits until the helper has read every file; from then on the library is
// the main thread's alone.
void WaitForPreloading();
// Ends the helper and drops what nobody took.
void FinishPreloading();
