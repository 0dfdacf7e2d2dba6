// quorvin-convert [OPTIONS] INPUT [OUTPUT]
//
// Parses the command line through the registry, reads INPUT with the input
// format that recognises its content, applies the queued operations to every
// font, and writes each font in the format OUTPUT's extension names (or
// prints a summary).  Formats, options and operations live in their own
// convert_*.cpp registrations; nothing here knows any particular one.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "convert.h"
#include "core/io.h"
#include "core/memory.h"
#include "core/paths.h"
#include "quorvin_version.h"

namespace {

// The exit codes that the help text promises. A Failure ends with 1 and a UsageError with 2;
// scripts may depend on the numbers.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Thrown for a wrong command line before any input is read. run() prints it with a pointer to
// --help.
struct UsageError {
    std::string text;
};

// Thrown when reading, an operation or writing goes wrong. Neither this nor UsageError derives
// from std::exception, so each must be caught by its own type.
class Failure {
public:
    explicit Failure(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Inputs are never taken in beyond this size (also after inflation): the
// limit the library's readers share.
constexpr size_t kInputLimit = BDF_MAX_INPUT_SIZE;

// The start of the input that was read to recognise it, followed by the
// rest of the input as it is read on.
class PrefixedSource : public BdfSource {
public:
    // Keeps a view of the prefix and a reference to the other source without owning either. Both
    // must outlive this object, and the vector behind the prefix must not be resized while it is
    // in use.
    PrefixedSource(std::span<const uint8_t> prefix, BdfSource& rest)
        : prefix_(prefix), rest_(rest) {}
    // Follows the contract of a source: the number of bytes delivered, 0 at the end, -1 on an
    // error. A single call does not mix the two parts, so the read that uses up the prefix may
    // return less than was asked for.
    long read(uint8_t* buffer, size_t size) override {
        if (position_ < prefix_.size()) {
            size_t n = std::min(size, prefix_.size() - position_);
            std::memcpy(buffer, prefix_.data() + position_, n);
            position_ += n;
            return static_cast<long>(n);
        }
        long n = rest_.read(buffer, size);
        // A source may report an error after handing out its last bytes
        // (corrupt compressed data): the error is kept either way.
        if (!rest_.error().empty()) error_ = rest_.error();
        // Guarantees that a failed read leaves a message, since readInput recognises a read error
        // by a non-empty error text.
        if (n < 0) {
            if (error_.empty()) error_ = "read error";
            return -1;
        }
        // Counts just the bytes read past the prefix, so the prefix is added for the comparison.
        // An input of exactly the limit passes; the read that goes beyond it is refused as a
        // whole.
        total_ += static_cast<size_t>(n);
        if (total_ + prefix_.size() > kInputLimit) {
            error_ = bdfInputLimitError(kInputLimit);
            return -1;
        }
        return n;
    }

private:
    std::span<const uint8_t> prefix_;
    BdfSource& rest_;
    size_t position_ = 0;
    size_t total_ = 0;
};

// Reads the first `want` bytes of `source` into `bytes` (fewer when the
// input ends first, which `ended` tells); false with a message on a read
// error.
bool readPrefix(BdfSource& source, std::vector<uint8_t>* bytes, size_t want, bool* ended,
                std::string* error) {
    *ended = false;
    // Makes room for the full amount up front and cuts the vector back to what arrived, on the
    // error path as well.
    bytes->resize(want);
    size_t have = 0;
    // Loops because a source may deliver less than asked for without being at its end. An input of
    // exactly `want` bytes leaves the loop before a read returns 0, so `ended` stays false and the
    // caller reads on to find nothing more.
    while (have < want) {
        const long n = source.read(bytes->data() + have, want - have);
        if (n < 0) {
            bytes->resize(have);
            *error = source.error().empty() ? std::string("read error") : source.error();
            return false;
        }
        if (n == 0) {
            *ended = true;
            break;
        }
        have += static_cast<size_t>(n);
    }
    bytes->resize(have);
    return true;
}

// Prints words separated by spaces and breaks before one that would pass `width`. The caller has
// already written `indent` columns of the first line; later lines are indented here. Width is
// counted in bytes.
void printWrapped(std::FILE* out, const std::string& text, size_t indent, size_t width) {
    size_t column = indent;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(pos, end - pos);
        // The 1 is for the space before the word. The first word of a line is exempt, so a word
        // longer than the line is printed anyway instead of breaking for ever.
        if (!first && column + 1 + word.size() > width) {
            std::fprintf(out, "\n%*s", static_cast<int>(indent), "");
            column = indent;
            // Keeps the next word from getting a space in front of it on the new line.
            first = true;
        }
        if (!first) {
            std::fputc(' ', out);
            ++column;
        }
        std::fputs(word.c_str(), out);
        column += word.size();
        first = false;
        pos = end + 1;
    }
    std::fputc('\n', out);
}

// Builds the lists of options and formats from the registry, so whatever is registered shows up
// without a change here.
void printHelp(std::FILE* out, const ConvertRegistry& reg, const std::string& program) {
    std::fprintf(out, "Usage: %s [OPTIONS] INPUT [OUTPUT]\n\n", program.c_str());
    printWrapped(out,
                 "Reads the font INPUT, recognised by its content (gzip, xz, bzip2 and zstd "
                 "compressed input is decompressed; - reads standard input), and writes it to "
                 "OUTPUT in the format that --to names or else OUTPUT's extension (compressed "
                 "when OUTPUT ends in .gz, .xz, .bz2 or .zst, as in font.bdf.xz); OUTPUT - "
                 "writes BDF (or the --to format) to standard output. "
                 "Without OUTPUT it prints a summary of the font. When INPUT holds several "
                 "fonts, each is written to OUTPUT's name with the font's suffix before the "
                 "extension.",
                 0, 78);

    std::fputs("\nOptions:\n", out);
    struct Row {
        std::string left, help;
    };
    std::vector<Row> rows;
    for (const auto& option : reg.options()) {
        std::string left;
        for (size_t i = 0; i < option.names.size(); ++i) {
            if (i) left += ", ";
            left += option.names[i];
        }
        if (!option.argument.empty()) left += " " + option.argument;
        rows.push_back({left, option.help});
    }
    // These three are handled by parseCommandLine itself and are not in the registry, so their
    // rows are added by hand.
    rows.push_back({"-h, --help", "show this help and exit"});
    rows.push_back({"--version", "show the version and exit"});
    rows.push_back({"--", "end of options (for file names beginning with -)"});
    for (const auto& row : rows) {
        std::fprintf(out, "  %s", row.left.c_str());
        // The help text starts in column 24, after two spaces and 22 characters. A left side of 21
        // still gets one space; from 22 on the text moves to a line of its own.
        if (row.left.size() < 22) {
            std::fprintf(out, "%*s", static_cast<int>(22 - row.left.size()), "");
        } else {
            std::fprintf(out, "\n%24s", "");
        }
        printWrapped(out, row.help, 24, 78);
    }

    std::fputs("\nInput formats (recognised by content):\n", out);
    for (const auto& input : reg.inputs()) std::fprintf(out, "  %s\n", input.name.c_str());

    std::fputs("\nOutput formats (the --to NAME, then the extensions that choose it):\n", out);
    for (const auto& output : reg.outputs()) {
        std::string left = convertFormatNameShown(*output.format);
        // The short name is optional and may be null.
        if (output.format->short_name) left += std::string(" or ") + output.format->short_name;
        for (const std::string& extension : output.extensions) left += " " + extension;
        std::fprintf(out, "  %-20s", left.c_str());
        // The same layout with narrower numbers: two spaces and 20 characters put the description
        // in column 22, and a left side that fills its field sends it to the next line.
        if (left.size() >= 20) std::fprintf(out, "\n%22s", "");
        printWrapped(out, output.description, 22, 78);
    }
    std::fputc('\n', out);
    printWrapped(out,
                 "Exit status: 0 on success, 1 when the input cannot be read (also when its "
                 "reading stopped before the end of the font, unless --partial is given) or "
                 "the output cannot be written, 2 for a usage error.",
                 0, 78);
}

// A value other than the three known ones gives "unknown", so the summary can be printed for any
// font.
const char* spacingName(int32_t spacing) {
    switch (spacing) {
        case BDF_SPACING_PROPORTIONAL:
            return "proportional";
        case BDF_SPACING_MONOWIDTH:
            return "monowidth";
        case BDF_SPACING_CHARCELL:
            return "character cell";
        default:
            return "unknown";
    }
}

void printSummary(std::FILE* out, const BdfFont& font) {
    std::fprintf(out, "Name:             %s\n", font.name.empty() ? "(none)" : font.name.c_str());
    std::fprintf(out, "Bits per pixel:   %u\n", static_cast<unsigned>(font.bpp));
    std::fprintf(out, "Spacing:          %s", spacingName(font.spacing));
    // The width is shown just for fonts whose glyphs share one; a proportional font has none to
    // show.
    if (font.spacing != BDF_SPACING_PROPORTIONAL)
        std::fprintf(out, " (width %u)", static_cast<unsigned>(font.monowidth));
    std::fputc('\n', out);
    std::fprintf(out, "Bounding box:     width %u, height %u, x offset %d, y offset %d\n",
                 static_cast<unsigned>(font.bbx.width), static_cast<unsigned>(font.bbx.height),
                 font.bbx.x_offset, font.bbx.y_offset);
    std::fprintf(out, "Point size:       %ld\n", static_cast<long>(font.point_size));
    std::fprintf(out, "Resolution:       %lu x %lu dpi\n",
                 static_cast<unsigned long>(font.resolution_x),
                 static_cast<unsigned long>(font.resolution_y));
    std::fprintf(out, "Encoded glyphs:   %lu\n", static_cast<unsigned long>(font.glyphs.size()));
    std::fprintf(out, "Unencoded glyphs: %lu\n", static_cast<unsigned long>(font.unencoded.size()));
    unsigned long wide = 0;
    // Adds 1 for each unencoded glyph that keeps a wide code. The number is a part of the
    // unencoded total printed above it, not an addition to it.
    for (const BdfGlyph& g : font.unencoded) wide += bdfIsWideCode(g.wide_code);
    std::fprintf(out, "  past U+FFFF:    %lu\n", wide);
    std::fprintf(out, "Properties:       %lu\n", static_cast<unsigned long>(font.props.size()));
}

// Prints the font's message lines from `*printed` on, one line each,
// prefixed with the input's name.
void printMessages(const ConvertContext& ctx, const std::string& input_name, const BdfFont& font,
                   size_t* printed) {
    // The message text is expected to grow at its end only. `*printed` is the offset reached last
    // time, so calling this after each operation shows just the lines which that operation added.
    const std::string& text = font.messages;
    size_t pos = *printed;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        // The last line may lack a newline; it then ends with the text.
        if (nl == std::string::npos) nl = text.size();
        // With quiet set the lines are skipped but the position still advances, so they count as
        // dealt with.
        if (!ctx.quiet)
            std::fprintf(stderr, "%s: %.*s\n", input_name.c_str(), static_cast<int>(nl - pos),
                         text.c_str() + pos);
        pos = nl + 1;
    }
    *printed = text.size();
}

// One output name per font: OUTPUT itself for a single font, else the stem
// with each font's suffix, numbered where two names would be the same.
std::vector<std::string> outputNames(const std::string& output,
                                     const std::vector<ConvertLoadedFont>& fonts) {
    // A single font is written to the very name that was asked for, even if the font has a suffix.
    if (fonts.size() == 1) return {output};
    const size_t dot = bdfFormatExtensionStart(output);
    const std::string stem = output.substr(0, dot), extension = output.substr(dot);
    std::vector<std::string> names;
    std::set<std::string> used;
    for (const auto& loaded : fonts) {
        std::string name = stem + loaded.suffix + extension;
        // Counts up until the name is free among those given out so far. Two fonts with the suffix
        // "-10" and OUTPUT "out.bdf" become "out-10.bdf" and "out-10-2.bdf"; without this the
        // second would overwrite the first.
        for (int n = 2; used.count(name); ++n)
            name = stem + loaded.suffix + "-" + std::to_string(n) + extension;
        used.insert(name);
        names.push_back(name);
    }
    return names;
}

// One file to write: a font, or one of the files a format writes a font
// as (a chart's pages, numbered from 1 after the font's name).
struct OutputFile {
    // The font pointer does not own anything: it points into the list of loaded fonts, which must
    // stay in place until the writing is done. `index` counts from 0 while the number in the name
    // counts from 1.
    std::string name;
    BdfFont* font = nullptr;
    size_t index = 0;
};

// Expects one name per font, in the same order. It settles the whole set of files before any of
// them is written, so a count that fails stops the run with nothing on disk.
std::vector<OutputFile> outputFiles(ConvertContext& ctx, const ConvertOutputFormat& output,
                                    const std::vector<std::string>& names,
                                    const std::vector<ConvertLoadedFont>& fonts) {
    std::vector<OutputFile> files;
    for (size_t i = 0; i < fonts.size(); ++i) {
        // A format without a `file_count` function writes one file per font.
        size_t count = 1;
        if (output.format && output.format->file_count) {
            BdfResult<size_t> counted = output.format->file_count(
                *fonts[i].font, convertFormatOptions(ctx, names[i]));
            if (!counted) throw Failure("cannot write " + names[i] + ": " + counted.error());
            count = counted.value();
        }
        // A single file keeps its name without a number.
        if (count == 1) {
            files.push_back({names[i], fonts[i].font.get(), 0});
            continue;
        }
        // With three files, "chart.png" becomes "chart-1.png" to "chart-3.png", with the indexes 0
        // to 2.
        const size_t dot = bdfFormatExtensionStart(names[i]);
        for (size_t k = 0; k < count; ++k)
            files.push_back(
                {names[i].substr(0, dot) + "-" + std::to_string(k + 1) + names[i].substr(dot),
                 fonts[i].font.get(), k});
    }
    return files;
}

struct CommandLine {
    // The arguments that are not options, in order: INPUT and OUTPUT, or the arguments of a
    // command that takes the place of the conversion.
    std::vector<std::string> positional;
    bool help = false;
    bool version = false;
};

// Runs each option's handler as soon as it is read, from left to right. Options such as --range
// and --at depend on this order. It throws UsageError at the first mistake.
CommandLine parseCommandLine(int argc, char** argv, const ConvertRegistry& reg,
                             ConvertContext& ctx) {
    CommandLine line;
    bool options_done = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is shorter than two characters and so counts as a file name, which later
        // stands for standard input or output. After "--" everything does.
        if (options_done || arg.size() < 2 || arg[0] != '-') {
            line.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            // Only noted here, so parsing goes on: a mistake later on the line is still reported
            // instead of the help.
            line.help = true;
            continue;
        }
        if (arg == "--version") {
            line.version = true;
            continue;
        }
        std::string name = arg;
        std::string value;
        bool inline_value = false;
        // Only long options take a value after "=". The split is at the first one, so in
        // "--paste=a=b.bdf" the value is "a=b.bdf".
        if (arg.starts_with("--")) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                inline_value = true;
            }
        }
        const ConvertOption* option = reg.findOption(name);
        if (!option) throw UsageError{"unknown option '" + name + "'"};
        if (!option->argument.empty()) {
            if (!inline_value) {
                if (i + 1 >= argc)
                    throw UsageError{"option " + name + " needs an argument (" + option->argument +
                                     ")"};
                // The next argument is taken as it stands, even if it begins with "-". That is
                // what makes "--rotate -90" and "--translate -1,2" work.
                value = argv[++i];
            }
        } else if (inline_value) {
            throw UsageError{"option " + name + " takes no argument"};
        }
        std::string error;
        // An option without a handler is treated like one whose handler refused its value. The
        // general text is used when the handler left no message.
        if (!option->handle || !option->handle(ctx, value, &error))
            throw UsageError{error.empty() ? "bad use of option " + name : error};
    }
    return line;
}

