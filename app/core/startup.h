// Start-up: the command-line options, the application resources and their
// converters, and the program's main sequence.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>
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

// Start-up steps up to the editors: configuration file, toolkit, converters,
// resources, checks.  `after_setup` runs once the configuration file has
// been read, before the toolkit starts.  Returns the top-level shell.
Widget InitializeQuorvin(int* argc, char** argv,
                         const std::function<void()>& after_setup = nullptr);
// Cuts the command line at its first "--", the end of the options: `argc`
// becomes its index (argv[argc] null), and the words after it are returned,
// font names however they begin.
std::vector<std::string> TakeFileOperands(int* argc, char** argv);
// The whole program; does not return.
[[noreturn]] void QuorvinMain(int argc, char** argv);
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
