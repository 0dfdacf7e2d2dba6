// The layout of a PCF file, shared by its reader and writer.
//
// A file is the magic, a table count and a directory of (type, format,
// size, offset) entries, all least significant byte first.  Each table
// starts with its format again (least significant byte first); the rest of
// the table is in the byte order the format names.
#pragma once

#include <cstdint>

namespace pcf {

constexpr uint8_t kMagic[4] = {0x01, 'f', 'c', 'p'};

enum TableType : uint32_t {
    kProperties = 1u << 0,
    kAccelerators = 1u << 1,
    kMetrics = 1u << 2,
    kBitmaps = 1u << 3,
    kInkMetrics = 1u << 4,
    kBdfEncodings = 1u << 5,
    kSwidths = 1u << 6,
    kGlyphNames = 1u << 7,
    kBdfAccelerators = 1u << 8,
};

// The high bits of a format say which variant of a table it is.
constexpr uint32_t kFormatMask = 0xFFFFFF00u;
constexpr uint32_t kDefaultFormat = 0x00000000u;
constexpr uint32_t kAccelWithInkBounds = 0x00000100u;
constexpr uint32_t kCompressedMetrics = 0x00000100u;

// The low bits: glyph row padding (1 << n bytes), byte and bit order, and
// the scan unit (1 << n bytes) in which bytes are swapped.
constexpr uint32_t kGlyphPadMask = 3u << 0;
constexpr uint32_t kByteMask = 1u << 2;  // set: most significant byte first
constexpr uint32_t kBitMask = 1u << 3;   // set: most significant bit first
constexpr uint32_t kScanUnitMask = 3u << 4;

inline uint32_t glyphPadBytes(uint32_t format) { return 1u << (format & kGlyphPadMask); }
inline uint32_t scanUnitBytes(uint32_t format) { return 1u << ((format & kScanUnitMask) >> 4); }
inline bool bigEndian(uint32_t format) { return (format & kByteMask) != 0; }
inline bool msbFirst(uint32_t format) { return (format & kBitMask) != 0; }

// An encoding entry that names no glyph.
constexpr uint16_t kNoGlyph = 0xFFFF;

// A glyph's metrics as PCF stores them (the X protocol's CharInfo).
struct Metrics {
    int16_t left = 0;   // left side bearing
    int16_t right = 0;  // right side bearing
    int16_t width = 0;  // advance
    int16_t ascent = 0;
    int16_t descent = 0;
    uint16_t attributes = 0;

    bool operator==(const Metrics&) const = default;
};

constexpr uint32_t kMetricsSize = 12;
constexpr uint32_t kCompressedMetricsSize = 5;

// Compressed metrics hold each field as an unsigned byte biased by 0x80.
inline bool fitsCompressed(int value) { return value >= -128 && value <= 127; }

}  // namespace pcf
