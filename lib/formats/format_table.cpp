// The list of formats and the look-ups over it.
#include "formats/format_table.h"

#include <algorithm>
#include <cctype>

#include "core/paths.h"
#include "formats/bdf_text.h"
#include "formats/console.h"
#include "formats/cpi.h"
#include "formats/fnt.h"
#include "formats/otb.h"
#include "formats/otf.h"
#include "formats/pcf.h"
#include "formats/psf.h"
#include "formats/tex_fonts.h"

const std::vector<const BdfFormat*>& bdfFormats() {
    // The order of the converter's lists; a tie of probe scores goes to the
    // earlier format.
    static const std::vector<const BdfFormat*> formats = {
        &BDF_FORMAT_BDF,         &BDF_FORMAT_HEX,   &BDF_FORMAT_SBIT_METRICS, &BDF_FORMAT_PSF,
        &BDF_FORMAT_COMBINED,    &BDF_FORMAT_VFONT, &BDF_FORMAT_CP,           &BDF_FORMAT_RAW,
        &BDF_FORMAT_UNICODE_MAP, &BDF_FORMAT_FNT,   &BDF_FORMAT_OTF,          &BDF_FORMAT_OTB,
        &BDF_FORMAT_PCF,         &BDF_FORMAT_PKGF,  &BDF_FORMAT_CPI,
    };
    return formats;
}

const BdfFormat* bdfDetectFormat(std::span<const uint8_t> bytes,
                                 std::span<const char* const> among) {
    const BdfFormat* best = nullptr;
    int best_score = 0;
    for (const BdfFormat* format : bdfFormats()) {
        if (!format->probe || !format->load) continue;
        if (!among.empty() && std::none_of(among.begin(), among.end(), [&](const char* name) {
                return std::string_view(name) == format->name;
            }))
            continue;
        const int score = format->probe(bytes);
        if (score > best_score) {
            best_score = score;
            best = format;
        }
    }
    return best;
}

const BdfFormat* bdfFindFormat(std::string_view name) {
    for (const BdfFormat* format : bdfFormats())
        if (name == format->name) return format;
    return nullptr;
}

const BdfFormat* bdfFormatForOutput(std::string_view path) {
    const std::string_view name = path.substr(0, bdfCompressionExtensionStart(path));
    const size_t dot = bdfExtensionStart(name);
    if (dot == name.size()) return nullptr;
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const BdfFormat* format : bdfFormats())
        if (format->save)
            for (const char* candidate : format->save_extensions)
                if (candidate && ext == candidate) return format;
    return nullptr;
}

std::string bdfLoadFailureText(const BdfFormat& format, const std::string& file_name,
                               const std::string& reason) {
    if (!format.failure_noun) return reason;
    return std::string("Problem loading ") + format.failure_noun + " '" + file_name +
           "': " + reason;
}