// Reads INPUT into `fonts` (or lists it).  The first kConvertProbePrefix
// bytes recognise the format; a format that reads sequentially then gets
// the input as a stream, any other the whole input in memory.
void readInput(const ConvertRegistry& reg, ConvertContext& ctx, const std::string& input_name,
               std::vector<ConvertLoadedFont>* fonts) {
    const bool from_stdin = ctx.input_path == "-";
    std::FILE* file = from_stdin ? stdin : std::fopen(ctx.input_path.c_str(), "rb");
    if (!file) throw Failure("cannot read " + input_name + ": " + std::strerror(errno));
    // Closes the file on each way out, including the exceptions thrown below. Standard input is
    // not ours to close.
    struct FileCloser {
        std::FILE* file;
        bool owned;
        ~FileCloser() {
            if (owned) std::fclose(file);
        }
    } closer{file, !from_stdin};
    // Opening a directory for reading can succeed, with the failure coming at the first read, so
    // it is caught here with a clear message. The zeroed struct also means that a failed fstat
    // does not make the input pass as a regular file further down.
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode))
        throw Failure("cannot read " + input_name + ": is a directory");

    // The sources are stacked: raw bytes from the file, then decompression. All reading below goes
    // through `inflated`, so format detection sees decompressed data.
    BdfFileSource raw(file);
    BdfDecompressSource inflated(raw);
    std::vector<uint8_t> bytes;
    std::string error;
    bool ended = false;
    if (!readPrefix(inflated, &bytes, kConvertProbePrefix, &ended, &error))
        throw Failure("cannot read " + input_name + ": " + error);

    // The stream path is for inputs that may go on past the prefix. A shorter input is already
    // complete in `bytes`, and listing needs the whole input, so both continue below.
    if (!ended && !ctx.list_only) {
        const ConvertInputFormat* format = reg.detectInput(bytes, ctx.input_path);
        if (format && format->load_stream) {
            // The prefix has already been taken from the source, which cannot be wound back, so it
            // is played again in front of the rest.
            PrefixedSource source(bytes, inflated);
            bool loaded = format->load_stream(ctx, source, ctx.input_path, fonts, &error);
            // Looked at before the reader's own result: a read error explains the failure better,
            // and it counts even if the reader accepted what it had got.
            if (!source.error().empty())
                throw Failure("cannot read " + input_name + ": " + source.error());
            if (!loaded) throw Failure(input_name + ": " + error);
            return;
        }
    }
    if (!ended) {
        // A plain regular file goes into a buffer of its size; anything else
        // into one reserved for the limit, touched only as it fills.
        size_t expected = 0;
        // The size on disk is of use only for plain data; for compressed input it says nothing
        // about the size after inflation. In the other cases `expected` stays 0.
        if (S_ISREG(st.st_mode) && !inflated.compressed()) {
            expected = static_cast<size_t>(st.st_size);
            // The prefix in `bytes` survives the reservation. It must come before the advice on
            // the next line, which concerns the still unused part of this very buffer.
            bytes.reserve(std::min(expected, kInputLimit) + 1);
            bdfAdviseHugePages(bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
        }
        BdfStatus read = bdfReadAll(inflated, &bytes, kInputLimit, expected);
        if (!read) throw Failure("cannot read " + input_name + ": " + read.error());
    }

    // Detected anew on the complete input: a format may need more than the prefix, and short
    // inputs have not been looked at yet.
    const ConvertInputFormat* format = reg.detectInput(bytes, ctx.input_path);
    if (!format) throw Failure(input_name + ": not a font in any known format");
    if (ctx.list_only) {
        if (!format->list)
            throw Failure(input_name + ": " + format->name + " input has no list of contents");
        if (!format->list(ctx, bytes, ctx.input_path, stdout, &error))
            throw Failure(input_name + ": " + error);
        // Output is buffered, so an error such as a full disk may not show until the flush.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            throw Failure("cannot write standard output");
        return;
    }
    if (!format->load(ctx, bytes, ctx.input_path, fonts, &error))
        throw Failure(input_name + ": " + error);
}

