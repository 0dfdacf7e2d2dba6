// The library's group of the configuration file: reading the BDF options
// and user property definitions from ~/.quorvinrc, and writing them back.
//
// The file is the user's own text and is treated as untrusted: every line
// goes through the shared line reader and field splitter, bad lines give a
// warning on standard error with their line number and are skipped.
#include "core/options.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include "core/io.h"
#include "core/lines.h"
#include "core/model.h"

namespace {

// A key counts as `name` when it begins with it.
bool keyIs(const char* key, const char* name) {
    // Only the length of `name` is compared, so "eolx" counts as "eol" while "eo" does not; case
    // matters, unlike in the values.
    return std::strncmp(key, name, std::strlen(name)) == 0;
}

// What optionLine needs, passed through the reader as an untyped pointer. One is made per
// bdfLoadOptions call, and its field list serves every line.
struct LoadState {
    BdfOptions* options;
    BdfOptionCallback callback;
    void* client_data;
    BdfFieldList fields;
};

// `count` includes the key, so a lone "eol" reports 1. `usage` is itself a format that takes the
// line number, so it must be a fixed text, never one from the file.
void warnFields(long line, long count, const char* usage) {
    std::fprintf(stderr, "bdf: warning: %ld: incorrect number of fields %ld.\n", line, count);
    std::fprintf(stderr, usage, line);
}

void warnLongLine(long line) {
    std::fprintf(stderr, "bdf: warning: %ld: line longer than %ld bytes skipped.\n", line,
                 BDF_CONFIG_LINE_LIMIT);
}

// A refused value is shown as written, cut to a length that fits a line.
void warnValue(long line, const char* what, const char* value, const char* usage) {
    // The value is an argument, not part of the format, so a percent sign in it prints as it
    // stands.
    std::fprintf(stderr, "bdf: warning: %ld: %s '%.40s%s'.\n", line, what, value,
                 std::strlen(value) > 40 ? "..." : "");
    std::fprintf(stderr, usage, line);
}

// Digits of `base` from `p`, saturating far beyond every range asked for.
const char* readDigits(const char* p, int base, int64_t* value) {
    constexpr int64_t kSaturation = int64_t(1) << 40;
    int64_t v = 0;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9')
            d = *p - '0';
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            d = *p - 'a' + 10;
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            d = *p - 'A' + 10;
        else
            break;
        // Testing first keeps v below 2^44 even in base 16, far inside int64_t. Later digits are
        // still consumed, so the caller sees where the number ends: twenty nines stop growing at
        // thirteen nines, yet p passes all twenty.
        if (v < kSaturation) v = v * base + d;
    }
    *value = v;
    return p;
}

constexpr int64_t kMinPointSize = BDF_MIN_POINT_SIZE;
constexpr int64_t kMaxPointSize = BDF_MAX_POINT_SIZE;
constexpr int64_t kMaxResolution = BDF_MAX_RESOLUTION;

// Keys whose value is a boolean.
struct BooleanKey {
    const char* name;
    // A pointer to member, so that one loop in libraryKey can set every boolean option.
    int32_t BdfOptions::*field;
    const char* usage;
};

constexpr BooleanKey kBooleanKeys[] = {
    {"correct_metrics", &BdfOptions::correct_metrics,
     "bdf: warning: %ld: correct_metrics <boolean>.\n"},
    {"keep_unencoded", &BdfOptions::keep_unencoded,
     "bdf: warning: %ld: keep_unencoded <boolean>.\n"},
    {"keep_comments", &BdfOptions::keep_comments, "bdf: warning: %ld: keep_comments <boolean>.\n"},
    {"pad_character_cells", &BdfOptions::pad_cells,
     "bdf: warning: %ld: pad_character_cells <boolean>.\n"},
};

