// A glyph's Unicode mappings (BdfGlyph::unicode) as the PSF formats define
// them: decoding their bytes, writing a character, and the text form the
// mapping editor shows.  Kept beside the model because the BDF files carry
// the mappings too, not only the PSF readers and writers.
//
// The bytes hold UTF-8 characters; every character before the first 0xFE
// is a single-code mapping, and each 0xFE opens one sequence made of the
// characters up to the next 0xFE or the end.  Well-formed bytes: 0x00-0x7F,
// or a lead byte 0xC0-0xDF / 0xE0-0xEF / 0xF0-0xF7 followed by 1 / 2 / 3
// continuation bytes 0x80-0xBF, and 0xFE.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/glyph_bytes.h"
#include "core/result.h"

// The continuation bytes that follow a lead byte, or -1 when the byte
// cannot start a character.
int bdfPsfContinuationCount(uint8_t lead);
inline bool bdfPsfIsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The decoded content of a glyph's mapping bytes.
struct BdfPsfMappings {
    std::vector<uint32_t> singles;
    std::vector<std::vector<uint32_t>> sequences;

    friend bool operator==(const BdfPsfMappings&, const BdfPsfMappings&) = default;
};

// Decodes mapping bytes; fails at a malformed character, naming its byte,
// with `out` holding what was decoded before it.
BdfStatus bdfPsfDecodeMappings(std::span<const uint8_t> mapping, BdfPsfMappings* out);

// Decodes the character at `pos`; returns its length, or 0 when it is
// malformed or cut off by the end of the bytes.  Overlong forms decode.
size_t bdfPsfDecodeCharacter(std::span<const uint8_t> bytes, size_t pos, uint32_t* code);

// Appends the UTF-8 form of `code` (up to 0x1FFFFF; larger codes are
// dropped and false is returned).
bool bdfPsfAppendUtf8(std::vector<uint8_t>* bytes, uint32_t code);
bool bdfPsfAppendUtf8(BdfGlyphBytes* bytes, uint32_t code);

// One string "U+%05lx" per single mapping, then one per sequence with its
// codes separated by single spaces, in stored order.  Decoding stops at a
// malformed character.
std::vector<std::string> bdfPsfMappingsToStrings(std::span<const uint8_t> mapping);

// Replaces `mapping` by the mappings parsed from the strings (shorter
// strings first; a string with several codes is a sequence).
void bdfPsfStringsToMappings(const std::vector<std::string>& strings,
                             std::vector<uint8_t>* mapping);