// A font whose reading stopped before its end is refused unless --partial
// keeps it: writing or using the part that was read as if it were the font
// would lose the rest without a word.
void checkComplete(const ConvertContext& ctx, const std::string& input_name, const BdfFont& font) {
    // Call this after printMessages, because the refusal refers the user to the messages.
    if (!font.partial) return;
    if (!ctx.keep_partial)
        throw Failure(input_name +
                      ": reading stopped before the end of the font (see the "
                      "messages); --partial keeps the part that was read");
    ctx.warn(input_name +
             ": reading stopped before the end of the font; keeping "
             "the part that was read (--partial)");
}

// Runs the command an option put in place of the conversion, with a reader
// that reads each of its files as INPUT is read.
int runCommand(const ConvertRegistry& reg, ConvertContext& ctx,
               const std::vector<std::string>& arguments) {
    // Queued operations would have no effect here, as the command takes the place of the loop that
    // runs them. They are refused instead of being dropped silently.
    if (!ctx.operations.empty()) {
        std::fprintf(stderr, "%s: glyph operations do not apply to %s\n", ctx.program.c_str(),
                     ctx.command_name.c_str());
        return kExitUsage;
    }
    // Handed to the command as its way to open files. It reports problems through its result and
    // `error`, not by throwing.
    auto read = [&reg, &ctx](const std::string& path, std::vector<ConvertLoadedFont>* fonts,
                             std::string* error) {
        // readInput takes its path from the context, so the field is set anew for each file the
        // command reads.
        ctx.input_path = path;
        const std::string input_name = path == "-" ? std::string("standard input") : path;
        // The handler around runCommand in run() catches only UsageError, so a Failure must be
        // turned into a result here.
        try {
            readInput(reg, ctx, input_name, fonts);
            // Entries without a font are dropped first, as the loop below dereferences each one.
            std::erase_if(*fonts, [](const ConvertLoadedFont& f) { return !f.font; });
            if (fonts->empty()) throw Failure(input_name + ": no font found");
            for (const ConvertLoadedFont& loaded : *fonts) {
                size_t printed = 0;
                printMessages(ctx, input_name, *loaded.font, &printed);
                checkComplete(ctx, input_name, *loaded.font);
            }
        } catch (const Failure& f) {
            *error = f.text();
            return false;
        }
        return true;
    };
    return ctx.command(ctx, arguments, read);
}

