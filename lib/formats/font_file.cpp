// Telling PCF from BDF by the first bytes, then reading with the reader
// that fits.
#include "formats/font_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "bdf/reader.h"
#include "core/io.h"
#include "formats/pcf.h"

namespace {

// Reads the rest of `source` after `bytes`, up to the input limit.
BdfStatus readRest(BdfSource& source, std::vector<uint8_t>* bytes) {
    return bdfReadAll(source, bytes, BDF_MAX_INPUT_SIZE);
}

}  // namespace

BdfResult<BdfFontPtr> bdfLoadFontFile(std::FILE* file, const BdfOptions* options,
                                      BdfCallback callback, void* client_data,
                                      BdfFontFileFormat* format) {
    if (format) *format = BDF_FONT_FILE_BDF;
    if (!file) return bdfFailure("no file to read");
    const long start = std::ftell(file);
    std::vector<uint8_t> bytes(4);
    {
        BdfFileSource raw(file);
        BdfDecompressSource source(raw);
        size_t have = 0;
        while (have < bytes.size()) {
            const long n = source.read(bytes.data() + have, bytes.size() - have);
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        bytes.resize(have);
        if (bdfIsPcf(bytes)) {
            if (format) *format = BDF_FONT_FILE_PCF;
            BdfStatus status = readRest(source, &bytes);
            if (!status) return bdfFailure(status.error());
            return bdfLoadPcfFont(bytes, options, callback, client_data);
        }
    }
    // Anything else is read as BDF from the start again.
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0)
        return bdfFailure(std::string("cannot read the file again: ") + std::strerror(errno));
    std::clearerr(file);
    return bdfLoadFont(file, options, callback, client_data);
}
