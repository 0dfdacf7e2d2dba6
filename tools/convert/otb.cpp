// OpenType bitmap output: .otb writes the font as one bitmap strike in an
// sfnt without outlines; glyphs whose codes have no character are noted.
#include <string>

#include "convert.h"
#include "formats/otb.h"

namespace {

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOutputFormat otb;
    otb.extensions = {".otb"};
    otb.description = "OpenType bitmap font (one strike, gray for 2- and 4-bit fonts)";
    otb.write = [](ConvertContext& ctx, BdfFont& font, std::FILE* file, std::string* error) {
        BdfOtbReport report;
        BdfStatus status = bdfExportOtbFont(file, font, &report);
        if (!status) {
            *error = status.error() == "write error"
                         ? status.error()
                         : "Unable to export as OpenType bitmap: " + status.error() + ".";
            return false;
        }
        if (!ctx.quiet)
            for (const std::string& note : bdfOtbReportNotes(report)) ctx.warn(note);
        return true;
    };
    reg.addOutput(std::move(otb));
});

}  // namespace
