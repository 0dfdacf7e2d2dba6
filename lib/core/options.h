// The library's keys of the configuration file, and the checked readers of
// configuration values that the application's keys use as well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/model.h"
#include "core/result.h"

// Handler of the lines bdfLoadOptions does not know: `fields` holds
// `field_count` fields (the key first) followed by a null; `line_number`
// is the line's, for warnings.  Returns non-zero when it took the line.
using BdfOptionCallback = int (*)(BdfOptions* options, char** fields, long field_count,
                                  long line_number, void* client_data);
// Reads the library's keys of a configuration file into `options`; other
// lines go to `callback`.  Warnings go to standard error.
void bdfLoadOptions(std::FILE* file, BdfOptions* options, BdfOptionCallback callback,
                    void* client_data);
// The names of the keys bdfLoadOptions takes, in the order it tries them.
std::vector<const char*> bdfOptionKeyNames();
// Writes the library's keys: success when every write succeeded, else the
// system's reason ("No space left on device").  A failure of an earlier
// write to the same stream counts as well.
BdfStatus bdfSaveOptions(std::FILE* file, const BdfOptions* options);

// Values of configuration keys, shared by the library's keys and the
// application's.  A value that cannot be taken gives a warning on standard
// error ("bdf: warning: LINE: ...") followed by `usage`, the key's usage
// line (a format with one %ld, the line number); the setting then stays as
// it was and the function returns false.
//
// The one boolean rule: a value beginning with 1, t, T, y or Y, or the word
// "on", is true; one beginning with 0, f, F, n or N, or the word "off", is
// false; anything else (also an empty value) is refused.
bool bdfConfigBoolean(const char* value, long line_number, const char* usage, int32_t* setting);
// A whole decimal number, or hexadecimal after "0x", with an optional minus
// sign, from `min` to `max`.  Trailing characters and numbers of any length
// beyond the range are refused, never wrapped into another number.
bool bdfConfigNumber(const char* value, int64_t min, int64_t max, long line_number,
                     const char* usage, int32_t* setting);
// The same reading without a warning, for numbers typed into the program's
// dialogs: *setting is written only when the result is Ok.
enum class BdfNumberCheck { Ok, NotANumber, OutOfRange };
BdfNumberCheck bdfCheckConfigNumber(const char* value, int64_t min, int64_t max, int32_t* setting);

// The ranges of the numeric options: the sizes a font can be made with (the
// range the OpenType import takes as well); a resolution of 0 asks start-up
// for the screen's.
inline constexpr int64_t BDF_MIN_POINT_SIZE = 1;
inline constexpr int64_t BDF_MAX_POINT_SIZE = 65535;
inline constexpr int64_t BDF_MAX_RESOLUTION = 65535;
// Configuration lines longer than this are skipped with a warning.
inline constexpr long BDF_CONFIG_LINE_LIMIT = 64 * 1024;
