/*
 * Opens Windows font files by loading all their bytes before parsing, and finds entries of the
 * format table by name or by output extension.
 */
#include "format_files.h"

#include <vector>

#include "core/io.h"

BdfResult<BdfFntFilePtr> openFntFile(const std::string& path) {
    BdfResult<std::vector<uint8_t>> bytes = bdfReadWholeFile(path);
    // A failed read passes its own error on and nothing is parsed.
    if (!bytes) return bdfFailure(bytes.error());
    return bdfOpenFntBytes(bytes.value());
}

const BdfFormat* formatNamed(std::string_view name) {
    for (const BdfFormat* format : bdfFormats())
        if (name == format->name) return format;
    return nullptr;
}

const BdfFormat* formatForOutput(std::string_view path) {
    const std::vector<const BdfFormat*> chosen = bdfFormatsForOutput(path);
    return chosen.size() == 1 ? chosen.front() : nullptr;
}
