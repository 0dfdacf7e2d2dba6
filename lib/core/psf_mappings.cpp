/*
 * Converts a glyph's mapping bytes into code lists and display strings, and turns edited strings
 * back into bytes. Reading goes through bdfPsfDecodeCharacter one character at a time into a
 * BdfPsfMappings, which is then printed; writing parses each string into codes and encodes them
 * again. Both directions depend on the same layout: single codes first, then sequences, each
 * opened by a mark byte. No state is kept between calls.
 */
#include "core/psf_mappings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/model.h"

namespace {

// Cannot be confused with part of a character: lead bytes end at 0xF7 and continuation bytes at
// 0xBF.
constexpr uint8_t kSequenceMark = 0xFE;

std::string codeText(uint32_t code) {
    char text[16];
    // Five digits is a minimum, so 0x41 gives "U+00041"; a full 32-bit value takes eight and still
    // fits the buffer.
    std::snprintf(text, sizeof text, "U+%05lx", static_cast<unsigned long>(code));
    return text;
}

}  // namespace

int bdfPsfContinuationCount(uint8_t lead) {
    if (lead < 0x80) return 0;
    if (lead < 0xC0) return -1;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    return -1;
}

size_t bdfPsfDecodeCharacter(std::span<const uint8_t> bytes, size_t pos, uint32_t* code) {
    if (pos >= bytes.size()) return 0;
    uint8_t lead = bytes[pos];
    int follow = bdfPsfContinuationCount(lead);
    // Subtracting is safe from wrapping because pos is already known to be below the size.
    if (follow < 0 || bytes.size() - pos < size_t(follow) + 1) return 0;
    // Indexed by the continuation count, this keeps only the lead's payload bits. For E2 82 AC:
    // 0xE2 & 0x0F is 2, then 0x82, then 0x20AC.
    static constexpr uint8_t kLeadMask[] = {0x7F, 0x1F, 0x0F, 0x07};
    uint32_t value = lead & kLeadMask[follow];
    for (int k = 1; k <= follow; ++k) {
        uint8_t b = bytes[pos + k];
        // Returning here leaves `*code` unwritten, so callers must look at the length first.
        if (!bdfPsfIsContinuation(b)) return 0;
        value = (value << 6) | (b & 0x3F);
    }
    *code = value;
    return size_t(follow) + 1;
}

