// The configuration file reader on arbitrary bytes: bdfLoadOptions with
// the application's key handler (LoadSetupLine, which needs no display)
// when the application is built, else with a handler that takes the
// application's key names, so that the callback path runs either way.
// Whatever is read is written back and reads back to the same settings.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bdf.h"
#include "fuzz_check.h"
#ifdef QUORVIN_HAVE_APP
#include "core/config.h"
#include "core/settings.h"
#endif

namespace options_load_fuzz {

#ifdef QUORVIN_HAVE_APP
using Settings = AppSettings;

// Both branches of this #ifdef define the same names (Settings, defaults, read, write, checkSame,
// options), so the code after #endif compiles unchanged in either build. Add a helper to one
// branch and the other needs it too.
void defaults(Settings* s) { SetDefaultSettings(s); }
void read(std::FILE* file, Settings* s) { ReadSetupFile(file, s); }
bool write(std::FILE* file, const Settings& s) { return WriteSetup(file, s).ok(); }

void checkSame(const Settings& a, const Settings& b) {
    FUZZ_CHECK(a.close_accelerator == b.close_accelerator);
    FUZZ_CHECK(a.close_accelerator_text == b.close_accelerator_text);
    FUZZ_CHECK(a.unicode_name_file == b.unicode_name_file);
    FUZZ_CHECK(a.adobe_name_file == b.adobe_name_file);
    FUZZ_CHECK(a.skip_blank_pages == b.skip_blank_pages && a.really_exit == b.really_exit);
    FUZZ_CHECK(a.grid_overwrite_mode == b.grid_overwrite_mode);
    FUZZ_CHECK(a.pixel_size == b.pixel_size && a.resolution == b.resolution);
    FUZZ_CHECK(a.show_cap_height == b.show_cap_height && a.show_x_height == b.show_x_height);
    FUZZ_CHECK(a.font_grid_vertical == b.font_grid_vertical && a.power2 == b.power2);
    FUZZ_CHECK(a.progress_bar == b.progress_bar && a.percentage_only == b.percentage_only);
    FUZZ_CHECK(std::memcmp(a.colors, b.colors, sizeof a.colors) == 0);
    FUZZ_CHECK(a.generate_sbit_metrics == b.generate_sbit_metrics);
    FUZZ_CHECK(a.make_backups == b.make_backups && a.code_base == b.code_base);
}

const BdfOptions& options(const Settings& s) { return s.font_options; }
#else
// Stands in for the application: takes its key names, keeps the values.
struct Settings {
    BdfOptions font_options;
    // Collects the lines the handler took. It lives in memory only: write() leaves it out.
    std::string application_lines;
};

// Returns 1 for a line it takes and 0 for any other. client_data must be the Settings that read()
// passes along.
int takeApplicationKey(BdfOptions*, char** fields, long count, long, void* client_data) {
    static const char* const kKeys[] = {
        "skip_blank_pages", "really_exit", "pixel_size",       "color",
        "name_file",        "code_base",   "close_accelerator"};
    for (const char* key : kKeys) {
        // Matches by prefix, so a first field of "pixel_size2" is taken as "pixel_size" too.
        if (std::strncmp(fields[0], key, std::strlen(key)) != 0) continue;
        auto* s = static_cast<Settings*>(client_data);
        // Copying the fields reads each one up to its terminator, which exercises the strings the
        // reader hands over.
        for (long i = 0; i < count; ++i) s->application_lines += std::string(fields[i]) + ' ';
        s->application_lines += '\n';
        // The reader must end the field array with a null entry after the last counted field.
        FUZZ_CHECK(fields[count] == nullptr);
        return 1;
    }
    return 0;
}

void defaults(Settings* s) {
    bdfDefaultOptions(&s->font_options);
    s->application_lines.clear();
}
void read(std::FILE* file, Settings* s) {
    bdfLoadOptions(file, &s->font_options, takeApplicationKey, s);
}
bool write(std::FILE* file, const Settings& s) {
    return bdfSaveOptions(file, &s.font_options).ok();
}
// Nothing to compare here: application_lines is not written out, so it may well differ after a
// round trip. checkSameOptions covers the rest.
void checkSame(const Settings&, const Settings&) {}
const BdfOptions& options(const Settings& s) { return s.font_options; }
#endif

void checkSameOptions(const BdfOptions& a, const BdfOptions& b) {
    FUZZ_CHECK(a.otf_flags == b.otf_flags && a.correct_metrics == b.correct_metrics);
    FUZZ_CHECK(a.keep_unencoded == b.keep_unencoded && a.keep_comments == b.keep_comments);
    FUZZ_CHECK(a.pad_cells == b.pad_cells && a.font_spacing == b.font_spacing);
    FUZZ_CHECK(a.point_size == b.point_size);
    FUZZ_CHECK(a.resolution_x == b.resolution_x && a.resolution_y == b.resolution_y);
    FUZZ_CHECK(a.bits_per_pixel == b.bits_per_pixel && a.eol == b.eol);
}

// Returns the settings as the text the writer produces. Without a stream it aborts, since an empty
// result would pass for real output.
std::string save(const Settings& s) {
    char* buffer = nullptr;
    size_t length = 0;
    std::FILE* out = open_memstream(&buffer, &length);
    if (!out) std::abort();
    FUZZ_CHECK(write(out, s));
    // The buffer and length are final only once the stream is closed.
    std::fclose(out);
    std::string text(buffer, length);
    std::free(buffer);
    return text;
}

void load(const void* data, size_t size, Settings* s) {
    // Runs before the size test, so that empty input still leaves complete settings and keys
    // absent from the file have known values.
    defaults(s);
    // fmemopen refuses an empty buffer; an empty file reads as no file.
    if (size == 0) return;
    // The cast only satisfies the signature: a stream opened with "r" does not write to the
    // buffer.
    std::FILE* in = fmemopen(const_cast<void*>(data), size, "r");
    if (!in) std::abort();
    read(in, s);
    std::fclose(in);
}

}  // namespace options_load_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace options_load_fuzz;
    Settings first;
    load(data, size, &first);
    const BdfOptions& o = options(first);
    // These ranges must hold whatever the file said, so a bad value has to be rejected or replaced
    // while reading.
    FUZZ_CHECK(o.bits_per_pixel == 1 || o.bits_per_pixel == 2 || o.bits_per_pixel == 4);
    FUZZ_CHECK(o.eol == BDF_EOL_UNIX || o.eol == BDF_EOL_DOS || o.eol == BDF_EOL_MAC);
    FUZZ_CHECK(o.font_spacing == BDF_SPACING_PROPORTIONAL ||
               o.font_spacing == BDF_SPACING_MONOWIDTH || o.font_spacing == BDF_SPACING_CHARCELL);
    // The user properties the file defined are part of what is written.
    const std::string text = save(first);
    // User properties sit in library-wide state, not in Settings, so the order matters: save and
    // count them first, then clean up, so that the second read has to bring them back from the
    // text alone.
    const size_t definitions = bdfUserProperties().size();
    bdfCleanupLibrary();
    Settings second;
    load(text.data(), text.size(), &second);
    checkSameOptions(options(first), options(second));
    checkSame(first, second);
    // Compares only how many definitions came back; their content is covered by the text
    // comparison that follows.
    FUZZ_CHECK(bdfUserProperties().size() == definitions);
    // Writing must be stable after one pass: the second text equals the first byte for byte, which
    // also catches written settings that the field checks above do not list.
    FUZZ_CHECK(save(second) == text);
    // Targets run many inputs in one process, so definitions left here would leak into the next
    // run and distort its count.
    bdfCleanupLibrary();
    return 0;
}
