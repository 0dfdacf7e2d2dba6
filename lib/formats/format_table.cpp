// The list of formats and the look-ups over it.
#include "formats/format_table.h"

#include <algorithm>
#include <cctype>

#include "core/paths.h"
#include "formats/bdf_text.h"
#include "formats/bmfont.h"
#include "formats/c_header.h"
#include "formats/console.h"
#include "formats/cpi.h"
#include "formats/fnt.h"
#include "formats/hex.h"
#include "formats/otb.h"
#include "formats/otf.h"
#include "formats/pcf.h"
#include "formats/png_chart.h"
#include "formats/psf.h"
#include "formats/specimen_html.h"
#include "formats/tex_fonts.h"
#include "formats/ttf.h"
#include "formats/woff.h"

// Keeps the one ordered list of formats and answers questions over it: which format some bytes are
// in, which one a name means, and which can write a given path. The list is built on the first
// call and holds only addresses of global objects, so callers share the entries and do not own
// them. Look-ups that return a single format give null when nothing fits. The output look-ups
// search the span they are handed and skip formats without a save function.
const std::vector<const BdfFormat*>& bdfFormats() {
    // The order of the converter's lists; a tie of probe scores goes to the
    // earlier format.
    static const std::vector<const BdfFormat*> formats = {
        &BDF_FORMAT_BDF,          &BDF_FORMAT_HEX,      &BDF_FORMAT_HEXDRAW,
        &BDF_FORMAT_SBIT_METRICS, &BDF_FORMAT_PSF,      &BDF_FORMAT_COMBINED,
        &BDF_FORMAT_VFONT,        &BDF_FORMAT_CP,       &BDF_FORMAT_RAW,
        &BDF_FORMAT_UNICODE_MAP,  &BDF_FORMAT_FNT,      &BDF_FORMAT_OTF,
        &BDF_FORMAT_OTB,          &BDF_FORMAT_PCF,      &BDF_FORMAT_PKGF,
        &BDF_FORMAT_CPI,          &BDF_FORMAT_C_HEADER, &BDF_FORMAT_PNG,
        &BDF_FORMAT_BMFONT,       &BDF_FORMAT_TTF,      &BDF_FORMAT_WOFF2,
        &BDF_FORMAT_WOFF,         &BDF_FORMAT_SPECIMEN,
    };
    return formats;
}

// An empty `among` admits all formats that have both a probe and a loader; otherwise the names
// must match exactly, case included.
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
        // Strictly greater, so a score of 0 never wins and the earlier format keeps a tie: scores
        // 55, 90, 90 choose the second.
        if (score > best_score) {
            best_score = score;
            best = format;
        }
    }
    return best;
}

// Case matters here, unlike in bdfFindOutputFormat.
const BdfFormat* bdfFindFormat(std::string_view name) {
    for (const BdfFormat* format : bdfFormats())
        if (name == format->name) return format;
    return nullptr;
}

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::vector<const BdfFormat*> bdfFormatsForOutput(std::string_view path,
                                                  std::span<const BdfFormat* const> formats) {
    // A compression extension is cut off first, so the one before it picks the format.
    const std::string_view name = path.substr(0, bdfCompressionExtensionStart(path));
    const size_t dot = bdfExtensionStart(name);
    std::vector<const BdfFormat*> chosen;
    if (dot == name.size()) return chosen;
    const std::string ext = lowerCase(name.substr(dot));
    // Only the path's extension was lowered, so an entry of save_extensions must be lower case to
    // match; null slots are skipped.
    for (const BdfFormat* format : formats)
        if (format->save &&
            std::any_of(std::begin(format->save_extensions), std::end(format->save_extensions),
                        [&](const char* candidate) { return candidate && ext == candidate; }))
            chosen.push_back(format);
    return chosen;
}

const BdfFormat* bdfFormatForOutput(std::string_view path) {
    const std::vector<const BdfFormat*> chosen = bdfFormatsForOutput(path);
    // Several formats sharing the extension give null, just as none does; bdfFormatsForOutput
    // tells the two cases apart.
    return chosen.size() == 1 ? chosen.front() : nullptr;
}

const BdfFormat* bdfFindOutputFormat(std::string_view name,
                                     std::span<const BdfFormat* const> formats) {
    const std::string wanted = lowerCase(name);
    // The first match in the order of `formats` wins, by either name.
    for (const BdfFormat* format : formats)
        if (format->save && (lowerCase(format->name) == wanted ||
                             (format->short_name && lowerCase(format->short_name) == wanted)))
            return format;
    return nullptr;
}

std::string bdfLoadFailureText(const BdfFormat& format, const std::string& file_name,
                               const std::string& reason) {
    // Without a noun the reason passes through unchanged and the file name is dropped.
    if (!format.failure_noun) return reason;
    return std::string("Problem loading ") + format.failure_noun + " '" + file_name +
           "': " + reason;
}
