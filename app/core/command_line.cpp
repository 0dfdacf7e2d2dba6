// The command line: its options, the application resources with their four
// type converters, and the checks of the settings they give.
//
// The settings come in three layers: built-in defaults, the configuration
// file, then X resources and the command line.  The second layer reaches
// the third by becoming the default values of the resource table.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <Xm/Xm.h>

#include "common/XvorlCommon.h"
#include "core/command_line.h"
#include "core/settings.h"

// Declares the program's options and X resources and turns them into checked settings. An option
// only adds an entry to the X resource database; the resource table then says which type each
// value converts to and which slot of ResourceValues takes it, and settingFields maps that slot to
// a field of appSettings. The order of calls matters: RegisterConverters and
// SetResourceDefaultsFromSettings have to run before TakeResourceSettings, which reads the table
// and overwrites the fields. TakeFileOperands works on the argument words alone. The flag options
// store "0", so giving one switches its setting off, and StartPreloading parses this same table.
XrmOptionDescRec quorvinOptions[QUORVIN_OPTION_COUNT] = {
    {STR("-nm"), STR("*noMetricsCorrections"), XrmoptionNoArg, STR("0")},
    {STR("-nu"), STR("*noUnencodedGlyphs"), XrmoptionNoArg, STR("0")},
    {STR("-nc"), STR("*noComments"), XrmoptionNoArg, STR("0")},
    {STR("-np"), STR("*padCharacterCells"), XrmoptionNoArg, STR("0")},
    {STR("-bp"), STR("*skipBlankGlyphPages"), XrmoptionNoArg, STR("0")},
    {STR("-ps"), STR("*fontPointSize"), XrmoptionSepArg, nullptr},
    {STR("-hres"), STR("*fontHorizontalResolution"), XrmoptionSepArg, nullptr},
    {STR("-vres"), STR("*fontVerticalResolution"), XrmoptionSepArg, nullptr},
    {STR("-res"), STR("*fontResolution"), XrmoptionSepArg, nullptr},
    {STR("-sp"), STR("*fontSpacing"), XrmoptionSepArg, nullptr},
    {STR("-ed"), STR("*reallyExitDialog"), XrmoptionNoArg, STR("0")},
    {STR("-im"), STR("*gridOverwriteMode"), XrmoptionNoArg, STR("0")},
    {STR("-bpp"), STR("*bitsPerPixel"), XrmoptionSepArg, nullptr},
    {STR("-eol"), STR("*eolType"), XrmoptionSepArg, nullptr},
    {STR("-g"), STR("*initialGlyph"), XrmoptionSepArg, nullptr},
    {STR("-pb"), STR("*progressBar"), XrmoptionNoArg, STR("0")},
    {STR("-cb"), STR("*codeBase"), XrmoptionSepArg, nullptr},
};

// Xt takes no count for fallback resources, so the null entry has to stay last.
String quorvinFallbackResources[] = {
    STR("*fontList: -adobe-new century schoolbook-medium-r-normal--14-140-75-75-p-82-iso8859-1"),
    nullptr,
};

