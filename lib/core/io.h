// Input and output plumbing shared by every reader and writer: byte sources
// (plain files, gzip streams, memory), whole-file reading, a bounds-checked
// reader for binary formats, and (core/replace_file.h) the safe replacement of an
// output file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/model.h"
#include "core/replace_file.h"
#include "core/result.h"

// A sequential source of bytes.  read() returns the number of bytes stored
// (0 at the end) or -1 on a read error.
class BdfSource {
public:
    virtual ~BdfSource() = default;
    virtual long read(uint8_t* buffer, size_t size) = 0;
    // Text of the last read error, empty when there was none.
    const std::string& error() const { return error_; }

protected:
    std::string error_;
};

class BdfFileSource : public BdfSource {
public:
    explicit BdfFileSource(std::FILE* file) : file_(file) {}
    long read(uint8_t* buffer, size_t size) override;

private:
    std::FILE* file_;
};

class BdfMemorySource : public BdfSource {
public:
    explicit BdfMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    long read(uint8_t* buffer, size_t size) override;

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// Reads through another source and inflates it when it starts with the gzip
// magic number; other content passes unchanged.
class BdfGzipSource : public BdfSource {
public:
    explicit BdfGzipSource(BdfSource& inner);
    ~BdfGzipSource() override;
    long read(uint8_t* buffer, size_t size) override;
    bool compressed() const { return compressed_; }

private:
    struct Inflater;
    BdfSource& inner_;
    std::unique_ptr<Inflater> inflater_;
    std::vector<uint8_t> pending_;  // bytes read ahead to look for the magic
    size_t pending_pos_ = 0;
    bool probed_ = false;
    bool compressed_ = false;
    bool finished_ = false;
    long probe();
};

// Passes another source through up to `limit` bytes; reading more fails
// with an error that names the limit, so that a decompression bomb or an
// endless input ends with a message instead of exhausting memory or time.
class BdfLimitedSource : public BdfSource {
public:
    explicit BdfLimitedSource(BdfSource& inner, size_t limit = BDF_MAX_INPUT_SIZE)
        : inner_(inner), limit_(limit) {}
    long read(uint8_t* buffer, size_t size) override;

private:
    BdfSource& inner_;
    size_t limit_;
    size_t total_ = 0;
};

// The error text of input beyond `limit` bytes ("input larger than 256 MB").
std::string bdfInputLimitError(size_t limit = BDF_MAX_INPUT_SIZE);

// Reads a whole file ("-" is standard input), inflating gzip content.
// Fails with the reason when it cannot be read.  A limit guards against
// absurd inputs (decompression bombs).
BdfResult<std::vector<uint8_t>> bdfReadWholeFile(const std::string& path,
                                                 size_t limit = BDF_MAX_INPUT_SIZE);
// Inflates `bytes` in place when they start with the gzip magic number.
BdfStatus bdfInflateIfCompressed(std::vector<uint8_t>* bytes, size_t limit = BDF_MAX_INPUT_SIZE);

// Bounds-checked little/big-endian reader over a byte span.  Every read past
// the end yields 0 and clears ok(); callers check ok() once per record.
class BdfByteReader {
public:
    BdfByteReader() = default;
    explicit BdfByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    size_t tell() const { return position_; }
    size_t remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // Moves to an absolute offset; false (and not ok) when it lies beyond the end.
    bool seek(size_t offset);
    bool skip(size_t count);
    bool has(size_t count) const { return count <= remaining(); }

    uint8_t u8();
    int8_t s8() { return static_cast<int8_t>(u8()); }
    uint16_t u16le();
    uint16_t u16be();
    uint32_t u32le();
    uint32_t u32be();
    int16_t s16le() { return static_cast<int16_t>(u16le()); }
    int16_t s16be() { return static_cast<int16_t>(u16be()); }
    int32_t s32le() { return static_cast<int32_t>(u32le()); }
    int32_t s32be() { return static_cast<int32_t>(u32be()); }
    // `count` bytes from the current position, or an empty span (and not ok)
    // when fewer remain.
    std::span<const uint8_t> bytes(size_t count);
    // A sub-reader over [offset, offset + length), empty and failed when the
    // range does not lie inside this reader.
    BdfByteReader sub(size_t offset, size_t length) const;
    // Byte at an absolute offset, 0 outside.
    uint8_t at(size_t offset) const { return offset < bytes_.size() ? bytes_[offset] : 0; }
    std::span<const uint8_t> span() const { return bytes_; }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};
