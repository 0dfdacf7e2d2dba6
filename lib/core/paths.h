// File names: a path's last component and its folder, where its extension
// starts, and the compression that a name asks for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/compression.h"

// The last component of `path`: what follows its last '/' (the whole path
// when it has none; empty when it ends in '/').  A suffix of `path`.
std::string_view bdfBaseName(std::string_view path);

// The folder that holds the last component of `path`: what precedes its
// last '/', "/" for a name in the root, "." when the path has no '/'.
std::string bdfDirectoryName(std::string_view path);

// `name` in the folder `directory` ("dir" and "f" give "dir/f"; "/" and
// "f" give "/f").  An empty folder leaves `name` as it is.
std::string bdfJoinPath(std::string_view directory, std::string_view name);

// Where the extension of the last component of `path` starts (at its last
// dot), or path.size() when that component has no dot: "a.b.bdf" has
// ".bdf", "dir.v2/font" has none.  path.substr(0, n) is the path without
// its extension, path.substr(n) the extension with its dot.
size_t bdfExtensionStart(std::string_view path);

// The compression that the name's last extension asks for (in any case):
// ".gz" gzip, ".xz" xz, ".bz2" bzip2, ".zst" zstd; Plain for any other.
// Files of such names are written compressed.
BdfCompression bdfCompressionOfName(std::string_view path);

// Where that compression's extension starts ("font.bdf.xz" has ".xz"), or
// path.size() when the name asks for none.
size_t bdfCompressionExtensionStart(std::string_view path);

// Where the format's extension starts: that of bdfExtensionStart, except
// that a compressed name's extension includes the one before the
// compression's ("font.bdf.gz" has ".bdf.gz", "font.zst" has ".zst").
size_t bdfFormatExtensionStart(std::string_view path);
