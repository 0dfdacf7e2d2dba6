// The registry of formats, options and operations, and the helpers they share.
#include <algorithm>

#include "convert.h"
#include "core/paths.h"
#include "core/replace_file.h"
#include "quorvin_version.h"

namespace {

// Hands what a reader loaded to the converter: the reader's messages go out first as warnings,
// then the fonts are moved onto the end of `fonts`, which keeps what it already held. `loaded` is
// taken by value so that its fonts can be moved from. The messages appear even with -q, since
// `quiet` is looked at in the writer and not here.
void addFonts(const ConvertContext& ctx, BdfLoadedFonts loaded,
              std::vector<ConvertLoadedFont>* fonts) {
    for (const std::string& message : loaded.messages) ctx.warn(message);
    for (BdfLoadedFont& font : loaded.fonts)
        fonts->push_back(ConvertLoadedFont{std::move(font.font), std::move(font.suffix)});
}

// The reader of a table format: the checks its options need, then the
// reading, with the failure as the format words it.
ConvertInputFormat inputFrom(
    const BdfFormat& format,
    const std::vector<std::pair<const BdfFormat*, ConvertRegistry::LoadCheck>>* checks) {
    // The closures made here outlive this call, so `format` and `checks` must live as long as the
    // registry. The checks are held by pointer and walked at load time, so one that is registered
    // after the registry was built still counts.
    ConvertInputFormat input;
    input.format = &format;
    input.name = format.description;
    // A table format is judged by its bytes alone; the path that detectInput passes is dropped.
    input.probe = [&format](std::span<const uint8_t> bytes, const std::string&) {
        return format.probe(bytes);
    };
    auto check = [&format, checks](const ConvertContext& ctx, std::string* error) {
        // The first failing check ends the load with its own message in `error`. A format without
        // checks passes.
        for (const auto& [which, run] : *checks)
            if (which == &format && !run(ctx, error)) return false;
        return true;
    };
    // Shared by the loader of bytes and the loader of streams, so that both word a failure alike
    // and pass on messages and fonts in the same way.
    auto finish = [&format](ConvertContext& ctx, const std::string& path,
                            BdfResult<BdfLoadedFonts> loaded, std::vector<ConvertLoadedFont>* fonts,
                            std::string* error) {
        if (!loaded) {
            *error = bdfLoadFailureText(format, convertInputName(path), loaded.error());
            return false;
        }
        addFonts(ctx, loaded.take(), fonts);
        return true;
    };
    input.load = [&format, check, finish](
                     ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
                     std::vector<ConvertLoadedFont>* fonts, std::string* error) {
        // The checks come before the parsing, so a wrong or missing option is reported without
        // reading the font.
        if (!check(ctx, error)) return false;
        return finish(ctx, path,
                      format.load(bytes, convertFormatOptions(ctx, path), nullptr, nullptr), fonts,
                      error);
    };
    // Set just for formats that can read a stream; for the others the member keeps its default.
    if (format.load_stream)
        input.load_stream = [&format, check, finish](
                                ConvertContext& ctx, BdfSource& source, const std::string& path,
                                std::vector<ConvertLoadedFont>* fonts, std::string* error) {
            if (!check(ctx, error)) return false;
            return finish(
                ctx, path,
                format.load_stream(source, convertFormatOptions(ctx, path), nullptr, nullptr),
                fonts, error);
        };
    if (format.list)
        input.list = [&format](ConvertContext& ctx, std::span<const uint8_t> bytes,
                               const std::string& path, std::FILE* out, std::string* error) {
            // Listing does not run the load checks, and its error is passed on as the format gives
            // it, without bdfLoadFailureText.
            BdfResult<std::string> text = format.list(bytes, convertFormatOptions(ctx, path));
            if (!text) {
                *error = text.error();
                return false;
            }
            std::fputs(text->c_str(), out);
            return true;
        };
    return input;
}

// The writer of a table format; what the file could not keep of the font
// is said unless -q.
ConvertOutputFormat outputFrom(const BdfFormat& format) {
    ConvertOutputFormat output;
    output.format = &format;
    // The table's extension array may hold null slots, which are skipped. At least one extension
    // must remain, since the constructor sorts the writers by their first one.
    for (const char* extension : format.save_extensions)
        if (extension) output.extensions.push_back(extension);
    output.description = format.save_description;
    output.write = [&format](ConvertContext& ctx, BdfFont& font, const std::string& path,
                             std::FILE* file, std::string* error) {
        std::vector<std::string> notes;
        BdfStatus written = format.save(file, font, convertFormatOptions(ctx, path), nullptr,
                                        nullptr, &notes);
        if (!written) {
            *error = written.error();
            return false;
        }
        // The notes are said once the font is written; a failed write reports its error and drops
        // them.
        if (!ctx.quiet)
            for (const std::string& note : notes) ctx.warn(note);
        return true;
    };
    return output;
}

}  // namespace

ConvertRegistry::ConvertRegistry() {
    for (const BdfFormat* format : bdfFormats()) {
        // The address of `load_checks_` goes into the reader's closures, so the registry must not
        // be copied or moved. Readers keep the order of the table, which settles ties in
        // detectInput.
        if (format->load) inputs_.push_back(inputFrom(*format, &load_checks_));
        if (format->save) outputs_.push_back(outputFrom(*format));
    }
    // Listed by extension.
    std::sort(outputs_.begin(), outputs_.end(),
              [](const ConvertOutputFormat& a, const ConvertOutputFormat& b) {
                  return a.extensions.front() < b.extensions.front();
              });
}

// Built on the first call, so static initialisers in other files can register here in whatever
// order the files are initialised.
ConvertRegistry& ConvertRegistry::instance() {
    static ConvertRegistry registry;
    return registry;
}

