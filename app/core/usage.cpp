// --help and --version: answered before the toolkit is started, so that they
// work without an X display.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/command_line.h"
#include "core/paths.h"
#include "quorvin_version.h"

namespace {

// What each option of the option table does, in table order.
constexpr const char* kOptionHelp[QUORVIN_OPTION_COUNT] = {
    "no metrics corrections while reading fonts",
    "drop unencoded glyphs while reading fonts",
    "drop the fonts' comments while reading",
    "do not pad character-cell glyphs when writing",
    "do not skip blank pages when paging",
    "point size of new fonts",
    "horizontal resolution of new fonts",
    "vertical resolution of new fonts",
    "both resolutions of new fonts",
    "spacing of new fonts: proportional, monowidth or charactercell",
    "no \"Really Exit?\" question",
    "paste inserts instead of overwriting",
    "bits per pixel of new fonts: 1, 2 or 4",
    "line ends of written files: dos, mac or unix",
    "glyph selected when a font opens (0x41, U+0041, \\d65, 0101)",
    "no progress dialog: the watch cursor instead",
    "code base of the cell labels: octal, decimal or hexadecimal",
};

// The argument names of the options that take one, for the usage text.
const char* argumentName(const char* option) {
    // An option's placeholder is found here by its spelling, not by its place in the option table,
    // so these rows can stand in any order. Each spelling must match the table's to the letter.
    static const struct {
        const char* option;
        const char* argument;
    } kArguments[] = {{"-ps", "POINTS"}, {"-hres", "DPI"},   {"-vres", "DPI"},
                      {"-res", "DPI"},   {"-sp", "SPACING"}, {"-bpp", "BITS"},
                      {"-eol", "TYPE"},  {"-g", "CODE"},     {"-cb", "BASE"}};
    for (const auto& a : kArguments)
        if (std::strcmp(a.option, option) == 0) return a.argument;
    // Reached for an option that takes a value but has no row above: it still gets a usable usage
    // line.
    return "VALUE";
}

// The toolkit's own options that take the next argument as their value.
bool toolkitTakesValue(const char* arg) {
    static const char* const kWithValue[] = {
        "-display",     "-geometry",    "-xrm",         "-name",
        "-title",       "-bg",          "-fg",          "-fn",
        "-font",        "-bd",          "-bw",          "-background",
        "-foreground",  "-bordercolor", "-borderwidth", "-selectionTimeout",
        "-xnllanguage", "-xtsessionID", "-xtsessionid"};
    for (const char* o : kWithValue)
        if (std::strcmp(o, arg) == 0) return true;
    return false;
}

// The option table itself is asked, so a program option that gains a separate value there is
// skipped correctly without a second list to keep in step.
bool ownTakesValue(const char* arg) {
    for (const XrmOptionDescRec& o : quorvinOptions)
        if (o.argKind == XrmoptionSepArg && std::strcmp(o.option, arg) == 0) return true;
    return false;
}

// Write errors are not checked here; they stay recorded in the stream, where
// AnswerInformationOptions looks for them once the text is out.
void printUsage(std::FILE* out, const char* program) {
    std::fprintf(out, "Usage: %s [X toolkit options] [OPTIONS] [FONT...]\n\n", program);
    std::fputs("Edits BDF bitmap fonts; each FONT opens in an editor window of its own.\n\n", out);
    std::fputs("Options:\n", out);
    for (int i = 0; i < QUORVIN_OPTION_COUNT; ++i) {
        // The index is shared with kOptionHelp, so an option inserted into the table needs its
        // text at the same index. A text too few would still compile and leave a null pointer at
        // the end of the array.
        std::string left = quorvinOptions[i].option;
        if (quorvinOptions[i].argKind == XrmoptionSepArg)
            left += std::string(" ") + argumentName(quorvinOptions[i].option);
        // The left column is padded to 14 characters: "-ps POINTS" has 10 and gets 4 blanks. A
        // longer one is not cut but pushes its help text to the right.
        std::fprintf(out, "  %-14s %s\n", left.c_str(), kOptionHelp[i]);
    }
    std::fprintf(out, "  %-14s %s\n", "-h, --help", "show this help and exit");
    std::fprintf(out, "  %-14s %s\n", "--version", "show the version and exit");
    std::fprintf(out, "  %-14s %s\n", "--", "end of the options: the words after it are fonts");
    std::fputs(
        "\nThe X toolkit's options (-display, -geometry, -xrm, ...) apply as well.\n"
        "Settings persist in ~/.quorvinrc; X resources and options override them.\n",
        out);
}

}  // namespace

// The array size must equal the number of rows: a size too large would leave entries with a null
// name, which the strcmp below would read.
const InformationOption kInformationOptions[QUORVIN_INFORMATION_OPTION_COUNT] = {
    {"--help", false}, {"-help", false}, {"-h", false}, {"--version", true}, {"-version", true},
};

int AnswerInformationOptions(int argc, char** argv) {
    // The base name is a suffix of argv[0], so it ends where argv[0] does.
    const char* program = bdfBaseName(argc > 0 && argv[0] ? argv[0] : "quorvin").data();
    // The first information option decides: "--version --help" prints the version alone. With
    // "-title --help -h", the step at the end of the loop passes over "--help", and "-h" prints
    // the usage.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        for (const InformationOption& o : kInformationOptions) {
            if (std::strcmp(arg, o.name) != 0) continue;
            if (o.version)
                std::printf("%s %s\n", program, QUORVIN_VERSION);
            else
                printUsage(stdout, program);
            // Output is buffered, so a full disk may show only at the flush; ferror catches what
            // failed before it. Either one gives exit status 1.
            return std::ferror(stdout) || std::fflush(stdout) != 0 ? 1 : 0;
        }
        // An option's value is skipped: in "-title --help" it is the title.
        if ((ownTakesValue(arg) || toolkitTakesValue(arg)) && i + 1 < argc) ++i;
    }
    // Not an exit status of this function, so the caller can tell "go on starting" from an answer
    // given.
    return -1;
}
