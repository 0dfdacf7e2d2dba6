// The library's reading and writing options, with the editor's command-line
// names: -nm, -nu, -nc, -np, -eol; -q for the reader's messages and
// --partial for fonts whose reading stopped early; --to for the output
// format.
#include "convert.h"

namespace {

// Builds an option that takes no argument: the argument field is left as it is, and the handler
// ignores the text and error it is passed and returns true, so it cannot fail. Since apply is a
// plain function pointer, the lambdas passed in must capture nothing; the handler keeps its own
// copy of the pointer, which stays valid after this function returns.
ConvertOption flag(const char* name, const char* help, void (*apply)(ConvertContext&)) {
    ConvertOption option;
    option.names = {name};
    option.help = help;
    option.handle = [apply](ConvertContext& ctx, const std::string&, std::string*) {
        apply(ctx);
        return true;
    };
    return option;
}

static ConvertRegistration registration([](ConvertRegistry& reg) {
    reg.addOption(flag("-q", "do not print the font's messages (the reader's repairs)",
                       [](ConvertContext& ctx) { ctx.quiet = true; }));
    reg.addOption(flag("--partial",
                       "keep a font whose reading stopped before its end (a truncated or "
                       "damaged file): without it such input fails with exit status 1",
                       [](ConvertContext& ctx) { ctx.keep_partial = true; }));
    // The handlers from here to -np set a field to 0 and nothing else, so repeating one changes
    // nothing, and no option registered here sets the field back.
    reg.addOption(flag("-nm", "do not correct font and glyph metrics while reading",
                       [](ConvertContext& ctx) { ctx.options.correct_metrics = 0; }));
    reg.addOption(flag("-nu", "drop unencoded glyphs while reading",
                       [](ConvertContext& ctx) { ctx.options.keep_unencoded = 0; }));
    reg.addOption(flag("-nc", "drop the font's header comments while reading",
                       [](ConvertContext& ctx) { ctx.options.keep_comments = 0; }));
    reg.addOption(flag("-np",
                       "do not pad the glyphs of character-cell fonts to the font box "
                       "when writing BDF",
                       [](ConvertContext& ctx) { ctx.options.pad_cells = 0; }));

    ConvertOption eol;
    eol.names = {"-eol"};
    eol.argument = "unix|dos|mac";
    eol.help = "line ends of written BDF and SBIT files: LF, CR LF or CR (default unix)";
    // Upper and lower case are both taken, and the rest of the word is not looked at: "dos", "D"
    // and "d" all give BDF_EOL_DOS.
    eol.handle = [](ConvertContext& ctx, const std::string& argument, std::string* error) {
        // Only the first letter counts, as for the editor's eolType resource.
        switch (argument.empty() ? '\0' : argument[0]) {
            case 'U':
            case 'u':
                ctx.options.eol = BDF_EOL_UNIX;
                return true;
            case 'D':
            case 'd':
                ctx.options.eol = BDF_EOL_DOS;
                return true;
            case 'M':
            case 'm':
                ctx.options.eol = BDF_EOL_MAC;
                return true;
            // An empty argument arrives here as '\0', so it is refused like an unknown letter and
            // the options keep their earlier line end.
            default:
                *error = "-eol takes unix, dos or mac, not '" + argument + "'";
                return false;
        }
    };
    reg.addOption(std::move(eol));

    ConvertOption to;
    to.names = {"--to"};
    to.argument = "NAME";
    to.help = "write OUTPUT in the format NAME whatever its extension (case does not matter): " +
              convertOutputFormatNames(reg);
    // The registry is captured by reference, so it must outlive this handler. The name is looked
    // up when the option is handled, not when it is registered.
    to.handle = [&reg](ConvertContext& ctx, const std::string& argument, std::string* error) {
        if (!reg.findOutputNamed(argument)) {
            *error = "--to takes " + convertOutputFormatNames(reg) + ", not '" + argument + "'";
            return false;
        }
        // Keeps the name as typed, not the format found, so whoever uses it has to look it up
        // again.
        ctx.output_format_name = argument;
        return true;
    };
    reg.addOption(std::move(to));
});

}  // namespace
