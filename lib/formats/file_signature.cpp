// The signature list: magic numbers first, then the two kinds of file that
// carry none and are told by the shape of their first bytes.
#include "formats/file_signature.h"

#include <cstring>

namespace {

struct Magic {
    const char* bytes;
    size_t length;
    const char* kind;
};

// A trailing digit keeps "BZh" from matching text that merely starts so:
// bzip2 writes its block size there.
constexpr Magic kMagics[] = {
    {"\x1F\x8B", 2, "gzip-compressed data"},
    {"\xFD\x37\x7A\x58\x5A\x00", 6, "xz-compressed data"},  // FD "7zXZ" 00
    {"\x28\xB5\x2F\xFD", 4, "zstd-compressed data"},
    {"PK\x03\x04", 4, "a zip archive"},
    {"PK\x05\x06", 4, "a zip archive"},
    {"7z\xBC\xAF\x27\x1C", 6, "a 7z archive"},
    {"MZ", 2, "an MZ executable (DOS, NE or PE)"},
    {"\x89PNG\r\n\x1A\n", 8, "a PNG image"},
    {"\x7F\x45\x4C\x46", 4, "an ELF executable"},  // 7F "ELF"
    {"%PDF", 4, "a PDF document"},
    {"\xFF\x46\x4F\x4E\x54\x20\x20\x20", 8, "a DOS codepage information file"},    // FF "FONT   "
    {"\x7F\x44\x52\x46\x4F\x4E\x54\x20", 8, "a DR-DOS compressed codepage file"},  // 7F "DRFONT "
};

bool startsWith(std::span<const uint8_t> bytes, const Magic& magic) {
    return bytes.size() >= magic.length &&
           std::memcmp(bytes.data(), magic.bytes, magic.length) == 0;
}

uint32_t be32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
           uint32_t(b[at + 3]);
}

// MacBinary I/II/III: a 128-byte header with a zero version byte, a file
// name of 1..63 bytes, zero bytes at 74 and 82, a four-character type and
// creator, and fork lengths below 8 MB (the format's limit) that fit the
// file.  Taken together these hold for no console font: glyph 0 of a raw
// dump would need printable rows at 65..72 and zero rows at 74, 82, 83
// and 87.
bool isMacBinary(std::span<const uint8_t> b) {
    constexpr size_t kHeader = 128;
    if (b.size() < kHeader || b[0] != 0 || b[1] < 1 || b[1] > 63 || b[74] != 0 || b[82] != 0)
        return false;
    for (size_t at = 65; at < 73; ++at)
        if (b[at] < 0x20 || b[at] > 0x7E) return false;
    const uint32_t data = be32(b, 83), resource = be32(b, 87);
    constexpr uint32_t kForkLimit = 0x800000;
    if (data >= kForkLimit || resource >= kForkLimit || data + resource == 0) return false;
    return kHeader + uint64_t(data) + resource <= b.size();
}

// A DOS .COM program has no header; most open with a jump over their data
// (EB rel8, E9 rel16) or a call (E8 rel16) whose target lies inside the
// program.  A console font's first byte is the top row of glyph 0, which
// real fonts leave blank or draw as a frame (0x00, 0x7E, 0xFF, ...): a row
// of these bit patterns with a target inside the file is not a glyph row
// any real font has.
bool isDosComProgram(std::span<const uint8_t> b) {
    if (b.size() < 3 || b.size() > 0xFF00) return false;
    int64_t target = -1;
    if (b[0] == 0xEB)
        target = 2 + int8_t(b[1]);
    else if (b[0] == 0xE9 || b[0] == 0xE8)
        target = (3 + (uint32_t(b[1]) | uint32_t(b[2]) << 8)) & 0xFFFF;
    return target >= 0 && uint64_t(target) < b.size();
}

}  // namespace

const char* bdfKnownFileSignature(std::span<const uint8_t> bytes) {
    for (const Magic& magic : kMagics)
        if (startsWith(bytes, magic)) return magic.kind;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "BZh", 3) == 0 && bytes[3] >= '1' &&
        bytes[3] <= '9')
        return "bzip2-compressed data";
    if (isMacBinary(bytes)) return "a MacBinary file";
    if (isDosComProgram(bytes)) return "a DOS .COM program";
    return nullptr;
}
