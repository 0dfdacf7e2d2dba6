// quorvin-convert: the font library on the command line.
//
// The input and output formats are the library's format table
// (formats/format_table.h); options and operations are registered by the
// files that implement them (one static ConvertRegistration each), so that
// main only parses the command line, reads, applies and writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bdf.h"
#include "formats/format_table.h"

struct ConvertContext;

// One font produced by a reader.  `suffix` extends the output stem when an
// input yields several fonts ("-16", "-14", "-08" for CP files; the point
// size for Windows fonts); it is empty for a single font.
struct ConvertLoadedFont {
    BdfFontPtr font;
    std::string suffix;
};

// How much of the input streaming formats need to be recognised.
constexpr size_t kConvertProbePrefix = BDF_PROBE_PREFIX;

// A format of the table as the converter reads it.
struct ConvertInputFormat {
    const BdfFormat* format = nullptr;
    std::string name;  // shown in messages and --help
    // Recognises the (already decompressed) bytes: 0 means "not mine"; the
    // highest score among all formats wins.  `path` is the input's name for
    // formats that need to open the file themselves (FreeType).
    std::function<int(std::span<const uint8_t> bytes, const std::string& path)> probe;
    // Reads the fonts.  Returns false with a message in `error` when the
    // input cannot be read at all.
    std::function<bool(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
                       std::vector<ConvertLoadedFont>* fonts, std::string* error)>
        load;
    // Prints what the input holds (--list); may be empty.
    std::function<bool(ConvertContext& ctx, std::span<const uint8_t> bytes, const std::string& path,
                       std::FILE* out, std::string* error)>
        list;
    // Optional: reads the fonts from a sequential source, so that a large
    // input need not be held whole.  A format that gives one must recognise
    // its content from the first kConvertProbePrefix bytes (its probe is
    // then called with just those when the input is longer).
    std::function<bool(ConvertContext& ctx, BdfSource& source, const std::string& path,
                       std::vector<ConvertLoadedFont>* fonts, std::string* error)>
        load_stream;
};

struct ConvertOutputFormat {
    const BdfFormat* format = nullptr;
    std::vector<std::string> extensions;  // with the dot: ".bdf"
    std::string description;
    // Writes one font to `file`, the output `path` ("-" for standard
    // output); false on a write error or when the font cannot be written
    // in this format (message in `error`).
    std::function<bool(ConvertContext& ctx, BdfFont& font, const std::string& path, std::FILE* file,
                       std::string* error)>
        write;
};

// An operation queued by an option, applied to every loaded font in the
// order the options were given.  Returns false (with a message) when it
// failed; a refusal that leaves the font unchanged returns true after
// saying so through ctx.warn().
using ConvertOperation =
    std::function<bool(ConvertContext& ctx, BdfFont& font, std::string* error)>;

struct ConvertOption {
    std::vector<std::string> names;  // "-nm", "--range"
    std::string argument;            // empty: takes no argument; else its placeholder
    std::string help;
    // Handles the option when it appears; false means a usage error (with
    // a message in `error`).
    std::function<bool(ConvertContext& ctx, const std::string& argument, std::string* error)>
        handle;
};

// Reads a font file as INPUT is read: recognised by its content, the
// reader's messages on standard error (unless -q), a font whose reading
// stopped early refused unless --partial.  False with the message (naming
// the file) in `error`.
using ConvertFontReader = std::function<bool(
    const std::string& path, std::vector<ConvertLoadedFont>* fonts, std::string* error)>;

struct ConvertContext {
    BdfOptions options = bdfDefaultOptions();
    bool quiet = false;
    // Keep a font whose reading stopped before its end (--partial).
    bool keep_partial = false;
    std::string program = "quorvin-convert";
    std::string input_path;
    std::string output_path;
    // The output format named by --to; empty: OUTPUT's extension chooses.
    std::string output_format_name;

    // The code range that following operations act on (--range, --unencoded).
    bool has_range = false;
    long range_start = 0;
    long range_end = BDF_MAX_CODE;
    bool unencoded = false;

    // Settings of options for sources that are not files, by option name
    // without dashes ("server-font").
    std::map<std::string, std::string> settings;
    // What the options chose for the formats' readers and writers; the
    // BdfOptions, the range and the file name are filled in from the
    // fields above when a file is read or written.
    BdfFormatOptions format_options;
    bool list_only = false;

