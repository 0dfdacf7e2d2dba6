// ~/.quorvinrc: reading the application's keys (the library reads its own
// and passes the rest here) and writing the whole file back.
//
// The file is the user's text and is read as untrusted input.  Writing
// replaces it only after the complete new text has been written, and writes
// every setting it reads, so that a save loses nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/config.h"
#include "core/io.h"
#include "core/open_file.h"
#include "core/settings.h"

namespace {

// Moves the application's settings between AppSettings and the text of the configuration file. For
// reading, LoadSetup sets the defaults and hands the file to the library, which calls
// LoadSetupLine; that looks the key up by prefix in two tables, booleans first, and stores the
// value. For saving, ReplaceSetupFile has WriteSetup produce the complete text inside a file
// replacement. The two directions have to agree: a setting needs both a table entry and a line in
// WriteSetup, in a form its reader understands, or a save would lose it.
bool keyIs(const char* key, const char* name) {
    return std::strncmp(key, name, std::strlen(name)) == 0;
}

constexpr int64_t kMinPixelSize = QUORVIN_MIN_PIXEL_SIZE;
constexpr int64_t kMaxPixelSize = QUORVIN_MAX_PIXEL_SIZE;
constexpr int64_t kMaxResolution = BDF_MAX_RESOLUTION;  // 0: the screen's
constexpr int64_t kMaxColor = QUORVIN_MAX_COLOR;

// Nonzero values other than 1 also count as true, so a save reduces them to the plain boolean.
const char* boolText(int32_t v) { return v ? "true" : "false"; }

// The application's keys whose value is a boolean.
struct BooleanKey {
    const char* name;
    // A pointer to member, so one loop can fill whichever field the matched key names.
    int32_t AppSettings::*setting;
    // The warning's format, passed on together with the line number; its one %ld has to stay, as
    // that number is a long.
    const char* usage;
};

constexpr BooleanKey kBooleanKeys[] = {
    {"skip_blank_pages", &AppSettings::skip_blank_pages,
     "bdf: warning: %ld: skip_blank_pages <boolean>.\n"},
    {"really_exit", &AppSettings::really_exit, "bdf: warning: %ld: really_exit <boolean>.\n"},
    {"grid_overwrite_mode", &AppSettings::grid_overwrite_mode,
     "bdf: warning: %ld: grid_overwrite_mode <boolean>.\n"},
    {"generate_sbit_metrics", &AppSettings::generate_sbit_metrics,
     "bdf: warning: %ld: generate_sbit_metrics <boolean>.\n"},
    {"show_cap_height", &AppSettings::show_cap_height,
     "bdf: warning: %ld: show_cap_height <boolean>.\n"},
    {"show_x_height", &AppSettings::show_x_height, "bdf: warning: %ld: show_x_height <boolean>.\n"},
    {"power2", &AppSettings::power2, "bdf: warning: %ld: power2 <boolean>.\n"},
    {"percentage_only", &AppSettings::percentage_only,
     "bdf: warning: %ld: percentage_only <boolean>.\n"},
    {"progress_bar", &AppSettings::progress_bar, "bdf: warning: %ld: progress_bar <boolean>.\n"},
    {"make_backups", &AppSettings::make_backups, "bdf: warning: %ld: make_backups <boolean>.\n"},
};

// The other keys, each applied by its own function.
void fontGridHorizontalKey(AppSettings* s, const char*, const char* value, long line) {
    // The file speaks of a horizontal grid but the setting stores a vertical one, so the value is
    // inverted: "true" gives font_grid_vertical 0. It is read into a local first, and a value that
    // is not accepted leaves the setting alone.
    int32_t horizontal = 0;
    if (bdfConfigBoolean(value, line, "bdf: warning: %ld: font_grid_horizontal <boolean>.\n",
                         &horizontal))
        s->font_grid_vertical = horizontal ? 0 : 1;
}

void resolutionKey(AppSettings* s, const char*, const char* value, long line) {
    // Zero is within the range and leaves the choice to TakeResourceSettings, which then keeps the
    // separate resolutions or asks the screen.
    bdfConfigNumber(value, 0, kMaxResolution, line, "bdf: warning: %ld: resolution <cardinal>.\n",
                    &s->resolution);
}

void pixelSizeKey(AppSettings* s, const char*, const char* value, long line) {
    bdfConfigNumber(value, kMinPixelSize, kMaxPixelSize, line,
                    "bdf: warning: %ld: pixel_size <2 to 100>.\n", &s->pixel_size);
}

// Serves both keys, because "close_accelerator_text" also begins with "close_accelerator" and
// stops at that entry. The character after the shared 17 tells them apart: the end of the string
// for the first, '_' for the second.
void closeAcceleratorKey(AppSettings* s, const char* key, const char* value, long) {
    // The key itself names the accelerator; any longer form its text.
    if (key[std::strlen("close_accelerator")] == '\0')
        s->close_accelerator = value;
    else
        s->close_accelerator_text = value;
}

void codeBaseKey(AppSettings* s, const char*, const char* value, long) {
    // Only the first letter counts, which fits the words WriteSetup puts out: "octal" gives 8 and
    // "decimal" 10. Everything else, an empty value included, gives 16 without a warning.
    switch (value[0]) {
        case 'D':
        case 'd':
            s->code_base = 10;
            break;
        case 'O':
        case 'o':
            s->code_base = 8;
            break;
        default:
            s->code_base = 16;
            break;
    }
}

void unicodeNameFileKey(AppSettings* s, const char*, const char* value, long) {
    s->unicode_name_file = value;
}

void adobeNameFileKey(AppSettings* s, const char*, const char* value, long) {
    s->adobe_name_file = value;
}

// color<n>: the key carries the index.
void colorKey(AppSettings* s, const char* key, const char* value, long line) {
    // For "color12" the text after the five letters is "12", so the value goes to colors[12].
    int32_t index = bdfParseSigned(key + std::strlen("color"), nullptr, 10);
    int32_t color = 0;
    // The index comes from the file and is checked before the value is looked at, so a number
    // outside the array is dropped without writing. The colour is read into a wider local; the
    // upper limit of 65535 is what makes the narrowing to 16 bits lossless.
    if (index >= 0 && index < QUORVIN_COLOR_COUNT &&
        bdfConfigNumber(value, 0, kMaxColor, line, "bdf: warning: %ld: color<n> <0 to 65535>.\n",
                        &color))
        s->colors[index] = static_cast<uint16_t>(color);
}

struct ValueKey {
    const char* name;
    // Receives the whole key and not just the matched name, since colorKey and closeAcceleratorKey
    // need what follows it.
    void (*apply)(AppSettings* s, const char* key, const char* value, long line);
};

// In the order they are tried: a key counts as the first name it begins
// with ("close_accelerator_text" as close_accelerator).
constexpr ValueKey kValueKeys[] = {
    {"font_grid_horizontal", fontGridHorizontalKey},
    {"resolution", resolutionKey},
    {"pixel_size", pixelSizeKey},
    {"close_accelerator", closeAcceleratorKey},
    {"close_accelerator_text", closeAcceleratorKey},
    {"code_base", codeBaseKey},
    {"name_file", unicodeNameFileKey},
    {"unicode_name_file", unicodeNameFileKey},
    {"adobe_name_file", adobeNameFileKey},
    {"color", colorKey},
};

}  // namespace

