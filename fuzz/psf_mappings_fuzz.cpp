// The mapping editor's text form: bdfPsfStringsToMappings on the lines of
// the input (as typed by a user), and the decoders on the raw bytes (as a
// glyph list from the clipboard may carry them).
#include <algorithm>

#include "formats/psf.h"
#include "fuzz_check.h"

namespace psf_mappings_fuzz {

std::vector<uint8_t> toMappings(const std::vector<std::string>& strings) {
    std::vector<uint8_t> bytes;
    bdfPsfStringsToMappings(strings, &bytes);
    return bytes;
}

BdfPsfMappings decode(const std::vector<uint8_t>& bytes) {
    BdfPsfMappings m;
    FUZZ_CHECK(bdfPsfDecodeMappings(bytes, &m).ok());
    return m;
}

std::vector<uint32_t> allCodes(const BdfPsfMappings& m) {
    std::vector<uint32_t> codes = m.singles;
    for (const auto& s : m.sequences) codes.insert(codes.end(), s.begin(), s.end());
    std::sort(codes.begin(), codes.end());
    return codes;
}

}  // namespace psf_mappings_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace psf_mappings_fuzz;
    // Raw bytes: decoding stops at a malformed character and keeps what
    // came before, and the strings say the same.
    BdfPsfMappings raw;
    const BdfStatus raw_result = bdfPsfDecodeMappings({data, size}, &raw);
    FUZZ_CHECK(raw_result.ok() || !raw_result.error().empty());
    FUZZ_CHECK(bdfPsfMappingsToStrings({data, size}).size() ==
               raw.singles.size() + raw.sequences.size());

    std::vector<std::string> strings;
    std::string line;
    for (size_t i = 0; i < size && strings.size() < 64; ++i) {
        if (data[i] == '\n') {
            strings.push_back(line);
            line.clear();
        } else {
            line += char(data[i]);
        }
    }
    if (strings.size() < 64) strings.push_back(line);

    const std::vector<uint8_t> bytes = toMappings(strings);
    const BdfPsfMappings got = decode(bytes);
    // Each string alone says what it contributes: a single code, one
    // sequence, or nothing.  Together, every single comes before every
    // sequence, in the order of the sorted strings.
    std::vector<std::string> sorted = strings;
    std::stable_sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    BdfPsfMappings expected;
    for (const std::string& s : sorted) {
        const BdfPsfMappings one = decode(toMappings({s}));
        FUZZ_CHECK(one.singles.size() + one.sequences.size() <= 1);
        expected.singles.insert(expected.singles.end(), one.singles.begin(), one.singles.end());
        expected.sequences.insert(expected.sequences.end(), one.sequences.begin(),
                                  one.sequences.end());
    }
    FUZZ_CHECK(got == expected);
    for (uint32_t code : allCodes(got)) FUZZ_CHECK(code <= 0x1FFFFF);

    // The text form of stored mappings parses back to the same codes, and
    // a second trip changes nothing.
    const std::vector<uint8_t> again = toMappings(bdfPsfMappingsToStrings(bytes));
    FUZZ_CHECK(allCodes(decode(again)) == allCodes(got));
    FUZZ_CHECK(toMappings(bdfPsfMappingsToStrings(again)) == again);
    return 0;
}