BdfFormatOptions convertFormatOptions(const ConvertContext& ctx, const std::string& path) {
    // Starts from the format options gathered on the command line, such as the PNG scale, and then
    // fills in what depends on the file and on the font options.
    BdfFormatOptions options = ctx.format_options;
    options.font = ctx.options;
    // "-" and an empty path stand for no named file, so the file name is left empty.
    const bool named = !(path == "-" || path.empty());
    options.file_name = named ? std::string(bdfBaseName(path)) : std::string();
    // Standard input's BMFont pages come from the current folder.
    options.directory = named ? bdfDirectoryName(path) : std::string(".");
    options.keep_partial = ctx.keep_partial;
    options.psf.has_range = ctx.has_range;
    options.psf.first = ctx.range_start;
    options.psf.last = ctx.range_end;
    options.generator = ctx.program + " " + QUORVIN_VERSION;
    return options;
}

const ConvertOption* ConvertRegistry::findOption(const std::string& name) const {
    // Names match exactly, and an option may have several. The result points into the registry's
    // own list; null means that no option has the name.
    for (const auto& o : options_)
        if (std::find(o.names.begin(), o.names.end(), name) != o.names.end()) return &o;
    return nullptr;
}

namespace {

std::vector<const BdfFormat*> formatsOf(const std::vector<ConvertOutputFormat>& outputs) {
    std::vector<const BdfFormat*> formats;
    for (const auto& output : outputs) formats.push_back(output.format);
    return formats;
}

const ConvertOutputFormat* outputOf(const std::vector<ConvertOutputFormat>& outputs,
                                    const BdfFormat* format) {
    // Formats are compared by address, not by name, so `format` must be the very table entry that
    // the writer was made from.
    for (const auto& output : outputs)
        if (output.format == format) return &output;
    return nullptr;
}

}  // namespace

std::vector<const ConvertOutputFormat*> ConvertRegistry::findOutputs(
    const std::string& path) const {
    std::vector<const ConvertOutputFormat*> found;
    // One path may fit several writers; the order is the one bdfFormatsForOutput gives, not the
    // sorted order of `outputs_`.
    for (const BdfFormat* format : bdfFormatsForOutput(path, formatsOf(outputs_)))
        found.push_back(outputOf(outputs_, format));
    return found;
}

const ConvertOutputFormat* ConvertRegistry::findOutputNamed(const std::string& name) const {
    return outputOf(outputs_, bdfFindOutputFormat(name, formatsOf(outputs_)));
}

const ConvertInputFormat* ConvertRegistry::detectInput(std::span<const uint8_t> bytes,
                                                       const std::string& path) const {
    const ConvertInputFormat* best = nullptr;
    int best_score = 0;
    for (const auto& f : inputs_) {
        // A reader without a probe scores 0 and so is not detected.
        int score = f.probe ? f.probe(bytes, path) : 0;
        // A score must be above 0 and beat the best so far, so on a tie the earlier reader stays:
        // scores 0, 50 and 50 pick the second. With no positive score the result is null.
        if (score > best_score) {
            best_score = score;
            best = &f;
        }
    }
    return best;
}

void ConvertContext::warn(const std::string& text) const {
    // Goes to standard error, so it does not mix with a font written to standard output.
    std::fprintf(stderr, "%s: %s\n", program.c_str(), text.c_str());
}

std::string convertFormatNameShown(const BdfFormat& format) {
    const std::string name = format.name;
    return name.find(' ') == std::string::npos ? name : "'" + name + "'";
}

std::string convertOutputFormatNames(const ConvertRegistry& reg) {
    std::vector<const BdfFormat*> formats;
    for (const auto& output : reg.outputs()) formats.push_back(output.format);
    std::sort(formats.begin(), formats.end(), [](const BdfFormat* a, const BdfFormat* b) {
        // The string_view makes this a comparison of characters.
        return std::string_view(a->name) < b->name;
    });
    std::string list;
    for (size_t i = 0; i < formats.size(); ++i) {
        // Three names give "a, b or c", two give "a or b", and a single one stands alone.
        list += i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ";
        list += convertFormatNameShown(*formats[i]);
    }
    return list;
}

std::string convertInputName(const std::string& path) {
    return path == "-" ? "standard input" : std::string(bdfBaseName(path));
}

bool convertParseCode(const std::string& text, long* code, long max) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    int base = 10;
    // "65", "0x41" and "U+41" all give 65; without a prefix the digits are decimal.
    if ((s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) ||
        ((s[0] == 'U' || s[0] == 'u') && s[1] == '+')) {
        base = 16;
        s += 2;
    }
    // A prefix with no digits after it, such as "0x", is refused.
    if (!*s) return false;
    const char* end = nullptr;
    uint32_t v = bdfParseUnsigned(s, &end, base);
    // The whole text must be digits of the base, so "12x" fails at the x. `code` is written on
    // success alone.
    if (*end || end == s || long(v) > max) return false;
    *code = static_cast<long>(v);
    return true;
}

bool convertParseRange(const std::string& text, long* start, long* end, long max) {
    // The separator is the first '-' after the first character ("U+" forms
    // never contain '-').
    auto dash = text.find('-', 1);
    // A single code is a range of one: "65" sets both ends to 65, while "32-126" sets 32 and 126.
    if (dash == std::string::npos) {
        if (!convertParseCode(text, start, max)) return false;
        *end = *start;
        return true;
    }
    // If the second code is bad, `start` has already been written, so a caller must ignore both
    // after false.
    return convertParseCode(text.substr(0, dash), start, max) &&
           convertParseCode(text.substr(dash + 1), end, max);
}
