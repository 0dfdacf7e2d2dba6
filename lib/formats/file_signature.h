// Files whose first bytes say what they are.  Readers that recognise a
// format by its size alone (raw VGA/EGA dumps have no header at all) ask
// this list first, so that an archive, a compressed stream or a program
// of a fitting size is never taken for a font.
#pragma once

#include <cstdint>
#include <span>

// What the bytes start like ("xz-compressed data", "an MZ executable"),
// or null when they carry none of the signatures below: gzip, xz, bzip2,
// zstd, zip, 7z, MZ (DOS, NE, PE) executables, MacBinary, PNG, ELF, PDF,
// DOS codepage information files (FONT, DRFONT),
// and DOS .COM programs that open with a jump or call into themselves.
const char* bdfKnownFileSignature(std::span<const uint8_t> bytes);
