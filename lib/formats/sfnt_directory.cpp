// Reading an sfnt's table directory through the bounds-checked reader.
#include "formats/sfnt_directory.h"

#include <algorithm>

#include "core/io.h"

namespace {

// Parses an sfnt's header and table records into tag-sorted views of the caller's bytes; no table
// data is copied, so those bytes must outlive the result.
constexpr size_t kEntrySize = 16;

// Packs four characters big-endian, as u32be reads a tag, padding short names with spaces: "cvt"
// gives 0x63767420.
uint32_t tagOf(std::string_view text) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4; ++i) tag = (tag << 8) | uint8_t(i < text.size() ? text[i] : ' ');
    return tag;
}

}  // namespace

BdfResult<BdfSfnt> bdfReadSfntDirectory(std::span<const uint8_t> bytes) {
    BdfByteReader r(bytes);
    BdfSfnt sfnt;
    sfnt.flavor = r.u32be();
    const uint16_t count = r.u16be();
    r.skip(6);  // searchRange, entrySelector, rangeShift
    if (!r.ok()) return bdfFailure("the font is too short for an sfnt header");
    if (sfnt.flavor != 0x00010000 && sfnt.flavor != tagOf("OTTO") && sfnt.flavor != tagOf("true"))
        return bdfFailure("the font is no TrueType or OpenType font");
    if (count == 0) return bdfFailure("the font has no tables");
    // Checked once so the loop's reads cannot run out: 3 tables need 48 bytes after the header.
    if (!r.has(size_t(count) * kEntrySize))
        return bdfFailure("the font's table directory is cut short");
    for (uint16_t i = 0; i < count; ++i) {
        BdfSfntTable table;
        table.tag = r.u32be();
        table.checksum = r.u32be();
        const uint32_t offset = r.u32be();
        const uint32_t length = r.u32be();
        // Summed in 64 bits: in 32, offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 and
        // pass.
        if (uint64_t(offset) + length > bytes.size())
            return bdfFailure("a table of the font lies past its end");
        table.data = bytes.subspan(offset, length);
        sfnt.tables.push_back(table);
    }
    std::sort(sfnt.tables.begin(), sfnt.tables.end(),
              [](const BdfSfntTable& a, const BdfSfntTable& b) { return a.tag < b.tag; });
    // Sorting put equal tags side by side, so comparing neighbours finds duplicates.
    for (size_t i = 1; i < sfnt.tables.size(); ++i)
        if (sfnt.tables[i].tag == sfnt.tables[i - 1].tag)
            return bdfFailure("the font holds a table twice");
    return sfnt;
}

std::span<const uint8_t> bdfSfntTable(const BdfSfnt& sfnt, std::string_view tag) {
    const uint32_t wanted = tagOf(tag);
    for (const BdfSfntTable& table : sfnt.tables)
        if (table.tag == wanted) return table.data;
    // A present table of length zero is empty too, so size alone cannot tell the two apart.
    return {};
}