namespace {

// Appends the UTF-8 bytes of `code` to any byte container.
template <typename Bytes>
bool appendUtf8(Bytes* bytes, uint32_t code) {
    if (code < 0x80) {
        bytes->push_back(uint8_t(code));
    } else if (code < 0x800) {
        bytes->push_back(uint8_t(0xC0 | (code >> 6)));
        bytes->push_back(uint8_t(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        bytes->push_back(uint8_t(0xE0 | (code >> 12)));
        bytes->push_back(uint8_t(0x80 | ((code >> 6) & 0x3F)));
        bytes->push_back(uint8_t(0x80 | (code & 0x3F)));
    } else if (code <= 0x1FFFFF) {
        // Three payload bits in the lead and three times six after it make 21 bits, hence the
        // limit 0x1FFFFF.
        bytes->push_back(uint8_t(0xF0 | (code >> 18)));
        bytes->push_back(uint8_t(0x80 | ((code >> 12) & 0x3F)));
        bytes->push_back(uint8_t(0x80 | ((code >> 6) & 0x3F)));
        bytes->push_back(uint8_t(0x80 | (code & 0x3F)));
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool bdfPsfAppendUtf8(std::vector<uint8_t>* bytes, uint32_t code) {
    return appendUtf8(bytes, code);
}

bool bdfPsfAppendUtf8(BdfGlyphBytes* bytes, uint32_t code) { return appendUtf8(bytes, code); }

BdfStatus bdfPsfDecodeMappings(std::span<const uint8_t> mapping, BdfPsfMappings* out) {
    out->singles.clear();
    out->sequences.clear();
    size_t pos = 0;
    while (pos < mapping.size()) {
        // Tested before decoding, which would reject the mark as an invalid lead byte. Two marks
        // in a row leave an empty sequence.
        if (mapping[pos] == kSequenceMark) {
            out->sequences.emplace_back();
            ++pos;
            continue;
        }
        uint32_t code = 0;
        size_t length = bdfPsfDecodeCharacter(mapping, pos, &code);
        // Zero must end the loop, since pos would otherwise never advance.
        if (length == 0)
            return bdfFailure("malformed UTF-8 character at byte " + std::to_string(pos));
        (out->sequences.empty() ? out->singles : out->sequences.back()).push_back(code);
        pos += length;
    }
    return {};
}

std::vector<std::string> bdfPsfMappingsToStrings(std::span<const uint8_t> mapping) {
    BdfPsfMappings mappings;
    // Keeps what precedes a malformed character.
    (void)bdfPsfDecodeMappings(mapping, &mappings);
    std::vector<std::string> strings;
    for (uint32_t code : mappings.singles) strings.push_back(codeText(code));
    for (const auto& sequence : mappings.sequences) {
        std::string text;
        for (uint32_t code : sequence) {
            if (!text.empty()) text += ' ';
            text += codeText(code);
        }
        strings.push_back(std::move(text));
    }
    return strings;
}

namespace {

// The codes of one mapping string: each starts at a "U"/"u" followed by
// "+" or "-" and a hexadecimal digit, or at a "0" (with or without "x").
std::vector<uint32_t> parseCodes(const std::string& text) {
    std::vector<uint32_t> codes;
    const char* s = text.c_str();
    // Measured up to the first NUL, so text after an embedded one is ignored.
    const size_t n = std::strlen(s);
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        if (c == 'U' || c == 'u') {
            // Without this test, a letter U in ordinary words would be taken for a code.
            bool number = i + 2 < n && (s[i + 1] == '+' || s[i + 1] == '-') &&
                          std::isxdigit(static_cast<unsigned char>(s[i + 2]));
            if (!number) {
                ++i;
                continue;
            }
        } else if (c != '0') {
            ++i;
            continue;
        }
        const char* end = nullptr;
        codes.push_back(bdfParseUnsigned(s + i, &end, 16));
        // Resumes where the number ended, but moves at least one character so the loop always
        // finishes.
        i = std::max<size_t>(size_t(end - s), i + 1);
    }
    return codes;
}

}  // namespace

void bdfPsfStringsToMappings(const std::vector<std::string>& strings,
                             std::vector<uint8_t>* mapping) {
    if (!mapping) return;
    mapping->clear();
    // Sorting pointers leaves the caller's list in its own order.
    std::vector<const std::string*> ordered;
    for (const auto& s : strings) ordered.push_back(&s);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const std::string* a, const std::string* b) {
                         // Length first, then content, so the bytes do not depend on the order of
                         // the input strings.
                         if (a->size() != b->size()) return a->size() < b->size();
                         return *a < *b;
                     });
    // Every single code goes before the first sequence mark, or it would
    // read back as part of the sequence; the length order alone does not
    // ensure that (a single code with other text is a long string).
    std::vector<std::vector<uint32_t>> sequences;
    for (const std::string* s : ordered) {
        std::vector<uint32_t> codes = parseCodes(*s);
        // A string without any code adds nothing, not even a mark.
        if (codes.size() > 1)
            sequences.push_back(std::move(codes));
        else if (codes.size() == 1)
            bdfPsfAppendUtf8(mapping, codes[0]);
    }
    // "U+00041 U+00301" and "U+00042" together become 42 FE 41 CC 81.
    for (const auto& codes : sequences) {
        mapping->push_back(kSequenceMark);
        for (uint32_t code : codes) bdfPsfAppendUtf8(mapping, code);
    }
}
