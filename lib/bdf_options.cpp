// The library's group of the configuration file: reading the BDF options
// and user property definitions from ~/.quorvinrc, and writing them back.
//
// The file is the user's own text and is treated as untrusted: every line
// goes through the shared line reader and field splitter, bad lines give a
// warning on standard error with their line number and are skipped.
#include <cstdio>
#include <cstring>

#include "bdf.h"
#include "bdfio.h"

namespace {

// A key counts as `name` when it begins with it.
bool keyIs(const char* key, const char* name) {
    // The comparison stops at the length of `name`, so "eol_style" matches "eol" but the shorter
    // "eo" does not. A new key that begins with an existing name would be taken by whichever test
    // in libraryKey comes first.
    return std::strncmp(key, name, std::strlen(name)) == 0;
}

// Judges the value by its first character: "true", "Yes" and "1" are true, while "on", "0" and an
// empty value are false. No value is rejected, so there is no warning for an unknown word.
bool libraryBoolean(const char* value) {
    switch (value[0]) {
    case '1':
    case 'T':
    case 'Y':
    case 't':
    case 'y':
        return true;
    default:
        return false;
    }
}

// Travels through bdfReadLines as the untyped data pointer and is recovered by optionLine. It
// lives on the stack of bdfLoadOptions, and its field list is reused from line to line.
struct LoadState {
    BdfOptions* options;
    BdfOptionCallback callback;
    // Handed back to the callback as it came; this code does not look inside it.
    void* client_data;
    BdfFieldList fields;
};

// `usage` is itself the format string of the second message, so it must hold exactly one %ld, for
// the line number. `count` includes the key, so a lone "eol" is reported as 1 field.
void warnFields(long line, long count, const char* usage) {
    std::fprintf(stderr, "bdf: warning: %ld: incorrect number of fields %ld.\n", line, count);
    std::fprintf(stderr, usage, line);
}

// A resolution is kept in a signed field: a value beyond its range would
// turn negative and be written back as another number, so it is refused
// with the usage line and the setting stays as it was.
void readResolution(const char* value, long line, const char* usage, int32_t* field) {
    // Parsing as unsigned lets the range test see a large value: 3000000000 exceeds 2147483647 and
    // is refused, whereas 2147483647 itself is stored.
    const uint32_t v = bdfParseUnsigned(value, nullptr, 10);
    if (v > static_cast<uint32_t>(INT32_MAX)) {
        std::fprintf(stderr, usage, line);
        return;
    }
    *field = static_cast<int32_t>(v);
}

// Keys whose value is a library boolean.
struct BooleanKey {
    const char* name;
    // A pointer to member lets one loop in libraryKey set whichever option the row names.
    int32_t BdfOptions::*field;
    const char* usage;
};

// A further boolean option with its own int32_t field needs just a row here. The hinting keys are
// handled apart because they change one bit of otf_flags, in the opposite sense.
constexpr BooleanKey kBooleanKeys[] = {
    {"correct_metrics", &BdfOptions::correct_metrics,
     "bdf: warning: %ld: correct_metrics <boolean>.\n"},
    {"keep_unencoded", &BdfOptions::keep_unencoded,
     "bdf: warning: %ld: keep_unencoded <boolean>.\n"},
    {"keep_comments", &BdfOptions::keep_comments,
     "bdf: warning: %ld: keep_comments <boolean>.\n"},
    {"pad_character_cells", &BdfOptions::pad_cells,
     "bdf: warning: %ld: pad_character_cells <boolean>.\n"},
};

// Applies one library key.  Returns false when the key is not one of the
// library's.
bool libraryKey(BdfOptions* o, char** f, long n, long line) {
    const char* key = f[0];

    for (const BooleanKey& k : kBooleanKeys) {
        if (!keyIs(key, k.name)) continue;
        // `n` counts the key as well, so fewer than 2 fields means that the value is missing.
        if (n < 2)
            warnFields(line, n, k.usage);
        else
            o->*k.field = libraryBoolean(f[1]) ? 1 : 0;
        // True means that the key was recognised, not that its value was good. Returning false
        // after a warning would pass the key on to the callback and could have it reported as
        // unknown too.
        return true;
    }

    if (keyIs(key, "bits_per_pixel")) {
        static const char usage[] = "bdf: warning: %ld: bits_per_pixel <1, 2, or 4>.\n";
        if (n < 2) {
            warnFields(line, n, usage);
            return true;
        }
        int32_t bpp = bdfParseSigned(f[1], nullptr, 10);
        // A refused value such as 3 or 8 leaves the earlier setting in place.
        if (bpp == 1 || bpp == 2 || bpp == 4) {
            o->bits_per_pixel = bpp;
        } else {
            std::fprintf(stderr, "bdf: warning: %ld: invalid bits per pixel %ld.\n", line,
                         static_cast<long>(bpp));
            std::fprintf(stderr, usage, line);
        }
        return true;
    }
    if (keyIs(key, "eol")) {
        if (n < 2) {
            warnFields(line, n, "bdf: warning: %ld: eol <eolname>.\n");
            return true;
        }
        // The first letter decides, in either case, so "dos", "DOS" and "d" are the same. The
        // names that bdfSaveOptions writes depend on this.
        switch (f[1][0]) {
        case 'D':
        case 'd':
            o->eol = BDF_EOL_DOS;
            break;
        case 'M':
        case 'm':
            o->eol = BDF_EOL_MAC;
            break;
        case 'U':
        case 'u':
            o->eol = BDF_EOL_UNIX;
            break;
        default:
            break;  // other names are ignored without a word
        }
        return true;
    }
    if (keyIs(key, "point_size")) {
        if (n < 2)
            warnFields(line, n, "bdf: warning: %ld: point_size <integer>.\n");
        else
            o->point_size = bdfParseSigned(f[1], nullptr, 10);
        return true;
    }
    if (keyIs(key, "horizontal_resolution")) {
        static const char usage[] = "bdf: warning: %ld: horizontal_resolution <cardinal>.\n";
        if (n < 2)
            warnFields(line, n, usage);
        else
            readResolution(f[1], line, usage, &o->resolution_x);
        return true;
    }
    if (keyIs(key, "vertical_resolution")) {
        static const char usage[] = "bdf: warning: %ld: vertical_resolution <cardinal>.\n";
        if (n < 2)
            warnFields(line, n, usage);
        else
            readResolution(f[1], line, usage, &o->resolution_y);
        return true;
    }
    if (keyIs(key, "font_spacing")) {
        if (n < 2) {
            warnFields(line, n, "bdf: warning: %ld: font_spacing <spacing name>.\n");
            return true;
        }
        switch (f[1][0]) {
        case 'C':
        case 'c':
            o->font_spacing = BDF_SPACING_CHARCELL;
            break;
        case 'M':
        case 'm':
            o->font_spacing = BDF_SPACING_MONOWIDTH;
            break;
        case 'P':
        case 'p':
            o->font_spacing = BDF_SPACING_PROPORTIONAL;
            break;
        default:
            std::fprintf(stderr, "bdf: warning: %ld: unknown font spacing '%s'.\n", line, f[1]);
            break;
        }
        return true;
    }
    if (keyIs(key, "property")) {
        if (n < 3) {
            warnFields(line, n, "bdf: warning: %ld: property <name> <type>.\n");
            return true;
        }
        // An unknown type returns from the default case, so this zero never reaches
        // bdfCreateProperty.
        int32_t format = 0;
        switch (f[2][0]) {
        case 'A':
        case 'a':
            format = BDF_PROPERTY_ATOM;
            break;
        case 'C':
        case 'c':
            format = BDF_PROPERTY_CARDINAL;
            break;
        case 'I':
        case 'i':
            format = BDF_PROPERTY_INTEGER;
            break;
        default:
            std::fprintf(stderr, "bdf: warning: %ld: unknown property type '%s'.\n", line, f[2]);
            return true;
        }
        // The definition is not stored in `o`; bdfSaveOptions gets the user's properties from
        // bdfUserProperties instead.
        bdfCreateProperty(f[1], format);
        return true;
    }
    // Both keys change the same bit, and the later line wins. The bit is set when hinting is off:
    // with otf_flags at 3, "true" gives 1, and "false" then gives 3 again, leaving the other bits
    // alone.
    if (keyIs(key, "hint_opentype_glyphs") || keyIs(key, "hint_truetype_glyphs")) {
        if (n < 2) {
            warnFields(line, n, "bdf: warning: %ld: hint_opentype_glyphs <boolean>.\n");
        } else if (libraryBoolean(f[1])) {
            o->otf_flags &= ~2;
        } else {
            o->otf_flags |= 2;
        }
        return true;
    }
    if (keyIs(key, "generate_ranges")) return true;  // accepted, no longer used
    return false;
}

int optionLine(char* line, long length, long line_number, BdfLineHandler*, void* data) {
    auto* st = static_cast<LoadState*>(data);
    bdfSplitFields(" \t+", line, static_cast<size_t>(length), &st->fields);
    long n = static_cast<long>(st->fields.used);
    // A line without fields has no f[0] to look at, so it must leave before the key is tested.
    if (n == 0) return 0;
    char** f = st->fields.field.data();
    // The library's own keys are tried first, so the callback cannot override them and sees just
    // the keys left over.
    if (libraryKey(st->options, f, n, line_number)) return 0;
    // A nonzero result from the callback claims the key and suppresses the warning below.
    if (st->callback && st->callback(st->options, f, n, st->client_data)) return 0;
    std::fprintf(stderr, "bdf: warning: %ld: unknown configuration option '%s'.\n", line_number,
                 f[0]);
    return 0;
}

}  // namespace

