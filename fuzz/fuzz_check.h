// What every fuzz target shares: the check that stops the run on a broken
// invariant, and the invariants of a font that a reader hands out.
//
// The same sources are compiled into tests/fuzz/regress_test.cpp (the entry
// point renamed per target) to re-check the inputs kept in
// tests/data/regress/<target>/.  Helpers of a target therefore live in a
// namespace named after it, never in a bare anonymous namespace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bdf.h"

namespace fuzz_check {

// Set by the regression test to turn a failed check into a test failure;
// null (fuzzing) aborts, so that libFuzzer keeps the input.
inline void (*failure_handler)(const char* condition, const char* file, int line) = nullptr;

[[gnu::noinline]] inline void fail(const char* condition, const char* file, int line) {
    if (failure_handler) {
        failure_handler(condition, file, line);
        return;
    }
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace fuzz_check

#define FUZZ_CHECK(condition) \
    ((condition) ? void(0) : fuzz_check::fail(#condition, __FILE__, __LINE__))

namespace fuzz_check {

// A glyph's bitmap holds exactly its box's rows (or nothing for an empty
// box), within the model's size limit.
inline bool bitmapFitsBox(const BdfGlyph& g, uint32_t bpp) {
    const size_t rows = size_t(g.bbx.height) * bdfRowBytes(g.bbx.width, bpp);
    return g.bitmap.size() <= BDF_MAX_BITMAP_SIZE &&
           (g.bitmap.size() == rows || (g.bitmap.empty() && rows == 0));
}

// A box's derived fields agree with height and y offset (ascent = height +
// y offset, descent = -y offset), without wrapping around their 16 bits.
inline bool boxConsistent(const BdfBBX& b) {
    return int32_t(b.ascent) == int32_t(b.height) + b.y_offset &&
           int32_t(b.descent) == -int32_t(b.y_offset);
}

// The invariants every later operation on a font relies on: a known depth,
// encoded glyphs strictly ascending inside 0..65535, unencoded glyphs
// numbered by their index, consistent boxes, bitmaps that match them.  `empty_ok`
// allows glyphs whose bitmap is missing although their box has area (the
// BDF reader keeps a glyph without BITMAP section that way).
inline void checkFont(const BdfFont& font, bool empty_ok = false) {
    FUZZ_CHECK(font.bpp == 1 || font.bpp == 2 || font.bpp == 4);
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
        const BdfGlyph& g = font.glyphs[i];
        FUZZ_CHECK(g.encoding >= 0 && g.encoding <= BDF_MAX_CODE);
        FUZZ_CHECK(i == 0 || font.glyphs[i - 1].encoding < g.encoding);
        FUZZ_CHECK(g.wide_code == -1 && g.alternate_code == -1);
        FUZZ_CHECK(boxConsistent(g.bbx));
        FUZZ_CHECK(bitmapFitsBox(g, font.bpp) || (empty_ok && g.bitmap.empty()));
    }
    for (size_t i = 0; i < font.unencoded.size(); ++i) {
        const BdfGlyph& g = font.unencoded[i];
        FUZZ_CHECK(g.encoding == static_cast<int32_t>(i));
        FUZZ_CHECK(g.wide_code == -1 || bdfIsWideCode(g.wide_code));
        // An alternate code comes with ENCODING -1 only, never with a code.
        FUZZ_CHECK(g.alternate_code >= -1 && (g.alternate_code == -1 || g.wide_code == -1));
        FUZZ_CHECK(boxConsistent(g.bbx));
        FUZZ_CHECK(bitmapFitsBox(g, font.bpp) || (empty_ok && g.bitmap.empty()));
    }
}

}  // namespace fuzz_check

namespace fuzz_check {

// Reads values off the fuzzer's bytes for targets that build structured
// input; past the end every value is 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() << 8 | u8()); }
    int16_t s16() { return static_cast<int16_t>(u16()); }
    int32_t s32() { return static_cast<int32_t>(uint32_t(u16()) << 16 | u16()); }
    // Up to `count` bytes (fewer at the end).
    std::vector<uint8_t> take(size_t count) {
        count = std::min(count, size_ - std::min(position_, size_));
        std::vector<uint8_t> out(data_ + position_, data_ + position_ + count);
        position_ += count;
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace fuzz_check

namespace fuzz_check {

// Progress callback of the readers: the progress dialog shows
// current / maximum, so neither may be negative, and a loading report
// never runs past its maximum.
inline void checkProgress(BdfCallbackRecord* record, void*) {
    FUZZ_CHECK(record != nullptr);
    if (!record) return;
    FUZZ_CHECK(record->current >= 0 && record->maximum >= 0);
    if (record->reason == BDF_LOADING) FUZZ_CHECK(record->current <= record->maximum);
}

}  // namespace fuzz_check