namespace {

// ---------------------------------------------------------------------------
// Converters

// Stores a converted value by the toolkit's rules for the destination.
Boolean storeResult(XrmValue* to, int32_t value) {
    // Static because the toolkit reads the value through to->addr after this function has
    // returned. The next conversion overwrites it, so a caller has to copy it before converting
    // again.
    static int32_t result;
    if (!to->addr) {
        result = value;
        to->addr = reinterpret_cast<XPointer>(&result);
        to->size = sizeof(int32_t);
        return True;
    }
    // The caller's buffer is too small: the needed size is reported and nothing is stored. No
    // warning is given, because the text itself was valid.
    if (to->size < sizeof(int32_t)) {
        to->size = sizeof(int32_t);
        return False;
    }
    // Copied as bytes, so the caller's address needs no particular alignment.
    std::memcpy(to->addr, &value, sizeof value);
    to->size = sizeof(int32_t);
    return True;
}

// Only warns; the conversion goes on afterwards and ignores the extra arguments. A null count is
// taken as none.
void warnArguments(Display* dpy, Cardinal* num_args, const char* name, const char* message) {
    if (num_args && *num_args != 0)
        XtAppWarningMsg(XtDisplayToApplicationContext(dpy), STR(name), STR("wrongParameters"),
                        STR("QuorvinEditorWarning"), STR(message), nullptr, nullptr);
}

// Gives an empty string for a missing source, so callers can look at the first character without a
// null check. That character is then the terminator, which matches no letter or prefix, and the
// text is refused.
const char* sourceText(XrmValue* from) {
    return from && from->addr ? reinterpret_cast<const char*>(from->addr) : "";
}

// Returning False makes the toolkit fall back on the resource's default, which here is the value
// already in the settings.
Boolean refuse(Display* dpy, XrmValue* from, const char* type) {
    XtDisplayStringConversionWarning(dpy, STR(sourceText(from)), STR(type));
    return False;
}

// Converts by the first letter of the text through a table.
struct Letter {
    // Has to be a capital letter, since the lower-case form is computed from it: 'C' - 'A' + 'a'
    // is 'c'.
    char upper;
    int32_t value;
};

// Shared body of the three keyword converters. Only the first character counts, in either case:
// with the spacing table "cell", "C" and "charcell" all give BDF_SPACING_CHARCELL, while "xcell"
// is refused.
Boolean convertByLetter(Display* dpy, Cardinal* num_args, XrmValue* from, XrmValue* to,
                        const char* converter, const char* type, const char* message,
                        std::initializer_list<Letter> letters) {
    warnArguments(dpy, num_args, converter, message);
    char c = sourceText(from)[0];
    for (const Letter& l : letters)
        if (c == l.upper || c == l.upper - 'A' + 'a') return storeResult(to, l.value);
    return refuse(dpy, from, type);
}

// ---------------------------------------------------------------------------
// Resources

// The resources are read into one value per resource, in table order.
struct ResourceValues {
    // The size has to match the number of entries in appResources and in settingFields, because
    // the loops below run over the same 17 indexes.
    int32_t value[17];
};

// Index 7, for example, places the value 7 * 4 = 28 bytes into the array. XtRImmediate means
// default_addr holds the default itself and not an address; it stays null, meaning 0, until
// SetResourceDefaultsFromSettings fills it.
#define RES(name, cls, type, index)                                                           \
    {                                                                                         \
        STR(name), STR(cls), STR(type), sizeof(int32_t),                                      \
            XtOffsetOf(ResourceValues, value) + (index) * sizeof(int32_t), STR(XtRImmediate), \
            nullptr                                                                           \
    }

// A new resource needs the next free index here, a larger array in ResourceValues and its field at
// the same position in settingFields. A mismatch would compile and put values into the wrong
// settings.
XtResource appResources[] = {
    RES("noMetricsCorrections", "NoMetricsCorrections", XtRInt, 0),
    RES("noUnencodedGlyphs", "NoUnencodedGlyphs", XtRInt, 1),
    RES("noComments", "NoComments", XtRInt, 2),
    RES("padCharacterCells", "PadCharacterCells", XtRInt, 3),
    RES("fontPointSize", "FontPointSize", XtRInt, 4),
    RES("fontHorizontalResolution", "FontHorizontalResolution", XtRInt, 5),
    RES("fontVerticalResolution", "FontVerticalResolution", XtRInt, 6),
    RES("fontSpacing", "FontSpacing", "FontSpacing", 7),
    RES("bitsPerPixel", "BitsPerPixel", XtRInt, 8),
    RES("eolType", "EOLType", "EOLType", 9),
    RES("fontResolution", "FontResolution", XtRInt, 10),
    RES("skipBlankGlyphPages", "SkipBlankGlyphPages", XtRInt, 11),
    RES("reallyExitDialog", "ReallyExitDialog", XtRInt, 12),
    RES("gridOverwriteMode", "GridOverwriteMode", XtRInt, 13),
    RES("initialGlyph", "InitialGlyph", "GlyphCode", 14),
    RES("progressBar", "ProgressBar", XtRInt, 15),
    RES("codeBase", "CodeBase", "CodeBase", 16),
};

#undef RES

// The fields of the settings behind the resources, in table order.
void settingFields(AppSettings* s, int32_t* fields[17]) {
    BdfOptions* o = &s->font_options;
    // Position is the only link to the table: entry 10 is s->resolution because fontResolution has
    // index 10. The pointers lead into *s and are valid only as long as it is.
    int32_t* list[17] = {&o->correct_metrics, &o->keep_unencoded,
                         &o->keep_comments,   &o->pad_cells,
                         &o->point_size,      &o->resolution_x,
                         &o->resolution_y,    &o->font_spacing,
                         &o->bits_per_pixel,  &o->eol,
                         &s->resolution,      &s->skip_blank_pages,
                         &s->really_exit,     &s->grid_overwrite_mode,
                         &s->initial_glyph,   &s->progress_bar,
                         &s->code_base};
    // Uses the size of list, since fields is a plain pointer here and its own size would be that
    // of one pointer.
    std::memcpy(fields, list, sizeof list);
}

}  // namespace

