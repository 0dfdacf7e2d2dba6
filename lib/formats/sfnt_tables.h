// The tables that every sfnt written here holds beside its glyph data
// (cmap, name, head, hhea, hmtx, OS/2, post), built from the font and its
// layout, and the file laid out from a set of tables.
//
// Sizes are in pixels times the layout's scale (font units per pixel).
// The tables that speak of ink take one box per glyph: the strike's ink
// for a bitmap-only font, the outlines' for a font with outlines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/result.h"
#include "formats/sfnt_glyphs.h"

struct BdfSfntStyle {
    int weight_class = 400;  // usWeightClass
    int width_class = 5;     // usWidthClass
    bool italic = false;
    bool oblique = false;
    bool bold = false;
};

// The style the XLFD fields (WEIGHT_NAME, SLANT, SETWIDTH_NAME) name.
BdfSfntStyle bdfSfntStyleOf(const BdfFont& font);

// The extents of the glyphs' boxes, in pixels.
struct BdfSfntExtents {
    BdfSfntBox all;       // every box together
    int min_lsb = 0;      // over the inked glyphs
    int min_rsb = 0;      // advance - right
    int max_extent = 0;   // right
    int max_advance = 0;  // over all glyphs
    int average = 0;      // of the advances that are not 0
};

BdfSfntExtents bdfSfntExtentsOf(const BdfSfntLayout& layout, std::span<const BdfSfntBox> boxes);

// Unicode maps (format 4, and 12 when codes pass U+FFFF or format 4
// cannot hold them) or a symbol map; fails when the codes are too
// scattered for any.
BdfResult<std::vector<uint8_t>> bdfSfntCmap(const BdfSfntLayout& layout);

// What the name table says beyond the XLFD fields.
struct BdfSfntNameTexts {
    std::string version = "Version 1.0";
    // NOTICE as well as COPYRIGHT: the copyright is the notice when the
    // font has no COPYRIGHT, the description otherwise.
    bool notice = false;
};

std::vector<uint8_t> bdfSfntName(const BdfFont& font, const BdfSfntStyle& style,
                                 const BdfSfntNameTexts& texts);

// head; `revision` is fontRevision (16.16), `long_offsets` the loca form.
std::vector<uint8_t> bdfSfntHead(const BdfSfntLayout& layout, const BdfSfntExtents& extents,
                                 const BdfSfntStyle& style, uint32_t revision, bool long_offsets);

// hhea and hmtx; the left side bearings are the boxes' left edges.
void bdfSfntHorizontal(const BdfSfntLayout& layout, std::span<const BdfSfntBox> boxes,
                       const BdfSfntExtents& extents, std::vector<uint8_t>* hhea,
                       std::vector<uint8_t>* hmtx);

std::vector<uint8_t> bdfSfntOs2(const BdfSfntLayout& layout, const BdfSfntExtents& extents,
                                const BdfSfntStyle& style);

// post: version 2 with `glyph_names` (one per glyph, PostScript-safe and
// distinct) when given, version 3 (no names) otherwise.
std::vector<uint8_t> bdfSfntPost(const BdfSfntLayout& layout,
                                 const std::vector<std::string>* glyph_names);

// Tables by tag, each of one or more pieces that follow one another in the
// file (so that a table made in parts is not copied into one); every piece
// but a table's last is a multiple of 4 bytes long.
struct BdfSfntTables {
    std::map<std::string, std::vector<std::vector<uint8_t>>> pieces;

    // The table's first piece, made (empty) when the table is new.
    std::vector<uint8_t>& operator[](const std::string& tag) {
        std::vector<std::vector<uint8_t>>& table = pieces[tag];
        if (table.empty()) table.emplace_back();
        return table.front();
    }
};

// The file: the directory, then the tables in tag order, each on 4 bytes,
// with their checksums; head.checkSumAdjustment is set last.
std::vector<uint8_t> bdfSfntFile(const BdfSfntTables& tables);

// The same file written to the stream as it is made, without the copy in
// memory; "write error" when writing fails.
BdfStatus bdfSfntWriteFile(std::FILE* file, const BdfSfntTables& tables);

// Writes the bytes to the stream; "write error" when that fails.
BdfStatus bdfSfntWrite(std::FILE* file, const std::vector<uint8_t>& bytes);

// Seconds from 1904 (the sfnt epoch) to now, or to $SOURCE_DATE_EPOCH
// for reproducible builds.
int64_t bdfSfntTime();
