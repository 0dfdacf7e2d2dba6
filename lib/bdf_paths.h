// File names: where a path's extension starts.
#pragma once

#include <cstddef>
#include <string_view>

// Where the extension of the last component of `path` starts (at its last
// dot), or path.size() when that component has no dot: "a.b.bdf" has
// ".bdf", "dir.v2/font" has none.  path.substr(0, n) is the path without
// its extension, path.substr(n) the extension with its dot.
size_t bdfExtensionStart(std::string_view path);