// Changes `options` in place: a setting that the file does not mention keeps the value it came
// with, so defaults must be filled in beforehand. This function does not close the stream.
void bdfLoadOptions(std::FILE* file, BdfOptions* options, BdfOptionCallback callback,
                    void* client_data) {
    if (!file || !options) return;
    LoadState st{options, callback, client_data, {}};
    BdfFileSource source(file);
    BdfLineHandler handler{optionLine};
    bdfReadLines(source, handler, &st, nullptr);
}

// Writes the settings in spellings that libraryKey reads back, with the user's properties last. A
// null argument returns 0 before anything is written.
int bdfSaveOptions(std::FILE* file, const BdfOptions* options) {
    if (!file || !options) return 0;
    // The first newline ends the setting's line and the second leaves a blank line before the next
    // group.
    auto boolean = [](int32_t v) { return v ? "true\n\n" : "false\n\n"; };
    std::fprintf(file, "#\n# Metrics corrections.\n#\ncorrect_metrics %s",
                 boolean(options->correct_metrics));
    std::fprintf(file, "#\n# Preserve unencoded glyphs.\n#\nkeep_unencoded %s",
                 boolean(options->keep_unencoded));
    std::fprintf(file, "#\n# Preserve comments.\n#\nkeep_comments %s",
                 boolean(options->keep_comments));
    std::fprintf(file, "#\n# Pad character cells.\n#\npad_character_cells %s",
                 boolean(options->pad_cells));
    const char* spacing = "proportional\n\n";
    if (options->font_spacing == BDF_SPACING_MONOWIDTH)
        spacing = "monowidth\n\n";
    else if (options->font_spacing == BDF_SPACING_CHARCELL)
        spacing = "charactercell\n\n";
    std::fprintf(file, "#\n# Font spacing.\n#\nfont_spacing %s", spacing);
    std::fprintf(file, "#\n# Point size.\n#\npoint_size %ld\n\n",
                 static_cast<long>(options->point_size));
    std::fprintf(file, "#\n# Horizontal resolution.\n#\nhorizontal_resolution %ld\n\n",
                 static_cast<long>(options->resolution_x));
    std::fprintf(file, "#\n# Vertical resolution.\n#\nvertical_resolution %ld\n\n",
                 static_cast<long>(options->resolution_y));
    std::fprintf(file, "#\n# Bits per pixel.\n#\nbits_per_pixel %d\n\n",
                 static_cast<int>(options->bits_per_pixel));
    // Mirrors the inverted sense in libraryKey: a set bit is written as "false".
    std::fprintf(file, "#\n# Hint OpenType glyphs.\n#\nhint_opentype_glyphs %s",
                 (options->otf_flags & 2) ? "false\n\n" : "true\n\n");
    const char* eol = "unix\n\n";
    if (options->eol == BDF_EOL_DOS)
        eol = "dos\n\n";
    else if (options->eol == BDF_EOL_MAC)
        eol = "mac\n\n";
    std::fprintf(file, "#\n# Set the EOL used when writing BDF fonts.\n#\neol %s", eol);

    std::vector<BdfProperty> user = bdfUserProperties();
    if (!user.empty()) {
        std::fputs("#\n# User defined properties.\n#\n", file);
        for (const BdfProperty& p : user) {
            // A format that is neither integer nor cardinal is written as an atom.
            const char* type = "atom\n";
            if (p.format == BDF_PROPERTY_INTEGER)
                type = "integer\n";
            else if (p.format == BDF_PROPERTY_CARDINAL)
                type = "cardinal\n";
            std::fprintf(file, "property %s %s", p.name.c_str(), type);
        }
    }
    // The stream's error flag stays set after a failed write, so this one test covers the calls
    // above.
    return std::ferror(file) ? 0 : 1;
}
