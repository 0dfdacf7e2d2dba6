/*
 * Takes path names apart and joins them as text alone, without asking the file system. The
 * extension functions build on bdfExtensionStart: bdfCompressionOfName looks up the text from
 * there on, and the last two combine both. The positions returned are offsets into the given path,
 * with its size standing for no extension.
 */
#include "core/paths.h"

#include <algorithm>
#include <cctype>

std::string_view bdfBaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string bdfDirectoryName(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // Without this, "/f" would give an empty folder.
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string bdfJoinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    // An empty folder gets no slash, which would turn "f" into "/f".
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

size_t bdfExtensionStart(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path.size();
    return dot;
}

BdfCompression bdfCompressionOfName(std::string_view path) {
    struct Known {
        const char* extension;
        BdfCompression compression;
    };
    static constexpr Known kKnown[] = {{".gz", BdfCompression::Gzip},
                                       {".xz", BdfCompression::Xz},
                                       {".bz2", BdfCompression::Bzip2},
                                       {".zst", BdfCompression::Zstd}};
    std::string extension(path.substr(bdfExtensionStart(path)));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Known& known : kKnown)
        if (extension == known.extension) return known.compression;
    return BdfCompression::Plain;
}

size_t bdfCompressionExtensionStart(std::string_view path) {
    return bdfCompressionOfName(path) == BdfCompression::Plain ? path.size()
                                                               : bdfExtensionStart(path);
}

size_t bdfFormatExtensionStart(std::string_view path) {
    const size_t dot = bdfExtensionStart(path);
    if (bdfCompressionOfName(path) == BdfCompression::Plain) return dot;
    // "font.bdf.gz" has its last dot at 8, and searching "font.bdf" gives 4. In "font.zst" the
    // search of "font" finds no dot and returns its size, 4, which equals `dot`.
    const size_t inner = bdfExtensionStart(path.substr(0, dot));
    return inner == dot ? dot : inner;
}
