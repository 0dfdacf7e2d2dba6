// The WOFF container on arbitrary bytes taken for an sfnt: either a reason,
// or a file whose header and directory agree with the sfnt's tables, each
// table inside the file, 4-byte aligned, and inflating to the very bytes
// of the sfnt's table.
#include <zlib.h>

#include <vector>

#include "core/io.h"
#include "formats/sfnt_directory.h"
#include "formats/woff.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    BdfResult<BdfSfnt> sfnt = bdfReadSfntDirectory(bytes);
    BdfResult<std::vector<uint8_t>> woff = bdfWoffFromSfnt(bytes);
    FUZZ_CHECK(woff.ok() == sfnt.ok());
    if (!woff) {
        FUZZ_CHECK(!woff.error().empty());
        return 0;
    }
    const std::vector<uint8_t>& file = woff.value();
    BdfByteReader r(file);
    FUZZ_CHECK(r.u32be() == 0x774F4646);
    FUZZ_CHECK(r.u32be() == sfnt->flavor);
    FUZZ_CHECK(r.u32be() == file.size());
    FUZZ_CHECK(r.u16be() == sfnt->tables.size());
    r.seek(44);
    for (const BdfSfntTable& table : sfnt->tables) {
        FUZZ_CHECK(r.u32be() == table.tag);
        const uint32_t offset = r.u32be();
        const uint32_t stored = r.u32be();
        FUZZ_CHECK(r.u32be() == table.data.size());
        FUZZ_CHECK(r.u32be() == table.checksum);
        FUZZ_CHECK(r.ok() && offset % 4 == 0 && uint64_t(offset) + stored <= file.size());
        FUZZ_CHECK(stored <= table.data.size());
        if (!r.ok() || uint64_t(offset) + stored > file.size()) return 0;
        const uint8_t* at = file.data() + offset;
        if (stored == table.data.size()) {
            FUZZ_CHECK(std::equal(at, at + stored, table.data.begin()));
        } else {
            std::vector<uint8_t> inflated(table.data.size());
            uLongf length = uLongf(inflated.size());
            FUZZ_CHECK(uncompress(inflated.data(), &length, at, stored) == Z_OK);
            FUZZ_CHECK(length == table.data.size() &&
                       std::equal(inflated.begin(), inflated.end(), table.data.begin()));
        }
    }
    return 0;
}
