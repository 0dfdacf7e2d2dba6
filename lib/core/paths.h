// File names: where a path's extension starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Where the extension of the last component of `path` starts (at its last
// dot), or path.size() when that component has no dot: "a.b.bdf" has
// ".bdf", "dir.v2/font" has none.  path.substr(0, n) is the path without
// its extension, path.substr(n) the extension with its dot.
size_t bdfExtensionStart(std::string_view path);

// True when the file name ends in ".gz" (in any case): such files are
// written gzip-compressed.
bool bdfIsGzipName(const std::string& path);

// Where the format's extension starts: that of bdfExtensionStart, except
// that a compressed name's extension includes the one before ".gz"
// ("font.bdf.gz" has ".bdf.gz", "font.gz" has ".gz").
size_t bdfFormatExtensionStart(std::string_view path);