// The other keys, each applied by its own function to the line's `n`
// fields `f` (the key first).
void bitsPerPixelKey(BdfOptions* o, char** f, long n, long line) {
    static const char usage[] = "bdf: warning: %ld: bits_per_pixel <1, 2, or 4>.\n";
    if (n < 2) {
        warnFields(line, n, usage);
        return;
    }
    int32_t bpp = 0;
    // The whole int32_t range is let through so that 3 gets the message about bits per pixel
    // below. The local keeps such a number out of the options until it is checked.
    if (!bdfConfigNumber(f[1], INT32_MIN, INT32_MAX, line, usage, &bpp)) return;
    if (bpp == 1 || bpp == 2 || bpp == 4) {
        o->bits_per_pixel = bpp;
    } else {
        std::fprintf(stderr, "bdf: warning: %ld: invalid bits per pixel %ld.\n", line,
                     static_cast<long>(bpp));
        std::fprintf(stderr, usage, line);
    }
}

void eolKey(BdfOptions* o, char** f, long n, long line) {
    if (n < 2) {
        warnFields(line, n, "bdf: warning: %ld: eol <eolname>.\n");
        return;
    }
    // The first letter decides, so "dos", "DOS" and "d" are the same. The names bdfSaveOptions
    // writes start with these letters and so read back.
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
}

// bdfConfigNumber can write straight into the options, as it stores a value only after the range
// check; a refused size leaves the earlier one.
void pointSizeKey(BdfOptions* o, char** f, long n, long line) {
    static const char usage[] = "bdf: warning: %ld: point_size <integer>.\n";
    if (n < 2)
        warnFields(line, n, usage);
    else
        bdfConfigNumber(f[1], kMinPointSize, kMaxPointSize, line, usage, &o->point_size);
}

void horizontalResolutionKey(BdfOptions* o, char** f, long n, long line) {
    static const char usage[] = "bdf: warning: %ld: horizontal_resolution <cardinal>.\n";
    if (n < 2)
        warnFields(line, n, usage);
    else
        bdfConfigNumber(f[1], 0, kMaxResolution, line, usage, &o->resolution_x);
}

void verticalResolutionKey(BdfOptions* o, char** f, long n, long line) {
    static const char usage[] = "bdf: warning: %ld: vertical_resolution <cardinal>.\n";
    if (n < 2)
        warnFields(line, n, usage);
    else
        bdfConfigNumber(f[1], 0, kMaxResolution, line, usage, &o->resolution_y);
}

void fontSpacingKey(BdfOptions* o, char** f, long n, long line) {
    if (n < 2) {
        warnFields(line, n, "bdf: warning: %ld: font_spacing <spacing name>.\n");
        return;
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
}

// A definition goes to bdfCreateProperty, not into the options, so that parameter has no name.
// Name and type are both required: "property FOO" has two fields and is refused.
void propertyKey(BdfOptions*, char** f, long n, long line) {
    if (n < 3) {
        warnFields(line, n, "bdf: warning: %ld: property <name> <type>.\n");
        return;
    }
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
            return;
    }
    bdfCreateProperty(f[1], format);
}

void hintGlyphsKey(BdfOptions* o, char** f, long n, long line) {
    static const char usage[] = "bdf: warning: %ld: hint_opentype_glyphs <boolean>.\n";
    int32_t hint = 0;
    if (n < 2)
        warnFields(line, n, usage);
    else if (bdfConfigBoolean(f[1], line, usage, &hint))
        o->otf_flags = hint ? (o->otf_flags & ~2) : (o->otf_flags | 2);
}

// Takes the line and does nothing, which keeps such a key from reaching the callback or the
// unknown-option warning.
void ignoredKey(BdfOptions*, char**, long, long) {}

struct ValueKey {
    const char* name;
    // `n` counts the key and is not checked by libraryKey for these, so each function must test it
    // before it reads f[1] or f[2].
    void (*apply)(BdfOptions* o, char** f, long n, long line);
};

// In the order they are tried: a key counts as the first name it begins with.
constexpr ValueKey kValueKeys[] = {
    {"bits_per_pixel", bitsPerPixelKey},
    {"eol", eolKey},
    {"point_size", pointSizeKey},
    {"horizontal_resolution", horizontalResolutionKey},
    {"vertical_resolution", verticalResolutionKey},
    {"font_spacing", fontSpacingKey},
    {"property", propertyKey},
    {"hint_opentype_glyphs", hintGlyphsKey},
    {"hint_truetype_glyphs", hintGlyphsKey},
    {"generate_ranges", ignoredKey},  // accepted, no longer used
};

