// --diff A B [OUT.png]: compares two fonts glyph by glyph (edit/font_diff.h)
// and prints the differences, with diff(1)'s exit status: 0 when the fonts
// are the same, 1 when they differ, 2 on trouble.  --text-dump FONT prints
// a font as the text picture that version control can compare
// (formats/text_dump.h).
#include <cstdio>
#include <string>
#include <vector>

#include "convert.h"
#include "core/png_image.h"
#include "core/replace_file.h"
#include "edit/font_diff.h"
#include "formats/png_diff.h"
#include "formats/text_dump.h"

namespace {

constexpr int kSame = 0;
constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// The one font of a file that a command works on.  The fonts are kept
// until the process ends: freeing tens of thousands of glyphs right before
// exit would only cost time.
const BdfFont* readOneFont(const ConvertContext& ctx, const ConvertFontReader& read,
                           const std::string& path, std::string* error) {
    static auto* kept = new std::vector<ConvertLoadedFont>();
    std::vector<ConvertLoadedFont> fonts;
    if (!read(path, &fonts, error)) return nullptr;
    if (fonts.size() > 1) {
        *error = convertInputName(path) + " holds " + std::to_string(fonts.size()) + " fonts; " +
                 ctx.command_name + " takes one (--font N chooses one where the format has it)";
        return nullptr;
    }
    kept->push_back(std::move(fonts.front()));
    return kept->back().font.get();
}

bool writeText(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// The picture of the glyphs that differ as the PNG file `path` (replaced
// only once written whole); false after saying why.
bool writePicture(const ConvertContext& ctx, const BdfFontDiff& diff, const std::string& path) {
    BdfResult<BdfImage> image = bdfRenderPngDiff(diff, ctx.format_options.png.scale);
    BdfStatus written = image ? bdfCheckWritable(path) : bdfFailure(image.error());
    std::string png_error;
    if (written)
        written = bdfReplaceFile(path, [&](std::FILE* file) {
            BdfStatus png = bdfWritePng(file, image.value());
            png_error = png.error();
            return png.ok();
        });
    if (!written)
        ctx.warn("cannot write " + path + ": " + (png_error.empty() ? written.error() : png_error));
    return written.ok();
}

int runDiff(ConvertContext& ctx, const std::vector<std::string>& arguments,
            const ConvertFontReader& read) {
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr,
                     "%s: --diff takes two fonts and an optional PNG file (A B [OUT.png])\n"
                     "Try '%s --help' for more information.\n",
                     ctx.program.c_str(), ctx.program.c_str());
        return kTrouble;
    }
    std::string error;
    const BdfFont* old_font = readOneFont(ctx, read, arguments[0], &error);
    const BdfFont* new_font = old_font ? readOneFont(ctx, read, arguments[1], &error) : nullptr;
    if (!new_font) {
        ctx.warn(error);
        return kTrouble;
    }
    const BdfFontDiff diff = bdfDiffFonts(*old_font, *new_font);
    if (!writeText(bdfFontDiffText(diff))) {
        ctx.warn("cannot write standard output");
        return kTrouble;
    }
    if (arguments.size() == 3 && !diff.same() && !writePicture(ctx, diff, arguments[2]))
        return kTrouble;
    return diff.same() ? kSame : kDiffer;
}

int runTextDump(ConvertContext& ctx, const std::vector<std::string>& arguments,
                const ConvertFontReader& read) {
    if (arguments.size() != 1) {
        std::fprintf(stderr,
                     "%s: --text-dump takes one font (FONT)\n"
                     "Try '%s --help' for more information.\n",
                     ctx.program.c_str(), ctx.program.c_str());
        return 2;
    }
    std::string error;
    const BdfFont* font = readOneFont(ctx, read, arguments[0], &error);
    if (!font) {
        ctx.warn(error);
        return 1;
    }
    if (BdfStatus written = bdfWriteTextDump(stdout, *font); !written) {
        ctx.warn("cannot write standard output: " + written.error());
        return 1;
    }
    return 0;
}

// An option that puts a command in place of the conversion.
ConvertOption commandOption(const char* name, const char* help,
                            int (*run)(ConvertContext&, const std::vector<std::string>&,
                                       const ConvertFontReader&)) {
    ConvertOption option;
    option.names = {name};
    option.help = help;
    option.handle = [name, run](ConvertContext& ctx, const std::string&, std::string* error) {
        if (!ctx.command_name.empty() && ctx.command_name != name) {
            *error = ctx.command_name + " and " + name + " cannot be combined";
            return false;
        }
        ctx.command_name = name;
        ctx.command = run;
        return true;
    };
    return option;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    reg.addOption(commandOption(
        "--diff",
        "with the arguments A B [OUT.png]: compare the fonts A and B (in any formats read) "
        "glyph by glyph and print the glyphs changed, added, removed and moved (those whose "
        "pixels differ with both bitmaps as text pictures), then the properties and font "
        "values that differ; OUT.png draws the glyphs whose pixels differ, the pixels that "
        "differ in colour (--scale enlarges it); exit status 0 when they are the same, 1 "
        "when they differ, 2 on trouble",
        runDiff));
    reg.addOption(commandOption(
        "--text-dump",
        "with the argument FONT: print the font as a text picture, one line per value, "
        "property and pixel row (for git diff through a textconv driver)",
        runTextDump));
});

}  // namespace
