// Building binary data in memory: numbers appended or patched at a known
// offset, big-endian or (the *le forms) little-endian, and a packer for bitmaps whose rows run on
// without padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class BdfByteWriter {
public:
    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }
    // Room for `total` bytes in all, so that writing up to them never moves
    // the bytes.
    void reserve(size_t total) { bytes_.reserve(total); }

    void u8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void i8(int32_t value) { u8(static_cast<uint32_t>(value)); }
    void u16(uint32_t value) {
        u8(value >> 8);
        u8(value);
    }
    void i16(int32_t value) { u16(static_cast<uint32_t>(value)); }
    void u32(uint32_t value) {
        u16(value >> 16);
        u16(value);
    }
    void i64(int64_t value) {
        u32(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
        u32(static_cast<uint32_t>(value));
    }
    void u16le(uint32_t value) {
        u8(value);
        u8(value >> 8);
    }
    void i16le(int32_t value) { u16le(static_cast<uint32_t>(value)); }
    void u32le(uint32_t value) {
        u16le(value);
        u16le(value >> 16);
    }
    // Text, then `count` - its length bytes of zeros (cut to `count`).
    void text(std::string_view chars, size_t count) {
        for (size_t i = 0; i < count; ++i) u8(i < chars.size() ? uint8_t(chars[i]) : 0);
    }
    void tag(std::string_view four) {
        for (size_t i = 0; i < 4; ++i) u8(i < four.size() ? uint8_t(four[i]) : ' ');
    }
    void append(const std::vector<uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    void zeros(size_t count) { bytes_.resize(bytes_.size() + count, 0); }
    // Zeros up to the next multiple of `alignment`.
    void align(size_t alignment) {
        while (bytes_.size() % alignment) bytes_.push_back(0);
    }

    void patch16(size_t offset, uint32_t value) {
        bytes_[offset] = static_cast<uint8_t>(value >> 8);
        bytes_[offset + 1] = static_cast<uint8_t>(value);
    }
    void patch32(size_t offset, uint32_t value) {
        patch16(offset, value >> 16);
        patch16(offset + 2, value);
    }
    void patch16le(size_t offset, uint32_t value) {
        bytes_[offset] = static_cast<uint8_t>(value);
        bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void patch32le(size_t offset, uint32_t value) {
        patch16le(offset, value);
        patch16le(offset + 2, value >> 16);
    }

private:
    std::vector<uint8_t> bytes_;
};

// Packs values of `bits` bits each, most significant bit first, into
// bytes appended to a vector; finish() pads the last byte with zeros.
class BdfBitPacker {
public:
    explicit BdfBitPacker(std::vector<uint8_t>* out) : out_(out) {}
    ~BdfBitPacker() { finish(); }
    void put(uint32_t value, uint32_t bits) {
        accumulator_ = (accumulator_ << bits) | (value & ((1u << bits) - 1));
        filled_ += bits;
        while (filled_ >= 8) {
            filled_ -= 8;
            out_->push_back(static_cast<uint8_t>(accumulator_ >> filled_));
        }
        accumulator_ &= (1u << filled_) - 1;
    }
    void finish() {
        if (filled_) out_->push_back(static_cast<uint8_t>(accumulator_ << (8 - filled_)));
        filled_ = 0;
        accumulator_ = 0;
    }

private:
    std::vector<uint8_t>* out_;
    uint32_t accumulator_ = 0;
    uint32_t filled_ = 0;
};