// The pointers lead to string literals in the tables, so they stay valid for the whole run and
// must not be freed.
std::vector<const char*> SetupKeyNames() {
    std::vector<const char*> names;
    for (const BooleanKey& k : kBooleanKeys) names.push_back(k.name);
    for (const ValueKey& k : kValueKeys) names.push_back(k.name);
    return names;
}

// Returns 1 once a key is recognized, even if its value was rejected, and 0 for an unknown key. At
// least one field is required, since fields[0] is read without looking at count.
int LoadSetupLine(BdfOptions*, char** fields, long count, long line, void* client_data) {
    auto* s = static_cast<AppSettings*>(client_data);
    const char* key = fields[0];
    // A key without a value is handled as one with an empty value, so the functions below never
    // get a null pointer.
    const char* value = count >= 2 ? fields[1] : "";
    // Matching is by prefix, so a new name must not begin with one tried earlier, or the earlier
    // entry would take its lines.
    for (const BooleanKey& b : kBooleanKeys) {
        if (keyIs(key, b.name)) {
            bdfConfigBoolean(value, line, b.usage, &(s->*b.setting));
            return 1;
        }
    }
    for (const ValueKey& k : kValueKeys) {
        if (keyIs(key, k.name)) {
            k.apply(s, key, value, line);
            return 1;
        }
    }
    return 0;
}

// An empty result means there is no home directory; both callers test for it before touching the
// file.
std::string SetupPath() {
    const char* home = std::getenv("HOME");
    if (!home) return std::string();
    return std::string(home) + "/.quorvinrc";
}

void ReadSetupFile(std::FILE* file, AppSettings* settings) {
    // The settings are passed twice: the library fills the font options inside them, and
    // LoadSetupLine gets the whole as client data. Keys absent from the file keep the values they
    // had.
    bdfLoadOptions(file, &settings->font_options, LoadSetupLine, settings);
}

void LoadSetup() {
    bdfInitLibrary();
    // Set before the first early return, so without a home directory or a readable file the
    // program still has complete settings.
    SetDefaultSettings(&appSettings);
    std::string path = SetupPath();
    if (path.empty()) return;
    // Only a regular file is read: a FIFO or a device in its place would
    // block or never end.
    std::FILE* file = bdfOpenRegularFile(path);
    if (!file) return;
    ReadSetupFile(file, &appSettings);
    std::fclose(file);
}