// The span views the live table, so defaults set later show through it.
std::span<const XtResource> QuorvinResources() { return appResources; }

Boolean CvtStringToFontSpacing(Display* dpy, XrmValue*, Cardinal* num_args, XrmValue* from,
                               XrmValue* to, XtPointer*) {
    return convertByLetter(dpy, num_args, from, to, "CvtStringToFontSpacing", "FontSpacing",
                           "String to font spacing needs no extra arguments",
                           {{'C', BDF_SPACING_CHARCELL},
                            {'M', BDF_SPACING_MONOWIDTH},
                            {'P', BDF_SPACING_PROPORTIONAL}});
}

Boolean CvtStringToEOLType(Display* dpy, XrmValue*, Cardinal* num_args, XrmValue* from,
                           XrmValue* to, XtPointer*) {
    return convertByLetter(dpy, num_args, from, to, "CvtStringToEOLType", "EOLType",
                           "String to EOL type needs no extra arguments",
                           {{'D', BDF_EOL_DOS}, {'M', BDF_EOL_MAC}, {'U', BDF_EOL_UNIX}});
}

// The result is the number base itself, so "hex" gives 16 and "Octal" gives 8.
Boolean CvtStringToCodeBase(Display* dpy, XrmValue*, Cardinal* num_args, XrmValue* from,
                            XrmValue* to, XtPointer*) {
    return convertByLetter(dpy, num_args, from, to, "CvtStringToCodeBase", "CodeBase",
                           "String to code base needs no extra arguments",
                           {{'D', 10}, {'H', 16}, {'O', 8}});
}

// Reads a code whose prefix names its base: "\d65", "\o101", "\x41", "U+0041", "0x41" and "0101"
// all mean 65. A number without a prefix, such as "65", is refused.
Boolean CvtStringToGlyphCode(Display* dpy, XrmValue*, Cardinal* num_args, XrmValue* from,
                             XrmValue* to, XtPointer*) {
    warnArguments(dpy, num_args, "CvtStringToGlyphCode",
                  "String to glyph code needs no extra arguments");
    const char* s = sourceText(from);
    int base;
    if (s[0] == '\\') {
        switch (s[1]) {
            case 'd':
                base = 10;
                break;
            case 'o':
                base = 8;
                break;
            case 'u':
            case 'x':
                base = 16;
                break;
            default:
                // Also catches a lone backslash, before the step of two characters below could
                // pass the end of the string.
                return refuse(dpy, from, "GlyphCode");
        }
        s += 2;
    } else if ((s[0] == 'U' && (s[1] == '+' || s[1] == '-')) ||
               (s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))) {
        base = 16;
        s += 2;
    } else if (s[0] == '0') {
        // The leading zero is a digit of the number as well as its prefix, so nothing is skipped
        // and "0" alone reads as 0.
        base = 8;
    } else {
        return refuse(dpy, from, "GlyphCode");
    }
    return storeResult(to, static_cast<int32_t>(bdfParseUnsigned(s, nullptr, base)));
}

