// The command line: its options, the application resources and their
// converters, and the information options answered without a display.
#pragma once

#include <X11/Intrinsic.h>

#include <span>
#include <string>
#include <vector>

inline constexpr int QUORVIN_OPTION_COUNT = 17;
extern XrmOptionDescRec quorvinOptions[QUORVIN_OPTION_COUNT];
extern String quorvinFallbackResources[];
// The application resources the program reads (noMetricsCorrections ...).
std::span<const XtResource> QuorvinResources();

Boolean CvtStringToFontSpacing(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToEOLType(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToCodeBase(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
Boolean CvtStringToGlyphCode(Display*, XrmValue*, Cardinal*, XrmValue*, XrmValue*, XtPointer*);
void RegisterConverters(XtAppContext app);

// Makes the settings of now (the configuration file's) the defaults of the
// resources, before the toolkit reads them.
void SetResourceDefaultsFromSettings();
// Reads the resources of `toplevel` into the settings, with the program's
// name, and mends what they cannot be (bits per pixel, code base) and the
// resolution left to the screen.
void TakeResourceSettings(Widget toplevel);
// Cuts the command line at its first "--", the end of the options: `argc`
// becomes its index (argv[argc] null), and the words after it are returned,
// font names however they begin.
std::vector<std::string> TakeFileOperands(int* argc, char** argv);
// The options answered before the toolkit starts: the usage text, or the
// version when `version` is set.
struct InformationOption {
    const char* name;
    bool version;
};
inline constexpr int QUORVIN_INFORMATION_OPTION_COUNT = 5;
extern const InformationOption kInformationOptions[QUORVIN_INFORMATION_OPTION_COUNT];
// Answers --help (also -help, -h) and --version (also -version) on standard
// output without opening a display.  Returns the exit status when one of
// them was given, else -1 (core/usage.cpp).
int AnswerInformationOptions(int argc, char** argv);
