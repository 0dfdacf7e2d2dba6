// Real fonts on this machine for tests: Debian's PCF fonts made into BDF by
// pcf2bdf, and the gray BDF fixtures.
#pragma once

#include <string>
#include <vector>

#include "bdf.h"

// Writes pcf2bdf's BDF of a (gzip-compressed) PCF font as DIR/NAME.bdf,
// NAME being the file name without .pcf.gz, and returns that path.  Empty,
// with the reason in `why` when given, when the font or pcf2bdf is missing
// or the conversion fails.
std::string pcfToBdf(const std::string& pcf, const std::string& dir, std::string* why = nullptr);

// The same BDF read by our reader (converted in a temporary directory);
// null with the reason in `why` when it cannot be made or read.
BdfFontPtr loadPcfFont(const std::string& pcf, std::string* why);

// The 2-bit DejaVu Sans Mono 14 and the 4-bit DejaVu Serif 12 BDF fixtures.
const std::vector<std::string>& grayFixtures();