// Works in stages: parse the command line, choose the output format, load the fonts, apply the
// operations, then write. Mistakes in usage come out before any input is read, and no output file
// is touched until each font has passed all its operations.
int run(int argc, char** argv) {
    const ConvertRegistry& reg = ConvertRegistry::instance();
    ConvertContext ctx;
    CommandLine line;
    try {
        line = parseCommandLine(argc, argv, reg, ctx);
        // Tested before the number of arguments, so --help and --version need no INPUT.
        if (line.help) {
            printHelp(stdout, reg, ctx.program);
            // A failed flush turns into exit code 1, so a script notices help text that was not
            // written in full.
            return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
        }
        if (line.version) {
            std::printf("%s %s\n", ctx.program.c_str(), QUORVIN_VERSION);
            return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
        }
        if (ctx.command) return runCommand(reg, ctx, line.positional);
        // An option that supplies the input itself takes INPUT's place, and the first plain
        // argument is then OUTPUT. So two arguments are allowed normally and one with an override.
        const size_t inputs = ctx.input_override ? 0 : 1;
        if (line.positional.size() < inputs) throw UsageError{"no INPUT given"};
        if (line.positional.size() > inputs + 1)
            throw UsageError{"too many arguments ('" + line.positional[inputs + 1] + "')"};
        if (inputs) ctx.input_path = line.positional[0];
        if (line.positional.size() > inputs) ctx.output_path = line.positional[inputs];
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", ctx.program.c_str(),
                     e.text.c_str(), ctx.program.c_str());
        return kExitUsage;
    }

    const ConvertOutputFormat* output_format = nullptr;
    const bool to_stdout = ctx.output_path == "-";
    // With no OUTPUT the format stays null, which later selects the summary. With --list, OUTPUT
    // is not looked at.
    if (!ctx.output_path.empty() && !ctx.list_only) {
        std::string refusal;
        if (!ctx.output_format_name.empty()) {
            output_format = reg.findOutputNamed(ctx.output_format_name);
        } else {
            // Standard output has no extension, so a made-up name ending in .bdf selects BDF by
            // the same lookup as a real file name.
            const std::vector<const ConvertOutputFormat*> chosen =
                reg.findOutputs(to_stdout ? std::string("-.bdf") : ctx.output_path);
            // An extension decides only if exactly one format claims it. None and several are both
            // usage errors, with the known extensions or the candidate names in the message.
            if (chosen.size() == 1) {
                output_format = chosen.front();
            } else if (chosen.empty()) {
                std::string known;
                for (const auto& f : reg.outputs())
                    for (const auto& e : f.extensions) known += " " + e;
                refusal = "cannot tell the format of OUTPUT '" + ctx.output_path +
                          "' from its extension (known:" + known + "); --to NAME names it";
            } else {
                std::string names;
                for (const ConvertOutputFormat* f : chosen)
                    names += (names.empty() ? "" : " or ") + convertFormatNameShown(*f->format);
                refusal = "the extension of OUTPUT '" + ctx.output_path +
                          "' is that of several formats: name one with --to (" + names + ")";
            }
        }
        if (!output_format) {
            std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                         ctx.program.c_str(), refusal.c_str(), ctx.program.c_str());
            return kExitUsage;
        }
    }

    try {
        std::string input_name = ctx.input_path == "-" ? std::string("standard input")
                                                       : ctx.input_path;
        // The fonts live until the process ends: freeing tens of thousands
        // of glyphs one by one right before exit would only cost time.
        static auto* kept = new std::vector<ConvertLoadedFont>();
        std::vector<ConvertLoadedFont>& fonts = *kept;
        std::string error;
        if (ctx.input_override) {
            if (!ctx.input_override(ctx, &fonts, &error)) throw Failure(error);
            // Taken after the call, so that a path which the override stores in the context is the
            // one shown in messages.
            input_name = ctx.input_path.empty() ? std::string("input") : ctx.input_path;
            // An override that lists its source prints the list itself.
            if (ctx.list_only && fonts.empty()) return kExitOk;
        } else {
            readInput(reg, ctx, input_name, &fonts);
            if (ctx.list_only) return kExitOk;
        }
        fonts.erase(std::remove_if(fonts.begin(), fonts.end(),
                                   [](const ConvertLoadedFont& f) { return !f.font; }),
                    fonts.end());
        if (fonts.empty()) throw Failure(input_name + ": no font found");

        // Each font goes through all operations before the next one starts. A failure in any of
        // them leaves the loop by exception, before output.
        for (auto& loaded : fonts) {
            // Starts at 0 for each font, because each has its own message text. The first call
            // shows what reading produced.
            size_t printed = 0;
            printMessages(ctx, input_name, *loaded.font, &printed);
            checkComplete(ctx, input_name, *loaded.font);
            for (const auto& operation : ctx.operations) {
                std::string op_error;
                // A copy, not a reference, since the operation may change the font's bounding box
                // and the old cell is needed afterwards.
                const BdfBBX cell = loaded.font->bbx;
                if (!operation(ctx, *loaded.font, &op_error))
                    throw Failure(input_name + ": " + op_error);
                // A character-cell font keeps one cell: ink an operation
                // moved out of it widens it (a refusal is in the messages).
                (void)bdfKeepCharacterCell(loaded.font.get(), cell);
                // Printed after the cell has been adjusted, so that messages from that step appear
                // along with those of the operation.
                printMessages(ctx, input_name, *loaded.font, &printed);
            }
        }

        if (!output_format) {
            for (size_t i = 0; i < fonts.size(); ++i) {
                if (fonts.size() > 1) {
                    // An empty line between fonts, none before the first.
                    if (i) std::fputc('\n', stdout);
                    std::printf("Font %zu of %zu%s%s\n", i + 1, fonts.size(),
                                fonts[i].suffix.empty() ? "" : ": ", fonts[i].suffix.c_str());
                }
                printSummary(stdout, *fonts[i].font);
            }
            if (std::fflush(stdout) != 0 || std::ferror(stdout))
                throw Failure("cannot write standard output");
            return kExitOk;
        }

        if (to_stdout) {
            // Checked before anything is written: several fonts in one stream could not be told
            // apart by name.
            if (fonts.size() > 1)
                throw Failure(input_name + " holds " + std::to_string(fonts.size()) +
                              " fonts; name an OUTPUT file to write them all");
            std::string write_error;
            // Run just for the number of files. Exactly one font is left at this point, so one
            // name is enough.
            if (outputFiles(ctx, *output_format, {"-"}, fonts).size() > 1)
                throw Failure("the output of " + input_name +
                              " is several files; name an OUTPUT file to write them all");
            // The conditions are tested in order: the format writes, the buffer is flushed, then
            // the stream is asked for errors from earlier writes. `write_error` may be empty if
            // the flush failed.
            if (!output_format->write(ctx, *fonts[0].font, "-", stdout, &write_error) ||
                std::fflush(stdout) != 0 || std::ferror(stdout))
                throw Failure("cannot write standard output" +
                              (write_error.empty() ? std::string() : ": " + write_error));
            return kExitOk;
        }

        const std::vector<OutputFile> files = outputFiles(
            ctx, *output_format, outputNames(ctx.output_path, fonts), fonts);
        // A file is replaced by a rename, which its write protection would
        // not stop: refuse it as opening it for writing would (as the
        // editor does), before any output is written.
        for (const OutputFile& file : files)
            if (BdfStatus writable = bdfCheckWritable(file.name); !writable)
                throw Failure("cannot write " + file.name + ": " + writable.error());
        // Files are written one after the other. If one fails, those before it remain.
        for (const OutputFile& output : files) {
            std::string write_error;
            // Tells the format which of its files for this font to write now; the writer is called
            // once for each.
            ctx.format_options.file_index = output.index;
            BdfStatus written = bdfReplaceFile(output.name, [&](std::FILE* file) {
                return output_format->write(ctx, *output.font, output.name, file, &write_error);
            });
            // The format's own message is preferred as the closer cause; the status of the
            // replacement is used when the format left none.
            if (!written)
                throw Failure("cannot write " + output.name + ": " +
                              (write_error.empty() ? written.error() : write_error));
        }
        return kExitOk;
    } catch (const Failure& f) {
        std::fprintf(stderr, "%s: %s\n", ctx.program.c_str(), f.text().c_str());
        return kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
