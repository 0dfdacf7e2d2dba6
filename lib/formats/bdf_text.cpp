// The BDF and SBIT metrics descriptors, over the readers and writers
// of bdf/.
#include "formats/bdf_text.h"

#include <string>

#include "bdf/hex_sbit.h"
#include "bdf/reader.h"
#include "bdf/writer.h"
#include "core/io.h"

namespace {

// Also serves loadBdf. The reader yields one font, so the list gets a single entry with an empty
// second field; a failed load passes the reader's error on.
BdfResult<BdfLoadedFonts> streamBdf(BdfSource& source, const BdfFormatOptions& options,
                                    BdfCallback callback, void* client_data) {
    BdfResult<BdfFontPtr> font = bdfLoadFont(source, &options.font, callback, client_data);
    if (!font) return bdfFailure(font.error());
    BdfLoadedFonts loaded;
    loaded.fonts.push_back(BdfLoadedFont{font.take(), std::string()});
    return loaded;
}

BdfResult<BdfLoadedFonts> loadBdf(std::span<const uint8_t> bytes, const BdfFormatOptions& options,
                                  BdfCallback callback, void* client_data) {
    // Wrapping the bytes as a source sends them through the same reader as a stream, so both ways
    // in give the same font.
    BdfMemorySource source(bytes);
    return streamBdf(source, options, callback, client_data);
}

BdfStatus saveBdf(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                  BdfCallback callback, void* client_data, std::vector<std::string>*) {
    return bdfSaveFont(file, &font, &options.font, callback, client_data);
}

BdfStatus saveSbitMetrics(std::FILE* file, BdfFont& font, const BdfFormatOptions& options,
                          BdfCallback, void*, std::vector<std::string>*) {
    return bdfSaveSbitMetrics(file, &font, &options.font, options.generator.c_str());
}

}  // namespace

// Goes line by line until one decides: "COMMENT x", CR, LF, "STARTFONT 2.1" passes the comment,
// then the empty line between CR and LF, then returns 100.
int bdfProbeBdf(std::span<const uint8_t> bytes) {
    size_t limit = std::min<size_t>(bytes.size(), BDF_PROBE_PREFIX);
    size_t pos = 0;
    while (pos < limit) {
        size_t end = pos;
        while (end < limit && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        std::string_view line(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos);
        // The empty test comes first because line[0] needs a character.
        if (!line.empty() && line[0] != '#' && line[0] != 0x1A) {
            if (line.starts_with("STARTFONT")) return 100;
            if (!line.starts_with("COMMENT")) return 0;
        }
        // Steps over the line end. When the last line ran up to the limit, pos becomes limit + 1
        // and the loop stops.
        pos = end + 1;
    }
    return 0;
}

const BdfFormat BDF_FORMAT_BDF = {
    .name = "BDF",
    .description = "BDF font (BDF 2.1, 2- and 4-bit gray extension)",
    .save_extensions = {".bdf"},
    .save_description = "BDF font (also written by OUTPUT -)",
    .probe = bdfProbeBdf,
    .load = loadBdf,
    .save = saveBdf,
    .load_stream = streamBdf,
};

// Only save is set here, so the entry offers no probe and no loader.
const BdfFormat BDF_FORMAT_SBIT_METRICS = {
    .name = "SBIT metrics",
    .description = "SBIT metrics file",
    .save_extensions = {".met"},
    .save_description = "SBIT metrics file",
    .save = saveSbitMetrics,
};
