// Format look-ups and file openers the tests use and the programs do not:
// the programs read files whole (bdfReadWholeFile) and choose formats
// from the table by content or by output extension.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "formats/fnt.h"
#include "formats/format_table.h"

// Reads the file whole (decompressed) and finds its Windows fonts.
BdfResult<BdfFntFilePtr> openFntFile(const std::string& path);

// The format of the table called `name`, or null.
const BdfFormat* formatNamed(std::string_view name);

// The one writer that a file name's extension chooses, or null (none, or
// an extension several formats share).
const BdfFormat* formatForOutput(std::string_view path);