// Writes one line per setting under the keys LoadSetupLine knows. Results of the single writes are
// not looked at here; the status comes from the last call.
BdfStatus WriteSetup(std::FILE* f, const AppSettings& s) {
    std::fputs("#########################\n", f);
    std::fputs("#\n# QuorvinEditor options.\n#\n", f);
    std::fputs("#########################\n\n", f);
    std::fprintf(f, "skip_blank_pages %s\n\n", boolText(s.skip_blank_pages));
    std::fprintf(f, "really_exit %s\n\n", boolText(s.really_exit));
    std::fprintf(f, "grid_overwrite_mode %s\n\n", boolText(s.grid_overwrite_mode));
    // Empty texts are left out, here and in the next three cases, so that no key is written
    // without a value.
    if (!s.close_accelerator.empty())
        std::fprintf(f, "close_accelerator %s\n\n", s.close_accelerator.c_str());
    if (!s.close_accelerator_text.empty())
        std::fprintf(f, "close_accelerator_text %s\n\n", s.close_accelerator_text.c_str());
    // Written under the shorter of the two keys that set this field; "unicode_name_file" is
    // accepted on reading as well.
    if (!s.unicode_name_file.empty())
        std::fprintf(f, "name_file %s\n\n", s.unicode_name_file.c_str());
    if (!s.adobe_name_file.empty())
        std::fprintf(f, "adobe_name_file %s\n\n", s.adobe_name_file.c_str());
    std::fprintf(f, "pixel_size %ld\n\n", static_cast<long>(s.pixel_size));
    std::fprintf(f, "show_cap_height %s\n\n", boolText(s.show_cap_height));
    std::fprintf(f, "show_x_height %s\n\n", boolText(s.show_x_height));
    std::fprintf(f, "progress_bar %s\n\n", boolText(s.progress_bar));
    std::fprintf(f, "percentage_only %s\n\n", boolText(s.percentage_only));
    std::fprintf(f, "generate_sbit_metrics %s\n\n", boolText(s.generate_sbit_metrics));
    // Settings that are read as well and would otherwise be lost by a save.
    std::fprintf(f, "resolution %ld\n\n", static_cast<long>(s.resolution));
    // Words and not numbers, because codeBaseKey looks at the first letter: "8" would read back as
    // hexadecimal.
    std::fprintf(f, "code_base %s\n\n",
                 s.code_base == 8    ? "octal"
                 : s.code_base == 10 ? "decimal"
                                     : "hexadecimal");
    std::fprintf(f, "make_backups %s\n\n", boolText(s.make_backups));
    std::fprintf(f, "power2 %s\n\n", boolText(s.power2));
    // Inverted again to match fontGridHorizontalKey: a vertical setting of 1 is written as "false"
    // and reads back as 1.
    std::fprintf(f, "font_grid_horizontal %s\n\n", boolText(!s.font_grid_vertical));
    std::fputs("#\n# Color values for 2 bits per pixel.\n#\n", f);
    // Two bits per pixel allow four values, so indexes 0 to 3 belong to that depth; the 4-bit
    // colours follow in the same array from index 4.
    for (int i = 0; i < 4; ++i) std::fprintf(f, "color%d %d\n", i, static_cast<int>(s.colors[i]));
    std::fputs("\n#\n# Color values for 4 bits per pixel.\n#\n", f);
    for (int i = 4; i < QUORVIN_COLOR_COUNT; ++i)
        std::fprintf(f, "color%d %d\n", i, static_cast<int>(s.colors[i]));
    std::fputs("\n", f);
    std::fputs("#########################\n", f);
    std::fputs("#\n# BDF font options.\n#\n", f);
    std::fputs("#########################\n\n", f);
    // The stream's error flag covers the lines above as well.
    return bdfSaveOptions(f, &s.font_options);
}

// Saves appSettings as they are at the moment of the call. Without HOME it fails before any file
// is touched.
BdfStatus ReplaceSetupFile() {
    std::string path = SetupPath();
    if (path.empty()) return bdfFailure("Unable to locate user home directory!");
    // Lives outside the lambda so that the writer's reason outlasts the replacement. It stays a
    // success if the replacement fails before the writer runs or after it has finished, and then
    // the replacement's own error is reported.
    BdfStatus written;
    BdfStatus replaced = bdfReplaceFile(path, [&written](std::FILE* f) {
        written = WriteSetup(f, appSettings);
        // Hands a failed write to the replacement as false.
        return written.ok();
    });
    if (!replaced)  // the writer's reason where it had one, else the replacement's
        return bdfFailure("Unable to save setup!\n" +
                          (written ? replaced.error() : written.error()));
    // Reached only after the replacement succeeded, so a failed save leaves the flag as it was.
    appState.setup_saved = true;
    return {};
}