// Applies one library key.  Returns false when the key is not one of the
// library's.
bool libraryKey(BdfOptions* o, char** f, long n, long line) {
    // There must be at least one field. A matching key returns true even when its value is
    // refused, so a bad value is not also offered to the callback or reported as unknown.
    const char* key = f[0];
    for (const BooleanKey& k : kBooleanKeys) {
        if (!keyIs(key, k.name)) continue;
        if (n < 2)
            warnFields(line, n, k.usage);
        else
            bdfConfigBoolean(f[1], line, k.usage, &(o->*k.field));
        return true;
    }
    for (const ValueKey& k : kValueKeys) {
        if (!keyIs(key, k.name)) continue;
        k.apply(o, f, n, line);
        return true;
    }
    return false;
}

int optionLine(char* line, long length, long line_number, BdfLineHandler*, void* data) {
    auto* st = static_cast<LoadState*>(data);
    if (length > BDF_CONFIG_LINE_LIMIT) {
        warnLongLine(line_number);
        return 0;
    }
    bdfSplitFields(" \t+", line, static_cast<size_t>(length), &st->fields);
    long n = static_cast<long>(st->fields.used);
    // A line without fields has no key, and the code below reads f[0].
    if (n == 0) return 0;
    char** f = st->fields.field.data();
    if (libraryKey(st->options, f, n, line_number)) return 0;
    // The callback comes second, so an application key that begins with a library name never
    // reaches it: "eol_style" is handled as "eol".
    if (st->callback && st->callback(st->options, f, n, line_number, st->client_data)) return 0;
    std::fprintf(stderr, "bdf: warning: %ld: unknown configuration option '%s'.\n", line_number,
                 f[0]);
    return 0;
}

void tooLongLine(long line_number, void*) { warnLongLine(line_number); }

}  // namespace

// Must follow the order of libraryKey, booleans first. The names are string literals, so the
// pointers stay valid for the whole run.
std::vector<const char*> bdfOptionKeyNames() {
    std::vector<const char*> names;
    for (const BooleanKey& k : kBooleanKeys) names.push_back(k.name);
    for (const ValueKey& k : kValueKeys) names.push_back(k.name);
    return names;
}

void bdfLoadOptions(std::FILE* file, BdfOptions* options, BdfOptionCallback callback,
                    void* client_data) {
    if (!file || !options) return;
    // Nothing is reset: an option that the file leaves out, or gives a refused value, keeps what
    // the caller put there, so defaults belong in `options` before the call.
    LoadState st{options, callback, client_data, {}};
    BdfFileSource source(file);
    BdfLineHandler handler{optionLine, tooLongLine};
    bdfReadLines(source, handler, &st, nullptr);
}

bool bdfConfigBoolean(const char* value, long line_number, const char* usage, int32_t* setting) {
    // One character settles these values, so "yes" and "10" are true and "no" is false. An 'o' has
    // no case here, because "on" and "off" differ only after it.
    switch (value[0]) {
        case '1':
        case 'T':
        case 'Y':
        case 't':
        case 'y':
            *setting = 1;
            return true;
        case '0':
        case 'F':
        case 'N':
        case 'f':
        case 'n':
            *setting = 0;
            return true;
        default:
            break;
    }
    // The whole word must match, so "only" is refused. The second letter then tells the two apart.
    if (strcasecmp(value, "on") == 0 || strcasecmp(value, "off") == 0) {
        *setting = value[1] == 'n' || value[1] == 'N' ? 1 : 0;
        return true;
    }
    warnValue(line_number, "not a boolean:", value, usage);
    return false;
}

