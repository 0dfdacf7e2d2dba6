/*
 * Finds where a path's extension begins by searching its text for dots and slashes, and joins that
 * search with a test for ".gz" so that a compressed name keeps both suffixes together.
 */
#include "core/paths.h"

#include <algorithm>
#include <cctype>

size_t bdfExtensionStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path.size();
    return dot;
}

bool bdfIsGzipName(const std::string& path) {
    if (path.size() < 3) return false;
    std::string end = path.substr(path.size() - 3);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".gz";
}

size_t bdfFormatExtensionStart(std::string_view path) {
    const size_t dot = bdfExtensionStart(path);
    if (!bdfIsGzipName(std::string(path.substr(dot)))) return dot;
    // For "font.bdf.gz" `dot` is 8, and searching "font.bdf" gives 4.
    const size_t inner = bdfExtensionStart(path.substr(0, dot));
    return inner == dot ? dot : inner;
}
