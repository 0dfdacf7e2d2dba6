// The library's own text formats in the format table: BDF (read and
// written) and SBIT metrics (written).
#pragma once

#include <span>

#include "formats/format_table.h"

// A BDF file starts with STARTFONT after nothing but empty lines, "#" or
// 0x1A lines and COMMENT lines, as the reader accepts it; the first
// BDF_PROBE_PREFIX bytes decide.  100 for a BDF font, else 0.
int bdfProbeBdf(std::span<const uint8_t> bytes);

extern const BdfFormat BDF_FORMAT_BDF;
extern const BdfFormat BDF_FORMAT_SBIT_METRICS;
