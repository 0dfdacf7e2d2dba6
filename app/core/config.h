// The configuration file ($HOME/.quorvinrc): reading and writing the
// settings it keeps.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bdf.h"
#include "core/settings.h"

// The ranges of the application's numeric settings.  A glyph editor pixel
// below 2 cannot show the grid lines; one beyond 100 leaves no room for a
// glyph.
inline constexpr int64_t QUORVIN_MIN_PIXEL_SIZE = 2;
inline constexpr int64_t QUORVIN_MAX_PIXEL_SIZE = 100;
inline constexpr int64_t QUORVIN_MAX_COLOR = 65535;

std::string SetupPath();  // "%s/.quorvinrc" with HOME, empty without HOME
void LoadSetup();
// Handles the application's keys for bdfLoadOptions (client data: the
// AppSettings to fill).
int LoadSetupLine(BdfOptions* options, char** fields, long count, long line_number,
                  void* client_data);
// The names of the application's keys LoadSetupLine takes (color<n> as
// "color"), in the order it tries them.
std::vector<const char*> SetupKeyNames();
// Reads a configuration file into `settings` (no defaults are set).
void ReadSetupFile(std::FILE* file, AppSettings* settings);
// The whole configuration text, or the reason of a write error.
BdfStatus WriteSetup(std::FILE* file, const AppSettings& settings);
// Replaces the configuration file with the settings of now; a failure says
// why, for the user.
BdfStatus ReplaceSetupFile();