    std::vector<ConvertOperation> operations;

    // State that one option hands on to options after it on the command
    // line (a --paste and its --at and --mode), under a key the option
    // chooses.
    std::map<std::string, std::shared_ptr<void>> option_state;

    // Replaces reading INPUT (for sources that are not files, such as
    // --server-font).  When set, INPUT is not taken from the command line.
    // With list_only set it prints the list itself and returns no fonts.
    // It may set input_path to the name that prefixes the fonts' messages.
    std::function<bool(ConvertContext& ctx, std::vector<ConvertLoadedFont>* fonts,
                       std::string* error)>
        input_override;

    // A command that takes the place of the conversion (--diff,
    // --text-dump), named `command_name` in messages: it gets the
    // positional arguments and a reader of font files, and returns the exit
    // status.  The glyph operations do not apply to its fonts.
    std::string command_name;
    std::function<int(ConvertContext& ctx, const std::vector<std::string>& arguments,
                      const ConvertFontReader& read)>
        command;

    // A message on standard error prefixed with the program name.
    void warn(const std::string& text) const;
    // The setting, or `fallback` when not given.
    std::string setting(const std::string& key, const std::string& fallback = {}) const {
        auto it = settings.find(key);
        return it == settings.end() ? fallback : it->second;
    }
};

class ConvertRegistry {
public:
    static ConvertRegistry& instance();

    void addInput(ConvertInputFormat format) { inputs_.push_back(std::move(format)); }
    void addOutput(ConvertOutputFormat format) { outputs_.push_back(std::move(format)); }
    void addOption(ConvertOption option) { options_.push_back(std::move(option)); }

    const std::vector<ConvertInputFormat>& inputs() const { return inputs_; }
    const std::vector<ConvertOutputFormat>& outputs() const { return outputs_; }
    const std::vector<ConvertOption>& options() const { return options_; }

    // A check of the options that reading `format` needs, run before it
    // reads; false (with a message) stops the reading.
    using LoadCheck = std::function<bool(const ConvertContext& ctx, std::string* error)>;
    void addLoadCheck(const BdfFormat* format, LoadCheck check) {
        load_checks_.emplace_back(format, std::move(check));
    }

    const ConvertOption* findOption(const std::string& name) const;
    // The writers that OUTPUT's extension chooses: several when formats
    // share it, and the format must be named.
    std::vector<const ConvertOutputFormat*> findOutputs(const std::string& path) const;
    // The writer of the format called `name` (case does not matter), or null.
    const ConvertOutputFormat* findOutputNamed(const std::string& name) const;
    // The input format with the highest probe score, or null.
    const ConvertInputFormat* detectInput(std::span<const uint8_t> bytes,
                                          const std::string& path) const;

private:
    ConvertRegistry();

    std::vector<std::pair<const BdfFormat*, LoadCheck>> load_checks_;
    std::vector<ConvertInputFormat> inputs_;
    std::vector<ConvertOutputFormat> outputs_;
    std::vector<ConvertOption> options_;
};

// Runs `register_` once at program start: one per implementing file.
struct ConvertRegistration {
    explicit ConvertRegistration(void (*register_)(ConvertRegistry&)) {
        register_(ConvertRegistry::instance());
    }
};

// The options of a format's reader or writer for `path` (the input or
// output file; "-" for a standard stream).
BdfFormatOptions convertFormatOptions(const ConvertContext& ctx, const std::string& path);

// A format's name as the command line takes it: quoted when it has a space.
std::string convertFormatNameShown(const BdfFormat& format);

// The names of the output formats for --to, as a list: "BDF, HEX or PCF"
// (a name with a space quoted).
std::string convertOutputFormatNames(const ConvertRegistry& reg);

// An input as messages name it: its file name, or "standard input" for "-".
std::string convertInputName(const std::string& path);

// Parses a code ("65", "0x41", "U+0041") or a range "A-B" (a single code
// gives A-A).  False when the text is not one.
// Codes up to `max` (the grid's 65535 unless a caller accepts the codes
// that unencoded glyphs keep, up to BDF_MAX_WIDE_CODE).
bool convertParseCode(const std::string& text, long* code, long max = BDF_MAX_CODE);
bool convertParseRange(const std::string& text, long* start, long* end, long max = BDF_MAX_CODE);
