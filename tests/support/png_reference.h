// PNG files as an independent decoder sees them: ImageMagick's convert
// and identify, for tests that check what the library writes.
#pragma once

#include <optional>
#include <string>

#include "core/png_image.h"

// True when ImageMagick's convert and identify are on PATH.
bool haveImageMagick();

// The PNG at `path` decoded by ImageMagick as 8-bit RGBA; nothing when it
// cannot be decoded (the reason goes to the test's log).
std::optional<BdfImage> decodeWithImageMagick(const std::string& path);
