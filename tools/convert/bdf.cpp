// BDF input (plain or compressed; main decompresses) and the library's own
// text outputs: .bdf, .hex and .met (SBIT metrics).
#include <cerrno>
#include <cstring>
#include <string>

#include "convert.h"
#include "core/io.h"
#include "quorvin_version.h"

namespace {

// A BDF file starts with STARTFONT after nothing but empty lines, "#" or
// 0x1A lines and COMMENT lines, as the reader accepts it; the first
// kConvertProbePrefix bytes decide.
int probeBdf(std::span<const uint8_t> bytes, const std::string&) {
    // The probe may get the whole input or just its prefix; capping the scan here makes both give
    // the same score.
    size_t limit = std::min<size_t>(bytes.size(), kConvertProbePrefix);
    size_t pos = 0;
    while (pos < limit) {
        size_t end = pos;
        while (end < limit && bytes[end] != '\n' && bytes[end] != '\r') ++end;
        std::string_view line(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos);
        // The first line that is not skipped decides the result. One cut off by the limit, such as
        // "STARTF", matches neither keyword and scores 0.
        if (!line.empty() && line[0] != '#' && line[0] != 0x1A) {
            if (line.starts_with("STARTFONT")) return 100;
            if (!line.starts_with("COMMENT")) return 0;
        }
        // Steps over one terminator byte, so CRLF needs no special case: with "\r" at 5 and "\n"
        // at 6, pos becomes 6, the next line is empty and skipped, and pos moves to 7. At the
        // limit this ends the loop.
        pos = end + 1;
    }
    return 0;
}

bool streamBdf(ConvertContext& ctx, BdfSource& source, const std::string&,
               std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    BdfResult<BdfFontPtr> font = bdfLoadFont(source, &ctx.options, nullptr, nullptr);
    if (!font) {
        *error = font.error();
        return false;
    }
    // The suffix stays empty because a BDF input yields a single font.
    fonts->push_back(ConvertLoadedFont{font.take(), std::string()});
    return true;
}

bool loadBdf(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
             std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    // Wrapping the bytes as a source lets both entry points share one reader and its error
    // messages.
    BdfMemorySource source(bytes);
    return streamBdf(ctx, source, path, fonts, error);
}

// Callers must zero errno before the write; a value still 0 then means that the failure set no
// system error, and the generic text is used.
std::string writeError() { return errno ? std::strerror(errno) : "write error"; }

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertInputFormat bdf;
    bdf.name = "BDF font (BDF 2.1, 2- and 4-bit gray extension)";
    bdf.probe = probeBdf;
    bdf.load = loadBdf;
    // Allowed because probeBdf decides within kConvertProbePrefix bytes.
    bdf.load_stream = streamBdf;  // large fonts are read without holding the file
    reg.addInput(std::move(bdf));

    ConvertOutputFormat out_bdf;
    out_bdf.extensions = {".bdf"};
    out_bdf.description = "BDF font (also written by OUTPUT -)";
    out_bdf.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        // Successful calls do not reset errno, so an older error could otherwise be reported as
        // the cause.
        errno = 0;
        if (bdfSaveFont(file, &font, &ctx.options, nullptr, nullptr)) return true;
        *error = writeError();
        return false;
    };
    reg.addOutput(std::move(out_bdf));

    ConvertOutputFormat hex;
    hex.extensions = {".hex"};
    hex.description = "HEX font: the encoded glyphs in 16-row cells of the font's width";
    hex.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        // The status carries its own message, so errno plays no part here.
        BdfStatus status = bdfExportHex(file, &font, &ctx.options, nullptr, nullptr);
        if (!status) *error = status.error();
        return status.ok();
    };
    reg.addOutput(std::move(hex));

    ConvertOutputFormat met;
    met.extensions = {".met"};
    met.description = "SBIT metrics file";
    met.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        // A named string keeps the c_str() pointer valid throughout the call below.
        const std::string generator = ctx.program + " " + QUORVIN_VERSION;
        errno = 0;
        if (bdfSaveSbitMetrics(file, &font, &ctx.options, generator.c_str())) return true;
        *error = writeError();
        return false;
    };
    reg.addOutput(std::move(met));
});

}  // namespace
