/*
 * Finds the extension's dot, ignoring dots that belong to a directory name.
 */
#include "bdf_paths.h"

size_t bdfExtensionStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path.size();
    return dot;
}
