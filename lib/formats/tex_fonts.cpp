// TeX PK and GF fonts: recognising the format and reading either.
#include "formats/tex_fonts.h"

#include "core/paths.h"
#include "formats/tex_common.h"

using namespace bdf_tex;

// The size test comes first because both bytes are indexed; empty or one-byte input gives
// BDF_PKGF_NONE.
int bdfPkGfKind(std::span<const uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != kPre) return BDF_PKGF_NONE;
    if (bytes[1] == kPkId) return BDF_PKGF_PK;
    if (bytes[1] == kGfId) return BDF_PKGF_GF;
    return BDF_PKGF_NONE;
}

BdfResult<BdfFontPtr> bdfLoadPkGfFont(std::span<const uint8_t> bytes, const BdfOptions* options,
                                      BdfCallback callback, void* client_data, size_t* end) {
    int kind = bdfPkGfKind(bytes);
    // The only failure returned here: once the preamble bytes match, the caller always gets a
    // font, however little of it could be read.
    if (kind == BDF_PKGF_NONE) return bdfFailure("not a PK or GF file (no PK or GF preamble)");
    BdfOptions defaults = bdfDefaultOptions();
    const bool gf = kind == BDF_PKGF_GF;
    TexFontReader reader(bytes, options ? *options : defaults, callback, client_data, gf);
    // Steps over the two bytes bdfPkGfKind has already checked.
    reader.r.seek(2);
    reader.readPreambleComment();
    // PK keeps its sizes in the preamble, right after the comment, while GF keeps them in its
    // postamble, so only PK reads them at this point.
    if (!gf) readPkSizes(reader);
    reader.report(BDF_LOAD_START, 0);
    // A preamble that runs out skips the characters, but finish() below still runs on what was
    // read.
    if (reader.r.ok()) {
        if (gf)
            readGfCharacters(reader);
        else
            readPkCharacters(reader);
    }
    reader.finish();
    if (end) *end = reader.r.tell();
    return std::move(reader.font);
}

std::string bdfPrintScaled(int32_t value) {
    std::string out;
    // Widened to 64 bits so that negating the lowest int32_t does not overflow.
    int64_t s = value;
    if (s < 0) {
        out += '-';
        s = -s;
    }
    out += std::to_string(s >> 16);
    int64_t f = s & 0xFFFF;
    if (f != 0) {
        out += '.';
        // t holds ten times the remaining fraction plus a rounding half, and delta the tolerance
        // on the same scale; digits stop once t is within delta. For 98304, f is 32768 and t
        // 327685: the digit is 5, then t is 50 against a delta of 100, giving "1.5".
        int64_t t = 10 * f + 5;
        int64_t delta = 10;
        do {
            // Reached only for the fifth digit, when delta is 100000: it rounds that digit, and
            // the loop then ends because t stays below 1000000.
            if (delta > 65536) t = t + 32768 - delta / 2;
            out += static_cast<char>('0' + (t >> 16));
            t = 10 * (t & 0xFFFF);
            delta *= 10;
        } while (t > delta);
    }
    return out;
}

namespace {

int probePkGf(std::span<const uint8_t> bytes) {
    return bdfPkGfKind(bytes) != BDF_PKGF_NONE ? 80 : 0;
}

BdfResult<BdfLoadedFonts> loadPkGfFormat(std::span<const uint8_t> bytes,
                                         const BdfFormatOptions& options, BdfCallback callback,
                                         void* client_data) {
    BdfResult<BdfFontPtr> loaded = bdfLoadPkGfFont(bytes, &options.font, callback, client_data);
    if (!loaded) return bdfFailure(loaded.error());
    BdfFontPtr font = loaded.take();
    // The resolution tells the fonts of one face apart: it is the suffix,
    // in place of the file's extension (and its compression's).
    std::string suffix = "-" + std::to_string(font->resolution_x);
    // Built before the suffix is moved away below. Without a file name the font keeps the name the
    // reader left, yet the suffix is still returned.
    if (!options.file_name.empty())
        font->name = options.file_name.substr(0, bdfFormatExtensionStart(options.file_name)) +
                     suffix;
    BdfLoadedFonts fonts;
    fonts.fonts.push_back(BdfLoadedFont{std::move(font), std::move(suffix)});
    return fonts;
}

}  // namespace

const BdfFormat BDF_FORMAT_PKGF = {
    .name = "PK/GF",
    .description = "TeX PK/GF",
    .probe = probePkGf,
    .load = loadPkGfFormat,
    .failure_noun = "PK/GF font",
    .import_entry = {.label = "PK/GF Font",
                     .mnemonic = 'P',
                     .accelerator = "Ctrl<Key>k",
                     .accelerator_text = "Ctrl+K",
                     .rank = 1,
                     .dialog_title = "Import PK/GF Font",
                     .pattern = "*[PpGg][KkFf]"},
};
