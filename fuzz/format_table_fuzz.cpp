// The format table on arbitrary bytes: the format whose probe wins reads
// them through its descriptor, as the converter and the editor do; a
// failure says why, every font it hands out holds together, and every
// writer of the table either writes it or says why not.
#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "formats/fnt.h"
#include "formats/format_table.h"
#include "fuzz_check.h"

namespace format_table_fuzz {

// What the Windows writer wrote reads back through its reader.
void readBack(const BdfFormat& format, std::FILE* file, const BdfFormatOptions& options) {
    const long size = std::ftell(file);
    if (size <= 0) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::rewind(file);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return;
    BdfResult<BdfLoadedFonts> back = format.load(bytes, options, nullptr, nullptr);
    FUZZ_CHECK(back.ok());
}

void writeEverywhere(BdfFont& font, const BdfFormatOptions& options) {
    for (const BdfFormat* format : bdfFormats()) {
        if (!format->save) continue;
        std::FILE* file = std::tmpfile();
        if (!file) return;
        std::vector<std::string> notes;
        BdfStatus written = format->save(file, font, options, fuzz_check::checkProgress, nullptr,
                                         &notes);
        FUZZ_CHECK(written.ok() || !written.error().empty());
        if (written && format == &BDF_FORMAT_FNT) readBack(*format, file, options);
        std::fclose(file);
    }
}

}  // namespace format_table_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    const BdfFormat* format = bdfDetectFormat(bytes);
    if (!format) return 0;
    FUZZ_CHECK(format->probe(bytes) > 0);
    BdfFormatOptions options;
    options.file_name = "fuzz.bin";
    options.fnt.font_index = -1;  // every font of a Windows file
    options.keep_partial = true;
    BdfResult<BdfLoadedFonts> loaded = format->load(bytes, options, fuzz_check::checkProgress,
                                                    nullptr);
    FUZZ_CHECK(loaded.ok() || !loaded.error().empty());
    if (!loaded) return 0;
    FUZZ_CHECK(!loaded->fonts.empty());
    // A file that offers a choice lists at least the fonts read from it,
    // each under a name.
    if (format->choices) {
        BdfResult<std::vector<BdfFontChoice>> choices = format->choices(bytes);
        FUZZ_CHECK(choices.ok() || !choices.error().empty());
        if (choices) {
            FUZZ_CHECK(loaded->fonts.size() <= choices->size());
            for (const BdfFontChoice& choice : choices.value()) FUZZ_CHECK(!choice.name.empty());
        }
    }
    // Only the fonts of a small input are written: the writers have their
    // own targets, and this one is for the table's glue.
    const bool write = size < 16384;
    for (BdfLoadedFont& font : loaded->fonts) {
        FUZZ_CHECK(font.font != nullptr);
        if (!font.font) continue;
        fuzz_check::checkFont(*font.font, true);
        if (write && !font.font->glyphs.empty())
            format_table_fuzz::writeEverywhere(*font.font, options);
    }
    bdfCleanupLibrary();
    return 0;
}
