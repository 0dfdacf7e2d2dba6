// Start-up: the program's main sequence, above every part it starts.
#pragma once

#include <X11/Intrinsic.h>

#include <functional>

// Start-up steps up to the editors: configuration file, toolkit, converters,
// resources, checks.  `after_setup` runs once the configuration file has
// been read, before the toolkit starts.  Returns the top-level shell.
Widget InitializeQuorvin(int* argc, char** argv,
                         const std::function<void()>& after_setup = nullptr);
// The whole program; does not return.
[[noreturn]] void QuorvinMain(int argc, char** argv);
