// Telling the formats the editor opens apart by their first bytes (the
// format table's probes), then reading with the reader that fits.
#include "formats/font_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "bdf/reader.h"
#include "core/io.h"
#include "formats/bdf_text.h"
#include "formats/format_table.h"
#include "formats/pcf.h"

namespace {

// The formats that Open reads as they are; the others are imported.
constexpr const char* kOpenedFormats[] = {"BDF", "PCF"};

}  // namespace

BdfResult<BdfFontPtr> bdfLoadFontFile(std::FILE* file, const BdfOptions* options,
                                      BdfCallback callback, void* client_data,
                                      BdfFontFileFormat* format) {
    if (format) *format = BDF_FONT_FILE_BDF;
    if (!file) return bdfFailure("no file to read");
    const long start = std::ftell(file);
    {
        BdfFileSource raw(file);
        BdfDecompressSource source(raw);
        std::vector<uint8_t> bytes(BDF_PROBE_PREFIX);
        size_t have = 0;
        while (have < bytes.size()) {
            const long n = source.read(bytes.data() + have, bytes.size() - have);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        bytes.resize(have);
        const BdfFormat* chosen = bdfDetectFormat(bytes, kOpenedFormats);
        // BDF streams from the file's start (below); any other opened
        // format is read whole.
        if (chosen && !chosen->load_stream) {
            if (format && chosen == &BDF_FORMAT_PCF) *format = BDF_FONT_FILE_PCF;
            BdfStatus status = bdfReadAll(source, &bytes, BDF_MAX_INPUT_SIZE);
            if (!status) return bdfFailure(status.error());
            BdfFormatOptions format_options;
            if (options) format_options.font = *options;
            BdfResult<BdfLoadedFonts> loaded = chosen->load(bytes, format_options, callback,
                                                            client_data);
            if (!loaded) return bdfFailure(loaded.error());
            if (loaded->fonts.empty()) return bdfFailure("the file holds no font");
            return std::move(loaded->fonts.front().font);
        }
    }
    // Anything else is read as BDF from the start again.
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0)
        return bdfFailure(std::string("cannot read the file again: ") + std::strerror(errno));
    std::clearerr(file);
    return bdfLoadFont(file, options, callback, client_data);
}
