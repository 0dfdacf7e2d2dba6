// PSF mappings of a glyph carried through a BDF file as comment lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/glyph_bytes.h"

// A glyph's PSF mappings travel in the BDF file as comment lines inside
// its STARTCHAR section, which other BDF readers skip:
//   COMMENT PSF_UNICODE U+00C5 ; U+0041 U+030A
// "U+hex" is a character, ";" opens a sequence (the 0xFE byte) and "\xHH"
// a byte that is not part of a well-formed character, so that any mapping
// bytes are written exactly.  The texts of the lines (after "COMMENT ").
std::vector<std::string> bdfMappingCommentLines(const std::vector<uint8_t>& mapping);
// Appends the bytes of a mapping comment's text to `mapping`; false (and
// `mapping` unchanged) when the text is not such a comment.
bool bdfReadMappingComment(std::string_view text, std::vector<uint8_t>* mapping);
bool bdfReadMappingComment(std::string_view text, BdfGlyphBytes* mapping);
