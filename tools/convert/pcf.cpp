// PCF fonts: input recognised by the PCF magic number (gzip-compressed
// files are inflated by main), and .pcf output (.pcf.gz compressed).
#include <string>

#include "convert.h"
#include "formats/pcf.h"

namespace {

// The magic number settles the matter, so the score is far above the 30 that the OpenType probe
// gives.
int probePcf(std::span<const uint8_t> bytes, const std::string&) {
    return bdfIsPcf(bytes) ? 100 : 0;
}

// Appends a single font on success. On failure the message names the input and fonts stays
// untouched.
bool loadPcf(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
             std::vector<ConvertLoadedFont>* fonts, std::string* error) {
    BdfResult<BdfFontPtr> font = bdfLoadPcfFont(bytes, &ctx.options, nullptr, nullptr);
    if (!font) {
        *error = "Problem loading font '" + convertInputName(path) + "': " + font.error();
        return false;
    }
    // take() hands ownership to the list, so the result must not be used for the font afterwards.
    fonts->push_back(ConvertLoadedFont{font.take(), std::string()});
    return true;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertInputFormat pcf;
    pcf.name = "PCF font (X11 Portable Compiled Format)";
    pcf.probe = probePcf;
    pcf.load = loadPcf;
    reg.addInput(std::move(pcf));

    ConvertOutputFormat out;
    out.extensions = {".pcf"};
    out.description = "PCF font for the X server (1-bit fonts; .pcf.gz compressed)";
    // Reports a failed save through *error and stops there. The notes about the export are
    // collected only after a successful save, and -q skips them altogether without affecting the
    // file.
    out.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        BdfStatus written = bdfSavePcfFont(file, &font, &ctx.options);
        if (!written) {
            *error = written.error();
            return false;
        }
        if (!ctx.quiet)
            for (const std::string& note : bdfPcfExportNotes(font)) ctx.warn(note);
        return true;
    };
    reg.addOutput(std::move(out));
});

}  // namespace
