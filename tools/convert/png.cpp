// The options of PNG output: --scale enlarges the pixels of charts and
// specimens, --text makes a specimen of the text in place of the chart
// (the writer is the format table's).
#include <string>

#include "convert.h"
#include "formats/png_chart.h"

namespace {

static ConvertRegistration registration([](ConvertRegistry& reg) {
    ConvertOption scale;
    scale.names = {"--scale"};
    scale.argument = "N";
    scale.help = "PNG output: each font pixel drawn N by N pixels, N from 1 to " +
                 std::to_string(BDF_PNG_MAX_SCALE) + " (default 1)";
    scale.handle = [](ConvertContext& ctx, const std::string& argument, std::string* error) {
        long value = 0;
        if (!convertParseCode(argument, &value, BDF_PNG_MAX_SCALE) || value < 1) {
            *error = "--scale takes a number from 1 to " + std::to_string(BDF_PNG_MAX_SCALE) +
                     ", not '" + argument + "'";
            return false;
        }
        ctx.format_options.png.scale = static_cast<int32_t>(value);
        return true;
    };
    reg.addOption(std::move(scale));

    ConvertOption text;
    text.names = {"--text"};
    text.argument = "STRING";
    text.help =
        "PNG output: a specimen of STRING (UTF-8) set in the font on one line, in place of "
        "the chart of its glyphs; characters the font lacks are drawn as its default glyph";
    text.handle = [](ConvertContext& ctx, const std::string& argument, std::string* error) {
        if (BdfResult<std::vector<uint32_t>> codes = bdfDecodeUtf8Text(argument); !codes) {
            *error = "--text: " + codes.error();
            return false;
        }
        ctx.format_options.png.has_text = true;
        ctx.format_options.png.text = argument;
        return true;
    };
    reg.addOption(std::move(text));
});

}  // namespace