// `min` and `max` must lie within int32_t, as the final cast relies on them. For "-0x10" the sign
// is skipped, the prefix selects base 16, the digits give 16, and the result is -16.
BdfNumberCheck bdfCheckConfigNumber(const char* value, int64_t min, int64_t max, int32_t* setting) {
    const char* p = value;
    const bool negative = *p == '-';
    if (negative) ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    int64_t v = 0;
    const char* end = readDigits(p, base, &v);
    // Refuses input without digits, such as "", "-" or "0x", and input with something left over:
    // "12a" stops at the 'a'. A leading plus sign or space is refused too.
    if (end == p || *end != '\0') return BdfNumberCheck::NotANumber;
    if (negative) v = -v;
    // A saturated v is at least 2^40 in size, so it fails any int32_t range: from 1 to 65535, both
    // 70000 and fifty nines end here, with *setting untouched.
    if (v < min || v > max) return BdfNumberCheck::OutOfRange;
    *setting = static_cast<int32_t>(v);
    return BdfNumberCheck::Ok;
}

bool bdfConfigNumber(const char* value, int64_t min, int64_t max, long line_number,
                     const char* usage, int32_t* setting) {
    switch (bdfCheckConfigNumber(value, min, max, setting)) {
        case BdfNumberCheck::Ok:
            return true;
        case BdfNumberCheck::NotANumber:
            warnValue(line_number, "not a number:", value, usage);
            return false;
        case BdfNumberCheck::OutOfRange:
            break;
    }
    std::fprintf(stderr, "bdf: warning: %ld: %.40s%s is out of range (%lld to %lld).\n",
                 line_number, value, std::strlen(value) > 40 ? "..." : "",
                 static_cast<long long>(min), static_cast<long long>(max));
    std::fprintf(stderr, usage, line_number);
    return false;
}

BdfStatus bdfSaveOptions(std::FILE* file, const BdfOptions* options) {
    if (!file) return bdfFailure("no file to write the options to");
    if (!options) return bdfFailure("no options to write");
    // Cleared so that a value left by an unrelated earlier call is not taken for the cause of a
    // failed write.
    errno = 0;
    // Each word brings the blank line that ends its entry; bdfConfigBoolean reads it back by its
    // first letter.
    auto boolean = [](int32_t v) { return v ? "true\n\n" : "false\n\n"; };
    std::fprintf(file, "#\n# Metrics corrections.\n#\ncorrect_metrics %s",
                 boolean(options->correct_metrics));
    std::fprintf(file, "#\n# Preserve unencoded glyphs.\n#\nkeep_unencoded %s",
                 boolean(options->keep_unencoded));
    std::fprintf(file, "#\n# Preserve comments.\n#\nkeep_comments %s",
                 boolean(options->keep_comments));
    std::fprintf(file, "#\n# Pad character cells.\n#\npad_character_cells %s",
                 boolean(options->pad_cells));
    // A value that is neither of the two below is written as proportional. fontSpacingKey
    // recognises each name by its first letter.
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
    // Inverted as in hintGlyphsKey: a set bit writes "false".
    std::fprintf(file, "#\n# Hint OpenType glyphs.\n#\nhint_opentype_glyphs %s",
                 (options->otf_flags & 2) ? "false\n\n" : "true\n\n");
    const char* eol = "unix\n\n";
    if (options->eol == BDF_EOL_DOS)
        eol = "dos\n\n";
    else if (options->eol == BDF_EOL_MAC)
        eol = "mac\n\n";
    std::fprintf(file, "#\n# Set the EOL used when writing BDF fonts.\n#\neol %s", eol);

    // These come from the library's property list, not from `options`; the heading is left out
    // when there are none.
    std::vector<BdfProperty> user = bdfUserProperties();
    if (!user.empty()) {
        std::fputs("#\n# User defined properties.\n#\n", file);
        for (const BdfProperty& p : user) {
            // A format other than integer or cardinal is written as an atom.
            const char* type = "atom\n";
            if (p.format == BDF_PROPERTY_INTEGER)
                type = "integer\n";
            else if (p.format == BDF_PROPERTY_CARDINAL)
                type = "cardinal\n";
            std::fprintf(file, "property %s %s", p.name.c_str(), type);
        }
    }
    // The stream remembers a failed write; errno holds its cause.
    if (std::ferror(file)) return bdfWriteFailure();
    return {};
}