// Has to run before the resources are read, or the toolkit finds no way from a string to these
// four types.
void RegisterConverters(XtAppContext app) {
    // XtCacheNone makes the toolkit convert afresh each time instead of keeping earlier results.
    XtAppSetTypeConverter(app, STR(XtRString), STR("FontSpacing"), CvtStringToFontSpacing, nullptr,
                          0, XtCacheNone, nullptr);
    XtAppSetTypeConverter(app, STR(XtRString), STR("EOLType"), CvtStringToEOLType, nullptr, 0,
                          XtCacheNone, nullptr);
    XtAppSetTypeConverter(app, STR(XtRString), STR("CodeBase"), CvtStringToCodeBase, nullptr, 0,
                          XtCacheNone, nullptr);
    XtAppSetTypeConverter(app, STR(XtRString), STR("GlyphCode"), CvtStringToGlyphCode, nullptr, 0,
                          XtCacheNone, nullptr);
}

void SetResourceDefaultsFromSettings() {
    int32_t* fields[17];
    settingFields(&appSettings, fields);
    // The number is widened to pointer size first and stored as the pointer's value, as
    // XtRImmediate expects. A point size of 12 becomes the pointer value 12 and is never
    // dereferenced.
    for (int i = 0; i < 17; ++i)
        appResources[i].default_addr =
            reinterpret_cast<XtPointer>(static_cast<intptr_t>(*fields[i]));
}

void TakeResourceSettings(Widget toplevel) {
    int32_t* fields[17];
    settingFields(&appSettings, fields);
    ResourceValues values;
    // Each entry has an immediate default, so all 17 values are filled even when no resource or
    // option is given.
    XtGetApplicationResources(toplevel, &values, appResources, XtNumber(appResources), nullptr, 0);
    for (int i = 0; i < 17; ++i) *fields[i] = values.value[i];

    String name = nullptr, app_class = nullptr;
    XtGetApplicationNameAndClass(XtDisplay(toplevel), &name, &app_class);
    // Done before the checks below, because their message starts with this name.
    if (name) appState.name = name;

    BdfOptions* o = &appSettings.font_options;
    if (o->bits_per_pixel != 1 && o->bits_per_pixel != 2 && o->bits_per_pixel != 4) {
        std::fprintf(stderr, "%s: invalid bits per pixel \"%d\".  ", appState.name.c_str(),
                     static_cast<int>(o->bits_per_pixel));
        std::fputs("Setting to 1.\n", stderr);
        o->bits_per_pixel = 1;
    }
    // Replaced without a message, since an integer default from the settings reaches this point
    // without passing through the CodeBase converter.
    if (appSettings.code_base != 8 && appSettings.code_base != 10) appSettings.code_base = 16;

    // The common resolution wins over the separate ones: "-res 100 -hres 75" gives 100 both ways.
    // Zero leaves the two as they are.
    if (appSettings.resolution != 0) o->resolution_x = o->resolution_y = appSettings.resolution;
    Screen* screen = DefaultScreenOfDisplay(XtDisplay(toplevel));
    // Each direction still at zero is worked out from the screen's pixels and millimetres. This
    // comes after the common resolution, which would otherwise be seen too late.
    if (o->resolution_x == 0)
        o->resolution_x = bdfScreenResolution(WidthOfScreen(screen), WidthMMOfScreen(screen));
    if (o->resolution_y == 0)
        o->resolution_y = bdfScreenResolution(HeightOfScreen(screen), HeightMMOfScreen(screen));
}

// For "quorvin -ps 12 -- -odd.bdf", argc goes from 5 to 3, argv[3] becomes null and "-odd.bdf" is
// returned. Without "--" nothing changes and the list is empty.
std::vector<std::string> TakeFileOperands(int* argc, char** argv) {
    std::vector<std::string> names;
    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp(argv[i], "--") != 0) continue;
        // Copies the words while *argc still holds the old end; the next statement shortens it.
        names.assign(argv + i + 1, argv + *argc);
        *argc = i;
        argv[i] = nullptr;
        // Only the first "--" cuts; a later one is already among the names.
        break;
    }
    return names;
}
