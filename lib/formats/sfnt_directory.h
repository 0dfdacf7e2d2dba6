// The table directory of an sfnt (TrueType or OpenType font): which
// tables it holds and where, each checked to lie inside the font.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/result.h"

struct BdfSfntTable {
    uint32_t tag = 0;
    uint32_t checksum = 0;  // as the directory gives it
    std::span<const uint8_t> data;
};

struct BdfSfnt {
    uint32_t flavor = 0;               // 0x00010000, "OTTO" or "true"
    std::vector<BdfSfntTable> tables;  // by tag
};

// The tables of the font, sorted by tag; fails with the reason for bytes
// that are no sfnt, a directory cut short, a table past the end or one
// given twice.
BdfResult<BdfSfnt> bdfReadSfntDirectory(std::span<const uint8_t> bytes);

// The bytes of the table `tag` ("head"); empty when the font has none.
std::span<const uint8_t> bdfSfntTable(const BdfSfnt& sfnt, std::string_view tag);
